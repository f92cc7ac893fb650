/*
 * Answers small network questions by passing them to the platform and to CheckShareReachable, and
 * cuts the last part from a URL.
 */
#include "foundation/NetHelpers.h"

#include "foundation/Placeholders.h"
#include "foundation/ShareReachability.h"
#include "foundation/Trace.h"
#include "platform/DateTime.h"
#include "platform/ProcessIdentity.h"
#include "platform/Text.h"

namespace kv {

std::uint32_t MyIP4Int() { return LocalIPv4(); }

bool IsShareOnline1(const std::string& path) {
  DebugTrace("IsShareOnline1 --- Strt --- " + path);
  // Expanded before trimming, so blanks that a placeholder brings to either end go too.
  const ShareState state = CheckShareReachable(Trim(ExpandVars(path, Now())));
  if (!state.place.empty())
    DebugTrace("IsShareOnline1 " + state.place + (state.online ? " ... OK" : " ... Fehler"));
  DebugTrace("IsShareOnline1 --- Ende ---");
  return state.online;
}

std::string UncHostName(const std::string& path) { return NetworkPathHost(path); }

std::string UrlLastPart(const std::string& url) {
  // A text that ends in "/" gives an empty part.
  const std::size_t slash = url.rfind('/');
  return slash == std::string::npos ? url : url.substr(slash + 1);
}

}  // namespace kv
