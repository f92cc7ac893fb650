#pragma once
// The local SMTP servers of the mail tests (scripts/smtp-test-server.py, aiosmtpd with
// /usr/bin/python3), started once per test program on free ports of 127.0.0.1 and
// stopped when the program ends (its stdin pipe closes). A server that cannot be
// started fails the test: a missing aiosmtpd is an error, never a skip.
//
// Received mails are read back with Python's email package (tests/mail/inspect-mail.py)
// as key=value lines.
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace kv::test {

inline std::string SourceDir() {
  const char* s = std::getenv("KV_SOURCE_DIR");
  return s ? s : ".";
}

class SmtpTestServer {
 public:
  static SmtpTestServer& Shared() {
    static SmtpTestServer server;
    return server;
  }

  bool Ready() const { return ready_; }
  const std::string& Error() const { return error_; }
  int Port(const std::string& kind) const {
    auto it = values_.find(kind);
    return it == values_.end() ? 0 : std::atoi(it->second.c_str());
  }
  std::string CaFile() const { return values_.count("ca") ? values_.at("ca") : std::string(); }
  const std::string& WorkDir() const { return work_; }

  // The stored mails of one recipient, oldest first (full paths of the .eml files).
  std::vector<std::string> Mails(const std::string& recipient) const {
    std::vector<std::string> out;
    std::string folder = work_ + "/" + Lower(recipient);
    if (DIR* d = ::opendir(folder.c_str())) {
      while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".eml") == 0) out.push_back(folder + "/" + n);
      }
      ::closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  // Waits up to two seconds for the count (the server writes a little after it replied).
  std::vector<std::string> WaitMails(const std::string& recipient, std::size_t count) const {
    for (int i = 0; i < 100; ++i) {
      auto m = Mails(recipient);
      if (m.size() >= count) return m;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return Mails(recipient);
  }

  static std::string Envelope(const std::string& emlPath) {
    return ReadFile(emlPath.substr(0, emlPath.size() - 4) + ".env");
  }

  // key=value lines of inspect-mail.py.
  static std::map<std::string, std::string> Inspect(const std::string& emlPath) {
    std::map<std::string, std::string> out;
    const std::string cmd =
        "/usr/bin/python3 '" + SourceDir() + "/tests/mail/inspect-mail.py' '" + emlPath + "' 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return out;
    std::string text;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    ::pclose(p);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      const auto eq = line.find('=');
      if (eq == std::string::npos) {
        out["error"] += line + "\n";
        continue;
      }
      out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

 private:
  SmtpTestServer() { Start(); }
  ~SmtpTestServer() {
    if (pipe_ >= 0) ::close(pipe_);
    if (pid_ > 0) {
      for (int i = 0; i < 50; ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
          pid_ = 0;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
      }
    }
    // A folder left in /tmp fails no test.
    std::error_code ignored;
    if (!work_.empty()) std::filesystem::remove_all(work_, ignored);
  }

  static std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }

  void Start() {
    char tmpl[] = "/tmp/kv-smtp-XXXXXX";
    if (!::mkdtemp(tmpl)) {
      error_ = "mkdtemp";
      return;
    }
    work_ = tmpl;
    int fds[2];
    if (::pipe(fds) != 0) {
      error_ = "pipe";
      return;
    }
    const std::string script = SourceDir() + "/scripts/smtp-test-server.py";
    const std::string log = work_ + "/server.log";
    FILE* l = std::fopen(log.c_str(), "w");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[0], 0);
      ::close(fds[0]);
      ::close(fds[1]);
      if (l) {
        ::dup2(fileno(l), 1);
        ::dup2(fileno(l), 2);
      }
      // The full path as argv[0] too: Python finds its library from argv[0], and a bare
      // name would take the library of another python3 first on PATH.
      ::execl("/usr/bin/python3", "/usr/bin/python3", script.c_str(), work_.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (l) std::fclose(l);
    ::close(fds[0]);
    pipe_ = fds[1];
    // The server makes its certificates before it listens, which on a loaded machine takes
    // far longer than the second it needs when idle: the wait is bounded at two minutes.
    for (int i = 0; i < 2400 && !ready_; ++i) {
      std::ifstream f(work_ + "/ready");
      if (f) {
        std::string line;
        while (std::getline(f, line)) {
          const auto eq = line.find('=');
          if (eq != std::string::npos) values_[line.substr(0, eq)] = line.substr(eq + 1);
        }
        ready_ = Port("plain") > 0 && Port("starttls") > 0 && Port("smtps") > 0;
        break;
      }
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = 0;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ready_) error_ = "SMTP-Testserver nicht gestartet: " + ReadFile(log);
  }

  std::string work_;
  int pipe_ = -1;
  pid_t pid_ = 0;
  bool ready_ = false;
  std::string error_;
  std::map<std::string, std::string> values_;
};

// In a test: the servers, or a failure with the reason.
#define KV_REQUIRE_SMTP_SERVER(server)                                   \
  auto& server = ::kv::test::SmtpTestServer::Shared();                      \
  ASSERT_TRUE(server.Ready()) << server.Error()

}  // namespace kv::test
