// The binding of the SEPA library: loading by absolute path, the order of the names,
// the start test and the code-to-text tables.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "tasks/sepa/SepaTools.h"
#include "SepaTestSupport.h"
#include "support/WorkingFolderGuard.h"

namespace kv {
namespace {

// A successful load means every name is bound, and the instance answers calls only until Unload.
TEST(SepaToolsBinding, LoadsTheLibraryByAbsolutePathAndBindsEveryName) {
  SepaToolsLibrary lib;
  // The fatal ASSERT ends the test here on failure, because the checks below dereference a call
  // result that needs the bound library.
  ASSERT_TRUE(lib.Load(KV_SEPA_LIBRARY));
  EXPECT_TRUE(lib.MissingName().empty());
  // One index serves both as the SepaEntry value and as the position in SepaEntryNames(), so the
  // enum and the name list must keep the same order.
  for (std::size_t i = 0; i < kSepaEntryCount; ++i)
    EXPECT_TRUE(lib.Bound(static_cast<SepaEntry>(i))) << SepaEntryNames()[i];
  EXPECT_EQ(std::string(SepaEntryNames().front()), "SepaTools_Init");
  EXPECT_EQ(std::string(SepaEntryNames().back()), "SepaTools_GetPurposeCode");
  // Every call goes through its bound entry.
  EXPECT_EQ(*lib.CheckIBAN("DE89 3704 0044 0532 0130 00"), 0);
  // After Unload a call reports failure through ok() instead of a code. The IBAN is the one that
  // gave 0 above, written without blanks, so only the missing library can make it fail.
  lib.Unload();
  EXPECT_FALSE(lib.Loaded());
  EXPECT_FALSE(lib.CheckIBAN("DE89370400440532013000").ok());
}

// The partial library opens but lacks one export, so Load answers false while Loaded() stays true.
// A caller must go by the result of Load, as Loaded() alone does not prove a complete binding.
TEST(SepaToolsBinding, ALibraryWithoutTheLastNameIsNotBoundThoughTheOthersAre) {
  SepaToolsLibrary lib;
  EXPECT_FALSE(lib.Load(KV_SEPA_PARTIAL_LIBRARY));
  EXPECT_TRUE(lib.Loaded());
  EXPECT_EQ(lib.MissingName(), "SepaTools_GetPurposeCode");
  EXPECT_TRUE(lib.Bound(SepaEntry::SepaTools_Init));
  // This is the entry just before the missing one; it shows that names found before the gap stay
  // bound.
  EXPECT_TRUE(lib.Bound(SepaEntry::SepaTools_SearchPurposeCodes));
  EXPECT_FALSE(lib.Bound(SepaEntry::SepaTools_GetPurposeCode));
}

TEST(SepaToolsBinding, ABareNameIsNeverSearchedForEvenInTheWorkingFolder) {
  const std::filesystem::path lib(KV_SEPA_LIBRARY);
  SepaToolsLibrary bare, relative;
  // The results are kept in flags so that the checks can run after the block, once the guard's
  // life has ended. The working folder belongs to the whole process and other tests depend on it.
  bool loaded = false, loadedRelative = false;
  {
    const test::WorkingFolderGuard back;
    // The library now really lies in the working folder, so "./" plus its name points to an
    // existing file. Load must therefore refuse by the form of the path, not because the file is
    // absent.
    std::filesystem::current_path(lib.parent_path());
    loaded = bare.Load(lib.filename().string());
    loadedRelative = relative.Load("./" + lib.filename().string());
  }
  EXPECT_FALSE(loaded);
  EXPECT_FALSE(bare.Loaded());
  EXPECT_FALSE(loadedRelative);
  SepaToolsLibrary missing;
  EXPECT_FALSE(missing.Load(lib.parent_path().string() + "/nothing-here.so"));
  // When the file cannot be opened, no name is bound, so the first name of the order is the one
  // reported.
  EXPECT_EQ(missing.MissingName(), "SepaTools_Init");
}

// The second call repeats the first in the same process and with the same folders, so nothing left
// over from the first may change the answer.
TEST(SepaXMLInit, AnswersTheInitCodeAndUnloadsEachTime) {
  SepaTestFolders dirs;
  EXPECT_EQ(SepaXMLInit(KV_SEPA_LIBRARY, dirs.Folders()), 0);
  EXPECT_EQ(SepaXMLInit(KV_SEPA_LIBRARY, dirs.Folders()), 0);
  EXPECT_TRUE(std::filesystem::exists(dirs.Folders().Data + "/" + kSepaInitLogName));
  EXPECT_TRUE(std::filesystem::is_directory(dirs.Folders().User + "/SepaUserData"));
}

// One row of the failure table: spoil damages a single folder of an otherwise good set, so the
// expected code can be traced to that folder. It is a plain function pointer, so the lambdas in
// the rows cannot capture anything.
struct InitCase {
  const char* name;
  int expected;
  void (*spoil)(SepaFolders&);
  // GoogleTest finds this friend by argument-dependent lookup and prints the row's name instead of
  // its raw bytes.
  friend void PrintTo(const InitCase& c, std::ostream* os) { *os << c.name; }
};

class SepaXMLInitFailures : public ::testing::TestWithParam<InitCase> {};

TEST_P(SepaXMLInitFailures, Answer) {
  SepaTestFolders dirs;
  SepaFolders f = dirs.Folders();
  // Only the copy f is changed; the folders held by dirs stay as they were created.
  GetParam().spoil(f);
  EXPECT_EQ(SepaXMLInit(KV_SEPA_LIBRARY, f), GetParam().expected);
}

// A missing user folder (-13) and an empty user path (-14) are distinct answers. The too long temp
// path has 211 characters, the slash and 210 times x, and gets -6 rather than the -2 of a missing
// folder. The last argument turns the row names into test names, so they must be unique and free
// of blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, SepaXMLInitFailures,
    ::testing::Values(
        // The log file lives in the data folder, so a missing one fails there already.
        InitCase{"DataFolderMissing", -5, [](SepaFolders& f) { f.Data += "/none"; }},
        InitCase{"TempFolderMissing", -2, [](SepaFolders& f) { f.Temp += "/none"; }},
        InitCase{"UserFolderMissing", -13, [](SepaFolders& f) { f.User += "/none"; }},
        InitCase{"UserFolderEmpty", -14, [](SepaFolders& f) { f.User.clear(); }},
        InitCase{"TempPathTooLong", -6, [](SepaFolders& f) { f.Temp = "/" + std::string(210, 'x'); }}),
    [](const auto& row) { return std::string(row.param.name); });

// Both ways Load can fail give the same code: no file at the path, and a library that opens but
// lacks a name.
TEST(SepaXMLInit, WithoutTheLibraryAnswersMinus99) {
  SepaTestFolders dirs;
  EXPECT_EQ(SepaXMLInit(dirs.Root() + "/libkvsepa.so", dirs.Folders()), -99);
  EXPECT_EQ(SepaXMLInit(KV_SEPA_PARTIAL_LIBRARY, dirs.Folders()), -99);
}

TEST(SepaXMLInit, ADamagedBankDirectoryFailsTheInit) {
  SepaTestFolders dirs;
  // The file has to be written before the init, which is the call that answers for its content.
  dirs.WriteBankDirectory("damaged line\n");
  EXPECT_EQ(SepaXMLInit(KV_SEPA_LIBRARY, dirs.Folders()), -10);
}

TEST(SepaFree, DoesNothingWithoutALoadedLibrary) {
  SepaToolsLibrary lib;
  SepaFree(lib);
  EXPECT_FALSE(lib.Loaded());
}

// A row pairs a code with one of several text functions, since the same number means different
// things in different tables: -9 is the unreadable database for the init, but an unknown error for
// the log and the IBAN.
struct TextCase {
  const char* name;
  std::string (*table)(int);
  int code;
  const char* text;
  friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

class SepaCodeTexts : public ::testing::TestWithParam<TextCase> {};

// The comparison is exact, so a trailing blank in a text counts.
TEST_P(SepaCodeTexts, Text) { EXPECT_EQ(GetParam().table(GetParam().code), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Rows, SepaCodeTexts,
    ::testing::Values(
        TextCase{"InitOk", SepaXMLInitText, 0, "SepaXMLInit Return = 0 OK"},
        TextCase{"InitNoLibrary", SepaXMLInitText, -99, "SepaXMLInit Return = -99 DLL konnte nicht gefunden/geladen werden"},
        TextCase{"InitSepaDatKeepsTrailingBlank", SepaInitText, -9,
                 "SepaXMLInit Return = -9 Die Datenbank mit den Sepa-Daten (Sepa.dat) konnte nicht geöffnet werden. "},
        TextCase{"InitUnknown", SepaInitText, 7, "SepaXMLInit Return = 7 Unbekannter Fehler "},
        TextCase{"LogOk", SepaXMLLogFileText, 0, "SepaLog Return = 0 Alles verlief erfolgreich."},
        TextCase{"LogPathMissing", SepaLogFileText, -5, "SepaLog Return = -5 Der übergebene Pfad existiert nicht."},
        TextCase{"LogUnknown", SepaLogFileText, -9, "SepaLog Return = -9 Unbekannter Fehler "},
        TextCase{"VersionNotInitialised", SepaVersionText, -999,
                 "SepaVersion Return = -999 Die API wurde noch nicht initialisiert."},
        TextCase{"IbanCheckDigits", SepaIbanText, -6,
                 "SepaCsv Return = -6 Die Prüfzahl der IBAN ist ungültig. Die IBAN kann für SEPA nicht verwendet "
                 "werden."},
        TextCase{"IbanCountries", SepaIbanText, -7,
                 "SepaCsv Return = -7 Die Länderkennung der übergebenen IBAN lautet weder auf „DE“, „AT“,„NL“, "
                 "„PL“, „CH“ noch auf „LI“."},
        TextCase{"IbanUnknown", SepaIbanText, -9, "SepaCsv Return = -9 Unbekannter Fehler "}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kv
