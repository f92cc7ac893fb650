/*
 * Checks how a network path is split into server and share, how the mount that holds a folder is
 * found in a mount table's text, and how CheckShareReachable turns such a path into an online or
 * offline answer. The parser tests pass plain strings and need no setup. The reachability tests
 * install their own connect, folder status or mount table functions, which are state of the whole
 * process, as is the memory of earlier answers. A test therefore sets its probes before its first
 * check, and the fixture undoes them afterwards.
 */
#include "foundation/ShareReachability.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>

namespace kv {
namespace {

// The mount point is the fifth field. Type and source follow the lone "-", whose position shifts
// because the last two lines have no "shared:" field. "\\040" reaches the parser as \040, the
// table's octal form of a blank.
const char* kMountInfo =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "40 22 0:50 / /mnt/nas rw,relatime shared:20 - cifs //nas/daten rw,vers=3.0\n"
    "41 22 0:51 / /mnt/nfs rw,relatime shared:21 - nfs4 filer:/export rw\n"
    "42 22 0:52 / /mnt/my\\040share rw - fuse.sshfs backup@[fd00::5]:/srv rw\n"
    "43 40 0:53 / /mnt/nas/local rw - ext4 /dev/sdb1 rw\n";

class ShareReachabilityTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearShareReachabilityCache(); }
  void TearDown() override {
    // The installed lambdas would otherwise stay in force for the next test, with whatever they
    // captured.
    SetShareProbesForTesting({});
    SetMountTableForTesting({});
    ClearShareReachabilityCache();
  }
};

TEST(NetworkPathHost, Forms) {
  struct Case {
    const char* path;
    const char* host;
  };
  for (const Case& c : {Case{"\\\\srv\\share\\dir", "srv"}, Case{"//srv/share", "srv"},
                        Case{"\\\\?\\UNC\\srv\\share\\dir", "srv"}, Case{"//?/UNC/srv/share", "srv"},
                        Case{"smb://user@nas/x", "nas"}, Case{"SMB://nas/x", "nas"}, Case{"//srv", ""},
                        Case{"\\\\srv", ""}, Case{"C:/x", ""}, Case{"/data/x", ""}, Case{"", ""}}) {
    EXPECT_EQ(NetworkPathHost(c.path), c.host) << c.path;
  }
}

TEST(NetworkPathShare, Forms) {
  struct Case {
    const char* path;
    const char* share;
    const char* rest;
  };
  for (const Case& c : {Case{"\\\\srv\\share\\dir", "share", "\\dir"}, Case{"//srv/share", "share", ""},
                        Case{"//srv//share/a/b", "share", "/a/b"}, Case{"//?/UNC/srv/share/x", "share", "/x"},
                        Case{"smb://nasuser@nas/daten/x", "daten", "/x"}, Case{"//srv/", "", ""},
                        Case{"//srv", "", ""}, Case{"/data/x", "", ""}, Case{"", "", ""}}) {
    // Starts non-empty, so that a path without a share proves that rest is emptied and not merely
    // left alone.
    std::string rest = "alt";
    EXPECT_EQ(NetworkPathShare(c.path, &rest), c.share) << c.path;
    EXPECT_EQ(rest, c.rest) << c.path;
  }
}

TEST(FindNetworkMount, LongestMountPointByWholeFolders) {
  MountEntry m = FindNetworkMount("/mnt/nas/a/b", kMountInfo);
  EXPECT_EQ(m.mountPoint, "/mnt/nas");
  EXPECT_EQ(m.fsType, "cifs");
  EXPECT_EQ(m.host, "nas");
  EXPECT_EQ(FindNetworkMount("/mnt/nfs", kMountInfo).host, "filer");
  m = FindNetworkMount("/mnt/my share/x", kMountInfo);
  EXPECT_EQ(m.mountPoint, "/mnt/my share");
  EXPECT_EQ(m.host, "fd00::5");
  EXPECT_TRUE(FindNetworkMount("/mnt/nasx/a", kMountInfo).mountPoint.empty());    // not a folder of /mnt/nas
  EXPECT_TRUE(FindNetworkMount("/mnt/nas/local/x", kMountInfo).mountPoint.empty());  // local disk inside
  EXPECT_TRUE(FindNetworkMount("/home/x", kMountInfo).mountPoint.empty());
  EXPECT_EQ(FindMount("/mnt/nas/local/x", kMountInfo).source, "/dev/sdb1");
  EXPECT_EQ(FindMount("/home/x", kMountInfo).mountPoint, "/");
}

