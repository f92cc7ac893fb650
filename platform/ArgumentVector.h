#pragma once
// The process's own argument strings, as every local user sees them in ps and
// /proc/PID/cmdline for as long as the process runs.
#include <string>
#include <vector>

namespace kv {

// Writes shown[i] in place of the i-th argument string of argv (argc of them) and
// points argv[i] at it. The kernel lays the strings out one after the other; they are
// written so again, the space left over filled with zero bytes. Nothing changes (false)
// when the strings do not lie so, when shown has another count, or when a text of shown
// is longer than the argument it stands for.
[[nodiscard]] bool RewriteArgumentVector(int argc, char** argv, const std::vector<std::string>& shown);

}  // namespace kv
