/*
 * Turns a field's text into an existing folder and starts the file manager or terminal there.
 * FieldFolder gives an empty string when it finds none, and both Open functions answer that with
 * false without starting a program. Their starts go through StartDetached, which picks the
 * replaced starter or QProcess.
 */
#include "app/DesktopLaunch.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <cstdlib>

#include "jobs/options/JobVariables.h"
#include "platform/FileIo.h"
#include "platform/Text.h"

namespace kv {

namespace {

ProcessStarter& Starter() {
  static ProcessStarter starter;
  return starter;
}

bool RealStart(const ProcessStartRequest& r) {
  QStringList args;
  for (const std::string& a : r.args) args << QString::fromStdString(a);
  return QProcess::startDetached(QString::fromStdString(r.program), args, QString::fromStdString(r.workingDir));
}

// Searches on from the place of the last removal. part must not be empty, since an empty one is
// found forever.
std::string RemoveAll(std::string text, const std::string& part) {
  for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p)) text.erase(p, part.size());
  return text;
}

}  // namespace

void SetProcessStarter(ProcessStarter starter) { Starter() = std::move(starter); }

bool StartDetached(const ProcessStartRequest& request) {
  return Starter() ? Starter()(request) : RealStart(request);
}

std::string FieldFolder(const std::string& text, bool oneLine, TDateTime time, const JobSession& session) {
  std::string t = text;
  if (oneLine) t = changeStr2(t, "\xC2\xB6", "\n", true);
  const JobVarResult r = getkarvenovar(t, time, session);
  if (!r.ok()) return {};
  std::string path = RemoveAll(Trim(r.text), "\\\\?\\");
  if (path.empty()) return {};
  // Goes up one level at most: a missing "/data/out/list.csv" leads to "/data/out". The trailing
  // delimiter goes first, or "/data/new/" would only lead to itself.
  if (!DirectoryExists(path)) path = ExtractFileDir(ExcludeTrailingPathDelimiter(path));
  return !path.empty() && DirectoryExists(path) ? path : std::string();
}

bool OpenFileManagerAt(const std::string& folder) {
  if (folder.empty()) return false;
  return StartDetached({"xdg-open", {folder}, {}});
}

std::string TerminalProgram() {
  const char* env = std::getenv("TERMINAL");
  if (env && *env) return env;
  if (!QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator")).isEmpty()) return "x-terminal-emulator";
  return "xterm";
}

bool OpenTerminalAt(const std::string& folder) {
  if (folder.empty()) return false;
  return StartDetached({TerminalProgram(), {}, folder});
}

}  // namespace kv
