// The engine's side of each copier write: the last failure kept, the protocol line of a
// write that did not succeed formatted in one place.
#include "engine/Engine.h"
#include "engine/MemoText.h"
#include "jobs/state/ErrorReport.h"

namespace kv {

CopyOutcome Engine::Write(CopyOutcome outcome, std::initializer_list<WriteLine> lines) {
  writeFailure_.Note(outcome);
  NoteKept(outcome);
  if (lines.size() != 0) ReportWrite(outcome, lines);
  return outcome;
}

CopyOutcome Engine::Write(CopyOutcome outcome, SilentFailure) {
  NoteKept(outcome);
  return outcome;
}

void Engine::NoteKept(const CopyOutcome& outcome) {
  for (const NotKeptNote& note : outcome.notKept) {
    NotKept* said = nullptr;
    for (auto& [tree, what] : notKeptSaid_)
      if (tree == note.tree) said = &what;
    if (!said) said = &notKeptSaid_.emplace_back(note.tree, NotKept::None).second;
    const NotKept fresh = Without(note.what, *said);
    if (fresh == NotKept::None) continue;
    *said = *said | fresh;
    MemoAdd(Log().dxMemoDir, "Vom Dateisystem des Ordners " + ShownPath(note.tree) + " nicht übernommen: " +
                                 NotKeptText(fresh) + " (" + SysFailureText(note.error) + ")");
  }
}

void Engine::ReportWrite(const CopyOutcome& outcome, std::initializer_list<WriteLine> lines) {
  if (outcome.ok() || outcome.result == CopyResult::Kept) return;
  const std::string reason = writeFailure_.ReasonOf(outcome);
  for (const WriteLine& line : lines) FehlerOK(app_, WriteLineText(line, reason));
}

std::string Engine::WriteLineText(const WriteLine& line, const std::string& reason) {
  std::string text(line.action);
  if (line.to.empty()) {
    text += ShownPath(std::string(line.from));
  } else {
    text += kCR + ShownPath(std::string(line.from)) + kCR + ShownPath(std::string(line.to));
  }
  return text + kCRLF + reason;
}

}  // namespace kv
