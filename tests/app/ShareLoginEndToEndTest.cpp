// A job's own login mounts its share through mount.cifs, and the job then copies from
// and to that mount while its protocol shows the folders as the user wrote them. The
// program runs in private user, mount and network namespaces (unshare -r -m -n): the
// mount.cifs on its PATH is a stand-in that mounts a small tmpfs under the share's name,
// and a listener on 127.0.0.1:445 of the private network answers the test whether the
// server is there. Nothing outside the namespaces is touched. Where namespaces cannot
// be made, the tests fail: they are the only end-to-end test of the share logins.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProgramRunTest.h"
#include "platform/FileIo.h"
#include "platform/Text.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class ShareLoginEndToEnd : public test::ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(FileExists("/usr/bin/unshare")) << "unshare (util-linux) is needed";
    fs::create_directories(home + "/bin");
    fs::create_directories(home + "/quelle");
    ASSERT_TRUE(WriteFileAtomic(home + "/quelle/brief.txt", "Brief an den Share\n").ok());
    // The stand-in notes each call with the user of its options and whether the
    // password on the descriptor PASSWD_FD names is the job's; the password itself
    // goes nowhere.
    StandIn(
        "#!/bin/sh\n"
        "# mount.cifs SOURCE MOUNTPOINT -o OPTIONS, the password on PASSWD_FD\n"
        "pw=$(cat <&\"$PASSWD_FD\"); [ \"$pw\" = geheim ] && given=richtig || given=falsch\n"
        "printf '%s %s %s password=%s\\n' \"$1\" \"$2\" \"$(echo \"$4\" | tr , '\\n' | grep '^username=')\" "
        "\"$given\" >>'" +
        home + "/calls'\n"
        "printf '%s\\n' \"$*\" >>'" +
        home + "/arguments'\n"
        "printf '%s\\n' \"$2\" >'" +
        home + "/mount-point'\n"
        "mount -t tmpfs -o size=1m \"$1\" \"$2\" || exit 32\n"
        "mkdir -p \"$2/dir\" && printf 'vom Share\\n' >\"$2/dir/vom-share.txt\"\n");
    for (std::string& e : env)
      if (e.rfind("PATH=", 0) == 0) e = "PATH=" + home + "/bin:/usr/sbin:/usr/bin:/sbin:/bin";
  }

  void StandIn(const std::string& script) {
    ASSERT_TRUE(WriteFileAtomic(home + "/bin/mount.cifs", script).ok());
    ::chmod((home + "/bin/mount.cifs").c_str(), 0755);
  }

  // Makes the job file with the switches a user gives: the folders with a preset first,
  // then the login in a second call (a preset unchecks the login boxes).
  void MakeJob(const std::string& source, const std::string& target, const std::vector<std::string>& login) {
    job = home + "/auftrag.kvc";
    ASSERT_TRUE(WriteFileAtomic(job, "").ok());
    ASSERT_EQ(Run({job, "/kx", "/Q=" + source, "/Z=" + target, "/PZ", "/stop"}), 0) << Stderr();
    // The file list in the protocol (a box of the page "Protokoll" without a switch).
    std::string text = Read(job);
    const std::size_t at = text.find("CopyLog_Checked=False");
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, 21, "CopyLog_Checked=True");
    ASSERT_TRUE(WriteFileAtomic(job, text).ok());
    if (login.empty()) return;
    std::vector<std::string> args = {job};
    args.insert(args.end(), login.begin(), login.end());
    args.push_back("/stop");
    ASSERT_EQ(Run(args), 0) << Stderr();
  }

  // Runs the job file with /run inside the private namespaces, after `before` (shell
  // lines run there first), or the shell lines `run` that start the program themselves
  // and leave its status in rc. Afterwards the share's mount is copied to
  // home/share-after. The program's status, or 90 and above when the namespace could
  // not be set up.
  int RunInNamespaces(const std::string& before = {}, std::string run = {}) {
    const std::string h = "'" + home + "'";
    if (run.empty())
      run = "\"$KV_PROGRAM\" " + h + "/auftrag.kvc /run >>" + h + "/stdout.txt 2>>" + h + "/stderr.txt; rc=$?\n";
    const std::string script =
        "set -u\n"
        "ip link set lo up || exit 90\n"
        "python3 -c 'import socket,sys\n"
        "s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)\n"
        "s.bind((\"127.0.0.1\", 445)); s.listen(16); open(sys.argv[1], \"w\").close()\n"
        "while True: s.accept()[0].close()' " +
        h + "/listening &\n" +
        "lp=$!\n"
        "i=0; while [ ! -e " + h + "/listening ]; do\n"
        "  i=$((i+1)); [ $i -le 1200 ] || exit 91; sleep 0.05\n"
        "done\n" +
        before + run +
        "if [ -s " + h + "/mount-point ]; then cp -r \"$(cat " + h + "/mount-point)\" " + h + "/share-after; fi\n" +
        "kill $lp; wait $lp 2>/dev/null\n"
        "exit $rc\n";
    if (!WriteFileAtomic(home + "/ns.sh", script).ok()) return 99;
    std::vector<std::string> args = {"/usr/bin/unshare", "-r", "-m", "-n", "/bin/sh", home + "/ns.sh"};
    std::vector<char*> argv = Pointers(args);
    std::vector<std::string> e = env;
    e.push_back("KV_PROGRAM=" + program);
    std::vector<char*> envp = Pointers(e);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    const std::string err = home + "/namespace.txt";
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_addopen(&fa, 1, err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, args[0].c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? Wait(pid, 180) : -2;
  }

  // Replaces a key of the job file (or adds it to its section), as a hand edit would.
  void SetKey(const std::string& section, const std::string& key, const std::string& value) {
    std::string text = Read(job);
    const std::size_t at = text.find("\r\n" + key + "=");
    if (at != std::string::npos) {
      const std::size_t end = text.find("\r\n", at + 2);
      text.replace(at + 2, end - at - 2, key + "=" + value);
    } else {
      const std::string head = "[" + section + "]\r\n";
      const std::size_t sec = text.find(head);
      ASSERT_NE(sec, std::string::npos) << section;
      text.insert(sec + head.size(), key + "=" + value + "\r\n");
    }
    ASSERT_TRUE(WriteFileAtomic(job, text).ok());
  }

  std::string Protocol() const {
    const std::vector<std::string> logs = Protocols("_V.LOG");
    return logs.size() == 1 ? DecodeTextFile(Read(logs[0])) : std::string();
  }
  std::string What() const {
    return "stderr:\n" + Stderr() + "\nnamespace:\n" + Read(home + "/namespace.txt") + "\nprotocol:\n" + Protocol();
  }

  std::string job;
};

