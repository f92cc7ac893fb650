// The passwords of the command line are masked in the process's own argument strings,
// which every local user reads in ps and /proc/PID/cmdline while the program runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "jobs/cmdline/OptionString.h"
#include "platform/ArgumentVector.h"
#include "platform/FileIo.h"
#include "support/EnvGuard.h"

namespace kv {
namespace {

// The argument vector as the kernel handed it over, before the test runner takes its
// own switches out of it.
std::vector<char*>& StartArguments() {
  static std::vector<char*> args;
  return args;
}
void KeepStartArguments(int argc, char** argv, char**) { StartArguments().assign(argv, argv + argc); }
__attribute__((section(".init_array"), used)) void (*kKeepStart)(int, char**, char**) =
    &KeepStartArguments;

std::vector<std::string> Strings(const std::vector<char*>& args) { return {args.begin(), args.end()}; }

// /proc/self/cmdline split at its zero bytes, without the zero bytes left at the end.
std::vector<std::string> OwnCommandLine() {
  std::string raw;
  if (!ReadFileBytes("/proc/self/cmdline", raw)) return {};
  while (!raw.empty() && raw.back() == '\0') raw.pop_back();
  std::vector<std::string> out;
  for (std::size_t start = 0; start <= raw.size();) {
    const std::size_t end = std::min(raw.find('\0', start), raw.size());
    out.push_back(raw.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

TEST(ArgumentMask, PasswordsAreShownMaskedAndOnlyThey) {
  const struct {
    const char* name;
    std::string arg;
    std::string shown;
  } cases[] = {
      {"a login password", "/JAQP=Kennwort-T6x", "/JAQP=***"},
      {"any case", "/xazp=geheim", "/xazp=***"},
      {"with a comma", "/XAQP=a,b,c", "/XAQP=***"},
      {"the page login", "/htmlpass=p/w", "/htmlpass=***"},
      {"shorter than the mask", "/JAAP=ab", "/JAAP=**"},
      {"an address with a password", "smb://anna:geheim@nas/daten", "smb://anna:***@nas/daten"},
      {"a password with a blank", "smb://anna:ge heim@nas/daten", "smb://anna:***@nas/daten"},
      {"an empty password", "/JAQP=", "/JAQP="},
      {"a user name", "/JAQU=anna", "/JAQU=anna"},
      {"a path", "/srv/JAQP=x", "/srv/JAQP=x"},
      {"a job file", "nacht.kvc", "nacht.kvc"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> shown = ArgumentsAsShown({"karveno", c.arg});
    EXPECT_EQ(shown, (std::vector<std::string>{"karveno", c.shown})) << c.name;
    EXPECT_LE(shown[1].size(), c.arg.size()) << c.name;
  }
}

TEST(ArgumentMask, StringsThatDoNotLieOneAfterTheOtherAreLeftAlone) {
  char apart[] = "karveno\0-/JAQP=geheim";  // a byte between the two strings
  char* argv[] = {apart, apart + 9, nullptr};
  EXPECT_FALSE(RewriteArgumentVector(2, argv, {"karveno", "/JAQP=***"}));
  EXPECT_EQ(std::string(argv[1]), "/JAQP=geheim");
  EXPECT_FALSE(RewriteArgumentVector(1, argv, {"karveno", "/JAQP=***"}));  // another count
  // One area as the kernel lays it out, and a text longer than its argument.
  char area[] = "karveno\0/JAQP=ab\0/run";
  char* laid[] = {area, area + 8, area + 17, nullptr};
  EXPECT_FALSE(RewriteArgumentVector(3, laid, {"karveno", "/JAQP=***", "/run"}));
  ASSERT_TRUE(RewriteArgumentVector(3, laid, {"karveno", "/JAQP=**", "/run"}));
  EXPECT_EQ(std::string(area, sizeof area - 1), std::string("karveno\0/JAQP=**\0/run", sizeof area - 1));
  ASSERT_TRUE(RewriteArgumentVector(3, laid, {"k", "/x", "/run"}));
  EXPECT_EQ(std::string(laid[0]) + "|" + laid[1] + "|" + laid[2], "k|/x|/run");
  EXPECT_EQ(laid[2], area + 5);  // moved up behind the shorter ones
}

// The test starts its own program again with passwords among its arguments; there the
// program masks its own argument vector and reads it back from /proc/self/cmdline.
constexpr const char* kChildMark = "KV_ARGUMENT_MASK_CHILD";
const std::vector<std::string> kPasswords = {"/JAQP=Kennwort-T6x", "/XAZP=a,b", "smb://anna:Ge heim@nas/daten/"};

TEST(ArgumentMask, TheProgramsOwnCommandLineShowsNoPassword) {
  if (std::getenv(kChildMark)) {
    std::vector<char*>& args = StartArguments();
    const std::vector<std::string> before = Strings(args);
    ASSERT_EQ(OwnCommandLine(), before);
    const std::vector<std::string> shown = ArgumentsAsShown(before);
    ASSERT_TRUE(RewriteArgumentVector(static_cast<int>(args.size()), args.data(), shown));
    EXPECT_EQ(OwnCommandLine(), shown);
    EXPECT_EQ(Strings(args), shown);  // each pointer at its masked text
    for (const std::string& a : OwnCommandLine())
      for (const char* secret : {"Kennwort", "a,b", "Ge heim"}) EXPECT_EQ(a.find(secret), std::string::npos) << a;
    return;
  }
  test::EnvGuard mark(kChildMark, "1");
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string command = "'" + self + "' --gtest_filter=ArgumentMask.TheProgramsOwnCommandLineShowsNoPassword";
  for (const std::string& p : kPasswords) command += " '" + p + "'";
  FILE* child = ::popen((command + " 2>&1").c_str(), "r");
  ASSERT_NE(child, nullptr);
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, child)) > 0;) out.append(buf, n);
  EXPECT_EQ(::pclose(child), 0) << out;
  EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

}  // namespace
}  // namespace kv
