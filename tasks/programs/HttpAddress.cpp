#include "tasks/programs/HttpAddress.h"

#include "engine/services/RunContext.h"
#include "foundation/SealedValues.h"
#include "foundation/TextUtils.h"

namespace kv {

namespace {

// Where the address stands: its scheme (and the "//" after it), host, path, query, fragment.
enum class Part { Scheme, Slashes, Host, Path, Query, Fragment };

bool Letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool Unreserved(char c) { return Letter(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

class AddressBuilder {
 public:
  // Text of the job: as written, and it moves the part on.
  void Own(std::string_view text) {
    for (const char c : text) {
      out_ += c;
      Step(c);
    }
  }
  // A value: every byte the part does not take as it is becomes %XX.
  void Value(std::string_view value) {
    static const char* const kHex = "0123456789ABCDEF";
    for (const char c : value) {
      if (Unreserved(c) || (c == ':' && part_ == Part::Host)) {
        out_ += c;
        continue;
      }
      const auto byte = static_cast<unsigned char>(c);
      out_ += '%';
      out_ += kHex[byte >> 4];
      out_ += kHex[byte & 0x0F];
    }
    // A value that follows the scheme's text stands in the host.
    if (part_ == Part::Scheme || part_ == Part::Slashes) part_ = Part::Host;
  }
  bool AtStart() const { return Trim(out_).empty(); }
  std::string Take() { return std::move(out_); }

 private:
  void Step(char c) {
    switch (part_) {
      case Part::Scheme:
        if (c == ':') {
          part_ = Part::Slashes;
          slashes_ = 0;
        } else if (!(Letter(c) || c == '+' || c == '-' || c == '.')) {
          StepAfterHost(c);  // no scheme: the address begins with its host
        }
        return;
      case Part::Slashes:
        if (c == '/' && ++slashes_ == 2)
          part_ = Part::Host;
        else if (c == '/')
          return;
        else if (slashes_ == 0)
          StepAfterHost(c);  // "host:port"
        else
          part_ = Part::Path;
        return;
      case Part::Host: StepAfterHost(c); return;
      case Part::Path:
        if (c == '?') part_ = Part::Query;
        if (c == '#') part_ = Part::Fragment;
        return;
      case Part::Query:
        if (c == '#') part_ = Part::Fragment;
        return;
      case Part::Fragment: return;
    }
  }
  void StepAfterHost(char c) {
    if (c == '/') part_ = Part::Path;
    else if (c == '?') part_ = Part::Query;
    else if (c == '#') part_ = Part::Fragment;
    else part_ = Part::Host;
  }

  std::string out_;
  Part part_ = Part::Scheme;
  int slashes_ = 0;
};

}  // namespace

std::string HttpAddressOf(std::string_view sealed, const SealedValues& seals) {
  AddressBuilder address;
  seals.Walk(
      sealed, [&](std::string_view piece) { address.Own(piece); },
      [&](std::size_t index) {
        if (seals.Source(index) == ValueSource::Program || address.AtStart())
          address.Own(seals.Value(index));
        else
          address.Value(seals.Value(index));
      });
  return address.Take();
}

}  // namespace kv
