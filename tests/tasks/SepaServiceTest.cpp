// The program line's SEPA command: its summary lines, its answer and the files it names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "SepaTestSupport.h"
#include "SepaXmlSchema.h"
#include "engine/Engine.h"
#include "foundation/SystemHelpers.h"
#include "platform/DateTime.h"
#include "support/EnvGuard.h"
#include "tasks/sepa/SepaService.h"

namespace kv {
namespace {

TDateTime Clock() { return EncodeDateTime(2026, 3, 5, 14, 7, 9, 42); }

using test::EnvGuard;

class SepaServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClockForTesting(&Clock);
    app.Session.Opt("SummeLog").SetChecked(true);
    std::filesystem::create_directories(dirs.Root() + "/xdg");
    payments = dirs.Root() + "/work/zahlungen.txt";
    std::filesystem::create_directories(dirs.Root() + "/work");
  }
  void TearDown() override { SetClockForTesting(nullptr); }

  SepaTestFolders dirs;
  EnvGuard xdg{"XDG_DATA_HOME", dirs.Root() + "/xdg"};
  EnvGuard home{"HOME", dirs.Root() + "/home"};
  EnvGuard temp{"TEMP", dirs.Root() + "/temp"};
  RunState app;
  Engine engine{app};
  SepaService service{KV_SEPA_LIBRARY};
  std::string payments;
};

const std::string kStamp = "2026-03-05_14-07-09-042";

TEST_F(SepaServiceTest, ConvertsAndLogsItsSummaryLines) {
  std::ofstream(payments, std::ios::binary)
      << "Firma GmbH\t\t\t\tDE89370400440532013000\tEva\t\t\tINGDDEFF\tDE02500105170137075030\t5,00\tx\r\n";
  EXPECT_EQ(service.ConvertPayments(engine, "xSepa", " " + payments + " "), 212);
  const std::string xml = dirs.Root() + "/work/zahlungen.xml";
  const StringList& all = app.Log.dxMemoAll;
  ASSERT_EQ(all.Count(), 4);
  EXPECT_EQ(all[0], "| " + kStamp + " : ( xSepa " + payments + " )  gefunden");
  EXPECT_EQ(all[1], "| " + kStamp + " : ( xSepa " + xml + " )  wird erstellt");
  EXPECT_EQ(all[2], "| " + kStamp + " : ( xSepa Init )  erfogreich");
  // Without a bank directory the German IBAN of the ordering party has no BIC: the
  // check reports it (the payee gives its BIC and needs none), the XML is still written.
  EXPECT_EQ(all[3], "| " + kStamp + " : ( xSepa " + xml + " )  Fehler 212 #212 SepaKonto-Check : Fehler in Zeile 0 " +
                        "Firma GmbH\t\t\t\tDE89370400440532013000\tEva\t\t\tINGDDEFF\tDE02500105170137075030\t5,00\tx");
  EXPECT_EQ(SchemaErrors(xml, "pain.001.001.03"), "");
  EXPECT_TRUE(std::filesystem::exists(dirs.Root() + "/work/zahlungen-" + kStamp + ".log"));
  EXPECT_TRUE(std::filesystem::exists(dirs.Root() + "/work/zahlungen-" + kStamp + "-Sepa.log"));
  // The folders the library needs were made, both in the per-user data folder (this test
  // program's own, below the program's folder).
  const std::string data = dirs.Root() + "/xdg/karveno/" + GetExeBaseName();
  EXPECT_TRUE(std::filesystem::is_directory(data + "/SepaUserData"));
  EXPECT_TRUE(std::filesystem::exists(data + "/SepaInit.log"));
  EXPECT_FALSE(std::filesystem::exists(dirs.Root() + "/home/Brodalwick"));
}

TEST_F(SepaServiceTest, AMissingFileAnswersMinus888) {
  EXPECT_EQ(service.ConvertPayments(engine, "xSepa", payments), -888);
  ASSERT_EQ(app.Log.dxMemoErr.Count(), 1);
  EXPECT_NE(app.Log.dxMemoErr[0].find(" : ( xSepa " + payments + " )  nicht gefunden"), std::string::npos);
  EXPECT_EQ(app.Log.dxMemoAll.Count(), 0);
}

}  // namespace
}  // namespace kv
