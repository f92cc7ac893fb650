/*
 * Seals passwords with a key file, opens them again, and checks what happens when a sealed value
 * or the key file has been altered. The key path is process-wide state: the fixture points it into
 * a temporary folder before each test and resets it afterwards. The first ProtectPassword makes
 * the key, and later calls need that same file to open what was sealed.
 */
#include "jobs/jobfile/PasswordEnvelope.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/FileBytes.h"
#include "platform/TempDir.h"

namespace kv {
namespace {

class PasswordEnvelopeTest : public ::testing::Test {
 protected:
  void SetUp() override { SetPasswordKeyFileForTesting(keyFile); }
  void TearDown() override { SetPasswordKeyFileForTesting(""); }
  static mode_t Mode(const std::string& path) {
    // lstat looks at a link itself instead of its target. The mask keeps the permission bits and
    // drops the file type, and a failed call gives 0, which matches none of the expected modes.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
  }
  test::TempDir dir;
  // Must stay declared after dir, because members are initialised in declaration order and this
  // one calls dir.Path.
  std::string keyFile = dir.Path("neu/karveno/password.key");
};

TEST_F(PasswordEnvelopeTest, FirstUseMakesAPrivateKeyAndValuesComeBack) {
  std::string a, b, plain;
  ASSERT_TRUE(ProtectPassword("Geheim-1 mit Blank", a));
  EXPECT_EQ(Mode(keyFile), 0600u);
  EXPECT_EQ(Mode(dir.Path("neu/karveno")), 0700u);
  ASSERT_TRUE(ProtectPassword("Geheim-1 mit Blank", b));
  EXPECT_TRUE(IsProtectedPassword(a));
  // rfind from position 0 can match only at the very start, so 0 means that the prefix leads the
  // value.
  EXPECT_EQ(a.rfind(kPasswordEnvelopePrefix, 0), 0u);
  EXPECT_NE(a, b);  // a fresh nonce every time
  EXPECT_EQ(a.find("Geheim"), std::string::npos);
  ASSERT_TRUE(UnprotectPassword(a, plain));
  EXPECT_EQ(plain, "Geheim-1 mit Blank");

  ASSERT_TRUE(ProtectPassword("", a));
  EXPECT_EQ(a, "");
  // Values without the current prefix come back unchanged and count as success, even one that
  // merely resembles it.
  for (const char* old : {"plain-from-an-old-file", "", "KVPW0:abc"}) {
    ASSERT_TRUE(UnprotectPassword(old, plain)) << old;
    EXPECT_EQ(plain, old);
  }
}

TEST_F(PasswordEnvelopeTest, ChangedValuesAreRefusedWithoutShowingThem) {
  std::string sealed, plain = "unverändert";
  ASSERT_TRUE(ProtectPassword("Pw-4711", sealed));
  std::string flipped = sealed;
  // Picks a replacement that differs from what is there: an 'A' becomes 'B', anything else becomes
  // 'A'.
  flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == 'A' ? 'B' : 'A';
  for (const std::string& bad : {flipped, sealed.substr(0, sealed.size() - 4), std::string("KVPW1:***")}) {
    plain = "unverändert";
    const Status st = UnprotectPassword(bad, plain);
    EXPECT_FALSE(st) << bad;
    EXPECT_EQ(st.text.find("Pw-4711"), std::string::npos);
    EXPECT_EQ(st.text.find(bad), std::string::npos);
    EXPECT_NE(plain, "Pw-4711");
  }
}

TEST_F(PasswordEnvelopeTest, KeyFileThatOthersCouldReadIsTightenedAndABrokenOneRefused) {
  std::string sealed, plain;
  ASSERT_TRUE(ProtectPassword("x", sealed));
  ASSERT_EQ(::chmod(keyFile.c_str(), 0644), 0);
  SetPasswordKeyFileForTesting("");  // forget the key read before
  SetPasswordKeyFileForTesting(keyFile);
  ASSERT_TRUE(UnprotectPassword(sealed, plain));
  EXPECT_EQ(Mode(keyFile), 0600u);

  const std::string broken = dir.Path("broken.key");
  test::Write(broken, "KARVENO-KEY-1 kurz\n");
  ::chmod(broken.c_str(), 0600);
  SetPasswordKeyFileForTesting(broken);
  EXPECT_FALSE(ProtectPassword("x", sealed));
  EXPECT_EQ(test::Read(broken), "KARVENO-KEY-1 kurz\n");  // never replaced

  const std::string link = dir.Path("link.key");
  // The link leads to the good key used above, so the refusal is about the link and not about the
  // key's content.
  ASSERT_EQ(::symlink(keyFile.c_str(), link.c_str()), 0);
  SetPasswordKeyFileForTesting(link);
  EXPECT_FALSE(ProtectPassword("x", sealed));
}

}  // namespace
}  // namespace kv
