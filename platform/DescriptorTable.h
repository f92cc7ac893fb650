#pragma once
// The process's table of open descriptors, grown once at the start. The kernel grows it
// on demand, and in a process with threads every growth waits for a grace period of RCU
// (milliseconds), during which no thread of the process can open anything. A copy that
// holds hundreds of files open at once would otherwise stall its workers several times
// for that long.

namespace kv {

// Grows the table to cover the descriptors the process may open (its soft limit, at most
// `most`). Before any thread it costs no grace period. Only a hint: a process that
// cannot grow it grows it later on demand.
void ReserveDescriptorTable(int most = 4096);

}  // namespace kv
