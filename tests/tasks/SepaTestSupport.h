#pragma once
// Folders of a SEPA test: data, temp and user folders in a fresh temporary folder, and a
// small bank directory in the Bundesbank's fixed-width layout.
#include <filesystem>
#include <fstream>
#include <string>

#include "tasks/sepa/SepaTools.h"

namespace kv {

// One bank code line of 174 characters.
inline std::string BankLine(const std::string& code, char feature, const std::string& name, const std::string& town,
                            const std::string& bic) {
  auto pad = [](std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
  };
  return pad(code, 8) + feature + pad(name, 58) + "10117" + pad(town, 35) + pad(name, 27) + "     " + pad(bic, 11) +
         "09" + "000001" + "U" + "0" + "00000000" + "000000";
}

class SepaTestFolders {
 public:
  SepaTestFolders() {
    char pattern[] = "/tmp/kv-sepa-XXXXXX";
    root_ = ::mkdtemp(pattern);
    for (const char* d : {"/data", "/temp", "/user"}) std::filesystem::create_directories(root_ + d);
  }
  ~SepaTestFolders() {
    std::error_code ec;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(root_, ec);
  }
  SepaTestFolders(const SepaTestFolders&) = delete;
  SepaTestFolders& operator=(const SepaTestFolders&) = delete;

  const std::string& Root() const { return root_; }
  SepaFolders Folders() const { return {root_ + "/data", root_ + "/temp", root_ + "/user"}; }

  // The directory with the banks the tests use (Latin-1 town names included).
  void WriteStandardBankDirectory() const {
    WriteBankDirectory(BankLine("37040044", '1', "Commerzbank", "K\xF6ln", "COBADEFFXXX") + "\r\n" +
                       BankLine("37040044", '2', "Commerzbank Filiale", "Bonn", "") + "\r\n" +
                       BankLine("50010517", '1', "ING-DiBa", "Frankfurt am Main", "INGDDEFFXXX") + "\r\n" +
                       BankLine("10020030", '1', "Bank ohne BIC", "Berlin", "") + "\r\n");
  }
  void WriteBankDirectory(const std::string& bytes) const {
    std::ofstream(root_ + "/data/BLZ.dat", std::ios::binary) << bytes;
  }

 private:
  std::string root_;
};

}  // namespace kv
