/*
 * Runs HttpClient against a local server over HTTP, HTTPS and a proxy and checks answers, stored
 * files and the kind of failure. The fixture writes a document with a fixed time into the server's
 * folder and gives each test an empty target folder; a test takes Options(), changes what it needs
 * and calls Get, Head or Download. File times and folder contents matter as much as the body: a
 * download replaces the target whole, with the server's time, or leaves it alone. The server is
 * shared, so SetUp writes the document anew. The last tests cover text helpers and need no server.
 */
#include "foundation/net/HttpClient.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "TempLeftovers.h"
#include "platform/FileIo.h"
#include "support/TestHttpServer.h"

namespace kv::net {
namespace {

namespace fs = std::filesystem;
using test::TestHttpServer;

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
}

// Sets access and modification time to whole seconds, the resolution of HTTP dates. A failed
// assertion returns from this helper alone: the calling test is marked as failed but goes on.
void SetMtime(const std::string& path, std::time_t t) {
  struct timespec times[2] = {{t, 0}, {t, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::time_t Mtime(const std::string& path) {
  struct stat st {};
  // EXPECT and not ASSERT, because ASSERT returns without a value and so needs a void function.
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mtime;
}

// A port nobody listens on: bound once by us and released.
int ClosedPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  // Zeroed, so the port is 0 and the kernel picks a free one. The socket never listens, so after
  // the close a connection to that port is refused as long as nobody else takes it.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  // Used in both directions: getsockname needs the size of the buffer on entry. It fills in the
  // port that bind chose.
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = &TestHttpServer::Get();
    // The process id keeps test programs that run at the same time apart; remove_all then clears
    // what an earlier run with the same id may have left.
    target_ = fs::temp_directory_path() / ("kv-http-target-" + std::to_string(::getpid()));
    fs::remove_all(target_);
    fs::create_directories(target_);
    WriteAll(Doc("a.txt"), "Inhalt A\n");
    // Has to follow the write, which sets the time to now. The server reports this time as
    // Last-Modified, and the tests expect it back.
    SetMtime(Doc("a.txt"), kServerTime);
  }
  void TearDown() override { fs::remove_all(target_); }

  std::string Doc(const std::string& name) const { return server_->docroot() + "/" + name; }
  std::string Target(const std::string& name) const { return (target_ / name).string(); }
  HttpOptions Options() const {
    HttpOptions o;
    // The server's certificates come from a CA of its own. Without this file the HTTPS tests would
    // end like the "unknown CA" row further down.
    o.caFile = server_->caFile();
    o.connectTimeoutMs = 10000;
    o.readTimeoutMs = 20000;  // a loaded machine may be slow; the time-out case sets its own
    return o;
  }
  // Only the target itself may be in the folder: no temporary file is left behind.
  void ExpectOnlyTarget() const {
    for (const auto& e : fs::directory_iterator(target_))
      EXPECT_EQ(e.path().filename(), "old.txt") << "left behind: " << e.path();
  }

  static constexpr std::time_t kServerTime = 1700000000;  // 14.11.2023
  TestHttpServer* server_ = nullptr;
  fs::path target_;
};

TEST_F(HttpClientTest, GetReturnsBodyStatusAndLastModified) {
  for (const std::string& url : {server_->Http("/docs/a.txt"), server_->Https("/docs/a.txt")}) {
    auto r = HttpClient(Options()).Get(url);
    ASSERT_TRUE(r.ok()) << r.status().text;
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "Inhalt A\n");
    ASSERT_TRUE(r->lastModified);
    EXPECT_EQ(*r->lastModified, kServerTime);
    EXPECT_FALSE(r->notModified);
  }
}

TEST_F(HttpClientTest, HeadGivesLengthAndTimeWithoutBody) {
  auto r = HttpClient(Options()).Head(server_->Https("/docs/a.txt"));
  ASSERT_TRUE(r.ok()) << r.status().text;
  // "Inhalt A" and its line feed are 9 bytes. The number can only come from the header, as a HEAD
  // answer carries no body.
  EXPECT_EQ(r->contentLength, 9);
  EXPECT_TRUE(r->body.empty());
  ASSERT_TRUE(r->lastModified);
  EXPECT_EQ(*r->lastModified, kServerTime);
}

TEST_F(HttpClientTest, CompressedBodyArrivesDecoded) {
  std::string big(50000, 'k');
  WriteAll(Doc("big.txt"), big);
  // 50000 equal bytes shrink to far less than 5000, so the two checks together show that the body
  // travelled compressed and was unpacked before it was returned.
  auto r = HttpClient(Options()).Get(server_->Http("/docs/big.txt?gzip=1"));
  ASSERT_TRUE(r.ok()) << r.status().text;
  EXPECT_LT(r->contentLength, 5000);  // what went over the wire
  EXPECT_EQ(r->body, big);
}

TEST_F(HttpClientTest, RedirectIsFollowedAndCounted) {
  auto r = HttpClient(Options()).Get(server_->Http("/redirect?to=/docs/a.txt"));
  ASSERT_TRUE(r.ok()) << r.status().text;
  EXPECT_EQ(r->redirects, 1);
  EXPECT_EQ(r->body, "Inhalt A\n");
  EXPECT_NE(r->effectiveUrl.find("/docs/a.txt"), std::string::npos);
}

TEST_F(HttpClientTest, EveryRedirectIsReportedWithItsAbsoluteAddress) {
  std::vector<std::pair<int, std::string>> seen;
  HttpOptions o = Options();
  o.onRedirect = [&](int n, const std::string& url) { seen.emplace_back(n, url); };
  const std::string second = "/redirect?to=/docs/a.txt";
  // The inner question mark and equals sign are escaped, so the first "to" holds the whole second
  // redirect. Decoded once, it leads to /redirect?to=/docs/a.txt and from there to a.txt: two
  // redirects, reported with numbers from 1.
  auto r = HttpClient(o).Head(server_->Http("/redirect?to=" + std::string("/redirect%3Fto%3D/docs/a.txt")));
  ASSERT_TRUE(r.ok()) << r.status().text;
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, 1);
  EXPECT_EQ(seen[0].second, server_->Http(second));
  EXPECT_EQ(seen[1].second, server_->Http("/docs/a.txt"));
  EXPECT_EQ(r->redirects, 2);
}

