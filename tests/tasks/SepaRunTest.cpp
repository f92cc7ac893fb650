// The SEPA conversion run on small payment files: the numbered protocol lines, the
// rewritten payment file, and the XML file's payments, sums and counts, each written
// file validated against its ISO 20022 schema.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "SepaTestSupport.h"
#include "SepaXmlSchema.h"
#include "platform/StringList.h"
#include "platform/Text.h"
#include "tasks/sepa/SepaRun.h"

namespace kv {
namespace {

// The tests write a small tab-separated payment file into a fresh folder, run the conversion on it
// with the library at KV_SEPA_LIBRARY, and compare what it leaves behind: the protocol, the
// rewritten payment file with its backup, and the XML file. Credit, Debit and DebitWith build the
// lines, the fixture writes them and runs the conversion, and Tags condenses the protocol into a
// string of three-digit numbers, so one comparison checks which steps ran and in what order. A
// table covers the single-file cases through one shared test body. The tests after it look at
// exact protocol texts, repeated runs, file rights, missing or damaged inputs and length limits.
constexpr const char* kOrderIban = "DE89370400440532013000";   // Commerzbank 37040044
constexpr const char* kPayeeIban = "DE02500105170137075030";   // ING 50010517
constexpr const char* kUnknownBank = "DE02120300000000202051";  // bank code not in the directory
constexpr const char* kFrenchIban = "FR1420041010050500013M02606";
constexpr const char* kBadCheckDigit = "DE02500105170137075031";

// Puts a TAB between fields and none at either end. Nothing is quoted here, so a field that holds
// a TAB or a quotation mark must be passed in already quoted.
std::string Join(const std::vector<std::string>& f) {
  std::string s;
  for (std::size_t i = 0; i < f.size(); ++i) s += (i ? "\t" : "") + f[i];
  return s;
}

// A credit-transfer line of 12 columns.
std::string Credit(const std::string& payee, const std::string& iban, const std::string& amount,
                   const std::string& bic = "", const std::string& text = "Rechnung 1",
                   const std::string& orderIban = kOrderIban, const std::string& orderName = "Firma GmbH") {
  // Columns 2 to 4, 7 and 8 stay empty for the run to fill. Column 4, the ordering party's BIC, is
  // empty even when the payee's BIC is given, so such a line still needs the bank directory.
  return Join({orderName, "", "", "", orderIban, payee, "", "", bic, iban, amount, text});
}

// A direct-debit line of 16 columns.
std::string Debit(const std::string& debtor, const std::string& iban, const std::string& amount,
                  const std::string& sequence = "RCUR", const std::string& mandate = "M-2024-001",
                  const std::string& ci = "DE98ZZZ09999999999") {
  // The first eleven columns lie as in a credit line; the creditor id, mandate, signature date and
  // sequence type in columns 13 to 16 make it a direct debit.
  return Join({"Verein e.V.", "", "", "", kOrderIban, debtor, "", "", "", iban, amount, "Beitrag 2025", ci, mandate,
               "01.02.2024", sequence});
}

// Reads in binary so that CR LF line ends and the exact bytes can be compared. A file that cannot
// be opened gives an empty string, not a failure.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Googletest builds a new fixture for each test, so folders, bank directory and result fields
// start afresh and tests cannot see each other's files. Within one test, repeated runs share the
// same paths, and what an earlier run left behind is still there.
class SepaRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory is in place by default; tests about a missing or damaged one remove or
    // overwrite BLZ.dat before they run.
    dirs_.WriteStandardBankDirectory();
    setup_.LibraryPath = KV_SEPA_LIBRARY;
    setup_.Folders = dirs_.Folders();
    setup_.ProgramDir = "/opt/karveno";
    setup_.CurrentDir = dirs_.Root();
    // Only the folder is made here, not the payment file: a test that writes none exercises the
    // missing-file case.
    payments_ = dirs_.Root() + "/work/zahlungen.txt";
    std::filesystem::create_directories(dirs_.Root() + "/work");
  }

