#pragma once
// The maximum run time given on the command line ("/MaxRunTimeMinutes=").
#include <memory>
#include <string>

#include "platform/DateTime.h"

namespace kv {

class TMaxRunTime {
 public:
  // Start := now; minutes from "/MaxRunTimeMinutes=" in the option text (0 when absent
  // or no number); stop := start + minutes.
  explicit TMaxRunTime(const std::string& commandLine);

  TDateTime Start() const { return start_; }
  TDateTime Stop() const { return stop_; }
  int Minutes() const { return minutes_; }
  // At least one minute was given and now lies after the stop.
  bool Reached() const;
  // Four lines, each ended by CR LF: start, stop, minutes, reached.
  std::string Status() const;

 private:
  TDateTime start_ = 0;
  TDateTime stop_ = 0;
  int minutes_ = 0;
};

extern std::unique_ptr<TMaxRunTime> MaxRunTime;

}  // namespace kv