TEST_F(HttpClientTest, ServerDateIsReadAndIdentityIsAsked) {
  std::string big(50000, 'k');
  WriteAll(Doc("big.txt"), big);
  HttpOptions o = Options();
  // The address still asks for gzip, so a length of 50000 shows that the option reached the server
  // and that the body was sent uncompressed.
  o.encoding = Encoding::Identity;
  auto r = HttpClient(o).Get(server_->Http("/docs/big.txt?gzip=1"));
  ASSERT_TRUE(r.ok()) << r.status().text;
  EXPECT_EQ(r->contentLength, 50000);
  EXPECT_EQ(r->body, big);
  ASSERT_TRUE(r->serverDate);
  // Two minutes of slack cover a slow run; both times come from the clock of this machine.
  EXPECT_LT(std::abs(static_cast<long>(*r->serverDate - std::time(nullptr))), 120);
}

TEST_F(HttpClientTest, UserAgentIsSent) {
  HttpOptions o = Options();
  o.userAgent = "Mozilla/4.0 (compatible; KARVENO)";
  auto r = HttpClient(o).Get(server_->Http("/ua"));
  ASSERT_TRUE(r.ok()) << r.status().text;
  EXPECT_EQ(r->body, o.userAgent);
}

TEST_F(HttpClientTest, UrlWithSpacesAndUmlautsIsEncoded) {
  // The name on disk is plain UTF-8. The request has to carry it percent-encoded, and the server
  // must decode it to the same bytes to find the file.
  WriteAll(Doc("Grüße mit Leerzeichen.txt"), "ü\n");
  auto r = HttpClient(Options()).Get(server_->Http("/docs/Grüße mit Leerzeichen.txt"));
  ASSERT_TRUE(r.ok()) << r.status().text;
  EXPECT_EQ(r->body, "ü\n");
}

TEST_F(HttpClientTest, DownloadCreatesFileWithServerTime) {
  auto r = HttpClient(Options()).Download(server_->Https("/docs/a.txt"), Target("neu.txt"));
  ASSERT_TRUE(r.ok()) << r.status().text;
  EXPECT_EQ(ReadAll(Target("neu.txt")), "Inhalt A\n");
  // The file gets the server's time and not that of the download, so that it can later be compared
  // with the server's copy through ifModifiedSince.
  EXPECT_EQ(Mtime(Target("neu.txt")), kServerTime);
  EXPECT_TRUE(r->body.empty());
}

