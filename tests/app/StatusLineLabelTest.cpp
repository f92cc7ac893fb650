// The run's summary in a status bar too narrow for it: the first error comes first and
// keeps its words, a path loses its middle, the whole line stays the label's text and
// hint; paths are found in the texts as the user wrote them (blanks included).
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "app/StatusLineLabel.h"

namespace kv {
namespace {

// Puts the pieces in one string, a path as [P:...] and other text as [T:...], so a single
// comparison covers their order, their kind and the exact place of each cut, blanks included.
std::string Pieces(const QString& text) {
  std::string out;
  for (const LinePiece& p : SplitPaths(text)) out += (p.path ? "[P:" : "[T:") + p.text.toStdString() + "]";
  return out;
}

struct SplitCase {
  const char* name;
  const char* text;
  const char* pieces;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
  // instead of the struct's bytes.
  friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }
};

// The blanks around a path belong to the text beside it. A blank alone does not end a path:
// "/daten/Meine Belege/brief.txt" stays one piece, while "/a/x nach /b/y" gives two paths with "
// nach " between them.
const SplitCase kSplits[] = {
    {"PathAtTheEnd", "Quellordner wurde nicht gefunden /tmp/x/fehlt",
     "[T:Quellordner wurde nicht gefunden ][P:/tmp/x/fehlt]"},
    {"PathWithABlank", "Datei /daten/Meine Belege/brief.txt konnte nicht kopiert werden",
     "[T:Datei ][P:/daten/Meine Belege/brief.txt][T: konnte nicht kopiert werden]"},
    {"TwoPaths", "/a/x nach /b/y", "[P:/a/x][T: nach ][P:/b/y]"},
    {"NoPath", "Zeitlimit überschritten", "[T:Zeitlimit überschritten]"},
    {"Umlauts", "Fehler in /home/jörg/Übersicht", "[T:Fehler in ][P:/home/jörg/Übersicht]"},
};

class StatusLineSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(StatusLineSplit, PathsAreFound) {
  EXPECT_EQ(Pieces(QString::fromUtf8(GetParam().text)), GetParam().pieces);
}

// The case's name becomes part of the test's name, so it must be unique in the table and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, StatusLineSplit, ::testing::ValuesIn(kSplits),
                         [](const ::testing::TestParamInfo<SplitCase>& p) { return std::string(p.param.name); });

// The error count must stay directly before the semicolon: the fit test expects the reason in
// brackets between "1 Fehler" and ";".
const QString kFailed = QString::fromUtf8(
    "KARVENO: 0 kopiert, 0 übersprungen, 0 gelöscht, 1 Fehler; Protokoll: /home/anna/.local/share/karveno/log/nacht.log");
const QString kReason = QStringLiteral("Quellordner wurde nicht gefunden /media/anna/sicherung/2026/dezember/fehlt");
const QString kGood = QString::fromUtf8(
    "KARVENO: 3 kopiert, 0 übersprungen, 1 gelöscht, 0 Fehler; Protokoll: /home/anna/.local/share/karveno/log/nacht.log");

struct FitCase {
  const char* name;
  // Chooses the summary: kFailed together with kReason, or kGood with an empty reason.
  bool failed;
  // The room as a share of the whole line's width, so the case holds for any font.
  double share;
  const char* startsWith;
  const char* endsWith;  // empty: not checked
  bool elided;
  friend void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }
};

// The failed run is tried at shrinking widths. With full room the counts lead; at 0.6 and 0.4 of
// it the error leads, and at 0.4 the path must still end in "fehlt".
const FitCase kFits[] = {
    {"WideShowsTheWholeLine", true, 1.0, "KARVENO: 0 kopiert", "nacht.log", false},
    {"NarrowPutsTheErrorFirst", true, 0.6, "Erster Fehler: Quellordner wurde nicht gefunden /media/", "", true},
    {"NarrowerKeepsTheErrorsWordsAndThePathsEnd", true, 0.4, "Erster Fehler: Quellordner wurde nicht gefunden /",
     "fehlt", true},
    {"GoodRunKeepsTheCountsAndThePathsEnd", false, 0.8, "KARVENO: 3 kopiert, 0 übersprungen, 1 gelöscht, 0 Fehler",
     "nacht.log", true},
};

class StatusLineFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(StatusLineFit, WithinItsWidth) {
  const FitCase& c = GetParam();
  StatusLineLabel label;
  label.SetSummary(c.failed ? kFailed : kGood, c.failed ? kReason : QString());
  const QString full = label.text();
  EXPECT_EQ(label.toolTip(), full);
  if (c.failed) {
    EXPECT_TRUE(full.contains(QStringLiteral("1 Fehler (erster Fehler: ") + kReason + QStringLiteral(");")))
        << full.toStdString();
  }
  const QFontMetrics fm = label.fontMetrics();
  // The cast rounds down, so a line of 1001 pixels at 0.6 gets 600. The full-width case gets one
  // pixel more than the line needs.
  const int width = static_cast<int>(fm.horizontalAdvance(full) * c.share) + (c.share >= 1.0 ? 1 : 0);
  const QString shown = label.FittedText(width);
  EXPECT_LE(fm.horizontalAdvance(shown), width);
  EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.startsWith))) << shown.toStdString();
  if (*c.endsWith) {
    EXPECT_TRUE(shown.endsWith(QString::fromUtf8(c.endsWith))) << shown.toStdString();
  }
  // The ellipsis must be there exactly when something was cut, so the full-width case also proves
  // that nothing was shortened.
  EXPECT_EQ(shown.contains(QString::fromUtf8("\u2026")), c.elided) << shown.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, StatusLineFit, ::testing::ValuesIn(kFits),
                         [](const ::testing::TestParamInfo<FitCase>& p) { return std::string(p.param.name); });

TEST(StatusLineLabel, TooNarrowForTheErrorsWordsCutsTheirEnd) {
  StatusLineLabel label;
  label.SetSummary(kFailed, kReason);
  const QFontMetrics fm = label.fontMetrics();
  // The room ends inside the error's words, before any path. The ellipsis needs part of that room,
  // so only "Erster Fehler" is expected to survive whole.
  const int width = fm.horizontalAdvance(QStringLiteral("Erster Fehler: Quellordner"));
  const QString shown = label.FittedText(width);
  EXPECT_LE(fm.horizontalAdvance(shown), width);
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Erster Fehler"))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QString::fromUtf8("\u2026"))) << shown.toStdString();
  // The hint repeats the whole line, so clearing has to empty both, or the last run's summary
  // would still show in the hint.
  label.Clear();
  EXPECT_TRUE(label.text().isEmpty());
  EXPECT_TRUE(label.toolTip().isEmpty());
}

}  // namespace
}  // namespace kv
