// The ACLs of open files and folders: read where they say more than the mode bits, the
// owning group's own entry told apart from the mask, and given to another file as they are.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/FileAcl.h"
#include "platform/TempDir.h"
#include "platform/UniqueFd.h"
#include "support/AclTestUtil.h"

namespace kv::test {
namespace {

TEST(FileAcl, TheOwnEntriesOfAnAclAreNotItsMask) {
  TempDir dir;
  if (!KeepsAcls(dir.Root())) GTEST_SKIP() << "no ACLs here";
  const struct {
    const char* name;
    mode_t mode;
    const char* acl;  // nullptr: none set
    bool empty;       // nothing beyond the mode bits
    mode_t own;
  } cases[] = {
      {"no ACL", 0640, nullptr, true, 0},
      {"three entries only", 0600, "u::rw,g::r,o::r", true, 0},
      {"a named user, the group nothing", 0600, "u::rw,u:12345:rw,g::-,m::rw,o::-", false, 0600},
      {"a named group, the group read", 0600, "u::rw,g::r,g:12346:rwx,m::rwx,o::r", false, 0644},
      {"a mask below the group's entry", 0600, "u::rwx,g::rwx,u:12345:r,m::r,o::-", false, 0770},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Path(c.name);
    const UniqueFd made(::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, c.mode));
    ASSERT_TRUE(made);
    ASSERT_EQ(::fchmod(made.Get(), c.mode), 0);
    if (c.acl) {
      ASSERT_TRUE(SetAclText(path, c.acl));
    }
    AccessAcl acl;
    ASSERT_EQ(AccessAcl::Read(made.Get(), acl), 0);
    EXPECT_EQ(acl.Empty(), c.empty);
    if (c.empty) continue;
    EXPECT_EQ(acl.OwnBits(), c.own);
    // Given to another file as it is, mask and all.
    const std::string copy = path + ".copy";
    const UniqueFd other(::open(copy.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600));
    ASSERT_EQ(acl.WriteTo(other.Get()), 0);
    EXPECT_EQ(AclText(copy), AclText(path));
  }
}

TEST(FileAcl, AFoldersDefaultAclGoesToAnotherFolderAsStored) {
  TempDir dir;
  if (!KeepsAcls(dir.Root())) GTEST_SKIP() << "no ACLs here";
  ASSERT_TRUE(dir.MakeDir("a"));
  ASSERT_TRUE(dir.MakeDir("b"));
  const UniqueFd a(::open(dir.Path("a").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const UniqueFd b(::open(dir.Path("b").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::string raw = "stale";
  ASSERT_EQ(ReadDefaultAcl(a.Get(), raw), 0);
  EXPECT_EQ(raw, "");  // none
  ASSERT_TRUE(SetAclText(dir.Path("a"), "u::rwx,u:12345:rx,g::-,m::rx,o::-", ACL_TYPE_DEFAULT));
  ASSERT_EQ(ReadDefaultAcl(a.Get(), raw), 0);
  ASSERT_FALSE(raw.empty());
  ASSERT_EQ(WriteDefaultAcl(b.Get(), raw), 0);
  EXPECT_EQ(AclText(dir.Path("b"), ACL_TYPE_DEFAULT), "user::rwx,user:12345:r-x,group::---,mask::r-x,other::---");
}

TEST(FileAcl, WhatAFileSystemThatKeepsNoSuchThingAnswers) {
  for (const int e : {ENOSYS, EOPNOTSUPP, ENOTSUP, EPERM, EINVAL}) EXPECT_TRUE(NotKeptByFileSystem(e)) << e;
  for (const int e : {EIO, ENOSPC, EDQUOT, EROFS, EACCES, EBADF}) EXPECT_FALSE(NotKeptByFileSystem(e)) << e;
}

}  // namespace
}  // namespace kv::test
