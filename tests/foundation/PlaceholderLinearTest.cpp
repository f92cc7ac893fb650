// The expander on long texts: the same results as the plain rule (take the first form,
// replace it, search again from the start), in work that grows with the text only.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <string>

#include "foundation/Placeholders.h"
#include "support/EnvGuard.h"

namespace kv {
namespace {

// The plain rule of the modulo forms, one form at a time from the start of the text.
std::string ModuloByThePlainRule(std::string text, std::string_view protect) {
  bool kept = false;
  for (;;) {
    const std::size_t open = text.find("xm(");
    if (open == std::string::npos) break;
    const std::size_t from = open + 3;
    const std::size_t close = text.find(')', from);
    if (close == std::string::npos || close == from) break;
    const std::string inner = text.substr(from, close - from);
    if (!protect.empty() && inner.find(protect) != std::string::npos) {
      text.replace(open, 3, "x.m.(");
      kept = true;
      continue;
    }
    const long long a = IntBeforeComma(inner), b = IntAfterComma(inner);
    text.replace(open, close + 1 - open, b == 0 || b == -1 ? std::string("0") : std::to_string(a % b));
  }
  if (kept) {
    for (std::size_t p = 0; (p = text.find("x.m.(", p)) != std::string::npos; p += 3) text.replace(p, 5, "xm(");
  }
  return text;
}

TEST(PlaceholderLinear, FormsGiveWhatThePlainRuleGives) {
  // Texts of pieces that make nested, kept, empty and unclosed forms.
  const char* pieces[] = {"xm(", ")", ",", "7", "-3", "%", "%a%", "x", "m(", "xm", "0", " ", "%%", "xm()"};
  std::uint64_t state = 12345;
  auto next = [&] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::size_t>(state >> 33);
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const std::size_t n = next() % 14;
    for (std::size_t i = 0; i < n; ++i) text += pieces[next() % (sizeof pieces / sizeof *pieces)];
    for (const std::string_view protect : {std::string_view("%"), std::string_view()}) {
      ASSERT_EQ(ExpandModulo(text, protect), ModuloByThePlainRule(text, protect))
          << "\"" << text << "\" protect \"" << protect << "\"";
    }
  }
  struct Case {
    const char* name;
    std::string in, out;
  };
  const Case cases[] = {
      {"a kept form holds one that is evaluated", "xi[%a% xi[2*3]]", "xi[%a% 6]"},
      {"nested openings share their closing", "xi[xi[xi[%a%]", "xi[xi[xi[%a%]"},
      {"a kept one before evaluated ones", "xi[%a%]xi[1+1]xf[%b%]xf[1/2]", "xi[%a%]2xf[%b%]0,5"},
      {"an empty form ends the pass", "xi[1]xi[]xi[2]", "1xi[]xi[2]"},
      {"an unclosed form ends the pass", "xi[1]xi[2", "1xi[2"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandFormulas(c.in, "%", 0), c.out) << c.name;
}

TEST(PlaceholderLinear, OneMegabyteWithManyPercentSigns) {
  // Within the limit of an expansion's result.
  std::string value;
  while (value.size() < 1000000) value += "ab%cd";
  struct Case {
    const char* name;
    std::string text;
    std::string out;
  };
  const test::EnvGuard linear("KV_LINEAR_VALUE", value);
  ASSERT_STREQ(std::getenv("KV_LINEAR_VALUE"), value.c_str());
  std::string forms;
  while (forms.size() < (1u << 20)) forms += "xi[%a%+1]";
  std::string counted;
  while (counted.size() < (1u << 20)) counted += "xi[1+1]%";
  std::string two;
  for (std::size_t i = 0; i < counted.size() / 8; ++i) two += "2%";
  const Case cases[] = {
      {"a value with signs through a variable", "<%KV_LINEAR_VALUE%>", "<" + value + ">"},
      {"the value itself", value, value},
      {"formulas kept for a later pass", forms, forms},
      {"formulas between signs", counted, two},
  };
  for (const Case& c : cases) {
    ResetExpansionWork();
    const std::string out = ExpandVars(c.text, 46000.5);
    EXPECT_TRUE(out == c.out) << c.name;  // not printed: a megabyte
    // Bytes built on the way: a few times the text, never once per sign.
    EXPECT_LE(ExpansionWork(), 8u * (c.text.size() + c.out.size())) << c.name;
  }
}

TEST(PlaceholderLinear, TheEnvironmentIsReadByNameOnly) {
  // Another case of the name is found; a longer name that begins alike is not it.
  const test::EnvGuard mixed("KvLinear_Mixed", "mixed");
  const test::EnvGuard longer("KV_LINEAR_PRE_LONGER", "longer");
  ASSERT_STREQ(std::getenv("KvLinear_Mixed"), "mixed");
  ASSERT_STREQ(std::getenv("KV_LINEAR_PRE_LONGER"), "longer");
  EXPECT_EQ(ExpandEnvVars("%KVLINEAR_MIXED%|%KV_LINEAR_PRE%|%kv_linear_pre_longer%"),
            "mixed|%KV_LINEAR_PRE%|longer");
}

}  // namespace
}  // namespace kv
