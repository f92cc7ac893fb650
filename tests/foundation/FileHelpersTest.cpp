/*
 * Checks the file helpers against real files in a temp folder that each fixture test gets anew:
 * path pieces, masks, folders, attributes, copying, deleting, moving and cleaned sub-paths. Errors
 * are compared by errno code and in places by the text that names the path. Several tests prove
 * that a refused call changed nothing, and that links are handled as links without touching what
 * they point to. NulTarget is a global switch that makes copies read only their source. The last
 * test runs folder creation in a child process with a memory cap.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/FileHelpers.h"
#include "platform/DosAttributes.h"
#include "platform/FileIo.h"
#include "platform/FileBytes.h"
#include "platform/TempDir.h"

using namespace kv;

namespace {

using test::Read;
using test::Write;

std::vector<std::string> Entries(const std::string& dir) {
  StringList l;
  ListFiles(dir, "*", l);
  std::vector<std::string> out;
  for (const auto& p : l) out.push_back(ExtractFileName(p));
  // The order of entries in a folder isn't fixed, so they are sorted before comparing.
  std::sort(out.begin(), out.end());
  return out;
}

class FileHelpers : public ::testing::Test {
 protected:
  test::TempDir dir;
  // NulTarget outlives the test that sets it. TearDown also runs after a failed ASSERT, so the
  // next test starts with it off.
  void TearDown() override { NulTarget = false; }
};

}  // namespace

TEST_F(FileHelpers, PathPieces) {
  EXPECT_EQ(IncludeBackslashW("/a"), "/a/");
  EXPECT_EQ(IncludeBackslashW("/a/"), "/a/");
  EXPECT_EQ(IncludeBackslashW(""), "/");
  EXPECT_EQ(ExcludeBackslashW("/a/"), "/a");
  // Just one slash is taken off, and the root keeps its slash because nothing would be left of it.
  EXPECT_EQ(ExcludeBackslashW("/a//"), "/a/");
  EXPECT_EQ(ExcludeBackslashW("/"), "/");
  // The position counts from 1, with 0 for no slash. In /a/b:c the last slash is character 3, and
  // the colon is no delimiter.
  EXPECT_EQ(LastPathDelimiterW("/a/b:c"), 3);
  EXPECT_EQ(LastPathDelimiterW("abc"), 0);
  EXPECT_EQ(ExtractPathW("/a/b/c.txt"), "/a/b/");
  EXPECT_EQ(ExtractPathW("c.txt"), "");
}

TEST_F(FileHelpers, ExistenceTests) {
  Write(dir.Path("a.EXE"), "x");
  ASSERT_TRUE(dir.MakeDir("sub"));
  EXPECT_TRUE(FileExistsW(dir.Path("a.EXE")));
  EXPECT_TRUE(FileExistsW(dir.Path("sub")));       // a folder is an entry too
  EXPECT_TRUE(FileExistsW(dir.Path("*.exe")));     // masks ignore case
  EXPECT_TRUE(FileExistsW(dir.Path("?.e*")));
  EXPECT_FALSE(FileExistsW(dir.Path("*.dll")));
  EXPECT_FALSE(FileExistsW("/"));
  EXPECT_FALSE(FileExistsW(""));
  EXPECT_TRUE(DirExistsW(dir.Path("sub")));
  EXPECT_FALSE(DirExistsW(dir.Path("a.EXE")));
  EXPECT_FALSE(DirExistsW(dir.Path("missing")));
  // The link leads nowhere, yet its entry exists, so a test that followed the link would get this
  // wrong.
  ASSERT_EQ(::symlink("nowhere", dir.Path("dangling").c_str()), 0);
  EXPECT_TRUE(FileExistsW(dir.Path("dangling")));
}

TEST_F(FileHelpers, MaskMatching) {
  // A question mark stands for one character, not one byte, as the umlaut takes two bytes in
  // UTF-8. Case is ignored for umlauts too, the mask must cover the whole name, and *.* also takes
  // names without a dot.
  const struct {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {{"*.*", "README", true},   {"*.txt", "A.TXT", true},  {"a?c", "abc", true},
               {"a?c", "ac", false},      {"a?c", "aäc", true},      {"*b*", "abc", true},
               {"*.kvc", "x.kvc.bak", false}, {"Ä*", "äpfel", true},  {"", "x", false}};
  for (const auto& c : cases) EXPECT_EQ(FileMaskMatches(c.mask, c.name), c.match) << c.mask << " " << c.name;
}

TEST_F(FileHelpers, ForceDirs) {
  ASSERT_TRUE(dir.MakeDir("a"));
  EXPECT_TRUE(ForceDirsW(dir.Path("a/b/c")));
  EXPECT_TRUE(DirExistsW(dir.Path("a/b/c")));
  EXPECT_TRUE(ForceDirsW(dir.Path("a/b/c/")));
  EXPECT_FALSE(ForceDirsW(""));
  Write(dir.Path("file"), "x");
  // A regular file stands where a folder is needed, so nothing can be made below it.
  EXPECT_FALSE(ForceDirsW(dir.Path("file/sub")));
  EXPECT_TRUE(ForceFileDir(dir.Path("x/y/z.log")));
  EXPECT_TRUE(DirExistsW(dir.Path("x/y")));
  // A bare file name has no folder part, so there is nothing to make and the call succeeds.
  EXPECT_TRUE(ForceFileDir("plain.log"));
  EXPECT_TRUE(CreateDirW(dir.Path("one")).ok());
  EXPECT_EQ(CreateDirW(dir.Path("one")).code, EEXIST);
  // CreateDirW makes a single level and reports a missing parent, where ForceDirsW would make it
  // as well.
  EXPECT_EQ(CreateDirW(dir.Path("two/three")).code, ENOENT);
}

TEST_F(FileHelpers, SizesAttributesAndTimes) {
  Write(dir.Path("f"), "12345");
  EXPECT_EQ(FileSizeOf(dir.Path("f")), 5);
  // A size of 0 can mean an empty file, a missing one or a folder, so it doesn't prove that the
  // file exists.
  EXPECT_EQ(FileSizeOf(dir.Path("missing")), 0);
  EXPECT_EQ(FileSizeOf(dir.Root()), 0);
  EXPECT_EQ(GetFileAttrW(dir.Path("missing")).status().code, ENOENT);
  EXPECT_TRUE(SetFileAttrW(dir.Path("f"), faReadOnly).ok());
  EXPECT_TRUE(GetFileAttrW(dir.Path("f")).value_or(0) & faReadOnly);
  EXPECT_TRUE(SetFileAttrW(dir.Path("f"), 0).ok());
  // The fallback has the read-only bit set, so a failed read fails this check instead of passing
  // as not read-only. The check above uses 0 for the same reason.
  EXPECT_FALSE(GetFileAttrW(dir.Path("f")).value_or(faReadOnly) & faReadOnly);
  EXPECT_EQ(SetFileAttrW(dir.Path("f"), -1).code, EINVAL);
  EXPECT_EQ(SetFileAttrW(dir.Path("missing"), 0).code, ENOENT);
  const TDateTime when = EncodeDateTime(2024, 2, 29, 13, 45, 10, 0);
  ASSERT_TRUE(SetFileDateTime(dir.Path("f"), when).ok());
  // The unit is days, so 1e-6 allows for about 0.09 seconds of rounding.
  EXPECT_NEAR(FileDateTime(dir.Path("f")).value_or(0), when, 1e-6);
  const Result<TDateTime> missing = FileDateTime(dir.Path("missing"));
  EXPECT_EQ(missing.status().code, ENOENT);
  EXPECT_NE(missing.status().text.find(dir.Path("missing")), std::string::npos) << missing.status().text;
  EXPECT_EQ(SetFileDateTime(dir.Path("missing"), when).code, ENOENT);
}

TEST_F(FileHelpers, ListingByMask) {
  Write(dir.Path("a.txt"), "");
  Write(dir.Path(".hidden.txt"), "");
  Write(dir.Path("b.log"), "");
  ASSERT_TRUE(dir.MakeDir("folder.txt"));
  StringList l;
  // ListFiles has to empty the list first, or this entry would remain next to the two files found.
  l.Add("stale");
  // Hidden files count, while folders don't, even when their name fits the mask.
  EXPECT_EQ(ListFiles(dir.Root(), "*.TXT", l), 2);
  std::vector<std::string> got(l.begin(), l.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{dir.Path(".hidden.txt"), dir.Path("a.txt")}));
  EXPECT_TRUE(HasFileMatching(dir.Root(), "*.log"));
  EXPECT_FALSE(HasFileMatching(dir.Root(), "folder*"));
  EXPECT_EQ(ListFiles(dir.Path("missing"), "*", l), 0);
  EXPECT_EQ(FindFirstPath(dir.Path("B.*")), dir.Path("b.log"));
  // Unlike ListFiles, FindFirstPath also finds folders. Without a match it gives back the mask
  // itself, as the next check shows.
  EXPECT_EQ(FindFirstPath(dir.Path("folder.*")), dir.Path("folder.txt"));
  EXPECT_EQ(FindFirstPath(dir.Path("*.none")), dir.Path("*.none"));
}

TEST_F(FileHelpers, CopyForced) {
  Write(dir.Path("src"), "new content");
  ::chmod(dir.Path("src").c_str(), 0640);
  const TDateTime when = EncodeDateTime(2020, 5, 1, 8, 0, 0, 0);
  ASSERT_TRUE(SetFileDateTime(dir.Path("src"), when).ok());
  Write(dir.Path("dst"), "old");
  ::chmod(dir.Path("dst").c_str(), 0444);  // read-only target
  ASSERT_TRUE(CopyFileForced(dir.Path("src"), dir.Path("dst")));
  EXPECT_EQ(Read(dir.Path("dst")), "new content");
  struct stat st {};
  ASSERT_EQ(::stat(dir.Path("dst").c_str(), &st), 0);
  // The copy takes over the mode and the time of the source, so the target's read-only mode is
  // gone afterwards.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_NEAR(FileDateTime(dir.Path("dst")).value_or(0), when, 1e-6);
  EXPECT_TRUE(CopyFileForced(dir.Path("src"), dir.Path("fresh")));
  EXPECT_EQ(Read(dir.Path("fresh")), "new content");
  // No temporary file stays behind.
  EXPECT_EQ(Entries(dir.Root()), (std::vector<std::string>{"dst", "fresh", "src"}));
}

TEST_F(FileHelpers, CopyForcedRefusals) {
  Write(dir.Path("src"), "data");
  ASSERT_TRUE(dir.MakeDir("folder"));
  // Both names lead to the same file, so comparing path texts can't detect it. Opening the target
  // for writing would then empty the source.
  ASSERT_EQ(::link(dir.Path("src").c_str(), dir.Path("hard").c_str()), 0);
  const struct {
    const char* name;
    const char* source;
    const char* target;
    int code;
    const char* names;  // the path the reason names
  } cases[] = {
      {"missing source", "missing", "x", ENOENT, "missing"},
      {"the file itself", "src", "src", EINVAL, "src"},
      {"a hard link of it", "src", "hard", EINVAL, "hard"},
      {"a folder as target", "src", "folder", EISDIR, "folder"},
      {"a folder as source", "folder", "y", EISDIR, "folder"},
      {"no target folder", "src", "nofolder/y", ENOENT, "nofolder/y"},
  };
  for (const auto& c : cases) {
    const Status copied = CopyFileForced(dir.Path(c.source), dir.Path(c.target));
    EXPECT_EQ(copied.code, c.code) << c.name << ": " << copied.text;
    EXPECT_NE(copied.text.find(dir.Path(c.names)), std::string::npos) << c.name << ": " << copied.text;
  }
  EXPECT_EQ(CopyFileForced(dir.Path("src"), dir.Path("hard")).text,
            "Quelle und Ziel sind dieselbe Datei : " + dir.Path("hard"));
  // The refused copy from the missing source must not leave an empty target behind.
  EXPECT_FALSE(PathExists(dir.Path("x")));
  EXPECT_EQ(Read(dir.Path("src")), "data");
}

TEST_F(FileHelpers, CopyReplacesLinkNotItsTarget) {
  ASSERT_TRUE(dir.MakeDir("outside"));
  ASSERT_TRUE(dir.MakeDir("work"));
  Write(dir.Path("outside/precious"), "keep");
  Write(dir.Path("src"), "new");
  ASSERT_EQ(::symlink(dir.Path("outside/precious").c_str(), dir.Path("work/t").c_str()), 0);
  ASSERT_TRUE(CopyFileForced(dir.Path("src"), dir.Path("work/t")));
  EXPECT_EQ(Read(dir.Path("outside/precious")), "keep");
  struct stat st {};
  // lstat looks at the entry itself. stat would follow a link that was left in place and report a
  // regular file as well.
  ASSERT_EQ(::lstat(dir.Path("work/t").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(Read(dir.Path("work/t")), "new");
}

TEST_F(FileHelpers, CopyWithNulTargetOnlyReads) {
  Write(dir.Path("src"), "data");
  Write(dir.Path("dst"), "old");
  ::chmod(dir.Path("dst").c_str(), 0444);
  NulTarget = true;
  EXPECT_TRUE(CopyFileForced(dir.Path("src"), dir.Path("dst")));
  EXPECT_TRUE(CopyFileForced(dir.Path("src"), "/dev/null"));
  // Although nothing is written, the source has to be read, so a missing one still fails.
  EXPECT_FALSE(CopyFileForced(dir.Path("missing"), "/dev/null"));
  struct stat st {};
  ASSERT_EQ(::stat(dir.Path("dst").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);  // attributes untouched
  EXPECT_EQ(Read(dir.Path("dst")), "old");
}

TEST_F(FileHelpers, CopyRefusesDeviceTarget) {
  Write(dir.Path("src"), "data");
  EXPECT_FALSE(CopyFileForced(dir.Path("src"), "/dev/null"));
  struct stat st {};
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  // The entry must still be a character device, since a copy that replaces its target by renaming
  // would turn it into a regular file.
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(FileHelpers, DeleteForced) {
  Write(dir.Path("f"), "x");
  ::chmod(dir.Path("f").c_str(), 0444);
  EXPECT_TRUE(DeleteFileForced(dir.Path("f")));
  EXPECT_FALSE(PathExists(dir.Path("f")));
  // A file that is already gone counts as deleted, even when its folder is missing too.
  EXPECT_TRUE(DeleteFileForced(dir.Path("missing")));
  EXPECT_TRUE(DeleteFileForced(dir.Path("missing/below")));
  ASSERT_TRUE(dir.MakeDir("folder"));
  EXPECT_EQ(DeleteFileForced(dir.Path("folder")).code, EISDIR);
  EXPECT_TRUE(DirExistsW(dir.Path("folder")));
  // A link goes, what it points to stays.
  Write(dir.Path("target"), "keep");
  ASSERT_EQ(::symlink(dir.Path("target").c_str(), dir.Path("link").c_str()), 0);
  ASSERT_EQ(::symlink(dir.Path("folder").c_str(), dir.Path("dirlink").c_str()), 0);
  EXPECT_TRUE(DeleteFileForced(dir.Path("link")));
  // The link leads to a folder but is itself no folder, so it is removed instead of being refused
  // with EISDIR.
  EXPECT_TRUE(DeleteFileForced(dir.Path("dirlink")));
  EXPECT_FALSE(PathExists(dir.Path("link")));
  EXPECT_FALSE(PathExists(dir.Path("dirlink")));
  EXPECT_EQ(Read(dir.Path("target")), "keep");
  EXPECT_TRUE(DirExistsW(dir.Path("folder")));
}

TEST_F(FileHelpers, MoveFileOrDir) {
  Write(dir.Path("a"), "A");
  Write(dir.Path("b"), "B");
  ASSERT_TRUE(dir.MakeDir("d"));
  Write(dir.Path("d/x"), "X");
  // A missing source counts as success and creates nothing, so the caller can't tell from the
  // result that something was moved.
  EXPECT_TRUE(MoveFileOrDir(dir.Path("missing"), dir.Path("z")));
  EXPECT_FALSE(PathExists(dir.Path("z")));
  EXPECT_EQ(MoveFileOrDir(dir.Path("a"), dir.Path("b")).code, EEXIST);  // never replaces
  EXPECT_EQ(Read(dir.Path("a")), "A");
  EXPECT_EQ(Read(dir.Path("b")), "B");
  EXPECT_TRUE(MoveFileOrDir(dir.Path("a"), dir.Path("c")));
  EXPECT_EQ(Read(dir.Path("c")), "A");
  EXPECT_FALSE(PathExists(dir.Path("a")));
  EXPECT_TRUE(MoveFileOrDir(dir.Path("d"), dir.Path("e")));
  EXPECT_EQ(Read(dir.Path("e/x")), "X");
  // A folder can't be moved into itself, whereas moving an entry onto its own path succeeds and
  // changes nothing.
  EXPECT_FALSE(MoveFileOrDir(dir.Path("e"), dir.Path("e/inside")));
  EXPECT_TRUE(MoveFileOrDir(dir.Path("c"), dir.Path("c")));
  EXPECT_EQ(Read(dir.Path("c")), "A");
  // A link is moved itself.
  ASSERT_EQ(::symlink(dir.Path("b").c_str(), dir.Path("l").c_str()), 0);
  EXPECT_TRUE(MoveFileOrDir(dir.Path("l"), dir.Path("l2")));
  struct stat st {};
  ASSERT_EQ(::lstat(dir.Path("l2").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Read(dir.Path("b")), "B");
}

TEST_F(FileHelpers, MoveAcrossFileSystems) {
  // /dev/shm is a different file system from the temp folder on most machines.
  struct stat a {}, b {};
  // A different device number proves a second file system. Without one the move would be a plain
  // rename and would not test the case here.
  if (::stat("/dev/shm", &b) != 0 || ::stat(dir.Root().c_str(), &a) != 0 || a.st_dev == b.st_dev)
    GTEST_SKIP() << "no second file system";
  test::TempDir shmDir("/dev/shm");
  const std::string shm = shmDir.Root();
  Write(shm + "/f", "payload");
  EXPECT_TRUE(MoveFileOrDir(shm + "/f", dir.Path("f")));
  EXPECT_EQ(Read(dir.Path("f")), "payload");
  EXPECT_FALSE(PathExists(shm + "/f"));
  Write(shm + "/g", "other");
  EXPECT_EQ(MoveFileOrDir(shm + "/g", dir.Path("f")).code, EEXIST);  // existing target stays
  EXPECT_EQ(Read(dir.Path("f")), "payload");
  EXPECT_TRUE(PathExists(shm + "/g"));
  ::mkdir((shm + "/sub").c_str(), 0700);
  // A rename can't cross file systems. Files still get moved, but a folder is refused with EXDEV.
  EXPECT_EQ(MoveFileOrDir(shm + "/sub", dir.Path("sub")).code, EXDEV);
}

TEST_F(FileHelpers, StripDrivePartAndSafeSubPath) {
  // SafeSubPath drops . and .. parts without resolving them, so x/./y/../z keeps the y. It trims
  // spaces around each part, removes quotes and turns < > | ? * into underscores. Colons stay
  // until StripDrivePart, which drops a leading drive letter with its colon, and elsewhere in a
  // name just the colon, so d:x/c:y becomes x/cy.
  const struct {
    const char* in;
    const char* safe;
    const char* strip;
  } cases[] = {
      {"C:/Daten/ A|B//", "C:/Daten/A_B", "Daten/A_B"},
      {"/home/u/Daten/ A|B//", "home/u/Daten/A_B", "home/u/Daten/A_B"},
      {"a<b>\"c\"?*", "a_b_c__", "a_b_c__"},
      {"../../etc/passwd", "etc/passwd", "etc/passwd"},
      {"x/./y/../z", "x/y/z", "x/y/z"},
      {"time 12:30", "time 12:30", "time 1230"},
      {"  padded  ", "padded", "padded"},
      {"d:x/c:y", "d:x/c:y", "x/cy"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SafeSubPath(c.in), c.safe) << c.in;
    EXPECT_EQ(StripDrivePart(SafeSubPath(c.in)), c.strip) << c.in;
  }
  // A later part that is just a drive, here c:, disappears as a whole.
  EXPECT_EQ(StripDrivePart("C:/a/c:/b"), "a/b");
  EXPECT_EQ(StripDrivePart("a:b"), "b");
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// The process's mapped size now, in bytes.
std::size_t MappedBytes() {
  // The first number in statm is the mapped size in pages. It stays 0 if the file can't be read.
  std::size_t pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%zu", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

TEST(FolderLimits, AnOverlongFolderIsRefusedWithinALittleMemory) {
  test::TempDir dir;
  // The path has about half a million levels. Keeping every parent path at once would take as many
  // strings of half a megabyte on average, some 256 GiB.
  std::string deep = dir.Path("log");
  while (deep.size() < (1u << 20)) deep += "/x";  // a megabyte of "x/" repeats
  // In a child under a memory cap of its own: without the cap the fault is a process
  // that grows until the system stops it.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (!kAddressSanitizer) {  // the sanitizer's shadow memory needs no cap of ours
      // RLIMIT_AS counts what the child has already inherited, so the cap is that size plus 256
      // MiB for the call itself.
      const rlim_t cap = MappedBytes() + (256u << 20);
      const rlimit lim{cap, cap};
      // Exit code 3 means that the cap could not be set, 1 a wrong answer and 0 the expected one.
      // _exit runs no destructors, so the child's copy of dir does no clean-up while the parent
      // still uses the folder.
      if (::setrlimit(RLIMIT_AS, &lim) != 0) ::_exit(3);
    }
    const Status made = MakeFolders(deep);
    ::_exit(made.code == ENAMETOOLONG && made.text.find("Pfad zu lang") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // A child that crashed was ended by a signal and has no exit code, so this has to be checked
  // before WEXITSTATUS is read.
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(DirExistsW(dir.Path("log")));  // nothing made of it

  // A deep folder within the limit is still made.
  std::string ok = dir.Path("ok");
  while (ok.size() < 3000) ok += "/x";
  EXPECT_TRUE(ForceDirsW(ok));
  EXPECT_TRUE(DirExistsW(ok));
}

}  // namespace
