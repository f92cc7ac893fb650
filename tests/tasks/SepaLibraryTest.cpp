// The SEPA library's own entry points, called as the program's binding calls them:
// bank data from an IBAN, the user BIC list, the log file's codes and the lists.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

#include "SepaTestSupport.h"
#include "tasks/sepa/lib/RecordFields.h"
#include "tasks/sepa/lib/SepaToolsApi.h"

namespace kv {
namespace {

// The library opened once for these tests, with its entry points by name.
class Library {
 public:
  // RTLD_NOW resolves the symbols at once, so a missing dependency makes the opening fail here and
  // not in a later call. RTLD_LOCAL keeps the library's symbols out of the lookup for other
  // libraries.
  Library() : handle_(dlopen(KV_SEPA_LIBRARY, RTLD_NOW | RTLD_LOCAL)) {}
  ~Library() {
    if (handle_) dlclose(handle_);
  }
  // A copy would close the same handle a second time.
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  template <typename Fn>
  Fn* Get(const char* name) const {
    // Without a handle or with an unknown name the result is a null pointer, which callers do not
    // check before calling it.
    void* address = handle_ ? dlsym(handle_, name) : nullptr;
    Fn* fn = nullptr;
    // dlsym returns an object pointer. Copying its bytes gives the function pointer without a cast
    // between the two kinds, and relies on both having the same size, as on POSIX systems.
    std::memcpy(&fn, &address, sizeof fn);
    return fn;
  }

 private:
  void* handle_;
};

// Takes the function's type from the header and its name as text. decltype does not evaluate the
// function, so the test needs no linking against the library. A variable named lib must be in
// scope.
#define KV_FN(name) lib.Get<decltype(::name)>(#name)

class SepaLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    // The bank directory has to exist before Init is called on its folder.
    dirs.WriteStandardBankDirectory();
    const SepaFolders f = dirs.Folders();
    // The path strings end with f when SetUp returns, so their pointers are valid for this call
    // only. A failure here skips the test body.
    ASSERT_EQ(KV_FN(SepaTools_Init)(f.Data.c_str(), f.Temp.c_str(), f.User.c_str(), 1), 0);
  }
  void TearDown() override { KV_FN(SepaTools_Free)(); }

  // Answer, bank code, account and BIC of an IBAN.
  std::string Bank(const char* iban) {
    // Joins the answer code and three fields with blanks, so one comparison covers them together.
    // Empty fields leave their separators: code -2 with nothing filled in gives "-2" and three
    // blanks.
    SepaBankRecord r{};
    const int code = KV_FN(SepaTools_GetBLZKonto)(iban, &r);
    return std::to_string(code) + " " + sepa::FieldText(r.BLZ, sizeof r.BLZ) + " " +
           sepa::FieldText(r.Konto, sizeof r.Konto) + " " + sepa::FieldText(r.BIC, sizeof r.BIC);
  }

  // gtest builds a new fixture object for each test, so the handle lasts for one test. TearDown
  // runs before the members are destroyed, so Free is called while the library is still open.
  Library lib;
  SepaTestFolders dirs;
};

struct BankCase {
  const char* name;
  const char* iban;
  const char* expected;
  // gtest finds this function by the argument's type and prints the row's name instead of its raw
  // bytes.
  friend void PrintTo(const BankCase& c, std::ostream* os) { *os << c.name; }
};

class SepaLibraryBankData : public SepaLibrary, public ::testing::WithParamInterface<BankCase> {};

TEST_P(SepaLibraryBankData, FromTheIban) { EXPECT_EQ(Bank(GetParam().iban), GetParam().expected); }

// DE89 370400440532013000 splits into bank code 37040044 and account 0532013000, returned without
// its leading zero. Code -8 still fills bank code and account and lacks the BIC alone, while -2 to
// -7 leave the three fields empty. The lambda turns each name into part of the test name, so names
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, SepaLibraryBankData,
    ::testing::Values(
        BankCase{"GermanFromTheDirectory", "DE89370400440532013000", "0 37040044 532013000 COBADEFFXXX"},
        BankCase{"GermanWithBlanksAndLowerCase", "de02 5001 0517 0137 0750 30", "0 50010517 137075030 INGDDEFFXXX"},
        BankCase{"GermanBankNotInTheDirectory", "DE02120300000000202051", "-8 12030000 202051 "},
        BankCase{"GermanBankWithoutBic", "DE85100200300000012345", "-8 10020030 12345 "},
        BankCase{"AustrianByIbanOnly", "AT611904300234573201", "0 19043 234573201 "},
        BankCase{"DutchByIbanOnly", "NL91ABNA0417164300", "0 ABNA 417164300 "},
        BankCase{"FrenchHasNoNationalParts", "FR1420041010050500013M02606", "-7   "},
        BankCase{"Empty", "", "-2   "},
        BankCase{"CountryWithoutIban", "ZZ89370400440532013000", "-3   "},
        BankCase{"WrongLength", "DE8937040044053201300", "-4   "},
        BankCase{"LettersAsCheckDigits", "DEAB370400440532013000", "-5   "},
        BankCase{"WrongCheckDigits", "DE88370400440532013000", "-6   "}),
    [](const auto& row) { return std::string(row.param.name); });

