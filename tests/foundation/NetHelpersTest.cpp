/*
 * Checks the online test for share paths and the helpers that cut host and file names out of paths
 * and URLs, with a fake connect in place of the network.
 */
#include "foundation/NetHelpers.h"

#include <gtest/gtest.h>

#include "foundation/ShareReachability.h"

namespace kv::test {
namespace {

TEST(NetHelpers, ShareTestOnlyForNetworkPaths) {
  int connects = 0;
  ShareProbes probes;
  probes.connect = [&](const std::string& host, int) {
    ++connects;
    return host == "da";
  };
  SetShareProbesForTesting(probes);
  ClearShareReachabilityCache();
  EXPECT_TRUE(IsShareOnline1("/home/x"));
  EXPECT_TRUE(IsShareOnline1("C:\\Daten"));
  EXPECT_EQ(connects, 0);
  EXPECT_TRUE(IsShareOnline1("//da/share/x"));
  EXPECT_FALSE(IsShareOnline1("\\\\weg\\share"));
  EXPECT_FALSE(IsShareOnline1("//weg/share/y"));  // remembered: no second connect
  EXPECT_EQ(connects, 2);
  // The fake counts through a reference to a local variable, so it must be gone before the test
  // returns.
  SetShareProbesForTesting({});
  ClearShareReachabilityCache();
}

TEST(NetHelpers, HostAndLastPart) {
  EXPECT_EQ(UncHostName("\\\\srv\\share\\dir"), "srv");
  EXPECT_EQ(UncHostName("//?/UNC/srv/share/dir"), "srv");
  EXPECT_EQ(UncHostName("C:\\x"), "");
  EXPECT_EQ(UrlLastPart("https://h/a/b.zip"), "b.zip");
  EXPECT_EQ(UrlLastPart("datei"), "datei");
}

}  // namespace
}  // namespace kv::test