TEST_F(HttpClientTest, DownloadOnlyWhenServerCopyIsNewer) {
  WriteAll(Target("old.txt"), "alt\n");
  struct Row {
    const char* name;
    std::time_t since;
    bool expectReplaced;
  };
  // An equal time counts as not newer. In that case, and when the local file is an hour ahead,
  // notModified is set and both text and time of the file stay as they were. When the local file
  // is an hour behind, the new body and kServerTime take their place.
  for (const Row& row : {Row{"same time", kServerTime, false}, Row{"local newer", kServerTime + 3600, false},
                         Row{"server newer", kServerTime - 3600, true}}) {
    SCOPED_TRACE(row.name);
    WriteAll(Target("old.txt"), "alt\n");
    // Set after the write, which would otherwise leave the current time on the file.
    SetMtime(Target("old.txt"), row.since);
    HttpOptions o = Options();
    o.ifModifiedSince = row.since;
    auto r = HttpClient(o).Download(server_->Http("/docs/a.txt"), Target("old.txt"));
    ASSERT_TRUE(r.ok()) << r.status().text;
    EXPECT_EQ(r->notModified, !row.expectReplaced);
    EXPECT_EQ(ReadAll(Target("old.txt")), row.expectReplaced ? "Inhalt A\n" : "alt\n");
    EXPECT_EQ(Mtime(Target("old.txt")), row.expectReplaced ? kServerTime : row.since);
    ExpectOnlyTarget();
  }
}

TEST_F(HttpClientTest, MissingOrUnreadableLastModifiedGivesNoTime) {
  for (const char* query : {"?nolm=1", "?badlm=1"}) {
    SCOPED_TRACE(query);
    auto r = HttpClient(Options()).Get(server_->Http(std::string("/docs/a.txt") + query));
    ASSERT_TRUE(r.ok()) << r.status().text;
    // A missing or unreadable date leaves lastModified empty, but the transfer still succeeds.
    // Callers have to test for the value before they use it.
    EXPECT_FALSE(r->lastModified);
    EXPECT_EQ(r->body, "Inhalt A\n");
  }
}

// One way for a download to fail. The address is a function because the server's ports are known
// only at run time; adjust changes the options after the usual ones are set. An httpStatus of 0
// means that the code is not compared.
struct FailureRow {
  const char* name;
  std::function<std::string(const TestHttpServer&)> url;
  std::function<void(HttpOptions&)> adjust;
  TransferFailure expected;
  int httpStatus = 0;
};