// A user entry takes precedence over the directory: 37040044 answers COBADEFF370 until it is
// deleted, then COBADEFFXXX again.
TEST_F(SepaLibrary, TheUserBicListWinsAndIsKeptAcrossInits) {
  ASSERT_EQ(KV_FN(SepaTools_AddUserBIC)("12030000", "BYLADEM1001"), 0);
  ASSERT_EQ(KV_FN(SepaTools_AddUserBIC)("37040044", "COBADEFF370"), 0);
  // A malformed BIC is refused and must not replace the entry stored two lines earlier, as the
  // following lookup shows.
  EXPECT_EQ(KV_FN(SepaTools_AddUserBIC)("12030000", "NOBIC"), SEPA_BAD_ARGUMENT);
  EXPECT_EQ(Bank("DE02120300000000202051"), "0 12030000 202051 BYLADEM1001");
  EXPECT_EQ(Bank("DE89370400440532013000"), "0 37040044 532013000 COBADEFF370");
  const SepaFolders f = dirs.Folders();
  // Free and a new Init on the same user folder show that the entries outlive the session.
  KV_FN(SepaTools_Free)();
  ASSERT_EQ(KV_FN(SepaTools_Init)(f.Data.c_str(), f.Temp.c_str(), f.User.c_str(), 1), 0);
  // Room for the 11 characters of a long BIC and the closing zero; the bank code below needs 8 +
  // 1, and an IBAN at most 34 + 1.
  char buffer[12] = {};
  EXPECT_EQ(KV_FN(SepaTools_GetUserBIC)("12030000", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "BYLADEM1001");
  char code[9] = {};
  EXPECT_EQ(KV_FN(SepaTools_FindUserBIC)("COBADEFF370", code, sizeof code), 0);
  EXPECT_STREQ(code, "37040044");
  EXPECT_EQ(KV_FN(SepaTools_DelUserBIC)("37040044"), 0);
  EXPECT_EQ(Bank("DE89370400440532013000"), "0 37040044 532013000 COBADEFFXXX");
  // Deleting an entry that is already gone answers -1.
  EXPECT_EQ(KV_FN(SepaTools_DelUserBIC)("37040044"), -1);
  // The user IBAN list: an old bank code and account and their IBAN.
  ASSERT_EQ(KV_FN(SepaTools_AddUserIBAN)("37040044", "532013000", "DE89370400440532013000"), 0);
  char iban[35] = {};
  EXPECT_EQ(KV_FN(SepaTools_GetUserIBAN)("37040044", "532013000", iban, sizeof iban), 0);
  EXPECT_STREQ(iban, "DE89370400440532013000");
  // The last digit is altered, so the check digits 89 no longer fit this IBAN.
  EXPECT_EQ(KV_FN(SepaTools_AddUserIBAN)("37040044", "1", "DE89370400440532013001"), SEPA_BAD_ARGUMENT);
}

TEST_F(SepaLibrary, WithoutTheDirectoryGermanBanksAnswerMinus10) {
  std::filesystem::remove(dirs.Root() + "/data/BLZ.dat");
  const SepaFolders f = dirs.Folders();
  // Init succeeds even without the directory file; the lack shows in the German lookup, which
  // still splits the IBAN but answers -10 and gives no BIC. The Austrian answer does not change.
  ASSERT_EQ(KV_FN(SepaTools_Init)(f.Data.c_str(), f.Temp.c_str(), f.User.c_str(), 1), 0);
  EXPECT_EQ(Bank("DE89370400440532013000"), "-10 37040044 532013000 ");
  EXPECT_EQ(Bank("AT611904300234573201"), "0 19043 234573201 ");
}

struct LogCase {
  const char* name;
  const char* file;  // below the test's root; "" for an empty path
  int action, content, lineEnd;
  int expected;
  friend void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }
};

