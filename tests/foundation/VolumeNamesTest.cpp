/*
 * Looks up file system, host and share of a path against a made-up mount table, so the results do
 * not depend on the machine running the test.
 */
#include "foundation/VolumeNames.h"

#include <gtest/gtest.h>

#include "platform/MountTable.h"

namespace kv::test {
namespace {

class VolumeNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMountTableForTesting([] {
      return std::string(
          "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
          "40 21 0:50 / /mnt/daten rw - cifs //nas/daten rw\n"
          "41 21 0:51 / /mnt/export rw - nfs4 srv2:/export/home rw\n");
    });
  }
  void TearDown() override { SetMountTableForTesting(nullptr); }
};

// "/mnt/daten/a" lies below both "/" and "/mnt/daten", and the longer mount point wins. Network
// paths are split without the table. For a local path the host is "/" and the share is the path
// itself.
TEST_F(VolumeNamesTest, FileSystemHostAndShare) {
  EXPECT_EQ(GetFileSystemName("/home/x"), "ext4");
  EXPECT_EQ(GetFileSystemName("/mnt/daten/a"), "cifs");
  EXPECT_EQ(GetFileSystemName("relativ"), "?");
  EXPECT_EQ(GetPathHost("//srv/share/x"), "srv");
  EXPECT_EQ(GetPathShare("\\\\srv\\share\\x"), "share");
  EXPECT_EQ(GetPathHost("/mnt/daten/a"), "nas");
  EXPECT_EQ(GetPathShare("/mnt/daten/a"), "daten");
  EXPECT_EQ(GetPathShare("/mnt/export/b"), "/export/home");
  EXPECT_EQ(GetPathHost("/home/x"), "/");
  EXPECT_EQ(GetPathShare("/home/x"), "/home/x");
}

}  // namespace
}  // namespace kv::test
