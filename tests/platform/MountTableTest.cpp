/*
 * Checks how mount table text becomes records, how escaped names are decoded and which file system
 * types count as network ones. Most cases work on fixed strings; the last one switches between the
 * system's table and a replacement, which it has to take away again.
 */
#include "platform/MountTable.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

TEST(MountTable, RecordsOfTheKernelsLines) {
  // Seven lines give four records: the broken line, the empty one and the one with nothing after
  // its dash are dropped. The optional fields before the dash number one, two or none, so type and
  // source must be located from the dash.
  const std::string text =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "40 22 0:50 / /mnt/my\\040share rw,relatime shared:20 master:3 - cifs //nas/a\\134b rw\n"
      "41 22 8:1 /srv/sub /bind rw - ext4 /dev/sda1 rw\n"
      "broken line\n"
      "\n"
      "42 22 0:51 / /no-type rw -\n"
      "43 22 0:52 / /mnt/nfs rw - nfs4 filer:/export rw";  // no line end at the end
  const std::vector<MountRecord> r = ParseMountTable(text);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].mountPoint, "/");
  EXPECT_EQ(r[0].fsType, "ext4");
  EXPECT_EQ(r[0].source, "/dev/sda1");
  EXPECT_EQ(r[1].mountPoint, "/mnt/my share");
  EXPECT_EQ(r[1].source, "//nas/a\\b");
  EXPECT_EQ(r[2].root, "/srv/sub");
  EXPECT_EQ(r[2].mountPoint, "/bind");
  EXPECT_EQ(r[3].mountPoint, "/mnt/nfs");
  EXPECT_EQ(r[3].source, "filer:/export");
}

// Mount fields use three octal digits and disk link names two hex digits, and neither decoder
// touches the other's form. Incomplete escapes stay as they are, as does "\\777", which is 511 and
// exceeds a byte.
TEST(MountTable, EscapesAndNetworkTypes) {
  struct Case {
    const char* in;
    const char* mount;
    const char* link;
  };
  for (const Case& c : {Case{"a\\040b", "a b", "a\\040b"}, Case{"My\\x20Disk", "My\\x20Disk", "My Disk"},
                        Case{"x\\0", "x\\0", "x\\0"}, Case{"\\777", "\\777", "\\777"}, Case{"\\x2f\\x2F", "\\x2f\\x2F", "//"},
                        Case{"\\xZZ", "\\xZZ", "\\xZZ"}, Case{"", "", ""}}) {
    EXPECT_EQ(UnescapeMountField(c.in), c.mount) << c.in;
    EXPECT_EQ(UnescapeDiskLinkName(c.in), c.link) << c.in;
  }
  for (const char* t : {"cifs", "nfs4", "fuse.sshfs", "9p"}) EXPECT_TRUE(IsNetworkFsType(t)) << t;
  for (const char* t : {"ext4", "tmpfs", "fuse", "", "CIFS"}) EXPECT_FALSE(IsNetworkFsType(t)) << t;
}

TEST(MountTable, TestSourceReplacesTheRealTable) {
  EXPECT_FALSE(ParseMountTable(MountTableText()).empty());
  SetMountTableForTesting([] { return std::string("1 0 0:1 / /x rw - tmpfs none rw\n"); });
  ASSERT_EQ(ParseMountTable(MountTableText()).size(), 1u);
  SetMountTableForTesting({});
  // An empty function brings the real table back. More than one record tells it from the single
  // line above, which presumes a system with at least two mounts.
  EXPECT_GT(ParseMountTable(MountTableText()).size(), 1u);
}

}  // namespace
}  // namespace kv
