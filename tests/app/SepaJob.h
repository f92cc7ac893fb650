#pragma once
// The SEPA job of the program's end-to-end tests: a source folder "src" with one file,
// the folder "sepa" for the payment file, the bank directory in the program's data
// folder, and a job copying src to dst whose program before each file is "xSepa" on a
// payment file.
#include <filesystem>
#include <string>

#include "platform/FileIo.h"
#include "tasks/SepaTestSupport.h"

namespace kv::test {

// One transfer from a German account, in the payment file's tab-separated layout.
inline constexpr const char* kOnePaymentLine =
    "Firma GmbH\t\t\t\tDE89370400440532013000\tMax M\xFCller\t\t\t\tDE02500105170137075030\t1.234,56\tRechnung 7\r\n";

// The folders and the bank directory below home; false when a file cannot be written.
inline bool MakeSepaFolders(const std::string& home) {
  std::filesystem::create_directories(home + "/src");
  std::filesystem::create_directories(home + "/sepa");
  const std::string data = home + "/data/karveno";
  std::filesystem::create_directories(data);
  return WriteFileAtomic(home + "/src/a.txt", "a").ok() &&
         WriteFileAtomic(data + "/BLZ.dat", BankLine("50010517", '1', "ING-DiBa", "Frankfurt", "INGDDEFFXXX") + "\r\n" +
                                                BankLine("37040044", '1', "Commerzbank", "Köln", "COBADEFFXXX") + "\r\n")
             .ok();
}

// The job file's text.
inline std::string SepaJobText(const std::string& home, const std::string& paymentFile) {
  return "[JobList]\r\n0Sepa=1\r\n\r\n[job0]\r\nSuchPfad_Text=" + home + "/src\r\nZielPfad_Text=" + home +
         "/dst\r\nAPVD1_Checked=True\r\nAPVDPR_Text=xSepa\r\nAPVDPP_Text=" + paymentFile + "\r\n";
}

}  // namespace kv::test