TEST_F(HttpClientTest, FailedDownloadKeepsTheOldFile) {
  const int closed = ClosedPort();
  // The limit of 4 bytes lies below the 9 of a.txt. The unknown CA row swaps the test CA for the
  // system's bundle, which does not know the server's issuer. An HTTP error such as 404 is a
  // failed result too: its kind is Other, and the status is found in code.
  const std::vector<FailureRow> rows = {
      {"server down", [&](const TestHttpServer&) { return "http://127.0.0.1:" + std::to_string(closed) + "/x"; },
       [](HttpOptions&) {}, TransferFailure::Refused},
      {"read time-out", [](const TestHttpServer& s) { return s.Http("/slow"); },
       [](HttpOptions& o) { o.readTimeoutMs = 1000; }, TransferFailure::Timeout},
      {"redirect loop", [](const TestHttpServer& s) { return s.Http("/loop"); }, [](HttpOptions&) {},
       TransferFailure::TooManyRedirects},
      {"larger than the free space", [](const TestHttpServer& s) { return s.Http("/huge"); }, [](HttpOptions&) {},
       TransferFailure::TooLarge},
      {"larger than the limit", [](const TestHttpServer& s) { return s.Http("/docs/a.txt"); },
       [](HttpOptions& o) { o.maxBodyBytes = 4; }, TransferFailure::TooLarge},
      {"truncated body", [](const TestHttpServer& s) { return s.Http("/truncated"); }, [](HttpOptions&) {},
       TransferFailure::Truncated},
      {"certificate for another host",
       [](const TestHttpServer& s) { return "https://localhost:" + std::to_string(s.wrongHostPort()) + "/docs/a.txt"; },
       [](HttpOptions&) {}, TransferFailure::TlsOrCertificate},
      {"expired certificate",
       [](const TestHttpServer& s) { return "https://localhost:" + std::to_string(s.expiredPort()) + "/docs/a.txt"; },
       [](HttpOptions&) {}, TransferFailure::TlsOrCertificate},
      {"unknown CA", [](const TestHttpServer& s) { return s.Https("/docs/a.txt"); },
       [](HttpOptions& o) { o.caFile = "/etc/ssl/certs/ca-certificates.crt"; }, TransferFailure::TlsOrCertificate},
      {"plain HTTP where HTTPS is required", [](const TestHttpServer& s) { return s.Http("/docs/a.txt"); },
       [](HttpOptions& o) { o.transport = Transport::HttpsOnly; }, TransferFailure::Protocol},
      {"not found", [](const TestHttpServer& s) { return s.Http("/docs/fehlt.txt"); }, [](HttpOptions&) {},
       TransferFailure::Other, 404},
      {"server error", [](const TestHttpServer& s) { return s.Http("/status/500"); }, [](HttpOptions&) {},
       TransferFailure::Other, 500},
      // The halt test answers true once the first bytes are in: the trickle is ended at
      // once, not after its minutes.
      {"halted while it trickles", [](const TestHttpServer& s) { return s.Http("/trickle"); },
       [](HttpOptions& o) {
         // Shared ownership, because adjust returns before the transfer starts and both callbacks
         // need the same flag; a local variable would be gone by then.
         auto arrived = std::make_shared<bool>(false);
         o.progress = [arrived](std::int64_t received, std::int64_t) {
           *arrived = *arrived || received > 0;
           return true;
         };
         o.halted = [arrived] { return *arrived; };
       },
       TransferFailure::Halted},
      {"halted while it connects",
       [](const TestHttpServer& s) { return s.Http("/trickle"); },
       [](HttpOptions& o) {
         // Halts after the first call of pump. That call does not depend on a received byte, so
         // the halt can take effect while the connection is still being made.
         auto pumped = std::make_shared<int>(0);
         o.pump = [pumped] { ++*pumped; };
         o.halted = [pumped] { return *pumped > 0; };
       },
       TransferFailure::Halted},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    WriteAll(Target("old.txt"), "alt\n");
    // Differs from both the current time and kServerTime, so a file that was touched or replaced
    // shows up in the check below.
    SetMtime(Target("old.txt"), 1600000000);
    HttpOptions o = Options();
    row.adjust(o);
    auto r = HttpClient(o).Download(row.url(*server_), Target("old.txt"));
    ASSERT_FALSE(r.ok());
    EXPECT_FALSE(r.status().text.empty());
    EXPECT_EQ(ClassifyFailure(r.status()), row.expected) << r.status().text;
    // Transport failures have no HTTP status, so their code is left unchecked.
    if (row.httpStatus) {
      EXPECT_EQ(r.status().code, row.httpStatus);
    }
    // The old file must survive whatever stage the failure came at, even after part of the new
    // body had arrived, and the partial copy must be gone as well.
    EXPECT_EQ(ReadAll(Target("old.txt")), "alt\n");
    EXPECT_EQ(Mtime(Target("old.txt")), 1600000000);
    ExpectOnlyTarget();
  }
}

TEST_F(HttpClientTest, ADownloadClearsAwayTheLeftoversOfEndedRunsOnly) {
  // Temporary files of the target: of a run killed before this boot (provably gone), of
  // this process (running), of an older version (no writer recorded), of another file;
  // and a user's file that merely looks like one.
  const std::string target = Target("old.txt");
  const std::string gone = test::LeftoverTempPath(target);
  const std::string running = NewTempFilePath(target);
  const std::string unmarked = test::UnmarkedTempPath(target);
  const std::string other = test::LeftoverTempPath(Target("other.txt"));
  const std::string lookAlike = Target(".old.txt.kvtmp-Ab12Cd34");
  // The five files have the same content, so that cannot tell them apart. Only the one whose
  // writer has surely ended may go; removing one that is in use, or that belongs to another target
  // or to the user, would destroy data.
  for (const std::string& p : {gone, running, unmarked, other, lookAlike}) WriteAll(p, "teil");
  auto r = HttpClient(Options()).Download(server_->Http("/docs/a.txt"), target);
  ASSERT_TRUE(r.ok()) << r.status().text;
  EXPECT_EQ(ReadAll(target), "Inhalt A\n");
  EXPECT_FALSE(fs::exists(gone));
  for (const std::string& p : {running, unmarked, other, lookAlike}) EXPECT_TRUE(fs::exists(p)) << p;
}

