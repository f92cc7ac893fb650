#pragma once
// The browser control of the page "Html": a text browser that shows the page of the
// query. It runs no scripts and loads nothing from the network by itself, so pages that
// need JavaScript are not rendered; the export writes the page's source as it came.
#include <QTextBrowser>

#include "tasks/web/HtmlBrowser.h"

namespace kv {

class HtmlBrowserView : public HtmlBrowser {
 public:
  explicit HtmlBrowserView(QWidget* parent);
  QTextBrowser* Widget() { return view_; }

  void Clear() override;
  void ShowPage(const std::string& html) override;
  std::string PageHtml() const override { return source_; }

 private:
  QTextBrowser* view_;
  std::string source_;
};

}  // namespace kv
