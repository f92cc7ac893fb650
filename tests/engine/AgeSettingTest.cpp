// The age setting (years, months, days, hours, minutes, seconds back from the start) is
// stored as any number: one that lies beyond every date leaves the reference at the start,
// and none of them is arithmetic the program does not define (a sanitizer build says so).
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "EngineFixture.h"
#include "platform/FileTimes.h"

namespace kv::test {
namespace {

class AgeSetting : public EngineTest {};

TEST_F(AgeSetting, EveryStoredValueGivesAReference) {
  const TDateTime start = EncodeDateTime(2025, 3, 4, 10, 0, 0);
  const struct {
    const char* name;
    const char* option;
    long long stored;
    TDateTime reference;
  } cases[] = {
      {"one month back", "sollMonate", 1, EncodeDateTime(2025, 2, 4, 10, 0, 0)},
      {"one day ahead", "sollTage", -1, EncodeDateTime(2025, 3, 5, 10, 0, 0)},
      {"months at the int minimum", "sollMonate", INT_MIN, start},
      {"months at the int maximum", "sollMonate", INT_MAX, start},
      {"years beyond int", "sollJahre", 1LL << 40, start},
      {"years below int", "sollJahre", -(1LL << 40), start},
      {"days at the long long minimum", "sollTage", LLONG_MIN, start},
      {"hours at the long long maximum", "sollStunden", LLONG_MAX, start},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* n : {"sollJahre", "sollMonate", "sollTage", "sollStunden", "sollMinuten", "sollSekunden"})
      Opt(n).SetValue(0);
    Opt(c.option).SetValue(c.stored);
    app.Session.RunStartTime = start;
    engine.JobInit();
    EXPECT_EQ(engine.AgeReference, DateTimeToFileDate(c.reference));
  }
}

}  // namespace
}  // namespace kv::test
