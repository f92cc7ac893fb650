/*
 * Passes program lines on to the runner and works on the protocol file a program leaves behind.
 * One function copies that file into the run's dxMemoExt, the other searches it for a configured
 * word and counts an ExternMark error depending on the result. Both read the file on their own, so
 * neither needs the other to have run, and their failures become lines in dxMemoErr instead of
 * exceptions for the caller.
 */
#include "tasks/programs/ProgramService.h"

#include <exception>

#include "engine/services/RunContext.h"
#include "engine/MemoText.h"
#include "foundation/DateUtils.h"
#include "foundation/FileHelpers.h"
#include "foundation/TextUtils.h"
#include "platform/FileIo.h"
#include "platform/Text.h"
#include "tasks/programs/ExternRunner.h"

namespace kv {

namespace {

const std::string& DotLine() {
  static const std::string line(78, '.');
  return line;
}

}  // namespace

bool ProgramService::RunProgram(RunContext& run, const ProgramLine& line) { return Extern(run, line); }

void ProgramService::JoinProgramProtocol(RunContext& run, const std::string& file) { ExternProtokoll(run, file); }

void ProgramService::FindProgramProtocolErrors(RunContext& run, const std::string& file) {
  ExternProtokollFind(run, file);
}

void ExternProtokoll(RunContext& run, const std::string& file) {
  // A blank name is skipped silently, while a named file that does not exist gets a line in
  // dxMemoErr.
  if (Trim(file).empty()) return;
  try {
    if (!FileExists(file)) {
      MemoAdd(run.Log().dxMemoErr, DateTimeStampText(Now()) + " Extern-Protokoll " + file + " nicht gefunden.");
      return;
    }
    std::string bytes;
    if (Status s = ReadFileBytes(file, bytes); !s.ok()) {
      MemoAdd(run.Log().dxMemoErr, DateTimeStampText(Now()) + " .ExternProtokoll " + s.text);
      return;
    }
    // Reading and decoding finish before the first Add, so a failure up to here leaves no
    // half-written block in dxMemoExt.
    StringList lines;
    lines.SetText(DecodeTextFile(bytes));
    StringList& ext = run.Log().dxMemoExt;
    ext.Add(DotLine());
    ext.Add(file);
    ext.Add(DotLine());
    ext.AddStrings(lines);
    ext.Add(DotLine());
  } catch (const std::exception& e) {
    MemoAdd(run.Log().dxMemoErr, DateTimeStampText(Now()) + " .ExternProtokoll " + e.what());
  }
}

void ExternProtokollFind(RunContext& run, const std::string& file) {
  // Unlike the copy, a missing file is passed over without a message, and even in Grayed mode it
  // does not count as "word not found".
  if (Trim(file).empty() || !FileExists(file)) return;
  try {
    const std::string word = run.Text("OptProtFindText");
    const Result<bool> contains = FileContainsText(word, file, true);
    // A failed search returns before the mode is looked at, otherwise Grayed would take it for an
    // absent word.
    if (!contains) {
      MemoAdd(run.Log().dxMemoErr, DateTimeStampText(Now()) + " .ExternProtokollFind " + contains.status().text);
      return;
    }
    const bool found = *contains;
    const CheckState mode = run.O("OptProtFind").State();
    // Checked makes the word's presence the error, Grayed its absence: with "done" absent from the
    // file, Grayed counts one error and Checked none. In any other state nothing is counted.
    if (found && mode == CheckState::Checked) {
      run.Errors().Count(ErrorKind::ExternMark);
      MemoAdd(run.Log().dxMemoExt, word + " in " + file + " gefunden.");
    } else if (!found && mode == CheckState::Grayed) {
      run.Errors().Count(ErrorKind::ExternMark);
      MemoAdd(run.Log().dxMemoExt, word + " in " + file + " nicht gefunden.");
    }
  } catch (const std::exception& e) {
    MemoAdd(run.Log().dxMemoErr, DateTimeStampText(Now()) + " .ExternProtokollFind " + e.what());
  }
}

}  // namespace kv
