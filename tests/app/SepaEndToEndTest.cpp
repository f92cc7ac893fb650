// A job whose per-file program is "xSepa" converts its payment file when the program
// runs it from the command line: the XML file, the SEPA protocol and the library's log
// are left beside the payment file.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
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

// A program before the job that converts without waiting: the library refuses the
// file (an amount that is no amount), no XML is written, and the run counts the error.
TEST_F(SepaEndToEnd, ARefusedConversionWithoutAWaitIsAnError) {
  ASSERT_TRUE(WriteFileAtomic(payments, "Firma GmbH\t\t\t\tDE89370400440532013000\tMax M\xFCller\t\t\t\t"
                                        "DE02500105170137075030\tviel Geld\tRechnung 7\r\n")
                  .ok());
  const std::string text = "[JobList]\r\n0Sepa=1\r\n\r\n[job0]\r\nSuchPfad_Text=" + home +
                           "/src\r\nZielPfad_Text=" + home + "/dst\r\nAPV_Checked=True\r\n" +
                           "APRV_Text=xsepa\r\nAPAV_Text=" + payments + "\r\n";
  ASSERT_TRUE(WriteFileAtomic(file, text).ok());
  EXPECT_EQ(Run({file, "/run"}), 4) << Stderr();
  EXPECT_FALSE(FileExists(home + "/sepa/zahlungen.xml"));
  EXPECT_NE(Stdout().find("1 Fehler"), std::string::npos) << Stdout();
}

// A termination signal while the library converts a long payment file ends the
// conversion at once: the run ends as a halted one, and neither an XML file nor a
// temporary file of it is left.
TEST_F(SepaEndToEnd, ATerminationSignalEndsALongConversionAtOnce) {
  std::string lines;
  const std::string line = "Firma GmbH\t\t\t\tDE89370400440532013000\tMax Mueller\t\t\t\t"
                           "DE02500105170137075030\t1.234,56\tRechnung 7\r\n";
  for (int i = 0; i < 150000; ++i) lines += line;
  ASSERT_TRUE(WriteFileAtomic(payments, lines).ok());
  MakeJob(payments);
  const pid_t pid = Spawn({file, "/run"});
  ASSERT_GT(pid, 0);
  // The library's log names the conversion when it begins.
  bool converting = false;
  for (int i = 0; i < 120 * 20 && !converting; ++i) {
    for (const auto& log : Files(home + "/sepa", "-Sepa.log"))
      converting = converting || Read(log).find("ConvertCSVtoXML ") != std::string::npos;
    if (!converting) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(converting) << Stderr();
  const auto signalled = std::chrono::steady_clock::now();
  ::kill(pid, SIGTERM);
  EXPECT_EQ(Wait(pid, 60), 5) << Stderr();
  // Unhalted, the rest of the conversion and its protocol take far longer than this.
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(10));
  EXPECT_TRUE(Files(home + "/sepa", ".xml").empty());
  for (const auto& e : fs::directory_iterator(home + "/sepa"))
    EXPECT_EQ(e.path().filename().string().find(".kvtmp-"), std::string::npos) << e.path();
  std::string protocol;
  for (const auto& p : Files(home + "/sepa", ".log"))
    if (p.find("-Sepa.log") == std::string::npos) protocol = Read(p);
  EXPECT_NE(protocol.find("#388 SepaCSVZahlung : von Benutzer angehalten"), std::string::npos) << protocol;
}

}  // namespace
}  // namespace kv
