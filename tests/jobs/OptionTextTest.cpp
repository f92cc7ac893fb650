#include "jobs/state/OptionText.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

// " /Z=" + value + ", /run," with the value's bytes marked as a value's.
OptionText TargetThenRun(const std::string& value) {
  OptionText o(" /Z=");
  o.AddValue(value);
  o.AddSwitches(", /run,");
  return o;
}

TEST(OptionText, ASlashOfAValueNeverStartsASwitch) {
  const struct {
    const char* name;
    std::string value;
    const char* search;
    bool found;
  } cases[] = {
      {"SwitchAfterTheValue", "/srv/x", "/run", true},
      {"SwitchInsideAPath", "/srv/stop", "/stop", false},
      {"SwitchAtTheValuesStart", "/run", "/run", true},  // the later "/run" switch
      {"ValueThatLooksLikeASwitch", "/XAQP=geheim", "/XAQP=", false},
      {"CaseDoesNotMatter", "/srv", "/RUN", true},
      {"SwitchWithItsValue", "/srv", "/Z=/srv", false},  // the value's "/" is no switch's
      {"NoSlashInTheSearch", "stop", "stop", true},
  };
  for (const auto& c : cases) EXPECT_EQ(TargetThenRun(c.value).Contains(c.search), c.found) << c.name;
  OptionText withValue("/Z=");
  withValue.AddValue("/srv");
  EXPECT_TRUE(TargetThenRun("/srv").Contains(withValue));
}

TEST(OptionText, ReplacingASwitchLeavesValuesAlone) {
  const struct {
    const char* name;
    std::string value;
    const char* what;
    const char* with;
    std::string text;
  } cases[] = {
      {"SwitchReplaced", "/srv/x", "/run", "/start /stop", " /Z=/srv/x, /start /stop,"},
      {"PathKeepsItsName", "/srv/run", "/run", "/start /stop", " /Z=/srv/run, /start /stop,"},
      {"ControlBytesStay", std::string("/a\x1F" "b/stop"), "/stop", " ", std::string(" /Z=/a\x1F" "b/stop, /run,")},
      {"ReplacementHoldingTheSearch", "/x", "/run", "/run /stop", " /Z=/x, /run,"},
  };
  for (const auto& c : cases) {
    const OptionText out = TargetThenRun(c.value).ReplacedAll(c.what, c.with);
    EXPECT_EQ(out.Text(), c.text) << c.name;
    // What came in as a value is a value still.
    EXPECT_FALSE(out.Contains("/srv")) << c.name;
  }
}

}  // namespace
}  // namespace kv