class SepaLibraryLogFile : public SepaLibrary, public ::testing::WithParamInterface<LogCase> {};

TEST_P(SepaLibraryLogFile, Answer) {
  const LogCase& c = GetParam();
  // An empty file field is passed on as "/a", a path of two characters, and the row expects -1 for
  // it. Other rows are placed below the test's own root.
  const std::string path = std::string(c.file).empty() ? "/a" : dirs.Root() + c.file;
  EXPECT_EQ(KV_FN(SepaTools_SetLogFile)(path.c_str(), c.action, c.content, c.lineEnd), c.expected);
}

// Each failing row spoils one argument and keeps the others acceptable, so the code points to that
// argument: action 5 gives -2, content 16 gives -3.
INSTANTIATE_TEST_SUITE_P(
    Rows, SepaLibraryLogFile,
    ::testing::Values(LogCase{"NewFile", "/data/x.log", 1, 7, 2, 0}, LogCase{"Append", "/data/x.log", 2, 7, 1, 0},
                      LogCase{"Off", "/data/x.log", 4, 1, 2, 0}, LogCase{"PathShorterThan5", "", 1, 7, 2, -1},
                      LogCase{"ActionOutOfRange", "/data/x.log", 5, 7, 2, -2},
                      LogCase{"ContentOutOfRange", "/data/x.log", 1, 16, 2, -3},
                      LogCase{"FolderMissing", "/none/x.log", 1, 7, 2, -5},
                      LogCase{"NameIsAFolder", "/data", 1, 7, 2, -7}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(SepaLibrary, ListsAnswerEndPastTheirLastEntryAndNeedTheInit) {
  SepaProtocolRecord r{};
  std::int32_t index = 1;
  // The lists are empty after Init, so the first request already answers with the end code; the
  // second argument 2 is refused in the next call, while 0 is accepted.
  EXPECT_EQ(KV_FN(SepaTools_GetDTAProtokoll)(&r, 0, &index), SEPA_LIST_END);
  EXPECT_EQ(KV_FN(SepaTools_GetDTAProtokoll)(&r, 2, &index), SEPA_BAD_ARGUMENT);
  // TearDown calls Free once more after this, so a second Free without an Init between must be
  // harmless.
  KV_FN(SepaTools_Free)();
  EXPECT_EQ(KV_FN(SepaTools_GetDTAProtokoll)(&r, 0, &index), SEPA_NOT_INITIALISED);
  SepaBankRecord b{};
  EXPECT_EQ(KV_FN(SepaTools_GetBLZKonto)("DE89370400440532013000", &b), SEPA_NOT_INITIALISED);
  // The same arguments answer 0 after an Init, so the code here comes from the missing Init and
  // not from the values.
  EXPECT_EQ(KV_FN(SepaTools_SetVersionUndLand)(6, 0), SEPA_NOT_INITIALISED);
}

TEST_F(SepaLibrary, VersionAndCountryAndOptions) {
  EXPECT_EQ(KV_FN(SepaTools_SetVersionUndLand)(6, 0), 0);
  // The first argument is answered with -1 and the second with -2, so a caller can tell which one
  // was refused.
  EXPECT_EQ(KV_FN(SepaTools_SetVersionUndLand)(5, 0), -1);
  EXPECT_EQ(KV_FN(SepaTools_SetVersionUndLand)(6, 1), -2);
  // A zeroed record is refused; setting Version to 1 is enough to have it accepted, with the other
  // fields still zero.
  SepaOptionsRecord o{};
  EXPECT_EQ(KV_FN(SepaTools_SetOptions)(&o), SEPA_BAD_ARGUMENT);
  o.Version = 1;
  EXPECT_EQ(KV_FN(SepaTools_SetOptions)(&o), 0);
}

TEST_F(SepaLibrary, EntryPointsItDoesNotCarryOutAnswerNotSupported) {
  using Plain = int32_t(void);
  // KV_FN needs the name in the source text, so the loop asks Get directly and uses one function
  // type for the three. The name is added to the message because the failing line is the same for
  // each.
  for (const char* name : {"SepaTools_CreateXML", "SepaTools_ConvertMT940", "SepaTools_GetPurposeCode"})
    EXPECT_EQ(lib.Get<Plain>(name)(), SEPA_NOT_SUPPORTED) << name;
}

}  // namespace
}  // namespace kv
