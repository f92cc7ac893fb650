#include "tasks/programs/ProgramService.h"

#include <exception>

#include "engine/services/RunContext.h"
#include "engine/MemoText.h"
#include "foundation/DateUtils.h"
#include "foundation/FileHelpers.h"
#include "foundation/LastError.h"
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

bool ProgramService::RunProgram(RunContext& engine, const ProgramLine& line) { return Extern(engine, line); }

void ProgramService::JoinProgramProtocol(RunContext& engine, const std::string& file) { ExternProtokoll(engine, file); }

void ProgramService::FindProgramProtocolErrors(RunContext& engine, const std::string& file) {
  ExternProtokollFind(engine, file);
}

void ExternProtokoll(RunContext& engine, const std::string& file) {
  if (Trim(file).empty()) return;
  try {
    if (!FileExists(file)) {
      MemoAdd(engine.Log().dxMemoErr, DateTimeStampText(Now()) + " Extern-Protokoll " + file + " nicht gefunden.");
      return;
    }
    std::string bytes;
    if (Status s = ReadFileBytes(file, bytes); !s.ok()) {
      MemoAdd(engine.Log().dxMemoErr, DateTimeStampText(Now()) + " .ExternProtokoll " + s.text);
      return;
    }
    StringList lines;
    lines.SetText(DecodeTextFile(bytes));
    StringList& ext = engine.Log().dxMemoExt;
    ext.Add(DotLine());
    ext.Add(file);
    ext.Add(DotLine());
    ext.AddStrings(lines);
    ext.Add(DotLine());
  } catch (const std::exception& e) {
    MemoAdd(engine.Log().dxMemoErr, DateTimeStampText(Now()) + " .ExternProtokoll " + e.what());
  }
}

void ExternProtokollFind(RunContext& engine, const std::string& file) {
  if (Trim(file).empty() || !FileExists(file)) return;
  try {
    const std::string word = engine.Text("OptProtFindText");
    ClearLastError();
    const bool found = FileContainsText(word, file, true);
    if (!found && LastErrorCode != 0) {
      MemoAdd(engine.Log().dxMemoErr, DateTimeStampText(Now()) + " .ExternProtokollFind " + LastErrorText);
      return;
    }
    const CheckState mode = engine.O("OptProtFind").State();
    if (found && mode == CheckState::Checked) {
      engine.Errors().Count(ErrorKind::ExternMark);
      MemoAdd(engine.Log().dxMemoExt, word + " in " + file + " gefunden.");
    } else if (!found && mode == CheckState::Grayed) {
      engine.Errors().Count(ErrorKind::ExternMark);
      MemoAdd(engine.Log().dxMemoExt, word + " in " + file + " nicht gefunden.");
    }
  } catch (const std::exception& e) {
    MemoAdd(engine.Log().dxMemoErr, DateTimeStampText(Now()) + " .ExternProtokollFind " + e.what());
  }
}

}  // namespace kv