TEST_F(HttpClientTest, ProxyWithLoginCarriesHttpAndHttps) {
  HttpOptions o = Options();
  // Host, port, user and password, in this order.
  o.proxy = {"127.0.0.1", server_->proxyPort(), server_->proxyUser(), server_->proxyPassword()};
  // The name resolves nowhere: only the proxy can answer it.
  auto viaProxy = HttpClient(o).Get("http://nur-ueber-proxy.invalid/docs/a.txt");
  ASSERT_TRUE(viaProxy.ok()) << viaProxy.status().text;
  EXPECT_EQ(viaProxy->body, "Inhalt A\n");
  o.maxRedirects = 0;  // the login's second request is no redirect
  // With a limit of 0 the first redirect would already be a failure, so success here shows that
  // the repeated request with the login is not counted as one.
  auto unfollowed = HttpClient(o).Get("http://nur-ueber-proxy.invalid/docs/a.txt");
  ASSERT_TRUE(unfollowed.ok()) << unfollowed.status().text;
  // For HTTPS the proxy opens a tunnel, and the certificate is still checked against the name
  // localhost. The address has no port, so it is the proxy that leads it to the test server.
  auto tunnel = HttpClient(o).Get("https://localhost/docs/a.txt");
  ASSERT_TRUE(tunnel.ok()) << tunnel.status().text;
  EXPECT_EQ(tunnel->body, "Inhalt A\n");

  o.proxy.password = "falsch";
  auto refused = HttpClient(o).Get("http://nur-ueber-proxy.invalid/docs/a.txt");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.status().code, 407);
  // Failure texts may be logged or shown, so the proxy password must not appear in them.
  EXPECT_EQ(refused.status().text.find("falsch"), std::string::npos);
}

TEST(HttpTextTest, SafeFileNameFromUrl) {
  struct Row {
    const char* name;
    const char* url;
    const char* expected;
  };
  // Decoding comes before the cut at the last separator: ..%2F..%2Fetc%2Fpasswd becomes
  // ../../etc/passwd and yields passwd. Slash and backslash both separate. Leading dots are
  // stripped, so ...profile gives profile and .. gives nothing; a control character turns into an
  // underscore. An empty result means that the address holds no usable file name, and a caller has
  // to be ready for that.
  for (const Row& r : {
           Row{"plain", "http://h/a/b/datei.zip", "datei.zip"},
           Row{"query and fragment", "http://h/a/datei.zip?x=1#y", "datei.zip"},
           Row{"encoded slash", "http://h/a/..%2F..%2Fetc%2Fpasswd", "passwd"},
           Row{"backslash", "http://h/a/..%5C..%5Cboot.ini", "boot.ini"},
           Row{"dot dot only", "http://h/a/..", ""},
           Row{"no path", "http://h", ""},
           Row{"folder", "http://h/a/", ""},
           Row{"spaces and umlauts", "http://h/Gr%C3%BC%C3%9Fe%20neu.txt", "Grüße neu.txt"},
           Row{"control character", "http://h/a%0Ab.txt", "a_b.txt"},
           Row{"hidden leading dots", "http://h/...profile", "profile"},
       }) {
    EXPECT_EQ(SafeFileNameFromUrl(r.url), r.expected) << r.name;
  }
}

TEST(HttpTextTest, CredentialsAreMasked) {
  // The search for a login ends where the host part does, so the @ in q=a@b is not taken for one.
  // A user name without a password has nothing to mask and stays.
  EXPECT_EQ(MaskUrlCredentials("http://user:geheim@h:8080/p?q=a@b"), "http://user:***@h:8080/p?q=a@b");
  EXPECT_EQ(MaskUrlCredentials("http://h/p?mail=a@b"), "http://h/p?mail=a@b");
  EXPECT_EQ(MaskUrlCredentials("http://nur-name@h/"), "http://nur-name@h/");
  EXPECT_EQ(MaskedProxyText({"proxy", 3128, "anna", "geheim"}), "anna:***@proxy:3128");
  EXPECT_EQ(MaskedProxyText({"proxy", 3128, "", ""}), "proxy:3128");
  // Without a host there is no proxy to describe, and the text is empty.
  EXPECT_EQ(MaskedProxyText({}), "");
}

TEST(HttpTextTest, EncodeUrlAndCharset) {
  // An existing %20 is left as it is: encoding its percent sign again would give %2520 and with it
  // another address. The question mark and the equals sign stay because they divide the address.
  EXPECT_EQ(EncodeUrl("http://h/a b/ü?x=%20"), "http://h/a%20b/%C3%BC?x=%20");
  // The parameter's name is matched without regard to case. Its value comes back in lower case,
  // without quotes and without what follows the next semicolon; with no such parameter the result
  // is empty.
  EXPECT_EQ(CharsetOfContentType("text/html; Charset=\"UTF-8\""), "utf-8");
  EXPECT_EQ(CharsetOfContentType("text/html;charset=windows-1252; x=y"), "windows-1252");
  EXPECT_EQ(CharsetOfContentType("text/html"), "");
}

}  // namespace
}  // namespace kv::net