  // Replaces the whole file. The temporary stream closes at the end of the statement, so the bytes
  // are on disk before Run starts. A failed open goes unnoticed here, which matters after a chmod
  // to read-only.
  void WriteFile(const std::string& bytes) { std::ofstream(payments_, std::ios::binary) << bytes; }
  // Each line gets CR LF, the last one included; a list holding one empty string therefore gives a
  // file of just one line break.
  void WriteLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    WriteFile(s);
  }

  // Returns the status code and also keeps code and text in the fixture for later checks. The
  // conversion object is new for each call while lib_ stays the same.
  int Run() {
    SepaConversion conversion(lib_);
    const Status run = conversion.SepaZahlung(setup_, payments_, Xml(), Protocol(), LibraryLog::On);
    code_ = run.code;
    text_ = run.text;
    return code_;
  }
  std::string Xml() const { return dirs_.Root() + "/work/zahlungen.xml"; }
  std::string Protocol() const { return dirs_.Root() + "/work/zahlungen-stamp.log"; }
  // This path is not handed to the run, which gets only the protocol's path; finding the file
  // proves that the run forms the name by putting "-Sepa" before the extension.
  std::string LibraryLogFile() const { return dirs_.Root() + "/work/zahlungen-stamp-Sepa.log"; }

  // Reads the file anew on each call, so it shows the state after the latest run. EXPECT is used
  // because ASSERT cannot stand in a function that returns a value.
  StringList ProtocolLines() const {
    StringList l;
    EXPECT_TRUE(l.LoadFromFile(Protocol()).ok());
    return l;
  }
  // The numbers of the protocol's numbered lines in their order.
  std::string Tags() const {
    std::string tags;
    // "#203 SepaKonto-Check : Zeilen 1" gives "203". Indented detail lines and rulers do not start
    // with '#' and are skipped.
    for (const std::string& line : ProtocolLines())
      if (line.size() >= 4 && line[0] == '#') tags += (tags.empty() ? "" : " ") + line.substr(1, 3);
    return tags;
  }
  // Compares the whole line, so the indent and everything after the expected text count too.
  bool HasLine(const std::string& text) const {
    for (const std::string& line : ProtocolLines())
      if (line == text) return true;
    return false;
  }
  std::string Dump() const { return ProtocolLines().Text(); }

  // Declared first and so destroyed last: the folders are removed only after the library object is
  // gone.
  SepaTestFolders dirs_;
  SepaRunSetup setup_;
  SepaToolsLibrary lib_;
  std::string payments_;
  int code_ = 0;
  std::string text_;  // the run's failure
};

// Set-up and check of one line; the conversion; the two lists (one written payment each).
const std::string kStart = "001 002 021 201 203";
// This group appears once for each line of the payment file; an error number, if there is one,
// stands between 205 and 230.
const std::string kOneLineChecked = "205 230 231";
const std::string kConverted = "209 022 023 300 301";

TEST_F(SepaRun, OneCreditTransferFillsTheBankDataAndWritesValidPain001) {
  WriteLines({Credit("Max Müller", kPayeeIban, "1.234,56")});
  EXPECT_EQ(Run(), 0) << Dump();
  // One written payment gives two 302 entries; two payments give three, as the table's row with an
  // empty line inside shows.
  EXPECT_EQ(Tags(), kStart + " " + kOneLineChecked + " " + kConverted + " 302 302 303 309 024 009");
  EXPECT_TRUE(HasLine("#203 SepaKonto-Check : Zeilen 1"));
  // 230 shows the line as it was read and 231 the same line after the bank data was filled in.
  EXPECT_TRUE(HasLine("#230 SepaKonto-Check A: " + Credit("Max Müller", kPayeeIban, "1.234,56")));
  // Columns 2-4 and 7-9 filled from the IBANs.
  const std::string filled = Join({"Firma GmbH", "37040044", "532013000", "COBADEFFXXX", kOrderIban, "Max Müller",
                                   "50010517", "137075030", "INGDDEFFXXX", kPayeeIban, "1.234,56", "Rechnung 1"});
  // The bank code is characters 5 to 12 of the German IBAN and the account number the ten after
  // it, written without leading zeros: 0532013000 becomes 532013000.
  EXPECT_TRUE(HasLine("#231 SepaKonto-Check B: " + filled));
  StringList rewritten;
  ASSERT_TRUE(rewritten.LoadFromFile(payments_).ok());
  EXPECT_EQ(rewritten.Text(), filled + "\r\n");
  // The backup must hold the original bytes, with the bank columns still empty.
  EXPECT_EQ(ReadAll(payments_ + ".bak"), Credit("Max Müller", kPayeeIban, "1.234,56") + "\r\n");

  // ASSERT ends the test here, since the queries below mean little on a file that breaks its
  // schema.
  ASSERT_EQ(SchemaErrors(Xml(), "pain.001.001.03"), "");
  SepaXmlFile xml(Xml());
  EXPECT_EQ(xml.Text("//p:GrpHdr/p:NbOfTxs"), "1");
  // In the input the point groups thousands and the comma marks decimals: "1.234,56" becomes
  // 1234.56 in the XML and in the protocol.
  EXPECT_EQ(xml.Text("//p:GrpHdr/p:CtrlSum"), "1234.56");
  EXPECT_EQ(xml.Text("//p:PmtInf/p:DbtrAgt/p:FinInstnId/p:BIC"), "COBADEFFXXX");
  EXPECT_EQ(xml.Text("//p:CdtTrfTxInf/p:Cdtr/p:Nm"), "Max Mueller");
  EXPECT_EQ(xml.Text("//p:CdtTrfTxInf/p:CdtrAgt/p:FinInstnId/p:BIC"), "INGDDEFFXXX");
  EXPECT_EQ(xml.Text("//p:CdtTrfTxInf/p:Amt/p:InstdAmt"), "1234.56");
  EXPECT_EQ(xml.Text("//p:CdtTrfTxInf/p:RmtInf/p:Ustrd"), "Rechnung 1");

  // The written payment's record in the protocol.
  EXPECT_TRUE(HasLine("     EmpfIBAN       : " + std::string(kPayeeIban)));
  EXPECT_TRUE(HasLine("     Betrag         : 1234.56"));
  EXPECT_TRUE(HasLine("     SammlerSumme   : 1234.56"));
  EXPECT_TRUE(std::filesystem::exists(LibraryLogFile()));
}

