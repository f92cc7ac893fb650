// DownloadUrlToFile against the local test servers: a download, and the bad cases that
// must each give a clear reason and keep the old file.
#include "foundation/net/UrlDownload.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/FileIo.h"
#include "support/TestHttpServer.h"

namespace kv::test {
namespace {

class UrlDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = &TestHttpServer::Get();
    ASSERT_TRUE(WriteFileAtomic(server_->docroot() + "/d.txt", "neu").ok());
    char tmpl[] = "/tmp/kv-dl-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    target_ = dir_ + "/ziel.txt";
    ASSERT_TRUE(WriteFileAtomic(target_, "alt").ok());
    DownloadLimits l;
    l.caFile = server_->caFile();
    l.readTimeoutMs = 1000;
    l.maxBytes = 1000;
    SetDownloadLimits(l);
  }
  void TearDown() override {
    SetDownloadLimits({});
    std::filesystem::remove_all(dir_);
  }
  std::string Content() {
    std::string s;
    (void)ReadFileBytes(target_, s);  // empty when missing
    return s;
  }
  TestHttpServer* server_ = nullptr;
  std::string dir_, target_;
};

TEST_F(UrlDownloadTest, SavesTheFile) {
  const Status loaded = DownloadUrlToFile(server_->Https("/docs/d.txt"), target_);
  EXPECT_TRUE(loaded.ok()) << loaded.text;
  EXPECT_EQ(Content(), "neu");
}

struct BadRow {
  const char* name;
  std::string (*url)(const TestHttpServer&);
  const char* reason;
};

class BadDownloads : public UrlDownloadTest, public ::testing::WithParamInterface<BadRow> {};

TEST_P(BadDownloads, KeepTheOldFileWithAReason) {
  const Status loaded = DownloadUrlToFile(GetParam().url(*server_), target_);
  EXPECT_FALSE(loaded.ok());
  EXPECT_NE(loaded.text.find(GetParam().reason), std::string::npos) << loaded.text;
  EXPECT_NE(loaded.text.find("Download "), std::string::npos);
  EXPECT_EQ(Content(), "alt");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BadDownloads,
    ::testing::Values(
        BadRow{"NeverAnswers", [](const TestHttpServer& s) { return s.Http("/slow"); }, "Zeitüberschreitung"},
        BadRow{"RedirectLoop", [](const TestHttpServer& s) { return s.Http("/loop"); }, "zu viele Weiterleitungen"},
        BadRow{"TooLarge", [](const TestHttpServer& s) { return s.Http("/huge"); }, "Größenlimit überschritten"},
        BadRow{"OtherHostsCertificate",
               [](const TestHttpServer& s) {
                 return "https://localhost:" + std::to_string(s.wrongHostPort()) + "/docs/d.txt";
               },
               "Zertifikat"},
        BadRow{"NotFound", [](const TestHttpServer& s) { return s.Http("/docs/fehlt.txt"); }, "HTTP-Status 404"}),
    [](const ::testing::TestParamInfo<BadRow>& i) { return i.param.name; });

TEST_F(UrlDownloadTest, PasswordOfTheAddressIsNotShown) {
  const Status loaded = DownloadUrlToFile("http://anna:Geheim9@127.0.0.1:1/x", target_);
  EXPECT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.text.find("Geheim9"), std::string::npos) << loaded.text;
}

}  // namespace
}  // namespace kv::test
