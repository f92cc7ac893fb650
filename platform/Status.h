#pragma once
// The result of an operation that can fail: a code (0 = success) and a German text.
// Codes of operating-system failures are the errno values of the failing call.
#include <string>
#include <utility>

namespace kv {

struct [[nodiscard]] Status {
  int code = 0;
  std::string text;

  bool ok() const { return code == 0; }
  explicit operator bool() const { return ok(); }

  static Status Ok() { return {}; }
  static Status Error(int c, std::string t) { return Status{c == 0 ? -1 : c, std::move(t)}; }
  // "Systemfehler:<code> <text>" for errno, with the German text of the error, when
  // given what was being done ("... : /pfad"), and what the user can do about it.
  static Status FromErrno(int err, const std::string& context = {});
};

// The German text of an errno value: what failed (SystemErrorCause; the C library's
// own text, marked as unknown, for a code without one) and, where it is clear, what to
// do (SystemErrorHint, empty otherwise); SystemErrorText is both, one after the other.
std::string SystemErrorCause(int err);
std::string SystemErrorHint(int err);
std::string SystemErrorText(int err);

}  // namespace kv
