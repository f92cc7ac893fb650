#include "app/HtmlBrowserView.h"

namespace kv {

HtmlBrowserView::HtmlBrowserView(QWidget* parent) : view_(new QTextBrowser(parent)) {
  view_->setObjectName(QStringLiteral("htmlBrowser"));
  // Links of a fetched page are not followed: the page is only looked at.
  view_->setOpenLinks(false);
  view_->setOpenExternalLinks(false);
  view_->setMinimumHeight(260);
}

void HtmlBrowserView::Clear() {
  source_.clear();
  view_->clear();
}

void HtmlBrowserView::ShowPage(const std::string& html) {
  source_ = html;
  view_->setHtml(QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size())));
}

}  // namespace kv
