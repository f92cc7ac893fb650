/*
 * Derives a stop time from the command line once, at construction; Reached compares it with the
 * clock at each call.
 */
#include "foundation/MaxRunTime.h"

#include "foundation/TextUtils.h"

namespace kv {

std::unique_ptr<TMaxRunTime> MaxRunTime;

TMaxRunTime::TMaxRunTime(const std::string& commandLine)
    : start_(Now()), minutes_(SwitchValueInt("/MaxRunTimeMinutes=", " ", "/", commandLine)) {
  // Computed in the body because stop_ is declared before minutes_ and would be initialised before
  // it.
  stop_ = start_ + minutes_ * kOneMinute;
}

bool TMaxRunTime::Reached() const { return minutes_ >= 1 && Now() > stop_; }

std::string TMaxRunTime::Status() const {
  return "MaxRunTime.Start   : " + DateTimeToStr(start_) + "\r\n" +
         "MaxRunTime.Stopp   : " + DateTimeToStr(stop_) + "\r\n" +
         "MaxRunTime.Minutes : " + std::to_string(minutes_) + "\r\n" +
         "MaxRunTime.Reached : " + BoolToJaNein(Reached()) + "\r\n";
}

}  // namespace kv
