// A job whose per-file program is "xSepa" converts its payment file when the program
// runs it from the command line: the XML file, the SEPA protocol and the library's log
// are left beside the payment file.
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramRunTest.h"
#include "SepaJob.h"
#include "platform/FileIo.h"
#include "tasks/SepaXmlSchema.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class SepaEndToEnd : public test::ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    file = home + "/jobs.kvc";
    payments = home + "/sepa/zahlungen.txt";
    ASSERT_TRUE(test::MakeSepaFolders(home));
  }

  // A job copying src to dst whose program before each file is "xSepa" on the payment file.
  void MakeJob(const std::string& paymentFile) {
    ASSERT_TRUE(WriteFileAtomic(file, test::SepaJobText(home, paymentFile)).ok());
  }

  std::vector<std::string> Files(const std::string& dir, const std::string& suffix) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string n = e.path().filename().string();
      if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
        out.push_back(e.path().string());
    }
    return out;
  }

  std::string file, payments;
};

TEST_F(SepaEndToEnd, ARunConvertsThePaymentFileIntoValidatedXml) {
  ASSERT_TRUE(WriteFileAtomic(payments, test::kOnePaymentLine).ok());
  MakeJob(payments);
  ASSERT_EQ(Run({file, "/run"}), 0) << Stderr();

  const std::string xml = home + "/sepa/zahlungen.xml";
  ASSERT_TRUE(FileExists(xml)) << Stderr();
  EXPECT_EQ(SchemaErrors(xml, "pain.001.001.03"), "");
  SepaXmlFile doc(xml);
  EXPECT_EQ(doc.Text("//p:GrpHdr/p:CtrlSum"), "1234.56");
  EXPECT_EQ(doc.Text("//p:Cdtr/p:Nm"), "Max Mueller");
  EXPECT_EQ(doc.Text("//p:CdtrAgt//p:BIC"), "INGDDEFFXXX");

  // The SEPA protocol "zahlungen-<stamp>.log" and the library's "...-Sepa.log".
  const auto libraryLogs = Files(home + "/sepa", "-Sepa.log");
  ASSERT_EQ(libraryLogs.size(), 1u);
  std::vector<std::string> protocols;
  for (const auto& p : Files(home + "/sepa", ".log"))
    if (p != libraryLogs[0]) protocols.push_back(p);
  ASSERT_EQ(protocols.size(), 1u);
  const std::string protocol = Read(protocols[0]);
  EXPECT_NE(protocol.find("#024 SepaDatei-Erstellung OK"), std::string::npos) << protocol;
  EXPECT_NE(protocol.find("#009 SepaZahlung Ende"), std::string::npos);
  EXPECT_NE(Read(libraryLogs[0]).find("pain.001.001.03"), std::string::npos);
  // The payment file got its bank data; the original is kept.
  EXPECT_NE(Read(payments).find("\t50010517\t137075030\tINGDDEFFXXX\t"), std::string::npos);
  EXPECT_TRUE(FileExists(payments + ".bak"));
  // The start test's log in the data folder, and the file the job copied.
  EXPECT_TRUE(FileExists(home + "/data/karveno/SepaInit.log"));
  EXPECT_TRUE(FileExists(home + "/dst/a.txt"));
}

TEST_F(SepaEndToEnd, AMissingPaymentFileStopsTheFileBeforeItIsCopied) {
  MakeJob(home + "/sepa/fehlt.txt");
  // The refused file is an error of the run: status 4.
  EXPECT_EQ(Run({file, "/run"}), 4) << Stderr();
  EXPECT_FALSE(FileExists(home + "/dst/a.txt"));
  EXPECT_TRUE(Files(home + "/sepa", ".xml").empty());
  EXPECT_TRUE(Files(home + "/sepa", ".log").empty());
}

}  // namespace
}  // namespace kv
