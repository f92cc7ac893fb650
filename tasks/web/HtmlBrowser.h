#pragma once
// The browser control of the page "Html" as the HTML part sees it: it shows a page and
// gives back the page it shows. No script of a page ever runs. The window registers a
// text browser; without one the page is only kept in memory.
#include <string>

namespace kv {

class HtmlBrowser {
 public:
  virtual ~HtmlBrowser() = default;
  // "about:blank".
  virtual void Clear() { page_.clear(); }
  // Shows the page (UTF-8 text) and keeps its source for the export.
  virtual void ShowPage(const std::string& html) { page_ = html; }
  // The source of the page shown (BrowserHtml); "" for the blank page.
  virtual std::string PageHtml() const { return page_; }

 private:
  std::string page_;
};

// The page body as UTF-8: the charset of the Content-Type, else of a <meta> tag in the
// page; without one, UTF-8 when the bytes are valid UTF-8, else Windows-1252.
std::string DecodePage(const std::string& body, const std::string& contentType);

}  // namespace kv
