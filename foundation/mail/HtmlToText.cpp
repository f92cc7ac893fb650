/*
 * Parses HTML with libxml2 and writes its visible text into one growing string. HtmlToPlainText
 * hands the parsed document to TextWriter::Walk, which visits the nodes in document order and
 * sends words through Text and line ends through Break; Result then lets Tidy normalise the lines.
 * Text and Break share the output and a pending-blank flag, because whether a blank is needed
 * between two text nodes is known only when the next words arrive.
 */
#include "foundation/mail/HtmlToText.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>

namespace kv {

namespace {

bool IsName(const xmlNode* n, const char* name) {
  return n->name && xmlStrcasecmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

bool IsAnyName(const xmlNode* n, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (IsName(n, name)) return true;
  return false;
}

std::string Attribute(const xmlNode* n, const char* name) {
  // xmlGetProp returns a copy that the caller must release with xmlFree; null means the attribute
  // is absent and gives an empty string here.
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
  if (!v) return {};
  std::string out(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return out;
}

std::string NodeText(const xmlNode* n) {
  xmlChar* v = xmlNodeGetContent(n);
  if (!v) return {};
  std::string out(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return out;
}

std::string Collapse(std::string_view s) {
  std::string out;
  bool blank = false;
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
      blank = true;
      continue;
    }
    // A blank is written only once a further character follows, which drops blanks at both ends: "
    // a \n b " becomes "a b".
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

class TextWriter {
 public:
  std::string Result() {
    Tidy();
    return out_;
  }

  // Handles a node and its following siblings in the loop and their children by recursion.
  // preDepth counts the enclosing <pre> elements, so text stays preformatted until the outermost
  // one is left.
  void Walk(const xmlNode* node, int preDepth) {
    for (const xmlNode* n = node; n; n = n->next) {
      if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
        Text(reinterpret_cast<const char*>(n->content ? n->content : reinterpret_cast<const xmlChar*>("")),
             preDepth > 0);
        continue;
      }
      // Comments, the document type and other nodes that are not elements give no text.
      if (n->type != XML_ELEMENT_NODE) continue;
      if (IsAnyName(n, {"head", "script", "style", "title", "noscript", "template"})) continue;
      if (IsName(n, "br")) {
        Break(1);
        continue;
      }
      if (IsName(n, "hr")) {
        Break(2);
        continue;
      }
      if (IsName(n, "img")) {
        const std::string alt = Collapse(Attribute(n, "alt"));
        if (!alt.empty()) Text(alt, false);
        continue;
      }
      const bool paragraph =
          IsAnyName(n, {"p", "h1", "h2", "h3", "h4", "h5", "h6", "pre", "blockquote", "table", "ul", "ol",
                        "dl", "address", "figure"});
      const bool line = IsAnyName(n, {"div", "tr", "li", "dt", "dd", "section", "article", "header",
                                      "footer", "main", "nav", "form", "caption", "center"});
      if (paragraph) Break(2);
      if (line) Break(1);
      if (IsName(n, "li")) {
        // The marker ends in a blank of its own, so the pending one is cleared; Text also adds
        // none after a blank.
        out_ += "- ";
        pendingBlank_ = false;
      }
      if (IsAnyName(n, {"td", "th"}) && !AtLineStart()) {
        out_ += '\t';
        pendingBlank_ = false;
      }
      Walk(n->children, preDepth + (IsName(n, "pre") ? 1 : 0));
      if (IsName(n, "a")) {
        std::string href = Attribute(n, "href");
        if (!href.empty() && href.compare(0, 11, "javascript:") != 0 && href[0] != '#') {
          if (href.compare(0, 7, "mailto:") == 0) href = href.substr(7);
          if (Collapse(NodeText(n)) != href) Text(" <" + href + ">", false);
        }
      }
      if (paragraph) Break(2);
      if (line) Break(1);
    }
  }

 private:
  bool AtLineStart() const { return out_.empty() || out_.back() == '\n'; }

  void Text(std::string_view s, bool pre) {
    if (pre) {
      for (char c : s)
        if (c != '\r') out_ += c;
      pendingBlank_ = false;
      return;
    }
    const bool leading = !s.empty() && std::strchr(" \t\n\r\f", s.front());
    const bool trailing = !s.empty() && std::strchr(" \t\n\r\f", s.back());
    const std::string words = Collapse(s);
    if (words.empty()) {
      // A node of blanks alone writes nothing but is remembered: in <b>a</b> <i>b</i> it makes the
      // result "a b", while a<b>b</b> stays "ab".
      if (leading || trailing) pendingBlank_ = true;
      return;
    }
    if ((leading || pendingBlank_) && !AtLineStart() && out_.back() != '\t' && out_.back() != ' ') out_ += ' ';
    out_ += words;
    pendingBlank_ = trailing;
  }

  // At least `lines` line breaks at the end (none at the very start).
  void Break(int lines) {
    // A blank before a line break would be invisible, so it is dropped.
    pendingBlank_ = false;
    if (out_.empty()) return;
    int have = 0;
    // Breaks already present are counted, so the ends of nested blocks do not add up: after a list
    // item's single break, the end of the list adds one more, and a paragraph that follows adds
    // none.
    for (auto it = out_.rbegin(); it != out_.rend() && *it == '\n'; ++it) ++have;
    for (; have < lines; ++have) out_ += '\n';
  }

  void Tidy() {
    std::string tidy;
    std::size_t start = 0;
    int empties = 0;
    // The comparison includes the end position so that the last line, which has no break after it,
    // is handled too; start then moves past the size and the loop ends.
    while (start <= out_.size()) {
      std::size_t end = out_.find('\n', start);
      if (end == std::string::npos) end = out_.size();
      std::string lineText = out_.substr(start, end - start);
      while (!lineText.empty() && (lineText.back() == ' ' || lineText.back() == '\t')) lineText.pop_back();
      if (lineText.empty()) {
        ++empties;
      } else {
        // Separators are written before a line, never after it, so empty lines at the start and
        // end vanish. "a \n\n\n\nb" becomes "a\n\nb".
        if (!tidy.empty()) tidy += empties > 0 ? "\n\n" : "\n";
        tidy += lineText;
        empties = 0;
      }
      start = end + 1;
    }
    out_ = tidy;
  }

  std::string out_;
  bool pendingBlank_ = false;
};

}  // namespace

std::string HtmlToPlainText(std::string_view html) {
  if (html.empty()) return {};
  // NOIMPLIED keeps the parser from adding html and body elements around a fragment, and NONET
  // forbids network access while parsing.
  const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                      HTML_PARSE_NOIMPLIED;
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8", options), &xmlFreeDoc);
  if (!doc) return {};
  TextWriter writer;
  writer.Walk(doc->children, 0);
  return writer.Result();
}

}  // namespace kv
