#pragma once
// The HTML part of a job: a query that shows a page and looks for a keyword, a download
// that saves a file only when the server's copy is newer, and an export of the page
// shown into a file that the protocol mail can carry. Log lines go to dxMemoHtml,
// failures to FehlerOK and the HTML error counters.
#include <string>

#include "tasks/web/HtmlBrowser.h"

namespace kv {

class RunContext;

class HtmlPart {
 public:
  // The browser is not owned; it must outlive the part.
  explicit HtmlPart(HtmlBrowser* browser) : browser_(browser ? browser : &memory_) {}
  void SetBrowser(HtmlBrowser* browser) { browser_ = browser ? browser : &memory_; }
  HtmlBrowser& Browser() { return *browser_; }

  // JobHtmlRun: the checked steps of the current job.
  void JobHtmlRun(RunContext& run);
  // The three buttons of the page "Html" (and the steps of JobHtmlRun). Outside a run
  // the query and the download clear the error counters and lock the controls.
  void htmlSelectPropertiesButtonClick(RunContext& run);
  void HtmlDownloadPropertiesButtonClick(RunContext& run);
  void htmlExportPropertiesButtonClick(RunContext& run);

  // The last address a redirect of the download led to (the hint of "Download starten").
  const std::string& LastRedirect() const { return lastRedirect_; }

 private:
  void Query(RunContext& run);
  void Download(RunContext& run);
  // "200" downloaded, "-200" present and current, else the failure text.
  std::string Transfer(RunContext& run, const std::string& address, const std::string& target);

  HtmlBrowser memory_;
  HtmlBrowser* browser_;
  std::string lastRedirect_;
};

}  // namespace kv
