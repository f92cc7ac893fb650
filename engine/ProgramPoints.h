#pragma once
// The options of the job's program lines, one row per point, so that each name stands
// once and as a literal (the option-name test reads these rows).

namespace kv {

struct ProgramLineOptions {
  const char* program;       // the program or built-in command (text)
  const char* params;        // its parameter text, as written
  const char* waitSeconds;   // how long the run waits (number)
  const char* endAfterWait;  // the program is ended after the wait (box)
  const char* wait;          // the run waits for it (box)
};

// Before and after the job.
inline constexpr ProgramLineOptions kProgramBeforeJob{"APRV", "APAV", "APZ1", "APX1", "APW1"};
inline constexpr ProgramLineOptions kProgramAfterJob{"APRN", "APAN", "APZ", "APX", "APW"};
// Before and after each file (with OptExtern also before and after the files).
inline constexpr ProgramLineOptions kProgramBeforeFile{"APVDPR", "APVDPP", "APVDZ", "APVDX", "APVDW"};
inline constexpr ProgramLineOptions kProgramAfterFile{"APNDPR", "APNDPP", "APNDZ", "APNDX", "APNDW"};
// Before and after the jobs of a run.
inline constexpr ProgramLineOptions kProgramBeforeRun{"XPRV", "XPAV", "XPZ", "XPX", "XPW"};
inline constexpr ProgramLineOptions kProgramAfterRun{"XPRN", "XPAN", "XPZ", "XPX", "XPW"};

}  // namespace kv
