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
#include "foundation/LastError.h"
#include "platform/StringList.h"
#include "tasks/sepa/SepaRun.h"

namespace kv {
namespace {

constexpr const char* kOrderIban = "DE89370400440532013000";   // Commerzbank 37040044
constexpr const char* kPayeeIban = "DE02500105170137075030";   // ING 50010517
constexpr const char* kUnknownBank = "DE02120300000000202051";  // bank code not in the directory
constexpr const char* kFrenchIban = "FR1420041010050500013M02606";
constexpr const char* kBadCheckDigit = "DE02500105170137075031";

std::string Join(const std::vector<std::string>& f) {
  std::string s;
  for (std::size_t i = 0; i < f.size(); ++i) s += (i ? "\t" : "") + f[i];
  return s;
}

// A credit-transfer line of 12 columns.
std::string Credit(const std::string& payee, const std::string& iban, const std::string& amount,
                   const std::string& bic = "", const std::string& text = "Rechnung 1",
                   const std::string& orderIban = kOrderIban, const std::string& orderName = "Firma GmbH") {
  return Join({orderName, "", "", "", orderIban, payee, "", "", bic, iban, amount, text});
}

// A direct-debit line of 16 columns.
std::string Debit(const std::string& debtor, const std::string& iban, const std::string& amount,
                  const std::string& sequence = "RCUR", const std::string& mandate = "M-2024-001",
                  const std::string& ci = "DE98ZZZ09999999999") {
  return Join({"Verein e.V.", "", "", "", kOrderIban, debtor, "", "", "", iban, amount, "Beitrag 2025", ci, mandate,
               "01.02.2024", sequence});
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SepaRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dirs_.WriteStandardBankDirectory();
    setup_.LibraryPath = KV_SEPA_LIBRARY;
    setup_.Folders = dirs_.Folders();
    setup_.ProgramDir = "/opt/karveno";
    setup_.CurrentDir = dirs_.Root();
    payments_ = dirs_.Root() + "/work/zahlungen.txt";
    std::filesystem::create_directories(dirs_.Root() + "/work");
  }

  void WriteFile(const std::string& bytes) { std::ofstream(payments_, std::ios::binary) << bytes; }
  void WriteLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    WriteFile(s);
  }

  int Run() {
    SepaConversion conversion(lib_);
    code_ = conversion.SepaZahlung(setup_, payments_, Xml(), Protocol(), LibraryLog::On);
    return code_;
  }
  std::string Xml() const { return dirs_.Root() + "/work/zahlungen.xml"; }
  std::string Protocol() const { return dirs_.Root() + "/work/zahlungen-stamp.log"; }
  std::string LibraryLogFile() const { return dirs_.Root() + "/work/zahlungen-stamp-Sepa.log"; }

  StringList ProtocolLines() const {
    StringList l;
    EXPECT_TRUE(l.LoadFromFile(Protocol()).ok());
    return l;
  }
  // The numbers of the protocol's numbered lines in their order.
  std::string Tags() const {
    std::string tags;
    for (const std::string& line : ProtocolLines())
      if (line.size() >= 4 && line[0] == '#') tags += (tags.empty() ? "" : " ") + line.substr(1, 3);
    return tags;
  }
  bool HasLine(const std::string& text) const {
    for (const std::string& line : ProtocolLines())
      if (line == text) return true;
    return false;
  }
  std::string Dump() const { return ProtocolLines().Text(); }

  SepaTestFolders dirs_;
  SepaRunSetup setup_;
  SepaToolsLibrary lib_;
  std::string payments_;
  int code_ = 0;
};

// Set-up and check of one line; the conversion; the two lists (one written payment each).
const std::string kStart = "001 002 021 201 203";
const std::string kOneLineChecked = "205 230 231";
const std::string kConverted = "209 022 023 300 301";

TEST_F(SepaRun, OneCreditTransferFillsTheBankDataAndWritesValidPain001) {
  WriteLines({Credit("Max Müller", kPayeeIban, "1.234,56")});
  EXPECT_EQ(Run(), 0) << Dump();
  EXPECT_EQ(Tags(), kStart + " " + kOneLineChecked + " " + kConverted + " 302 302 303 309 024 009");
  EXPECT_TRUE(HasLine("#203 SepaKonto-Check : Zeilen 1"));
  EXPECT_TRUE(HasLine("#230 SepaKonto-Check A: " + Credit("Max Müller", kPayeeIban, "1.234,56")));
  // Columns 2-4 and 7-9 filled from the IBANs.
  const std::string filled = Join({"Firma GmbH", "37040044", "532013000", "COBADEFFXXX", kOrderIban, "Max Müller",
                                   "50010517", "137075030", "INGDDEFFXXX", kPayeeIban, "1.234,56", "Rechnung 1"});
  EXPECT_TRUE(HasLine("#231 SepaKonto-Check B: " + filled));
  StringList rewritten;
  ASSERT_TRUE(rewritten.LoadFromFile(payments_).ok());
  EXPECT_EQ(rewritten.Text(), filled + "\r\n");
  EXPECT_EQ(ReadAll(payments_ + ".bak"), Credit("Max Müller", kPayeeIban, "1.234,56") + "\r\n");

  ASSERT_EQ(SchemaErrors(Xml(), "pain.001.001.03"), "");
  SepaXmlFile xml(Xml());
  EXPECT_EQ(xml.Text("//p:GrpHdr/p:NbOfTxs"), "1");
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
  WriteLines({Debit("Anna Schmidt", kPayeeIban, "50,00", "FRST"), Debit("Bernd Groß", kPayeeIban, "25,5", "RCUR"),
              Debit("Clara Weiß", kPayeeIban, "10", "RCUR")});
  EXPECT_EQ(Run(), 0) << Dump();
  ASSERT_EQ(SchemaErrors(Xml(), "pain.008.001.02"), "");
  SepaXmlFile xml(Xml());
  EXPECT_EQ(xml.Namespace(), "urn:iso:std:iso:20022:tech:xsd:pain.008.001.02");
  EXPECT_EQ(xml.Text("//p:GrpHdr/p:NbOfTxs"), "3");
  EXPECT_EQ(xml.Text("//p:GrpHdr/p:CtrlSum"), "85.50");
  EXPECT_EQ(xml.Texts("//p:PmtInf/p:NbOfTxs"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(xml.Texts("//p:PmtInf/p:CtrlSum"), (std::vector<std::string>{"50.00", "35.50"}));
  EXPECT_EQ(xml.Texts("//p:PmtInf/p:PmtTpInf/p:SeqTp"), (std::vector<std::string>{"FRST", "RCUR"}));
  EXPECT_EQ(xml.Text("//p:CdtrSchmeId//p:Othr/p:Id"), "DE98ZZZ09999999999");
  EXPECT_EQ(xml.Texts("//p:DrctDbtTxInf/p:Dbtr/p:Nm"),
            (std::vector<std::string>{"Anna Schmidt", "Bernd Gross", "Clara Weiss"}));
  EXPECT_EQ(xml.Text("//p:DrctDbtTxInf//p:MndtId"), "M-2024-001");
  EXPECT_EQ(xml.Text("//p:DrctDbtTxInf//p:DtOfSgntr"), "2024-02-01");
  EXPECT_TRUE(HasLine("     MandatDatum    : 01022024"));
  EXPECT_TRUE(HasLine("     SequenceType   : FRST"));
  EXPECT_TRUE(HasLine("     AuftragCI      : DE98ZZZ09999999999"));
  EXPECT_TRUE(HasLine("     SammlerSumme   : 35.50"));
}

}  // namespace
}  // namespace kv