// A login on the job's source or target: the share is mounted once with the user in its
// options and the password through a pipe, the file arrives, and the protocol names the
// folders as the job does. A share the system has mounted already needs no login.
TEST_F(ShareLoginEndToEnd, ALoginMountsTheShareAndTheJobCopiesFromAndToIt) {
  const std::string local = home + "/ziel/";
  const struct Case {
    const char* name;
    std::string source, target;
    std::vector<std::string> login;
    std::string before;             // shell lines in the namespaces before the run
    std::string arrived, content;   // a file the run must have written, and its bytes
    std::string shown;              // a protocol line's text
  } cases[] = {
      {"a source named //host/share", "//127.0.0.1/share/dir/", local, {"/JAQ", "/JAQU=anna", "/JAQP=geheim"}, "",
       local + "vom-share.txt", "vom Share\n", "//127.0.0.1/share/dir/vom-share.txt"},
      {"a source named \\\\host\\share", "\\\\127.0.0.1\\share\\dir\\", local,
       {"/JAQ", "/JAQU=anna", "/JAQP=geheim"}, "", local + "vom-share.txt", "vom Share\n",
       "\\\\127.0.0.1\\share\\dir\\vom-share.txt"},
      {"a source named smb://host/share", "smb://127.0.0.1/share/dir/", local,
       {"/JAQ", "/JAQU=anna", "/JAQP=geheim"}, "", local + "vom-share.txt", "vom Share\n",
       "smb://127.0.0.1/share/dir/vom-share.txt"},
      {"a target on the share", home + "/quelle/", "//127.0.0.1/share/ablage/",
       {"/JAZ", "/JAZU=anna", "/JAZP=geheim"}, "", home + "/share-after/ablage/brief.txt", "Brief an den Share\n",
       "|  Z.Ordner = //127.0.0.1/share/ablage/"},
      {"a share the system mounted, without a login", "//127.0.0.1/system/dir/", local, {},
       "mkdir -p '" + home + "/system' && mount -t tmpfs -o size=1m //127.0.0.1/system '" + home +
           "/system' && mkdir '" + home + "/system/dir' && printf 'vom System\\n' >'" + home +
           "/system/dir/vom-system.txt' || exit 92\n",
       local + "vom-system.txt", "vom System\n", "//127.0.0.1/system/dir/vom-system.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* left : {"calls", "arguments", "mount-point", "listening", "stderr.txt", "namespace.txt"})
      fs::remove(home + "/" + left);
    fs::remove_all(home + "/ziel");
    fs::remove_all(home + "/share-after");
    fs::remove_all(home + "/data");  // the drives' folder with the mount points
    for (const std::string& log : Protocols("_V.LOG")) fs::remove(log);
    MakeJob(c.source, c.target, c.login);
    if (HasFatalFailure()) return;
    ASSERT_EQ(RunInNamespaces(c.before), 0) << What();
    EXPECT_EQ(Read(c.arrived), c.content) << What();
    EXPECT_NE(Protocol().find(c.shown), std::string::npos) << What();
    // The protocol and the messages name no mount point.
    EXPECT_EQ(Protocol().find(home + "/data"), std::string::npos) << What();
    EXPECT_EQ(Stderr().find(home + "/data"), std::string::npos) << What();
    if (c.login.empty()) {
      EXPECT_FALSE(FileExists(home + "/calls")) << "mount.cifs was called: " << Read(home + "/calls");
      continue;
    }
    const std::string calls = Read(home + "/calls");
    EXPECT_EQ(calls.find("//127.0.0.1/share "), 0u) << calls;
    EXPECT_NE(calls.find(" username=anna password=richtig\n"), std::string::npos) << calls;
    EXPECT_EQ(calls.find('\n'), calls.size() - 1) << "mounted more than once: " << calls;
    EXPECT_EQ(Read(home + "/arguments").find("geheim"), std::string::npos);
    EXPECT_NE(Protocol().find("Anmeldung an //127.0.0.1/share als Benutzer anna OK (1)"), std::string::npos)
        << What();
    EXPECT_EQ(Protocol().find("geheim"), std::string::npos);
  }
}

// A login on a folder that lies on no share calls no mount.cifs and writes no line.
TEST_F(ShareLoginEndToEnd, ALoginOnALocalFolderDoesNothing) {
  MakeJob(home + "/quelle/", home + "/ziel/", {"/JAQ", "/JAQU=anna", "/JAQP=geheim"});
  if (HasFatalFailure()) return;
  ASSERT_EQ(RunInNamespaces(), 0) << What();
  EXPECT_EQ(Read(home + "/ziel/brief.txt"), "Brief an den Share\n");
  EXPECT_FALSE(FileExists(home + "/calls")) << Read(home + "/calls");
  EXPECT_EQ(Protocol().find("Anmeldung"), std::string::npos) << What();
  EXPECT_EQ(Stderr().find("Anmeldung"), std::string::npos) << What();
}

// mount.cifs refuses: the run says why in German on standard error and in the protocol,
// and none of mount.cifs's own lines reach the terminal.
TEST_F(ShareLoginEndToEnd, ARefusedLoginSaysWhy) {
  StandIn(
      "#!/bin/sh\n"
      "echo 'Password for anna@//127.0.0.1/share:' >&2\n"
      "echo 'mount error(13): Permission denied' >&2\n"
      "echo 'Refer to the mount.cifs(8) manual page (e.g. man mount.cifs) and kernel log messages (dmesg)' >&2\n"
      "exit 32\n");
  MakeJob("//127.0.0.1/share/dir/", home + "/ziel/", {"/JAQ", "/JAQU=anna", "/JAQP=falsch"});
  if (HasFatalFailure()) return;
  EXPECT_EQ(RunInNamespaces(), 4) << What();
  const std::string why = "Benutzername oder Kennwort stimmt nicht";
  EXPECT_NE(Stderr().find("karveno: Anmeldung an //127.0.0.1/share als Benutzer anna fehlgeschlagen: "),
            std::string::npos)
      << What();
  EXPECT_NE(Stderr().find(why), std::string::npos) << What();
  EXPECT_NE(Protocol().find(why), std::string::npos) << What();
  EXPECT_EQ(Stderr().find("Refer to the mount.cifs(8)"), std::string::npos) << What();
  EXPECT_EQ(Stderr().find("Password for"), std::string::npos) << What();
  EXPECT_FALSE(FileExists(home + "/ziel/vom-share.txt"));
}

// The program-wide login of the protocol folder (page Mail/Login, "XAP") mounts its
// share, and the protocol is written in the mount, not into a local folder named like
// the share.
TEST_F(ShareLoginEndToEnd, TheProtocolFolderOnAShareIsWrittenThroughItsLogin) {
  MakeJob(home + "/quelle/", home + "/ziel/", {});
  if (HasFatalFailure()) return;
  SetKey("common", "LogPfad_Text", "//127.0.0.1/share/logs/");
  SetKey("common", "XAP_Checked", "True");
  SetKey("common", "XAPU_Text", "anna");
  SetKey("common", "XAPP_Text", "geheim");
  ASSERT_EQ(RunInNamespaces(), 0) << What();
  EXPECT_EQ(Read(home + "/ziel/brief.txt"), "Brief an den Share\n");
  std::string protocol;
  if (fs::is_directory(home + "/share-after/logs"))
    for (const auto& e : fs::directory_iterator(home + "/share-after/logs"))
      if (e.path().string().ends_with("_V.LOG")) protocol = DecodeTextFile(Read(e.path().string()));
  EXPECT_NE(protocol.find("Anmeldung an //127.0.0.1/share als Benutzer anna OK (1)"), std::string::npos) << What();
  EXPECT_EQ(protocol.find("geheim"), std::string::npos);
  for (const std::string& log : Protocols("_V.LOG"))
    EXPECT_EQ(log.rfind(home + "/share-after/logs/", 0), 0u) << "a protocol outside the share: " << log;
  EXPECT_NE(Read(home + "/calls").find("//127.0.0.1/share "), std::string::npos);
}

// A folder monitor on a share whose job carries the login: the job logs in before the
// monitor watches, and a file that arrives on the share starts the job, which copies it.
TEST_F(ShareLoginEndToEnd, AMonitorOnAShareWatchesThroughItsJobsLogin) {
  MakeJob("//127.0.0.1/share/dir/", home + "/ziel/", {"/JAQ", "/JAQU=anna", "/JAQP=geheim"});
  if (HasFatalFailure()) return;
  for (const char* key : {"optFolderMon1_Checked", "OptFolderMonDoNew_Checked", "OptFolderMonFileName_Checked"})
    SetKey("job0", key, "True");
  SetKey("job0", "OptFolderMonWait_Value", "0");
  const std::string h = "'" + home + "'";
  // The automatic mode waits; a file comes to the share; once the job has copied it (or
  // after two and a half minutes) the mode is ended.
  const std::string run =
      "\"$KV_PROGRAM\" " + h + "/auftrag.kvc /time >>" + h + "/stdout.txt 2>>" + h + "/stderr.txt & kp=$!\n" +
      "i=0; until grep -q 'Automatik wartet auf' " + h + "/stderr.txt; do\n"
      "  i=$((i+1)); [ $i -le 1200 ] || break; sleep 0.05\n"
      "done\n"
      "[ -s " + h + "/mount-point ] && printf 'neu\\n' > \"$(cat " + h + "/mount-point)/dir/neu.txt\"\n" +
      "i=0; until [ -f " + h + "/ziel/neu.txt ]; do\n"
      "  i=$((i+1)); [ $i -le 3000 ] || break; sleep 0.05\n"
      "done\n"
      "kill -TERM $kp; wait $kp; rc=0\n";
  ASSERT_EQ(RunInNamespaces({}, run), 0) << What();
  EXPECT_EQ(Read(home + "/ziel/neu.txt"), "neu\n") << What();
  const std::string calls = Read(home + "/calls");
  EXPECT_EQ(calls.rfind("//127.0.0.1/share ", 0), 0u) << calls;
  EXPECT_NE(calls.find(" username=anna password=richtig\n"), std::string::npos) << calls;
  EXPECT_EQ(Stderr().find("wartet auf den Ordner"), std::string::npos) << What();
}

}  // namespace
}  // namespace kv