TEST_F(ShareReachabilityTest, ServerThatDoesNotAnswerIsOfflineAndRemembered) {
  auto calls = std::make_shared<std::atomic<int>>(0);
  ShareProbes p;
  p.connect = [calls](const std::string& host, int) {
    ++*calls;
    return host == "up";
  };
  SetShareProbesForTesting(p);
  ShareState s = CheckShareReachable("\\\\pc7\\daten\\%datum%");
  EXPECT_FALSE(s.online);
  EXPECT_EQ(s.host, "pc7");
  // Another share of the same server: the answer is kept by host, not by path.
  EXPECT_FALSE(CheckShareReachable("//pc7/other").online);
  EXPECT_EQ(*calls, 1);  // the second answer came from memory
  EXPECT_TRUE(CheckShareReachable("//up/share").online);
  EXPECT_TRUE(CheckShareReachable("//nohostpart").online);
  // pc7 and up make two; "//nohostpart" names no share, so it yields no host to connect to.
  EXPECT_EQ(*calls, 2);
}

TEST_F(ShareReachabilityTest, LocalPathsNeedNoTest) {
  ShareProbes p;
  p.connect = [](const std::string&, int) -> bool { ADD_FAILURE() << "no connect expected"; return false; };
  SetMountTableForTesting([] { return std::string(kMountInfo); });
  p.statFolder = [](const std::string&) -> bool { ADD_FAILURE() << "no status query expected"; return false; };
  SetShareProbesForTesting(p);
  // The longest mount point for this path is "/" with ext4, so no folder status is asked for.
  EXPECT_TRUE(CheckShareReachable("/home/user/%datum%").online);
  EXPECT_TRUE(CheckShareReachable("relative/path").online);
  EXPECT_TRUE(CheckShareReachable("C:\\Daten").online);
}

TEST_F(ShareReachabilityTest, HungMountIsOfflineWithinTheLimit) {
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  auto finished = std::make_shared<std::promise<void>>();
  std::future<void> done = finished->get_future();
  ShareProbes p;
  SetMountTableForTesting([] { return std::string(kMountInfo); });
  p.statFolder = [released, finished](const std::string& dir) {
    if (dir == "/mnt/nas") {
      released.wait();  // hangs like a dead server's mount
      // set_value throws on a second call, so this folder may be probed only once here.
      finished->set_value();
      return true;
    }
    return true;
  };
  p.timeoutMs = 50;
  SetShareProbesForTesting(p);
  ShareState s = CheckShareReachable("/mnt/nas/backup/%isodate%");
  EXPECT_FALSE(s.online);
  EXPECT_EQ(s.host, "nas");
  EXPECT_EQ(s.place, "/mnt/nas");
  // Answered while the probe of /mnt/nas still hangs: one dead mount does not hold up another.
  EXPECT_TRUE(CheckShareReachable("/mnt/nfs/x").online);
  release->set_value();
  done.wait();  // the probe thread is finished before the test's objects go
}

// The real connect against a listener of this test on the loopback address.
TEST_F(ShareReachabilityTest, RealConnectOnLoopback) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port, which getsockname reads back below.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // Nothing here calls accept; the system completes connections into the backlog, which is enough
  // for a connect to succeed.
  ASSERT_EQ(::listen(fd, 4), 0);
  socklen_t len = sizeof a;
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
  const std::string open = std::to_string(ntohs(a.sin_port));
  ShareProbes p;
  p.ports = {open};
  p.timeoutMs = 2000;
  SetShareProbesForTesting(p);
  EXPECT_TRUE(CheckShareReachable("//127.0.0.1/share/x").online);
  ::close(fd);  // nobody listens there any more: refused at once
  // Drops any remembered answer, so that the second check has to connect again.
  ClearShareReachabilityCache();
  EXPECT_FALSE(CheckShareReachable("//127.0.0.1/share/x").online);
}

}  // namespace
}  // namespace kv
