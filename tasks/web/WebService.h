#pragma once
// The web family of the run services: the HTML part of a job and the self-update.
#include "engine/services/WebStep.h"
#include "tasks/web/HtmlPart.h"
#include "tasks/web/SelfUpdate.h"

namespace kv {

class WebService : public WebStep {
 public:
  explicit WebService(HtmlBrowser* browser = nullptr, SelfUpdateHooks hooks = {})
      : html_(browser), update_(std::move(hooks)) {}
  void RunHtmlPart(RunContext& run, int phase) override;
  void CheckSelfUpdate(RunContext& run) override;

  HtmlPart& Html() { return html_; }
  SelfUpdate& Update() { return update_; }

 private:
  HtmlPart html_;
  SelfUpdate update_;
};

}  // namespace kv
