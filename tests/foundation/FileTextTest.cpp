/*
 * Exercises text search, text replacement, duplicate-line removal and launcher creation on real
 * files in a temporary folder. The fixture supplies the folder and the path of t.txt in it, which
 * a test has to write before use. Tests write raw bytes, call the function and compare the raw
 * bytes read back, so line ends, encoding and byte order marks all count. Failures are checked by
 * status code and by the German message or the file name in the text, and the replacement tests
 * read the file again to show that a refused call left it alone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "foundation/FileHelpers.h"
#include <cerrno>
#include "platform/FileIo.h"
#include "platform/FileBytes.h"
#include "platform/TempDir.h"

using namespace kv;

namespace {

using test::Read;
using test::Write;

// Gives the zero-based byte offset of the first match, or -1 when there is none.
long long Find(const std::string& text, const std::string& buf, bool word) {
  return BufferFindText(text, buf.data(), buf.size(), word);
}

// Whether the readable file holds the text (a failure to read it fails the test).
bool Contains(const std::string& text, const std::string& file, bool word) {
  const Result<bool> found = FileContainsText(text, file, word);
  // A fatal assertion cannot be used in a function that returns a value, so a failure goes on to
  // the next line, which must test ok() again before it reads the value.
  EXPECT_TRUE(found.ok()) << found.status().text;
  return found.ok() && *found;
}

class FileText : public ::testing::Test {
 protected:
  // Must stay declared before the path below, whose initializer calls it: members are initialized
  // in the order of their declaration.
  test::TempDir dir;
  std::string file = dir.Path("t.txt");
};

}  // namespace

// "aab" in "aaab" fails at offset 0 on the third byte and must be tried again at 1, not behind the
// bytes already compared. With whole words, "cat" in "cats cat" is rejected at 0 because an "s"
// follows, and the search goes on to 5.
TEST_F(FileText, BufferFindText) {
  const struct {
    const char* text;
    // A literal with a hex escape is split in two where the next letter is a hex digit; unsplit,
    // the "c" of "cat" would be read as part of the escape.
    const char* buf;
    bool word;
    long long pos;
  } cases[] = {
      {"cat", "concatenate", false, 3}, {"cat", "concatenate", true, -1},
      {"cat", "the cat sat", false, 4}, {"cat", "the cat sat", true, 4},
      {"", "abc", false, 0},            {"abcd", "abc", false, -1},
      {"Cat", "the cat", false, -1},    {"cat", "cats cat", true, 5},
      {"cat", "cat", true, 0},          {"aab", "aaab", false, 1},
      {"cat", "x\xE4" "cat", true, -1},  // a Windows-1252 letter before it
  };
  for (const auto& c : cases) EXPECT_EQ(Find(c.text, c.buf, c.word), c.pos) << c.text << " in " << c.buf;
}

TEST_F(FileText, FileContainsTextAcrossBlocks) {
  // "needle" starts at offset 8190, so two of its bytes lie before offset 8192 and four behind it.
  // A search that looks at each block alone would miss it.
  std::string bytes(8192 - 2, '.');
  bytes += "needle";
  bytes += std::string(20000, '.');
  Write(file, bytes);
  EXPECT_TRUE(Contains("needle", file, false));
  EXPECT_TRUE(Contains("needle", file, true));
  EXPECT_FALSE(Contains("needles", file, false));
  EXPECT_TRUE(Contains("", file, false));
  // A whole-word test at the block edge sees the byte of the next block.
  std::string edge(8192 - 3, '.');
  // "cat" takes offsets 8189 to 8191 and the "x" sits at 8192. The plain search succeeds, but the
  // whole-word search must look past the edge before it accepts the match.
  edge += "catx";
  Write(file, edge);
  EXPECT_TRUE(Contains("cat", file, false));
  EXPECT_FALSE(Contains("cat", file, true));
  std::string edge2(8192, '.');
  // The mirror case: "cat" starts at 8192 and the letter that spoils the word is the last byte
  // before the edge, so that byte has to be remembered.
  edge2[8191] = 'x';
  edge2 += "cat.";
  Write(file, edge2);
  EXPECT_FALSE(Contains("cat", file, true));
  // Here the match ends with the file, and the end of the file counts as a word boundary.
  Write(file, std::string(8192, '.') + "cat");
  EXPECT_TRUE(Contains("cat", file, true));
}

TEST_F(FileText, FileContainsTextEncodingsAndErrors) {
  // FC DF is not valid UTF-8, while the search text is UTF-8. The match depends on both being
  // brought to one encoding first.
  Write(file, "Gr\xFC\xDF" "e");  // Windows-1252
  EXPECT_TRUE(Contains("Grüße", file, false));
  Write(file, "Grüße");  // UTF-8
  EXPECT_TRUE(Contains("Grüße", file, true));
  const Result<bool> missing = FileContainsText("x", dir.Path("missing"), false);
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.status().code, 0);
  // An empty text is found in a readable file, but that shortcut must not hide a file that cannot
  // be opened.
  EXPECT_FALSE(FileContainsText("", dir.Path("missing"), false).ok());
  // One character over the limit of 255; the file itself is readable, so the length alone causes
  // the failure.
  const Result<bool> tooLong = FileContainsText(std::string(256, 'a'), file, false);
  ASSERT_FALSE(tooLong.ok());
  EXPECT_EQ(tooLong.status().text, "Suchtext ist länger als 255 Zeichen");
  // On Linux a folder can be opened read-only and only the read fails, so checking the open alone
  // would not catch this.
  EXPECT_FALSE(FileContainsText("x", dir.Root(), false).ok());
}

// The expected texts end in CRLF even where the input had LF or no line end, and also when the
// count is 0: the file is rewritten without a match. The search runs over lines joined by CRLF, so
// "e\r\nt" matches across "one\ntwo". It resumes behind each match and does not rescan: "aaa" has
// one "aa", and the left-over "a" stays.
TEST_F(FileText, ReplaceText) {
  const struct {
    const char* before;
    const char* search;
    // With 0 just the first match is replaced and case matters.
    int flags;
    const char* replacement;
    const char* after;
    int count;
  } cases[] = {
      {"aXa", "a", rfReplaceAll, "b", "bXb\r\n", 2},
      {"aXa", "a", 0, "b", "bXa\r\n", 1},
      {"AXa", "a", rfReplaceAll | rfIgnoreCase, "b", "bXb\r\n", 2},
      {"AXa", "a", rfReplaceAll, "b", "AXb\r\n", 1},
      {"one\ntwo\n", "e\r\nt", rfReplaceAll, "E T", "onE Two\r\n", 1},  // across lines
      {"aaa", "aa", rfReplaceAll, "b", "ba\r\n", 1},
      {"xyz", "q", rfReplaceAll, "b", "xyz\r\n", 0},
  };
  for (const auto& c : cases) {
    Write(file, c.before);
    const Result<int> replaced = FileReplaceText(file, "", c.search, c.flags, c.replacement);
    ASSERT_TRUE(replaced.ok()) << c.before << ": " << replaced.status().text;
    EXPECT_EQ(Read(file), c.after) << c.before;
    EXPECT_EQ(*replaced, c.count) << c.before;
  }
}

TEST_F(FileText, ReplaceTextFailures) {
  Write(file, "abc");
  Write(dir.Path("empty"), "");
  const struct {
    const char* name;
    std::string file, backup, search;
    int code;
    // Left empty where the message is not fixed; the test then asks only that it names the file.
    std::string text;
  } cases[] = {
      {"no search text", file, "", "", EINVAL, "Suchtext ist leer"},
      {"empty file", dir.Path("empty"), "", "a", EINVAL, "Textdatei ist leer"},
      {"missing file", dir.Path("missing"), "", "a", ENOENT, ""},
      {"backup is the file", file, file, "a", EINVAL, "Sicherungsdatei und Textdatei sind dieselbe Datei : " + file},
  };
  for (const auto& c : cases) {
    const Result<int> replaced = FileReplaceText(c.file, c.backup, c.search, rfReplaceAll, "x");
    ASSERT_FALSE(replaced.ok()) << c.name;
    EXPECT_EQ(replaced.status().code, c.code) << c.name;
    const std::string& text = replaced.status().text;
    if (!c.text.empty()) {
      EXPECT_EQ(text, c.text) << c.name;
    } else {
      EXPECT_NE(text.find(c.file), std::string::npos) << c.name << ": " << text;
    }
  }
  // Read after all rows, the last of which names the file as its own backup; none of them may have
  // changed it.
  EXPECT_EQ(Read(file), "abc");
}

// A read-only file stays as it is, and no backup is made of a change that cannot happen.
TEST_F(FileText, ReadOnlyFileIsNotRewritten) {
  const struct {
    const char* name;
    // Lambdas without captures convert to this plain function pointer, so the paths have to come
    // in as arguments and not from the fixture.
    Result<int> (*run)(const std::string& file, const std::string& backup);
  } cases[] = {
      {"replace",
       [](const std::string& f, const std::string& b) {
         return FileReplaceText(f, b, "a", rfReplaceAll, "x");
       }},
      {"duplicates",
       [](const std::string& f, const std::string& b) {
         return FileRemoveDuplicateLines(f, b, true, nullptr);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(file, "a\na\n");
    // The folder stays writable, so replacing the file by a rename would succeed in spite of this
    // mode. The refusal needs a look at the file's own permissions.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    const Result<int> refused = c.run(file, dir.Path("t.bak"));
    EXPECT_EQ(refused.status().code, EACCES);
    EXPECT_NE(refused.status().text.find(file), std::string::npos) << refused.status().text;
    EXPECT_EQ(Read(file), "a\na\n");
    EXPECT_FALSE(PathExists(dir.Path("t.bak")));
    // The same call must succeed once the file is writable, which shows that the mode was the
    // cause of the refusal.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    EXPECT_TRUE(c.run(file, "").ok());
    // The first letter of the row name picks the result: replacing turns both lines into "x",
    // removing duplicates keeps one "a".
    EXPECT_EQ(Read(file), c.name[0] == 'r' ? "x\r\nx\r\n" : "a\r\n");
  }
}

TEST_F(FileText, ReplaceTextKeepsEncodingAndBackup) {
  // The result must differ from this in one letter byte, FC to F6. Written back as UTF-8, each
  // umlaut would take two bytes.
  Write(file, "Gr\xFC\xDF" "e\n");
  ASSERT_TRUE(FileReplaceText(file, dir.Path("t.bak"), "ü", rfReplaceAll, "ö"));
  EXPECT_EQ(Read(file), "Gr\xF6\xDF" "e\r\n");
  EXPECT_EQ(Read(dir.Path("t.bak")), "Gr\xFC\xDF" "e\n");  // the bytes as they were
  Write(file, "Grüße\n");
  ASSERT_TRUE(FileReplaceText(file, "", "ß", rfReplaceAll, "ss"));
  EXPECT_EQ(Read(file), "Grüsse\r\n");  // stays UTF-8
  // The byte order mark must come back exactly once and not be taken as part of the first line.
  Write(file, "\xEF\xBB\xBFx\n");
  ASSERT_TRUE(FileReplaceText(file, "", "x", rfReplaceAll, "y"));
  EXPECT_EQ(Read(file), "\xEF\xBB\xBFy\r\n");
  Write(file, "x\n");
  // Windows-1252 has the euro sign but not the arrow, so one character is enough to switch the
  // whole file to UTF-8, now with a byte order mark. The UTF-8 file above had no mark and got
  // none.
  ASSERT_TRUE(FileReplaceText(file, "", "x", rfReplaceAll, "€→"));  // no longer fits 1252
  EXPECT_EQ(Read(file), "\xEF\xBB\xBF€→\r\n");
}

TEST_F(FileText, RemoveDuplicateLines) {
  Write(file, "A\nb\na\nB\nA");
  StringList removed;
  // Must be gone afterwards: the list is replaced, not added to.
  removed.Add("stale");
  // With case ignored, "A" and "b" stay as the first of their kind and the other three lines go. A
  // failure would show as -1, which is no possible count.
  EXPECT_EQ(FileRemoveDuplicateLines(file, "", false, &removed).value_or(-1), 3);
  EXPECT_EQ(Read(file), "A\r\nb\r\n");
  // The dropped lines stand in the file as a, B, A, so callers must not rely on file order here.
  EXPECT_EQ(removed, StringList({"A", "B", "a"}));
  Write(file, "A\nb\na\nB\nA");
  // With case respected, only the last "A" repeats an earlier line.
  EXPECT_EQ(FileRemoveDuplicateLines(file, dir.Path("bak"), true, nullptr).value_or(-1), 1);
  EXPECT_EQ(Read(file), "A\r\nb\r\na\r\nB\r\n");
  EXPECT_EQ(Read(dir.Path("bak")), "A\nb\na\nB\nA");
  Write(file, "x\n\n \ny\n\n \n");
  EXPECT_EQ(FileRemoveDuplicateLines(file, "", true, nullptr).value_or(-1), 2);
  EXPECT_EQ(Read(file), "x\r\n\r\n \r\ny\r\n");  // empty and blank lines count, untrimmed
  // Ignoring case has to work for letters outside ASCII too.
  Write(file, "Ä\nä\n");
  EXPECT_EQ(FileRemoveDuplicateLines(file, "", false, nullptr).value_or(-1), 1);
  Write(file, "no change");
  EXPECT_EQ(FileRemoveDuplicateLines(file, "", false, nullptr).value_or(-1), 0);
  // Nothing was dropped, yet the file was rewritten and its last line got a line end.
  EXPECT_EQ(Read(file), "no change\r\n");
  const Result<int> missing = FileRemoveDuplicateLines(dir.Path("missing"), "", false, &removed);
  EXPECT_EQ(missing.status().code, ENOENT);
  EXPECT_NE(missing.status().text.find(dir.Path("missing")), std::string::npos) << missing.status().text;
}

TEST_F(FileText, ShellLinkWritesDesktopEntry) {
  const std::string link = dir.Path("KARVENO.lnk");
  ASSERT_TRUE(CreateShellLink("\"/opt/kv app/karveno\"", "\"/data/my jobs.kvc\" /start /x=$HOME\\a 50%",
                              link, "Sicherung starten").ok());
  EXPECT_FALSE(PathExists(link));
  // The extension of the requested name is replaced, and the name without it becomes the Name
  // entry.
  const std::string desktop = dir.Path("KARVENO.desktop");
  // Exec is escaped in two layers. Inside the quoted argument "$" gets a backslash and a backslash
  // is doubled; then the entry's string rules double every backslash again. So "$" ends up behind
  // two backslashes and the single backslash becomes four. A percent sign is doubled because it
  // starts a field code, and Path holds the folder unquoted, although it has a space.
  EXPECT_EQ(Read(desktop),
            "[Desktop Entry]\nType=Application\nVersion=1.0\nName=KARVENO\n"
            "Comment=Sicherung starten\n"
            "Exec=\"/opt/kv app/karveno\" \"/data/my jobs.kvc\" /start \"/x=\\\\$HOME\\\\\\\\a\" 50%%\n"
            "Path=/opt/kv app\nTerminal=false\nIcon=karveno\nCategories=Utility;\n");
  // What desktops check before they list or start a launcher.
  EXPECT_EQ(std::system(("desktop-file-validate '" + desktop + "'").c_str()), 0) << Read(desktop);
  struct stat st {};
  ASSERT_EQ(::stat(desktop.c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);
}

TEST_F(FileText, ShellLinkFailures) {
  const std::string noName = "Kein Ziel oder kein Name für die Verknüpfung";
  const struct {
    const char* name;
    std::string target, link;
    int code;
  } cases[] = {
      {"no folder", "/bin/true", dir.Path("missing/x.desktop"), ENOENT},
      {"no link name", "/bin/true", "", EINVAL},
      {"no target", "", dir.Path("x.desktop"), EINVAL},
      {"name too long", "/bin/true", dir.Path(std::string(300, 'n') + ".desktop"), ENAMETOOLONG},
  };
  for (const auto& c : cases) {
    const Status made = CreateShellLink(c.target, "", c.link, "");
    EXPECT_EQ(made.code, c.code) << c.name << ": " << made.text;
    // The fixed message belongs to missing input; the other rows carry codes from the file system.
    // The 300-letter name, for one, exceeds the 255 bytes Linux file systems commonly allow.
    if (c.code == EINVAL) {
      EXPECT_EQ(made.text, noName) << c.name;
    }
  }
  // Root passes the permission check, so the read-only folder would not stop it.
  if (::geteuid() != 0) {
    ASSERT_TRUE(dir.MakeDir("ro"));
    dir.ChmodDir("ro", 0500);
    EXPECT_EQ(CreateShellLink("/bin/true", "", dir.Path("ro/x.desktop"), "").code, EACCES);
    dir.ChmodDir("ro", 0700);
  }
}
