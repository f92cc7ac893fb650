/*
 * Keeps a session's captions and option state, and passes caption changes to optional hooks and
 * option changes to FormChange.
 */
#include "jobs/options/JobSession.h"

#include "jobs/jobfile/JobFile.h"

namespace kv {

JobSession::JobSession() {
  JobList.Name = "JobList";
  JobList.AllowGrayed = false;
  DirExcludeList.Name = "DirExcludeList";
  DirExcludeList.AllowGrayed = true;
  RunStartTime = Now();
}

void JobSession::SetProgressCaption(const std::string& text) {
  progressCaption_ = text;
  if (OnProgressCaption) OnProgressCaption(text);
}

void JobSession::SetWindowCaption(const std::string& text) {
  windowCaption_ = text;
  if (OnWindowCaption) OnWindowCaption(text);
}

void JobSession::AttachChangeTracking() {
  // A second subscription would run FormChange twice for one change.
  if (trackingAttached_) return;
  trackingAttached_ = true;
  for (auto& o : model_) {
    if (o->Tag() < 0) continue;
    // The callback holds this session's address, so the session must not move while options can
    // still notify it.
    o->Subscribe([this](Option& sender) { FormChange(*this, &sender); });
  }
}

}  // namespace kv
