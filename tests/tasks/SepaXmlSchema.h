#pragma once
// Test helpers for the SEPA XML files: validation against the ISO 20022 schemas with
// libxml2, and the figures of a file (payments, blocks, sums, names).
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace kv {

inline std::string SepaSchemaPath(const std::string& name) {
  const char* data = std::getenv("KV_TEST_DATA");  // set by every test program (TestEnvironment.cpp)
  return std::string(data ? data : "") + "/sepa/" + name + ".xsd";
}

// libxml2's messages collected into a text.
inline void CollectSchemaError(void* ctx, const char* msg, ...) {
  va_list args;
  va_start(args, msg);
  char buffer[1024];
  vsnprintf(buffer, sizeof buffer, msg, args);
  va_end(args);
  *static_cast<std::string*>(ctx) += buffer;
}

// Empty when the file is valid against the schema, else libxml2's messages.
inline std::string SchemaErrors(const std::string& xmlFile, const std::string& schemaName) {
  std::string errors;
  xmlSchemaValidityErrorFunc collect = CollectSchemaError;
  xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(SepaSchemaPath(schemaName).c_str());
  xmlSchemaPtr schema = parser ? xmlSchemaParse(parser) : nullptr;
  if (!schema) {
    if (parser) xmlSchemaFreeParserCtxt(parser);
    return "schema " + schemaName + " not readable";
  }
  xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema);
  xmlSchemaSetValidErrors(valid, collect, collect, &errors);
  const int rc = xmlSchemaValidateFile(valid, xmlFile.c_str(), 0);
  xmlSchemaFreeValidCtxt(valid);
  xmlSchemaFree(schema);
  xmlSchemaFreeParserCtxt(parser);
  if (rc != 0 && errors.empty()) errors = "validation failed (" + std::to_string(rc) + ")";
  return errors;
}

// The texts an XPath expression selects (namespace prefix "p" for the file's own).
class SepaXmlFile {
 public:
  explicit SepaXmlFile(const std::string& path) : doc_(xmlReadFile(path.c_str(), nullptr, 0)) {
    if (!doc_) return;
    ctx_ = xmlXPathNewContext(doc_);
    const xmlNode* root = xmlDocGetRootElement(doc_);
    if (root && root->ns) {
      ns_ = reinterpret_cast<const char*>(root->ns->href);
      xmlXPathRegisterNs(ctx_, BAD_CAST "p", root->ns->href);
    }
  }
  ~SepaXmlFile() {
    if (ctx_) xmlXPathFreeContext(ctx_);
    if (doc_) xmlFreeDoc(doc_);
  }
  SepaXmlFile(const SepaXmlFile&) = delete;
  SepaXmlFile& operator=(const SepaXmlFile&) = delete;

  bool ok() const { return doc_ != nullptr; }
  const std::string& Namespace() const { return ns_; }
  std::vector<std::string> Texts(const std::string& xpath) const {
    std::vector<std::string> out;
    if (!ctx_) return out;
    xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST xpath.c_str(), ctx_);
    if (r && r->nodesetval)
      for (int i = 0; i < r->nodesetval->nodeNr; ++i) {
        xmlChar* t = xmlNodeGetContent(r->nodesetval->nodeTab[i]);
        out.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
        xmlFree(t);
      }
    if (r) xmlXPathFreeObject(r);
    return out;
  }
  std::string Text(const std::string& xpath) const {
    const auto t = Texts(xpath);
    return t.empty() ? std::string() : t.front();
  }

 private:
  xmlDocPtr doc_;
  xmlXPathContextPtr ctx_ = nullptr;
  std::string ns_;
};

}  // namespace kv
