#include "engine/walk/Counterpart.h"

#include <limits.h>
#include <sys/stat.h>

#include <cerrno>

#include "foundation/FileHelpers.h"

namespace kv {
namespace {

// FileExistsW takes a name with one of these as a mask over its folder.
bool MaskCharacters(std::string_view name) {
  return name.find('*') != std::string_view::npos || name.find('?') != std::string_view::npos;
}

}  // namespace

bool FilePresent(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

CounterpartLook LookAtCounterpart(const std::string& path) {
  if (FilePresent(path) || FileExistsW(path)) return {CounterpartState::Present, 0};
  // Whether it is missing can only be told when looking for it fails with "no such
  // entry"; any other failure leaves it open, with errno kept for the error text. A look
  // that succeeds here found the name itself where FileExistsW took it as a mask and
  // could not list its folder (one that may be searched but not read), and the entry is a
  // link without target: it is there, and its counterpart stays.
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) return {CounterpartState::Present, 0};
  if (errno == ENOENT || errno == ENOTDIR) return {CounterpartState::Absent, 0};
  return {CounterpartState::Unknown, errno};
}

NamesAnswer CounterpartFromNames(TargetListing& listing, const std::string& path, std::string_view listedName) {
  if (listing.reads != TargetReads::Names) return NamesAnswer::Look;
  const std::string& folder = listing.folder;
  if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) return NamesAnswer::Look;
  if (path.size() >= PATH_MAX) return NamesAnswer::Look;  // a look fails with "name too long"
  const std::string_view name = std::string_view(path).substr(folder.size());
  if (name.find('/') != std::string_view::npos || MaskCharacters(name)) return NamesAnswer::Look;
  if (!listing.missing) {
    if (!listedName.empty() && name == listedName) return NamesAnswer::Present;
    return listing.names.find(name) != listing.names.end() ? NamesAnswer::Present : NamesAnswer::Look;
  }
  using Recheck = TargetListing::Recheck;
  if (listing.missingRecheck == Recheck::NotYet) {
    // The folder was missing when the workers came by; it counts as missing only while
    // a look of the walk's own finds it so.
    struct stat st {};
    const bool gone = ::stat(folder.c_str(), &st) != 0 && errno == ENOENT;
    listing.missingRecheck = gone ? Recheck::StillMissing : Recheck::ThereNow;
  }
  return listing.missingRecheck == Recheck::StillMissing ? NamesAnswer::Absent : NamesAnswer::Look;
}

}  // namespace kv
