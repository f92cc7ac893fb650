/*
 * Seals logins that stand inside ordinary text options and opens them again on load. SealsASecret
 * decides whether a text needs sealing, and SealTextSecrets then protects either the login part of
 * the proxy option or the whole value of another option. OpenTextSecrets reverses this. When it
 * cannot decrypt, it keeps the sealed text on the option, and a later save writes that text back
 * as long as the shown text is unchanged.
 */
#include "jobs/jobfile/TextSecrets.h"

#include <string_view>

#include "foundation/TextUtils.h"
#include "jobs/jobfile/PasswordEnvelope.h"
#include "jobs/options/OptionModel.h"
#include "jobs/options/ProgramKeywords.h"
#include "platform/Text.h"

namespace kv {

// Names are compared exactly, including case; null means that the option is not a parameter text.
const char* ProgramOfParams(std::string_view params) {
  static const struct {
    const char* params;
    const char* program;
  } kPairs[] = {{"APAV", "APRV"},     {"APAN", "APRN"},     {"XPAV", "XPRV"},
                {"XPAN", "XPRN"},     {"APVDPP", "APVDPR"}, {"APNDPP", "APNDPR"}};
  for (const auto& p : kPairs)
    if (params == p.params) return p.program;
  return nullptr;
}

namespace {

constexpr std::string_view kProxyOption = "OptHTMLproxy";

// True when some address in the text carries a password in its user part.
bool HoldsUrlPassword(std::string_view text) {
  for (std::size_t scheme = text.find("://"); scheme != std::string_view::npos;
       scheme = text.find("://", scheme + 3)) {
    const std::size_t start = scheme + 3;
    const std::size_t end = text.find_first_of("/?# \t", start);
    const std::string_view authority = text.substr(start, end == std::string_view::npos ? end : end - start);
    // The last "@" ends the user part, so a password that contains "@" itself is still found.
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos && authority.substr(0, at).find(':') != std::string_view::npos) return true;
  }
  return false;
}

// The proxy's login: the text between "(" and the next ")" (or the end).
struct ProxyParts {
  std::string head, login, tail;
  bool hasLogin = false;
};

// "host:80(u:p)x" gives head "host:80(", login "u:p" and tail ")x". The brackets stay in head and
// tail, so joining the three parts restores the text.
ProxyParts SplitProxy(const std::string& text) {
  ProxyParts p;
  const std::size_t open = text.find('(');
  if (open == std::string::npos) {
    p.head = text;
    return p;
  }
  const std::size_t close = text.find(')', open + 1);
  p.head = text.substr(0, open + 1);
  p.login = text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
  p.tail = close == std::string::npos ? std::string() : text.substr(close);
  p.hasLogin = true;
  return p;
}

// What the field shows after a load whose sealed part could not be opened.
std::string ShownWhenUnreadable(const Option& o, const std::string& stored) {
  if (o.Name() == kProxyOption && !IsProtectedPassword(stored)) {
    std::string head = SplitProxy(stored).head;
    // The bracket goes with the login: "host:80(" is shown as "host:80".
    if (!head.empty() && head.back() == '(') head.pop_back();
    return head;
  }
  return {};
}

bool WholeValueIsSecret(const OptionModel& m, const Option& o, const std::string& text) {
  if (HoldsUrlPassword(text)) return true;
  const char* program = ProgramOfParams(o.Name());
  // Parameters count as secret as a whole once the matching program text mentions the XMap
  // keyword; blank parameters do not.
  return program && !Trim(text).empty() && MentionsKeyword(ProgramKeyword::XMap, m.Opt(program).Text());
}

}  // namespace

bool SealsASecret(const OptionModel& m, const Option& o) {
  const std::string& text = o.Text();
  // The shown text is only a remainder of the sealed value, so there is nothing new to seal.
  if (!o.UnreadableSealed().empty() && text == ShownWhenUnreadable(o, o.UnreadableSealed())) return false;
  if (o.Name() == kProxyOption) {
    const ProxyParts p = SplitProxy(text);
    return p.hasLogin && !p.login.empty() && !IsProtectedPassword(p.login);
  }
  return WholeValueIsSecret(m, o, text) && !IsProtectedPassword(text);
}

Status SealTextSecrets(const OptionModel& m, const Option& o, std::string& stored) {
  const std::string& text = o.Text();
  // Writing the kept value back unchanged preserves a login this user's key cannot open; once the
  // text is edited, the new text is stored instead.
  if (!o.UnreadableSealed().empty() && text == ShownWhenUnreadable(o, o.UnreadableSealed())) {
    stored = o.UnreadableSealed();
    return Status::Ok();
  }
  if (!SealsASecret(m, o)) {
    stored = text;
    return Status::Ok();
  }
  if (o.Name() == kProxyOption) {
    const ProxyParts p = SplitProxy(text);
    std::string sealed;
    if (Status s = ProtectPassword(p.login, sealed); !s) return s;
    // Only the login is sealed, so the proxy's address stays readable in the file.
    stored = p.head + sealed + p.tail;
    return Status::Ok();
  }
  return ProtectPassword(text, stored);
}

// Success does not reset a sealed value kept from an earlier load; ReadEntry clears it before
// calling.
Status OpenTextSecrets(Option& o, const std::string& stored) {
  std::string plain;
  // Tested before the proxy case, since a value sealed as a whole has no brackets to split at.
  if (IsProtectedPassword(stored)) {
    if (Status s = UnprotectPassword(stored, plain); !s) {
      o.SetText(ShownWhenUnreadable(o, stored));
      o.KeepUnreadableSealed(stored);
      return s;
    }
    o.SetText(plain);
    return Status::Ok();
  }
  if (o.Name() == kProxyOption) {
    ProxyParts p = SplitProxy(stored);
    if (p.hasLogin && IsProtectedPassword(p.login)) {
      if (Status s = UnprotectPassword(p.login, plain); !s) {
        o.SetText(ShownWhenUnreadable(o, stored));
        o.KeepUnreadableSealed(stored);
        return s;
      }
      o.SetText(p.head + plain + p.tail);
      return Status::Ok();
    }
  }
  // Text without a sealed part is taken as it is, including a login still in clear.
  o.SetText(stored);
  return Status::Ok();
}

}  // namespace kv
