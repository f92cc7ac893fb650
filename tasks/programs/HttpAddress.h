#pragma once
// The address of an "http" line. The job's own text of the address stays as written and
// says where each part of the address stands; a value put into it is percent-encoded for
// the part it stands in (host, path, query, fragment), so a name "a?x=1" or "b#frag" is
// one path segment and changes no other part of the request. A value that begins the
// address is its beginning (an address kept in an environment variable), and the
// program's own date and time forms ("%dirdate%" gives "2026/03/05") are text of the job.
#include <string>
#include <string_view>

namespace kv {

class SealedValues;

// The address for a text whose values are sealed (the program text of the line, as the
// runner expanded it once).
std::string HttpAddressOf(std::string_view sealed, const SealedValues& seals);

}  // namespace kv
