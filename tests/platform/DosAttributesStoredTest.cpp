// Stored attributes are found among other extended attributes of a file.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <cstring>

#include "TempDir.h"
#include "platform/DosAttributes.h"
#include "platform/FileIo.h"

namespace kv {
namespace {

TEST(DosAttributes, StoredBitsAmongOtherExtendedAttributes) {
  test::TempDir dir;
  const std::string p = dir.Path("f");
  ASSERT_TRUE(WriteFileAtomic(p, "x").ok());
  if (::setxattr(p.c_str(), "user.other", "1", 1, 0) != 0) GTEST_SKIP() << "no extended attributes here";
  // Only a foreign attribute: the defaults.
  EXPECT_EQ(GetDosAttributes(p), faArchive);
  // Ours beside it.
  ASSERT_TRUE(SetDosAttributes(p, faSysFile | faArchive).ok());
  EXPECT_EQ(GetDosAttributes(p), faSysFile | faArchive);
  // Samba's alone, with long names in front of it.
  const std::string q = dir.Path("g");
  ASSERT_TRUE(WriteFileAtomic(q, "y").ok());
  const std::string longName = "user." + std::string(200, 'n');
  ASSERT_EQ(::setxattr(q.c_str(), longName.c_str(), "1", 1, 0), 0);
  ASSERT_EQ(::setxattr(q.c_str(), "user.DOSATTRIB", "0x2", 3, 0), 0);
  EXPECT_EQ(GetDosAttributes(q), faHidden);
}

}  // namespace
}  // namespace kv
