/*
 * Tests how running copies of the program find each other and ask one another to close. Each copy
 * opens a socket in a common folder; OtherCopies probes the sockets there and SendCloseRequest
 * leaves a request that the receiver fetches with TakeCloseRequest. The tests play both sides in
 * one process.
 */
#include "jobs/lifecycle/InstanceChannel.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/FileIo.h"
#include "platform/TempDir.h"

namespace kv {
namespace {

class InstanceChannelTest : public ::testing::Test {
 protected:
  test::TempDir temp;
  std::string dir = temp.Path("instances");
};

TEST_F(InstanceChannelTest, CloseRequestReachesTheOtherCopy) {
  InstanceChannel copy;
  ASSERT_TRUE(copy.Open(dir));
  EXPECT_FALSE(copy.TakeCloseRequest());
  // The second argument is the caller's own socket, which is left out of the result: a foreign
  // path finds the copy, its own path finds none.
  const auto others = OtherCopies(dir, "/elsewhere.sock");
  ASSERT_EQ(others.size(), 1u);
  EXPECT_EQ(others[0], copy.Path());
  EXPECT_FALSE(copy.TakeCloseRequest());  // the probe is no request
  EXPECT_TRUE(OtherCopies(dir, copy.Path()).empty());
  ASSERT_TRUE(SendCloseRequest(copy.Path()));
  EXPECT_TRUE(copy.TakeCloseRequest());
  copy.Close();
  EXPECT_FALSE(PathExists(copy.Path()));
  EXPECT_FALSE(SendCloseRequest(copy.Path()));
}

TEST_F(InstanceChannelTest, SocketsOfEndedCopiesAreRemoved) {
  std::filesystem::create_directories(dir);
  const std::string stale = dir + "/999999.sock";
  // Closing a bound socket leaves its file behind, just as a copy that crashed would. OtherCopies
  // must drop it from the list and delete it.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr {};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, stale.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);  // bound, never listened: nobody answers
  EXPECT_TRUE(OtherCopies(dir, "").empty());
  EXPECT_FALSE(PathExists(stale));
}

TEST_F(InstanceChannelTest, CloseOtherCopiesWithoutOthersReturnsAtOnce) {
  InstanceChannel own;
  ASSERT_TRUE(own.Open(dir));
  int calls = 0;
  EXPECT_EQ(CloseOtherCopies(&own, [&](int) { ++calls; }), 0);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace kv
