// Shortcuts as freedesktop launchers (".desktop" files of the desktop-entry format 1.5).
#include <sys/stat.h>

#include "foundation/FileHelpers.h"
#include "platform/FileIo.h"
#include "platform/Text.h"

namespace kv {

namespace {

// Quoting rules of the Exec key: an argument with a reserved character goes in double
// quotes, inside which '"', '`', '$' and '\' take a backslash; '%' is doubled anywhere
// (it starts field codes).
std::string QuoteExecArg(const std::string& arg) {
  static const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string out;
  const bool quote = arg.empty() || arg.find_first_of(reserved) != std::string::npos;
  if (quote) out.push_back('"');
  for (char c : arg) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out.push_back('\\');
    out.push_back(c);
    if (c == '%') out.push_back('%');
  }
  if (quote) out.push_back('"');
  return out;
}

// Escapes of string values, applied after the quoting (so a literal backslash inside a
// quoted argument ends up as four backslashes in the file).
std::string EscapeValue(const std::string& v) {
  std::string out;
  for (char c : v) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string Unquoted(const std::string& s) {
  std::string t = Trim(s);
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') return t.substr(1, t.size() - 2);
  if (!t.empty() && t.front() == '"') return t.substr(1);
  return t;
}

}  // namespace

Status CreateShellLink(const std::string& target, const std::string& arguments,
                       const std::string& linkFileName, const std::string& description) {
  if (linkFileName.empty() || Trim(target).empty())
    return Status::Error(EINVAL, "Kein Ziel oder kein Name für die Verknüpfung");
  std::string linkName = linkFileName;
  if (AnsiSameText(ExtractFileExt(linkName), ".lnk")) linkName = ChangeFileExt(linkName, ".desktop");

  // A target given in double quotes (as Windows command lines write it) is taken without
  // them; the working folder is then a plain path, since the Path key knows no quoting.
  const std::string program = Unquoted(target);
  std::string exec = QuoteExecArg(program);
  StringList args;
  args.SetDelimitedText(arguments, ' ', '"');
  for (const std::string& a : args) exec += " " + QuoteExecArg(a);

  std::string name = ChangeFileExt(ExtractFileName(linkName), "");
  if (name.empty()) name = ExtractFileName(program);
  std::string text = "[Desktop Entry]\n";
  text += "Type=Application\n";
  text += "Version=1.0\n";
  text += "Name=" + EscapeValue(name) + "\n";
  text += "Comment=" + EscapeValue(description) + "\n";
  text += "Exec=" + EscapeValue(exec) + "\n";
  const std::string dir = ExtractFileDir(program);
  if (!dir.empty()) text += "Path=" + EscapeValue(dir) + "\n";
  text += "Terminal=false\n";
  // The installed program's icon (share/icons/hicolor/scalable/apps/karveno.svg).
  text += "Icon=karveno\n";
  text += "Categories=Utility;\n";

  if (Status s = WriteFileAtomic(linkName, text); !s) return s;
  // Desktops start only launchers that are marked executable.
  ::chmod(linkName.c_str(), 0755);
  return Status::Ok();
}

}  // namespace kv
