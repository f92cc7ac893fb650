#pragma once
// The local HTTP, HTTPS and proxy servers of scripts/test_http_server.py for one test
// program: started once on free ports of 127.0.0.1, stopped when the program ends (its
// standard input closes). A server that does not start is a test failure, never a skip.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

extern char** environ;

namespace kv::test {

class TestHttpServer {
 public:
  // Folder whose files the servers give out under /docs/.
  const std::string& docroot() const { return docroot_; }
  const std::string& caFile() const { return ca_; }
  int httpPort() const { return http_; }
  int httpsPort() const { return https_; }
  int wrongHostPort() const { return wrongHost_; }
  int expiredPort() const { return expired_; }
  int proxyPort() const { return proxy_; }
  std::string proxyUser() const { return "proxyuser"; }
  std::string proxyPassword() const { return "geheim"; }
  std::string Http(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(http_) + path; }
  std::string Https(const std::string& path) const { return "https://localhost:" + std::to_string(https_) + path; }

  static TestHttpServer& Get() {
    static TestHttpServer server;
    return server;
  }

  ~TestHttpServer() {
    if (toServer_ >= 0) ::close(toServer_);
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int st = 0;
      ::waitpid(pid_, &st, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

 private:
  TestHttpServer() {
    char tmpl[] = "/tmp/kv-http-test-XXXXXX";
    if (!::mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
    root_ = tmpl;
    docroot_ = root_ + "/docs";
    std::filesystem::create_directories(docroot_);
    const char* src = std::getenv("KV_SOURCE_DIR");
    const std::string script = std::string(src ? src : ".") + "/scripts/test_http_server.py";
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    const std::string work = root_ + "/work";
    // The certificates are shared by the servers of all test programs of one build: making
    // them takes seconds, and each test is a process of its own.
    const char* build = std::getenv("KV_BINARY_DIR");
    const std::string certs = build ? std::string(build) + "/test-certs" : work;
    char* argv[] = {const_cast<char*>("/usr/bin/python3"), const_cast<char*>(script.c_str()),
                    const_cast<char*>(work.c_str()),       const_cast<char*>(docroot_.c_str()),
                    const_cast<char*>(certs.c_str()),      nullptr};
    const int rc = ::posix_spawn(&pid_, argv[0], &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    toServer_ = in[1];
    if (rc != 0) throw std::runtime_error("test_http_server.py does not start");
    // Certificates and listeners are ready within seconds; a script that hangs fails the test.
    pollfd ready{out[0], POLLIN, 0};
    if (::poll(&ready, 1, 60000) != 1) {
      ::close(out[0]);
      throw std::runtime_error("test_http_server.py gave no ports within 60 s");
    }
    FILE* f = ::fdopen(out[0], "r");
    char line[4096] = {};
    if (!f || !std::fgets(line, sizeof line, f)) throw std::runtime_error("test_http_server.py gave no ports");
    std::fclose(f);
    const std::string s(line);
    http_ = Number(s, "\"http\"");
    https_ = Number(s, "\"https\"");
    wrongHost_ = Number(s, "\"wronghost\"");
    expired_ = Number(s, "\"expired\"");
    proxy_ = Number(s, "\"proxy\"");
    ca_ = Text(s, "\"ca\"");
  }

  static int Number(const std::string& s, const std::string& key) {
    const auto at = s.find(key);
    if (at == std::string::npos) throw std::runtime_error("no port " + key);
    return std::atoi(s.c_str() + s.find(':', at) + 1);
  }

  // A string value of the server's line (its paths need no JSON escapes).
  static std::string Text(const std::string& s, const std::string& key) {
    const auto at = s.find(key);
    if (at == std::string::npos) throw std::runtime_error("no " + key);
    const auto open = s.find('"', s.find(':', at));
    const auto close = s.find('"', open + 1);
    if (open == std::string::npos || close == std::string::npos) throw std::runtime_error("no " + key);
    return s.substr(open + 1, close - open - 1);
  }

  std::string root_, docroot_, ca_;
  pid_t pid_ = -1;
  int toServer_ = -1;
  int http_ = 0, https_ = 0, wrongHost_ = 0, expired_ = 0, proxy_ = 0;
};

}  // namespace kv::test
