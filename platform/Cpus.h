#pragma once
// How many processors the calling thread may run on: those of its affinity mask (taskset,
// a container's cpuset), which std::thread::hardware_concurrency does not look at; the
// online processors when the mask cannot be read. At least 1.

namespace kv {

int UsableCpus();

}  // namespace kv
