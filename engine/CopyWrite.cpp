// The engine's side of each copier write: the write carried out, the last failure kept,
// the protocol line of a write that did not succeed formatted in one place.
#include "engine/Engine.h"
#include "engine/MemoText.h"
#include "jobs/state/ErrorReport.h"

namespace kv {

namespace {

// Each write as the copier's call, with the job's attribute rule for the copies and moves.
CopyOutcome Carry(Copier& c, const AttributeRule& rule, const CopierWrite& write) {
  struct Call {
    Copier& c;
    const AttributeRule& rule;
    CopyOutcome operator()(const copier::Copy& w) const {
      // Only a copy that brings the walk's data along uses the longer overload; it is dereferenced
      // here, so it has to outlive the call.
      return w.walked ? c.FastFileCopy(w.from, w.to, rule, *w.walked) : c.FastFileCopy(w.from, w.to, rule);
    }
    CopyOutcome operator()(const copier::CopyTwice& w) const { return c.FastFileCopy3(w.from, w.first, w.second, rule); }
    CopyOutcome operator()(const copier::Move& w) const { return c.MoveFile(w.from, w.to, rule); }
    CopyOutcome operator()(const copier::SettleMove& w) const { return c.RemoveSourceOfEqualTarget(w.source, w.target); }
    CopyOutcome operator()(const copier::MakeFolder& w) const { return c.MakeFolder(w.folder, w.made, w.like); }
    CopyOutcome operator()(const copier::DeleteFile& w) const { return c.DeleteFile(w.file); }
    CopyOutcome operator()(const copier::RemoveFolder& w) const { return c.RemoveFolder(w.folder); }
  };
  // std::visit needs an overload for each alternative, so a new kind of write without one does not
  // compile.
  return std::visit(Call{c, rule}, write);
}

}  // namespace

// The outcome is noted before ReportWrite asks writeFailure_ for the reason. Without lines nothing
// is reported here: MakeTargetFolder counts its error first and then calls ReportWrite itself.
CopyOutcome Engine::Write(const CopierWrite& write, std::initializer_list<WriteLine> lines) {
  CopyOutcome outcome = Carry(Copier1, CopyAttributes, write);
  writeFailure_.Note(outcome);
  NoteKept(outcome);
  if (lines.size() != 0) ReportWrite(outcome, lines);
  return outcome;
}

// Leaves writeFailure_ as it was and reports no failure, but what a file system did not keep is
// still logged.
CopyOutcome Engine::Write(const CopierWrite& write, SilentFailure) {
  CopyOutcome outcome = Carry(Copier1, CopyAttributes, write);
  NoteKept(outcome);
  return outcome;
}

// Logs each lost property once per tree: with A already said, a note of A and B logs only B.
void Engine::NoteKept(const CopyOutcome& outcome) {
  for (const NotKeptNote& note : outcome.notKept) {
    NotKept* said = nullptr;
    for (auto& [tree, what] : notKeptSaid_)
      if (tree == note.tree) said = &what;
    // The pointer is used only within this round, since a later emplace_back may move the entries.
    if (!said) said = &notKeptSaid_.emplace_back(note.tree, NotKept::None).second;
    const NotKept fresh = Without(note.what, *said);
    if (fresh == NotKept::None) continue;
    *said = *said | fresh;
    MemoAdd(Log().dxMemoDir, "Vom Dateisystem des Ordners " + ShownPath(note.tree) + " nicht übernommen: " +
                                 NotKeptText(fresh) + " (" + SysFailureText(note.error) + ")");
  }
}

// Kept is no error and stays silent like success; otherwise each line becomes its own message with
// the same reason.
void Engine::ReportWrite(const CopyOutcome& outcome, std::initializer_list<WriteLine> lines) {
  if (outcome.ok() || outcome.result == CopyResult::Kept) return;
  const std::string reason = writeFailure_.ReasonOf(outcome);
  for (const WriteLine& line : lines) FehlerOK(app_, WriteLineText(line, reason));
}

// One path follows the action directly, as in "MD " and the folder; with two, each starts a new
// line.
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
