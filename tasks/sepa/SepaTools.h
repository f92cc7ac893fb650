#pragma once
// The binding of the SEPA library (libkvsepa): loading it by absolute path, binding its
// 80 entry points by name in their fixed order, and the calls the conversion makes.
#include <array>
#include <cstdint>
#include <string>

#include "platform/Result.h"
#include "tasks/sepa/lib/SepaToolsApi.h"

namespace kv {

enum class SepaEntry : int {
#define KV_SEPA_ENUM(name) name,
  KV_SEPA_ENTRY_POINTS(KV_SEPA_ENUM)
#undef KV_SEPA_ENUM
  Count
};
inline constexpr std::size_t kSepaEntryCount = static_cast<std::size_t>(SepaEntry::Count);
static_assert(kSepaEntryCount == 80, "the library has 80 entry points");

// The names in binding order.
const std::array<const char*, kSepaEntryCount>& SepaEntryNames();

// The library's file: libkvsepa.so among the program's parts (platform/ProgramParts.h):
// beside the program in the build tree, in lib/karveno of an installed program.
std::string SepaLibraryPath();

class SepaToolsLibrary {
 public:
  SepaToolsLibrary() = default;
  ~SepaToolsLibrary() { Unload(); }
  SepaToolsLibrary(const SepaToolsLibrary&) = delete;
  SepaToolsLibrary& operator=(const SepaToolsLibrary&) = delete;

  // LoadSepaTools: loads the library from this absolute path (never through the
  // system's search order) and binds the names in their order; the first missing name
  // ends the binding (the names before it stay bound). A library already loaded is
  // kept and bound again.
  bool Load(const std::string& path);
  void Unload();
  bool Loaded() const { return handle_ != nullptr; }
  bool Bound(SepaEntry e) const { return entries_[static_cast<std::size_t>(e)] != nullptr; }
  // The name the binding stopped at (empty when all were found).
  const std::string& MissingName() const { return missing_; }

  // The calls; a failure when the entry point is not bound.
  Result<std::int32_t> SetLogFile(const std::string& path, int action, int content, int lineEnd);
  Result<std::int32_t> Init(const std::string& data, const std::string& temp, const std::string& user, int create);
  Result<std::int32_t> SetVersionUndLand(int version, int country);
  Result<std::int32_t> SetOptions(const SepaOptionsRecord& options);
  Result<std::int32_t> GetBLZKonto(const std::string& iban, SepaBankRecord& bank);
  Result<std::int32_t> ConvertCSVtoXML(const SepaConvertRecord& convert);
  Result<std::int32_t> GetDTAProtokoll(SepaProtocolRecord& entry, int kind, std::int32_t& index);
  Result<std::int32_t> FreeDTAVars();
  Result<std::int32_t> Free();
  Result<std::int32_t> CheckIBAN(const std::string& iban);

 private:
  template <typename Fn>
  Fn* Entry(SepaEntry e) const;

  void* handle_ = nullptr;
  std::array<void*, kSepaEntryCount> entries_{};
  std::string missing_;
};

// The three SEPA folders, without trailing "/".
struct SepaFolders {
  std::string Data;  // DataPath: the per-user program folder (bank directory "BLZ.dat")
  std::string Temp;  // TempPath: TEMP, else the temp folder
  std::string User;  // UserPath: the per-user data folder (earlier versions: the home folder + "Brodalwick")
};
SepaFolders CurrentSepaFolders();

// The name of the start test's log file in the data folder.
inline constexpr const char* kSepaInitLogName = "SepaInit.log";

// SepaXMLInit: loads and binds the library, opens the start test's log file, calls the
// init and unloads the library again. The init's answer, or -99 when the library cannot
// be bound; when the log file cannot be opened its text is shown and the answer is the
// log file's code.
int SepaXMLInit(const std::string& libraryPath, const SepaFolders& folders);
// SepaFree: the library's release call when it is loaded and bound.
void SepaFree(SepaToolsLibrary& library);

// The code-to-text tables: head + code + text.
std::string SepaXMLInitText(int code);
std::string SepaInitText(int code);
std::string SepaXMLLogFileText(int code);
std::string SepaLogFileText(int code);
std::string SepaVersionText(int code);
std::string SepaIbanText(int code);

}  // namespace kv
