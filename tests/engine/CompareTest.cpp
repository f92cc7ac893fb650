// The verdict table of ChkOptions and its parts on files with explicit times.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "EngineFixture.h"
#include "platform/DosAttributes.h"

namespace kv::test {
namespace {

// Puts a source file and, where wanted, a target on disk with chosen times and sizes, switches
// options, and checks which FileClass ChkOptions gives the pair. SetUp creates a neutral state, so
// a test or table row states only what differs from it. Files and options must be in place before
// Verdict is called, because the engine judges them at that moment. Some tests call Verdict
// repeatedly and change one thing in between, so each step builds on the state before it. Display
// fields and log lines are read after the verdict that produces them.
class CompareTest : public EngineTest {
 public:
  // The table test also calls this by hand before each row, so it has to undo whatever options an
  // earlier row left behind.
  void SetUp() override {
    EngineTest::SetUp();
    engine.PassMode = PassMode::Copy;
    // Later than base, so the usual source counts as older than the reference: OptAlter lets it
    // through and OptNeuer skips it.
    engine.AgeReference = DateTimeToFileDate(EncodeDateTime(2030, 1, 1, 0, 0, 0));
    Check("OptNullByteCopy");
    for (const char* n : {"OptNurNeu", "OptDSTignore", "OptUngleichDatum", "OptUngleichGroesse", "optAuchGroesse",
                          "OptVersAbgleich", "OptVersion", "OptAlter", "OptNeuer", "OptArchivBit2"})
      Check(n, false);
    Opt("OptArchivBit").SetState(CheckState::Unchecked);
    Opt("OptUpdate").SetState(CheckState::Unchecked);
    Opt("OptTextFind").SetState(CheckState::Unchecked);
    Opt("diffSekunden").SetValue(0);
    for (const char* n : {"OptAQR", "OptAQH", "OptAQY", "OptAQA"}) Gray(n);
    // Permits replacing targets that carry these attributes; the read-only test withdraws OptAUR
    // to see the protection.
    for (const char* n : {"OptAUR", "OptAUH", "OptAUY", "OptAUA"}) Check(n);
  }
  // Without an argument the version path is ver/x.txt, the same one the version test passes
  // explicitly.
  FileClass Verdict(const std::string& version = "") {
    return engine.ChkOptions(Record(S), S, T, version.empty() ? tmp.Path("ver/x.txt") : version).kind;
  }
  // Second 20 leaves room for the small offsets: 10 seconds earlier is 12:00:10, still in the same
  // minute, so the packed times differ in their seconds field alone.
  const TDateTime base = EncodeDateTime(2024, 6, 10, 12, 0, 20);
  std::string S = tmp.Path("src/x.txt");
  std::string T = tmp.Path("dst/x.txt");
};

TEST_F(CompareTest, VerdictTable) {
  struct Case {
    const char* name;
    TDateTime source;
    const char* sourceBytes;
    double targetOffsetSec;  // target time = source time + offset; NaN-free: 1e9 means no target
    const char* targetBytes;
    std::function<void(CompareTest&)> options;
    FileClass verdict;
  };
  // The largest real offset in the table is 3.0e8, so this value cannot collide with one, and a
  // double holds it exactly, which makes the comparison in the loop reliable.
  const double none = 1e9;
  auto nurNeu = [](CompareTest& t) { t.Check("OptNurNeu"); };
  // The tolerance is held against packed time, which counts in steps of two seconds. A target 10
  // seconds older differs by 5 and is Newer; one 2 seconds older differs by 1 and is skipped.
  auto tolerance2 = [](CompareTest& t) {
    t.Check("OptNurNeu");
    t.Opt("diffSekunden").SetValue(2);
  };
  const Case cases[] = {
      {"new file", base, "abc", none, "", nullptr, FileClass::New},
      {"no NurNeu, same date", base, "abc", 0, "abc", nullptr, FileClass::Equal},
      {"no NurNeu, target older", base, "abc", -60, "abc", nullptr, FileClass::Newer},
      {"no NurNeu, target newer", base, "abc", 60, "abc", nullptr, FileClass::Older},
      {"NurNeu, target newer", base, "abc", 60, "abc", nurNeu, FileClass::Skip},
      {"NurNeu, target older", base, "abc", -60, "abc", nurNeu, FileClass::Newer},
      {"NurNeu, same date", base, "abc", 0, "abc", nurNeu, FileClass::Skip},
      {"tolerance 2, target older by 10 s", base, "abc", -10, "abc", tolerance2, FileClass::Newer},
      {"tolerance 2, target older by 2 s", base, "abc", -2, "abc", tolerance2, FileClass::Skip},
      // 4 seconds within the minute: the packed difference is 2, within the tolerance.
      {"tolerance 2, target older by 4 s", base, "abc", -4, "abc", tolerance2, FileClass::Skip},
      {"daylight-saving hour ignored", base, "abc", -3600, "abc",
       [](CompareTest& t) {
         // The next row has the same files without OptDSTignore and gives Newer, so the hour is
         // forgiven by this option alone.
         t.Check("OptNurNeu");
         t.Check("OptDSTignore");
       },
       FileClass::Skip},
      {"daylight-saving hour not ignored", base, "abc", -3600, "abc", nurNeu, FileClass::Newer},
      {"equal dates, sizes differ, with size", base, "abcd", 0, "abc",
       [](CompareTest& t) {
         // The dates are equal, so NurNeu alone would skip the file, as the next row shows; 4
         // bytes against 3 make it Equal.
         t.Check("OptNurNeu");
         t.Check("optAuchGroesse");
       },
       FileClass::Equal},
      {"equal dates, sizes differ, without size", base, "abcd", 0, "abc", nurNeu, FileClass::Skip},
      {"every size difference", base, "abcd", 60, "abc",
       [](CompareTest& t) {
         // NurNeu alone skips a target that is 60 seconds newer. The size difference overrides
         // that, and the verdict still says that the source is the older file.
         t.Check("OptNurNeu");
         t.Check("OptUngleichGroesse");
       },
       FileClass::Older},
      {"every date difference", base, "abc", 60, "abc",
       [](CompareTest& t) {
         t.Check("OptNurNeu");
         t.Check("OptUngleichDatum");
       },
       FileClass::Older},
      {"NurNeu and OptUpdate grayed, existing older target", base, "abc", -60, "abc",
       [](CompareTest& t) {
         // On its own, a grayed OptUpdate skips an existing target, as the next row shows;
         // together with NurNeu the older target is still replaced.
         t.Check("OptNurNeu");
         t.Gray("OptUpdate");
       },
       FileClass::Newer},
      {"OptUpdate grayed, target exists", base, "abc", -60, "abc", [](CompareTest& t) { t.Gray("OptUpdate"); }, FileClass::Skip},
      {"OptUpdate checked, target missing", base, "abc", none, "", [](CompareTest& t) { t.Check("OptUpdate"); }, FileClass::Skip},
      {"OptUpdate grayed, target missing", base, "abc", none, "", [](CompareTest& t) { t.Gray("OptUpdate"); }, FileClass::New},
      {"empty source without OptNullByteCopy", base, "", none, "",
       [](CompareTest& t) { t.Check("OptNullByteCopy", false); }, FileClass::Skip},
      {"older and newer both asked", base, "abc", none, "",
       [](CompareTest& t) {
         // No file can satisfy both at once, so the result is a skip and not a choice between
         // them.
         t.Check("OptAlter");
         t.Check("OptNeuer");
       },
       FileClass::Skip},
      {"only older than the reference", base, "abc", none, "", [](CompareTest& t) { t.Check("OptAlter"); }, FileClass::New},
      {"only newer than the reference", base, "abc", none, "", [](CompareTest& t) { t.Check("OptNeuer"); }, FileClass::Skip},
      {"source must be read-only", base, "abc", none, "",
       [](CompareTest& t) {
         // The mask is set by hand next to the option, because Verdict calls ChkOptions directly
         // without starting a run.
         t.Opt("OptAQR").SetState(CheckState::Checked);
         t.engine.SourceAttrMask = faReadOnly;
       },
       FileClass::Skip},
      {"source must not be read-only", base, "abc", none, "",
       [](CompareTest& t) {
         t.Opt("OptAQR").SetState(CheckState::Unchecked);
         t.engine.SourceAttrMask = 0;
       },
       FileClass::New},
      {"archive bit asked", base, "abc", none, "", [](CompareTest& t) { t.Check("OptArchivBit2"); }, FileClass::New},
      // Beyond 2043 the packed value is negative as a signed number; the order holds.
      {"after 2043", EncodeDateTime(2050, 3, 1, 8, 0, 0), "abc", -3.0e8, "abc", nullptr, FileClass::Newer},
      {"after 2043 against after 2043", EncodeDateTime(2050, 3, 1, 8, 0, 0), "abc", 86400, "abc", nurNeu, FileClass::Skip},
  };
  for (const Case& c : cases) {
    SetUp();
    Make("src/x.txt", c.sourceBytes, c.source);
    // TDateTime counts days, hence the division. The offset of -3.0e8 seconds puts the target of
    // the 2050 row in 2040, so the two packed values lie on either side of the sign change.
    if (c.targetOffsetSec != none) Make("dst/x.txt", c.targetBytes, c.source + c.targetOffsetSec / 86400.0);
    if (c.options) c.options(*this);
    EXPECT_EQ(Verdict(), c.verdict) << c.name;
    ::unlink(S.c_str());
    ::unlink(T.c_str());
  }
}

TEST_F(CompareTest, ReadOnlyTargetIsProtectedUnlessAllowed) {
  Make("src/x.txt", "new", base);
  // A whole day older, so only the read-only protection can cause the skip below.
  Make("dst/x.txt", "old", base - 1);
  ::chmod(T.c_str(), 0444);
  Check("OptAUR", false);
  EXPECT_EQ(Verdict(), FileClass::Skip);
  Check("OptAUR");
  EXPECT_EQ(Verdict(), FileClass::Newer);
  ::chmod(T.c_str(), 0644);
}

TEST_F(CompareTest, MissingVersionCopyGivesVersionOnly) {
  Make("src/x.txt", "abc", base);
  Make("dst/x.txt", "abc", base);
  Check("OptNurNeu");
  Check("OptVersAbgleich");
  Check("OptVersion");
  // Equal dates under NurNeu would mean Skip; the missing version copy turns that into VersionOnly
  // until the file is made.
  EXPECT_EQ(Verdict(tmp.Path("ver/x.txt")), FileClass::VersionOnly);
  Make("ver/x.txt", "abc", base);
  EXPECT_EQ(Verdict(tmp.Path("ver/x.txt")), FileClass::Skip);
}

TEST_F(CompareTest, PassSixDeletesWhatTheSourceHolds) {
  engine.PassMode = PassMode::DeleteTargets;
  Make("src/x.txt", "", base);
  Check("OptNullByteCopy", false);  // no other rule applies in pass 6
  EXPECT_EQ(Verdict(), FileClass::Skip);
  // Ten days newer than the source and still deleted: in this pass the existence of the target
  // decides, not its date.
  Make("dst/x.txt", "abc", base + 10);
  EXPECT_EQ(Verdict(), FileClass::Delete);
}

TEST_F(CompareTest, TargetDisplayAndTextFilter) {
  Make("src/x.txt", "Rechnung 42", base);
  EXPECT_EQ(Verdict(), FileClass::New);
  EXPECT_EQ(engine.Shown().ZielDatum, ".");
  Make("dst/x.txt", "abc", base - 1);
  EXPECT_EQ(Verdict(), FileClass::Newer);
  // 0.003 times 10000 is 30, so the field holds ten-thousandths of a KB.
  EXPECT_EQ(engine.Shown().ZielSize, 30);  // 3 bytes = 0.003 KB
  EXPECT_EQ(engine.Shown().ZielAttrib.size(), 16u);

  ::unlink(T.c_str());
  // The target is gone by now, so the file would be New without the filter and a Skip can only
  // come from the text search.
  Opt("OptTextFind").SetState(CheckState::Checked);
  Set("OptTextFindInhalt", "Rechnung");
  EXPECT_EQ(Verdict(), FileClass::New);
  EXPECT_TRUE(Has(app.Log.dxMemoFile, "\"Rechnung\" in " + S + " gefunden."));
  Set("OptTextFindInhalt", "Mahnung");
  EXPECT_EQ(Verdict(), FileClass::Skip);
  EXPECT_TRUE(Has(app.Log.dxMemoFile, "\"Mahnung\" in " + S + " nicht gefunden."));
  // The text is still the one that was not found, yet the file passes.
  Opt("OptTextFind").SetState(CheckState::Grayed);
  EXPECT_EQ(Verdict(), FileClass::New);
  Set("OptTextFindInhalt", "");
  Opt("OptTextFind").SetState(CheckState::Checked);
  EXPECT_EQ(Verdict(), FileClass::New);  // an empty text is always found
}

TEST(AttribToStr, Letters) {
  // Each bit takes two characters, its letter or an underscore and a blank, lowest bit first.
  // faArchive is 0x20, bit 5, and so stands in the sixth place.
  EXPECT_EQ(Engine::AttribToStr(faArchive), "_ _ _ _ _ A _ _ ");
  EXPECT_EQ(Engine::AttribToStr(faReadOnly | faHidden), "R H _ _ _ _ _ _ ");
  EXPECT_EQ(Engine::AttribToStr(0xFF), "R H Y L S A N ? ");
}

}  // namespace
}  // namespace kv::test
