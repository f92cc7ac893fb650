#pragma once
// Who writes a temporary file of the program, recorded in the file's name: every file
// system a target can be on keeps a name, where extended attributes are refused on some
// (FAT, many network shares) and locks are not seen across computers on others. A
// clean-up may remove a temporary file only when its writer is provably gone; what
// decides is the disk, not which copies of the program a runtime folder shows.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

struct TempOwner {
  // Digits and lower-case letters of fixed width (a file system that folds case keeps
  // them): the computer as a process id is meaningful on it (host name, machine id, the
  // process-id namespace), and the boot (all "0" where the boot id cannot be read).
  std::string computer;
  std::string boot;
  std::uint32_t pid = 0;
  // The process's start in clock ticks after boot: a number taken over by a later
  // process is not the writer.
  std::uint64_t started = 0;
};

// The length of TempOwnerText.
inline constexpr std::size_t kTempOwnerTextSize = 8 + 6 + 5 + 8;

// This process, read once (again after a fork).
TempOwner ThisProcessTempOwner();
// The owner built from the given facts, as ThisProcessTempOwner builds its own.
TempOwner MakeTempOwner(std::string_view hostName, std::string_view machineId, std::string_view pidNamespace,
                        std::string_view bootId, std::uint32_t pid, std::uint64_t started);

std::string TempOwnerText(const TempOwner& owner);
// The owner of a text of TempOwnerText's form; none for any other text.
std::optional<TempOwner> ParseTempOwner(std::string_view text);

enum class TempOwnerState {
  Running,    // the writer may still be writing
  Gone,       // same computer: another boot, or no such process any more
  Elsewhere,  // another computer: nothing here can tell, so the file is kept
};
// The state of a marked writer, judged on this computer against `self`.
TempOwnerState JudgeTempOwner(const TempOwner& owner, const TempOwner& self = ThisProcessTempOwner());

// The start of a running process in clock ticks after boot; none when there is no such
// process or it cannot be read.
std::optional<std::uint64_t> ProcessStartTicks(std::uint32_t pid);

}  // namespace kv