TEST_F(SepaRun, DirectDebitsWithTwoSequenceTypesWriteValidPain008WithABlockEach) {
  // The amounts have two, one and no decimals, and the sequence types are FRST once and RCUR
  // twice, which calls for two blocks.
  WriteLines({Debit("Anna Schmidt", kPayeeIban, "50,00", "FRST"), Debit("Bernd Groß", kPayeeIban, "25,5", "RCUR"),
              Debit("Clara Weiß", kPayeeIban, "10", "RCUR")});
  EXPECT_EQ(Run(), 0) << Dump();
  ASSERT_EQ(SchemaErrors(Xml(), "pain.008.001.02"), "");
  SepaXmlFile xml(Xml());
  EXPECT_EQ(xml.Namespace(), "urn:iso:std:iso:20022:tech:xsd:pain.008.001.02");
  EXPECT_EQ(xml.Text("//p:GrpHdr/p:NbOfTxs"), "3");
  EXPECT_EQ(xml.Text("//p:GrpHdr/p:CtrlSum"), "85.50");
  // The FRST block holds one payment of 50.00, the RCUR block 25.50 + 10.00 = 35.50; the header
  // counts all three and sums them to 85.50.
  EXPECT_EQ(xml.Texts("//p:PmtInf/p:NbOfTxs"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(xml.Texts("//p:PmtInf/p:CtrlSum"), (std::vector<std::string>{"50.00", "35.50"}));
  EXPECT_EQ(xml.Texts("//p:PmtInf/p:PmtTpInf/p:SeqTp"), (std::vector<std::string>{"FRST", "RCUR"}));
  EXPECT_EQ(xml.Text("//p:CdtrSchmeId//p:Othr/p:Id"), "DE98ZZZ09999999999");
  EXPECT_EQ(xml.Texts("//p:DrctDbtTxInf/p:Dbtr/p:Nm"),
            (std::vector<std::string>{"Anna Schmidt", "Bernd Gross", "Clara Weiss"}));
  EXPECT_EQ(xml.Text("//p:DrctDbtTxInf//p:MndtId"), "M-2024-001");
  // The input date 01.02.2024 is day first. The XML has it as 2024-02-01, the protocol record as
  // 01022024 without separators.
  EXPECT_EQ(xml.Text("//p:DrctDbtTxInf//p:DtOfSgntr"), "2024-02-01");
  EXPECT_TRUE(HasLine("     MandatDatum    : 01022024"));
  EXPECT_TRUE(HasLine("     SequenceType   : FRST"));
  EXPECT_TRUE(HasLine("     AuftragCI      : DE98ZZZ09999999999"));
  EXPECT_TRUE(HasLine("     SammlerSumme   : 35.50"));
}


// ---- A table of payment files --------------------------------------------------------

const std::string S = "001 002 021 201 203";
const std::string L = "205 230 231";  // a line checked without error
// The tags of a line checked with an error: E("222") gives "205 222 230 231". The line still
// reaches 230 and 231, and the run goes on after it.
std::string E(const char* tag) { return std::string("205 ") + tag + " 230 231"; }
// The end after one written payment, and after a file the library refused (no XML).
const std::string kOk1 = "209 022 023 300 301 302 302 303 309 024 009";
// Against kOk1, one 302 has given way to a second 303 and 025 stands in place of 024. The returned
// code is then 25, even if the check had reported 212 or 222 before.
const std::string kRefused = "209 022 023 300 301 302 303 303 309 025 009";

// Joins with single blanks, the same form that Tags returns, so the two strings can be compared
// directly.
std::string T(std::initializer_list<std::string> parts) {
  std::string s;
  for (const auto& p : parts) s += (s.empty() ? "" : " ") + p;
  return s;
}

// Unlike Debit it lets the date vary and leaves the text column empty. The parameters also come in
// another order, date first and creditor id last; all are strings, so a mix-up would compile.
std::string DebitWith(const std::string& date, const std::string& sequence, const std::string& mandate,
                      const std::string& ci) {
  return Join({"Verein e.V.", "", "", "", kOrderIban, "Anna", "", "", "", kPayeeIban, "5,00", "", ci, mandate, date,
               sequence});
}

struct RunCase {
  const char* name;
  std::vector<std::string> lines;
  // 0 for a clean run; the check's own number, such as 204 or 222, when a line was reported but
  // the XML was still written; 25 when the library refused the file; 26 when the run ended before
  // the conversion.
  int code;
  std::string tags;
  int payments;        // -1: no XML file may exist
  // Compared as text, so it needs the point and both decimals, as in "10.00". Rows without an XML
  // file leave it empty, because the test returns before using it.
  const char* sum;     // the file's control sum
  const char* schema;  // the schema the XML file must satisfy
  // Googletest finds this by argument-dependent lookup and prints the row's name in messages;
  // without it the object would be shown as raw bytes.
  friend void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }
};

constexpr const char* k001 = "pain.001.001.03";
constexpr const char* k008 = "pain.008.001.02";

// Inherits the fixture's SetUp, so each row runs in folders of its own and no XML file from
// another row can be left over.
class SepaRunTable : public SepaRun, public ::testing::WithParamInterface<RunCase> {};

TEST_P(SepaRunTable, ProtocolAndXml) {
  const RunCase& c = GetParam();
  // "<empty>" stands for a file of zero bytes. That is not the same case as one bare line break:
  // the first reaches the conversion and ends with 25, the second stops before it with 26.
  if (c.lines.size() == 1 && c.lines[0] == "<empty>")
    WriteFile("");
  else
    WriteLines(c.lines);
  EXPECT_EQ(Run(), c.code) << Dump();
  EXPECT_EQ(Tags(), c.tags) << Dump();
  if (c.payments < 0) {
    EXPECT_FALSE(std::filesystem::exists(Xml()));
    return;
  }
  // Stops the row here when no XML was written, before the schema check and the queries try to
  // read it.
  ASSERT_TRUE(std::filesystem::exists(Xml())) << Dump();
  EXPECT_EQ(SchemaErrors(Xml(), c.schema), "");
  SepaXmlFile xml(Xml());
  EXPECT_EQ(xml.Text("//p:GrpHdr/p:NbOfTxs"), std::to_string(c.payments));
  EXPECT_EQ(xml.Text("//p:GrpHdr/p:CtrlSum"), c.sum);
}

// The rows show which stage catches what. A bad IBAN is reported by the line check (212 or 222)
// and then refused by the conversion; bad amounts, BICs and mandate data pass the check and show
// only in the refusal. A bank code missing from the directory is reported, yet the payment is
// written. In the block sum row, 999999999.99 + 1.00 goes beyond the limit. Row names become test
// names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, SepaRunTable,
    ::testing::Values(
        RunCase{"IbanWithBlanksAndLowerCase", {Credit("Max", "de02 5001 0517 0137 0750 30", "10,00")}, 0,
                T({S, L, kOk1}), 1, "10.00", k001},
        RunCase{"WrongCheckDigitOfThePayee", {Credit("Max", kBadCheckDigit, "10,00")}, 25,
                T({S, E("222"), kRefused}), -1, "", k001},
        RunCase{"WrongCheckDigitOfTheOrderingParty",
                {Credit("Max", kPayeeIban, "10,00", "", "x", "DE89370400440532013001")}, 25,
                T({S, E("212"), kRefused}), -1, "", k001},
        RunCase{"CountryWithoutIban", {Credit("Max", "ZZ89370400440532013000", "10,00")}, 25,
                T({S, E("222"), kRefused}), -1, "", k001},
        // The library has bank data for six countries only: the line is reported and
        // paid by IBAN and the given BIC.
        // The BIC is given: the IBAN is checked alone, no bank data is derived.
        RunCase{"FrenchIbanWithBic", {Credit("Jean", kFrenchIban, "10,00", "BNPAFRPP")}, 0, T({S, L, kOk1}), 1,
                "10.00", k001},
        RunCase{"GermanBankCodeNotInTheDirectory", {Credit("Max", kUnknownBank, "10,00")}, 222,
                T({S, E("222"), kOk1}), 1, "10.00", k001},
        RunCase{"AmountZero", {Credit("Max", kPayeeIban, "0,00")}, 25, T({S, L, kRefused}), -1, "", k001},
        RunCase{"AmountNegative", {Credit("Max", kPayeeIban, "-5,00")}, 25, T({S, L, kRefused}), -1, "", k001},
        RunCase{"AmountWithThreeDecimals", {Credit("Max", kPayeeIban, "1.000.000,001")}, 25, T({S, L, kRefused}), -1,
                "", k001},
        RunCase{"AmountNotANumber", {Credit("Max", kPayeeIban, "abc")}, 25, T({S, L, kRefused}), -1, "", k001},
        RunCase{"AmountWithThousandsSeparators", {Credit("Max", kPayeeIban, "1.000.000,00")}, 0, T({S, L, kOk1}), 1,
                "1000000.00", k001},
        RunCase{"BlockSumBeyondTheLargestAmount",
                {Credit("Max", kPayeeIban, "999.999.999,99"), Credit("Eva", kPayeeIban, "1,00")}, 25,
                T({S, L, L, kRefused}), -1, "", k001},
        RunCase{"EmptyFile", {"<empty>"}, 25, "001 002 021 201 202 " + kRefused, -1, "", k001},
        RunCase{"OnlyALineBreak", {""}, 26, "001 002 021 201 203 204 230 231 299 209 026 009", -1, "", k001},
        RunCase{"FirstLineWithThreeFields", {"a\tb\tc"}, 26, T({S, L, "299 209 026 009"}), -1, "", k001},
        RunCase{"LaterLineWithFiveFields", {Credit("Max", kPayeeIban, "1,00"), Join({"a", "b", "c", "d", kOrderIban})},
                25, T({S, L, L, kRefused}), -1, "", k001},
        RunCase{"LaterLineWithNineFields",
                {Credit("Max", kPayeeIban, "1,00"), Join({"a", "b", "c", "BNPAFRPP", kOrderIban, "f", "g", "h", "i"})},
                25, T({S, L, L, kRefused}), -1, "", k001},
        RunCase{"LineWithThirteenFields", {Credit("Max", kPayeeIban, "1,00") + "\tzuviel"}, 25, T({S, L, kRefused}),
                -1, "", k001},
        RunCase{"EmptyLineInside", {Credit("Max", kPayeeIban, "1,00"), "", Credit("Eva", kPayeeIban, "2,00")}, 204,
                T({S, L, "204 230 231", L, "209 022 023 300 301 302 302 302 303 309 024 009"}), 2, "3.00", k001},
        RunCase{"QuotesAndTabInsideAField", {Credit("\"Meier \"\"Bau\"\"\tGmbH\"", kPayeeIban, "1,00")}, 0,
                T({S, L, kOk1}), 1, "1.00", k001},
        RunCase{"NameOf200Characters", {Credit(std::string(200, 'A'), kPayeeIban, "1,00")}, 0, T({S, L, kOk1}), 1,
                "1.00", k001},
        RunCase{"BicOf8Characters", {Credit("Max", kPayeeIban, "1,00", "INGDDEFF")}, 0, T({S, L, kOk1}), 1, "1.00",
                k001},
        RunCase{"BicOf11Characters", {Credit("Max", kPayeeIban, "1,00", "INGDDEFFXXX")}, 0, T({S, L, kOk1}), 1,
                "1.00", k001},
        RunCase{"BicOfTheWrongForm", {Credit("Max", kPayeeIban, "1,00", "INGD1EFF")}, 25, T({S, L, kRefused}), -1, "",
                k001},
        RunCase{"TestBicTheSchemasRefuse", {Credit("Max", kPayeeIban, "1,00", "INGDDE0F")}, 25, T({S, L, kRefused}),
                -1, "", k001},
        RunCase{"CreditTransfersAndDirectDebitsMixed", {Credit("Max", kPayeeIban, "1,00"), Debit("Eva", kPayeeIban, "2,00")},
                25, T({S, L, L, kRefused}), -1, "", k008},
        RunCase{"DirectDebitOneLine", {Debit("Eva", kPayeeIban, "2,00")}, 0, T({S, L, kOk1}), 1, "2.00", k008},
        RunCase{"DirectDebitWrongSequenceType", {DebitWith("01.02.2024", "XXXX", "M1", "DE98ZZZ09999999999")}, 25,
                T({S, L, kRefused}), -1, "", k008},
        RunCase{"DirectDebitImpossibleMandateDate", {DebitWith("30.02.2024", "FRST", "M1", "DE98ZZZ09999999999")}, 25,
                T({S, L, kRefused}), -1, "", k008},
        RunCase{"DirectDebitWrongCreditorId", {DebitWith("01.02.2024", "FRST", "M1", "DE99ZZZ09999999999")}, 25,
                T({S, L, kRefused}), -1, "", k008},
        RunCase{"DirectDebitMandateIdOutsideTheCharacterSet",
                {DebitWith("01.02.2024", "FRST", "M\xC3\xA4ndat", "DE98ZZZ09999999999")}, 25, T({S, L, kRefused}), -1,
                "", k008}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(SepaRun, UmlautsOfWindows1252AndUtf8FilesAreWrittenOut) {
  // The same name once as Windows-1252 bytes (FC, F6, DF) and once in this source's UTF-8. The run
  // has to tell the encodings apart, and both must give the same XML.
  for (const std::string& bytes : {std::string("M\xFC" "ller & S\xF6hne \xDF"), std::string("Müller & Söhne ß")}) {
    WriteFile(Credit(bytes, kPayeeIban, "1,00", "INGDDEFF") + "\r\n");
    // An existing backup is kept, so without this the second pass would find the first pass's
    // original. Removing a file that is not there is no error.
    std::filesystem::remove(payments_ + ".bak");
    ASSERT_EQ(Run(), 0) << Dump();
    ASSERT_EQ(SchemaErrors(Xml(), k001), "");
    // Only the XML gets the reduced character set: ü becomes ue, ö oe, ß ss, and & becomes +.
    EXPECT_EQ(SepaXmlFile(Xml()).Text("//p:Cdtr/p:Nm"), "Mueller + Soehne ss");
    // The rewritten file keeps the name; the original stays as it was beside it.
    StringList rewritten;
    ASSERT_TRUE(rewritten.LoadFromFile(payments_).ok());
    // Fifteen characters reach into column 2, whose "3704" proves that the bank code was filled in
    // and the file really rewritten.
    EXPECT_EQ(rewritten[0].substr(0, 15), "Firma GmbH\t3704");
    EXPECT_NE(rewritten[0].find("\tMüller & Söhne ß\t"), std::string::npos);
  }
}

TEST_F(SepaRun, TheBackupKeepsTheFirstOriginalAndEachFileHasItsOwnMessageId) {
  const std::string first = Credit("Max", kPayeeIban, "1,00") + "\r\n";
  WriteFile(first);
  ASSERT_EQ(Run(), 0);
  // Must be read before the second run, which writes its XML to the same path.
  const std::string id = SepaXmlFile(Xml()).Text("//p:GrpHdr/p:MsgId");
  WriteFile(Credit("Eva", kPayeeIban, "2,00") + "\r\n");
  ASSERT_EQ(Run(), 0);
  // After the second run the backup still holds the first file, not the second: an existing .bak
  // is not replaced.
  EXPECT_EQ(ReadAll(payments_ + ".bak"), first);
  // Within one second too: a bank refuses a message id it has seen.
  const std::string second = SepaXmlFile(Xml()).Text("//p:GrpHdr/p:MsgId");
  EXPECT_NE(second, id);
  EXPECT_LE(second.size(), 25u);
}

TEST_F(SepaRun, AReadOnlyPaymentFileIsNotRewritten) {
  const std::string line = Credit("Max", kPayeeIban, "1,00") + "\r\n";
  WriteFile(line);
  ::chmod(payments_.c_str(), 0444);
  // The line passes its check, but the filled-in bank data cannot be stored, so the run ends at
  // 299 before any conversion.
  EXPECT_EQ(Run(), 26) << Dump();
  EXPECT_EQ(Tags(), T({S, L, "299 209 026 009"}));
  EXPECT_EQ(ReadAll(payments_), line);
  EXPECT_FALSE(std::filesystem::exists(Xml()));
  // A read-only file that needs no bank data converts: nothing is written into it.
  ::chmod(payments_.c_str(), 0644);
  // Columns 2 to 4 and 7 to 9 are already complete, so the check has nothing to add.
  const std::string complete = Join({"Firma GmbH", "37040044", "532013000", "COBADEFFXXX", kOrderIban, "Max",
                                     "50010517", "137075030", "INGDDEFFXXX", kPayeeIban, "1,00", "x"}) + "\r\n";
  WriteFile(complete);
  ::chmod(payments_.c_str(), 0444);
  // The second run starts with a protocol of its own, so a failure message does not show the first
  // run's lines.
  std::filesystem::remove(Protocol());
  EXPECT_EQ(Run(), 0) << Dump();
  EXPECT_EQ(ReadAll(payments_), complete);
  EXPECT_EQ(SchemaErrors(Xml(), k001), "");
}

TEST_F(SepaRun, WithoutABankDirectoryGermanIbansArePaidWithoutBic) {
  std::filesystem::remove(dirs_.Root() + "/data/BLZ.dat");
  WriteLines({Credit("Max", kPayeeIban, "1,00")});
  // Both sides lack a BIC, so 212 and 222 are both reported; the later one becomes the result, and
  // the payment is still written.
  EXPECT_EQ(Run(), 222) << Dump();
  EXPECT_EQ(Tags(), T({S, "205 212 222 230 231", kOk1}));
  EXPECT_TRUE(HasLine(std::string(23, ' ') + "Fehler " + SepaIbanText(-10)));
  // Which line lacks its BIC, and where the bank code file belongs.
  EXPECT_TRUE(HasLine(std::string(23, ' ') + "Zeile 0: der BIC in Spalte 9 fehlt und wird aus der "
                      "Bankleitzahlen-Datei ermittelt; legen Sie BLZ.dat nach " + setup_.Folders.Data +
                      "/BLZ.dat oder tragen Sie den BIC ein"))
      << Dump();
  ASSERT_EQ(SchemaErrors(Xml(), k001), "");
  SepaXmlFile xml(Xml());
  // The schema requires the debtor's bank, so a placeholder stands in for the unknown BIC; the
  // creditor's bank is optional and is left out altogether.
  EXPECT_EQ(xml.Text("//p:DbtrAgt/p:FinInstnId/p:Othr/p:Id"), "NOTPROVIDED");
  EXPECT_TRUE(xml.Texts("//p:CdtrAgt").empty());
}

// The bank code file only derives missing BICs: with every BIC given the file passes
// without it, its IBANs still checked.
TEST_F(SepaRun, WithEveryBicGivenNoBankDirectoryIsNeeded) {
  std::filesystem::remove(dirs_.Root() + "/data/BLZ.dat");
  const std::string line = Join({"Firma GmbH", "", "", "COBADEFFXXX", kOrderIban, "Max", "", "", "INGDDEFFXXX",
                                 kPayeeIban, "1,00", "Rechnung 1"});
  WriteLines({line});
  EXPECT_EQ(Run(), 0) << Dump();
  ASSERT_EQ(SchemaErrors(Xml(), k001), "");
  EXPECT_EQ(SepaXmlFile(Xml()).Text("//p:CdtrAgt//p:BIC"), "INGDDEFFXXX");
  // The same line with a wrong check digit in the payee's IBAN shows that the IBAN check works
  // without the directory.
  WriteLines({Join({"Firma GmbH", "", "", "COBADEFFXXX", kOrderIban, "Max", "", "", "INGDDEFFXXX", kBadCheckDigit,
                    "1,00", "Rechnung 1"})});
  EXPECT_NE(Run(), 0);
  EXPECT_TRUE(HasLine(std::string(23, ' ') + "Fehler " + SepaIbanText(-6))) << Dump();
}

TEST_F(SepaRun, ADamagedBankDirectoryStopsBeforeTheCheck) {
  // BankLine pads the seven digits with a blank, so the line keeps its 174 characters and the
  // damage sits in the bank code field.
  dirs_.WriteBankDirectory(BankLine("3704004", '1', "Kaputt", "Bonn", "COBADEFFXXX") + "\n");
  WriteLines({Credit("Max", kPayeeIban, "1,00")});
  EXPECT_EQ(Run(), 13) << Dump();
  // A missing directory lets the run go on, but a damaged one ends it at initialization, before
  // the payment lines are looked at.
  EXPECT_EQ(Tags(), "001 002 013 009");
  // The -10 here is an initialization code; the -10 passed to SepaIbanText elsewhere belongs to a
  // separate set of codes.
  EXPECT_TRUE(HasLine("#013 SepaZahlung : Fehler SepaTools_Init " + SepaInitText(-10)));
  EXPECT_FALSE(std::filesystem::exists(Xml()));
}

TEST_F(SepaRun, AMissingPaymentFileEndsTheRunWithoutCheckOrXml) {
  EXPECT_EQ(Run(), 3) << Dump();
  EXPECT_EQ(Tags(), "001 002 003 009");
  EXPECT_TRUE(HasLine("#003 SepaZahlung : Fehler Datei " + payments_ + " nicht gefunden"));
  EXPECT_FALSE(std::filesystem::exists(Xml()));
}

TEST_F(SepaRun, WithoutTheLibraryTheProtocolShowsTheFoldersAndError8) {
  // Nothing exists at this path, so loading fails and 008 appears where 002 would otherwise follow
  // 001.
  setup_.LibraryPath = dirs_.Root() + "/libkvsepa.so";
  WriteLines({Credit("Max", kPayeeIban, "1,00")});
  EXPECT_EQ(Run(), 8);
  EXPECT_EQ(Tags(), "001 008 009");
  const StringList lines = ProtocolLines();
  ASSERT_EQ(lines.Count(), 10) << Dump();
  EXPECT_EQ(lines[0], std::string(80, '-'));
  EXPECT_EQ(lines[2], std::string(23, ' ') + "Programm :/opt/karveno");
  EXPECT_EQ(lines[3], std::string(23, ' ') + "Sepa-Dll :" + setup_.LibraryPath);
  EXPECT_EQ(lines[4], std::string(23, ' ') + "Sepa-Dat :" + setup_.Folders.Data);
  // The current folder is set without a trailing slash; the protocol shows it with one.
  EXPECT_EQ(lines[7], std::string(23, ' ') + "Sepa-Def :" + dirs_.Root() + "/");
  EXPECT_EQ(lines[8], "#008 SepaZahlung : Fehler Funktionen laden");
  EXPECT_EQ(lines[9], "#009 SepaZahlung Ende");
  // The caller gets the same text that the protocol shows, number included.
  EXPECT_EQ(text_, "#008 SepaZahlung : Fehler Funktionen laden");
}

TEST_F(SepaRun, AnInvalidIbanNamesItsLineFieldAndText) {
  WriteLines({Credit("Max", kPayeeIban, "1,00"), Credit("Eva", kBadCheckDigit, "2,00")});
  EXPECT_EQ(Run(), 25);
  // The second line is "Zeile 1" because lines count from 0, while "FeldNr 10" below counts
  // columns from 1. The line is quoted as read, with its bank columns still empty.
  EXPECT_TRUE(HasLine("#222 SepaKonto-Check : Fehler in Zeile 1 " + Credit("Eva", kBadCheckDigit, "2,00")));
  EXPECT_TRUE(HasLine(std::string(23, ' ') + "FeldNr 10 = " + kBadCheckDigit));
  EXPECT_TRUE(HasLine(std::string(23, ' ') + "Fehler " + SepaIbanText(-6)));
  // The library's error entry names the line and the reason.
  EXPECT_TRUE(HasLine("     Zweckl         : Zeile 1: Empfänger-IBAN ungültig (-6): " + std::string(kBadCheckDigit)));
}

TEST_F(SepaRun, AnEmptyLineIsReportedWithItsNumber) {
  WriteLines({Credit("Max", kPayeeIban, "1,00"), "", Credit("Eva", kPayeeIban, "2,00")});
  EXPECT_EQ(Run(), 204);
  // The number at the end is the index of the empty line, counted from 0, so here it means the
  // second line of the file.
  EXPECT_TRUE(HasLine("#204 SepaKonto-Check : Fehler Leere Datei 1"));
}

TEST_F(SepaRun, TextsAreReducedToTheSepaCharacterSetAndCut) {
  // The three payments cover a quoted field, an overlong name and text, and letters beyond the
  // reduced set. The last literal is split after \x81 because the following "a" is a hex digit and
  // would be read as part of the escape.
  WriteLines({Credit("\"Meier \"\"Bau\"\"\tGmbH\"", kPayeeIban, "1,00", "", "Miete Januar € 2025 über 140:" + std::string(150, 'x')),
              Credit(std::string(200, 'A'), kPayeeIban, "2,00"),
              // U+012F and U+0141 end in the bytes of "/" and "A": they are still replaced.
              Credit("Ki\xC4\xAF\xC5\x81" "a \xC3\xA9t\xC3\xA9", kPayeeIban, "3,00")});
  ASSERT_EQ(Run(), 0) << Dump();
  ASSERT_EQ(SchemaErrors(Xml(), k001), "");
  SepaXmlFile xml(Xml());
  // Doubled quotes count as one and become a point, the TAB becomes a blank, names are cut to 70
  // characters, and é becomes e.
  EXPECT_EQ(xml.Texts("//p:Cdtr/p:Nm"), (std::vector<std::string>{"Meier .Bau. GmbH", std::string(70, 'A'), "Ki..a ete"}));
  const std::string text = xml.Text("//p:RmtInf/p:Ustrd");
  // The reduced text would have 30 + 150 = 180 characters; 140 remain, the 30 compared below and
  // 110 times "x".
  EXPECT_EQ(text.size(), 140u);
  EXPECT_EQ(text.substr(0, 30), "Miete Januar . 2025 ueber 140:");
  // The quoted field is written back quoted, with its TAB and doubled quotes.
  StringList rewritten;
  ASSERT_TRUE(rewritten.LoadFromFile(payments_).ok());
  EXPECT_EQ(rewritten[0].substr(0, 28), "Firma GmbH\t37040044\t53201300");
  EXPECT_NE(rewritten[0].find("\t\"Meier \"\"Bau\"\"\tGmbH\"\t"), std::string::npos) << rewritten[0];
  EXPECT_TRUE(HasLine("     EmpfName       : " + std::string(70, 'A')));
}

TEST_F(SepaRun, AnErrorTextIsSplitIntoItsTwoFieldsAtACharacterBoundary) {
  // The field has 5 + 40 + 8 = 53 bytes and the message before it 41, so the 94 bytes cannot fit
  // into the first field's 70.
  const std::string field = "DE02 " + std::string(40, 'x') + "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4";
  WriteLines({Credit("Max", field, "1,00")});
  ASSERT_EQ(Run(), 25);
  const std::string bytes = ReadAll(Protocol());
  EXPECT_TRUE(IsValidUtf8(bytes));
  std::string first, second;
  for (const std::string& line : ProtocolLines()) {
    if (line.rfind("     Zweckl         : Zeile", 0) == 0) first = line.substr(22);
    // Takes only the first Zweck2 line after the error's Zweckl line, so the same field of other
    // records is ignored. Both labels are 22 characters long, which substr removes.
    if (line.rfind("     Zweck2         : ", 0) == 0 && !first.empty() && second.empty()) second = line.substr(22);
  }
  // The two parts put together must give the full message, with nothing lost or repeated at the
  // cut.
  EXPECT_EQ(first + second, "Zeile 0: Empfänger-IBAN ungültig (-4): " + field);
  EXPECT_LE(first.size(), 70u);
}

TEST_F(SepaRun, APathLongerThanItsRecordFieldIsRefusedInsteadOfCut) {
  // Grows by 61 characters a step until the folder alone has at least 260. Each folder name stays
  // short, so the file system accepts the path and only the record field is too small.
  std::string dir = dirs_.Root() + "/work";
  while (dir.size() < 260) dir += "/" + std::string(60, 'd');
  std::filesystem::create_directories(dir);
  payments_ = dir + "/zahlungen.txt";
  WriteLines({Credit("Max", kPayeeIban, "1,00", "INGDDEFF")});
  // Run always passes the XML path in the short work folder, so the conversion is called directly
  // here. The protocol stays in that short folder, where Tags can read it.
  SepaConversion conversion(lib_);
  const std::string xml = dir + "/zahlungen.xml";
  EXPECT_EQ(conversion.SepaZahlung(setup_, payments_, xml, Protocol(), LibraryLog::Off).code, 25);
  // The line check and the rewriting succeed at the long path; the refusal comes in the
  // conversion, where 385 takes the place of 301.
  EXPECT_EQ(Tags(), T({S, L, "209 022 023 300 385 302 303 309 025 009"}));
  EXPECT_FALSE(std::filesystem::exists(xml));
}

}  // namespace
}  // namespace kv
