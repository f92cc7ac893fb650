/*
 * Binds the SEPA library at run time and puts typed calls in front of it. Load fills one table of
 * addresses, indexed by SepaEntry; the wrappers fetch their address from it through Entry, and
 * Unload empties it again. A wrapper's Result fails when its entry point is not bound, while the
 * library's own answer, good or bad, travels as the value of a successful Result, so callers test
 * both. SepaXMLInit runs the start test on a library object of its own, and the text tables at the
 * end turn the answer codes into German messages.
 */
#include "tasks/sepa/SepaTools.h"

#include <dlfcn.h>

#include <cstring>

#include "foundation/MessageBoxes.h"
#include "foundation/Placeholders.h"
#include "foundation/SystemHelpers.h"
#include "platform/FileIo.h"
#include "platform/ProgramParts.h"

namespace kv {

const std::array<const char*, kSepaEntryCount>& SepaEntryNames() {
  // Built from the same macro list as the SepaEntry enumerators, so the name at index i belongs to
  // the enumerator with value i. Load, Entry and NotBound rely on this match.
  static const std::array<const char*, kSepaEntryCount> names = {
#define KV_SEPA_NAME(name) #name,
      KV_SEPA_ENTRY_POINTS(KV_SEPA_NAME)
#undef KV_SEPA_NAME
  };
  return names;
}

std::string SepaLibraryPath() { return ProgramPartPath("libkvsepa.so"); }

bool SepaToolsLibrary::Load(const std::string& path) {
  // Cleared before anything can fail, so a Load that returns false leaves no address from an
  // earlier binding in use.
  entries_.fill(nullptr);
  missing_.clear();
  // Only an absolute path: a bare name would let the loader search the working folder
  // and the library path, and run whatever library it finds there.
  if (path.empty() || path.front() != '/') {
    // When nothing could be loaded, the first entry's name is reported, so that MissingName is not
    // empty after a failure.
    missing_ = SepaEntryNames()[0];
    return false;
  }
  // While a handle is held, the path is not looked at again; another library needs an Unload
  // first. RTLD_NOW makes unresolved symbols fail here instead of in the middle of a later call,
  // and RTLD_LOCAL keeps the library's symbols from serving libraries loaded after it.
  if (!handle_) handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    missing_ = SepaEntryNames()[0];
    return false;
  }
  for (std::size_t i = 0; i < kSepaEntryCount; ++i) {
    void* address = dlsym(handle_, SepaEntryNames()[i]);
    if (!address) {
      // The handle stays open on this way out, so Loaded() can be true although Load returned
      // false; ask Bound() about a single entry.
      missing_ = SepaEntryNames()[i];
      return false;
    }
    entries_[i] = address;
  }
  return true;
}

void SepaToolsLibrary::Unload() {
  // The addresses point into the library and would dangle after dlclose. With the handle set to
  // null as well, a second call, such as the destructor's after an explicit Unload, does nothing.
  entries_.fill(nullptr);
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

template <typename Fn>
Fn* SepaToolsLibrary::Entry(SepaEntry e) const {
  void* address = entries_[static_cast<std::size_t>(e)];
  if (!address) return nullptr;
  Fn* fn = nullptr;
  static_assert(sizeof fn == sizeof address);
  // dlsym gives an object pointer, and C++ does not guarantee a cast from that to a function
  // pointer; copying the bytes avoids the cast, provided both have the same size, as asserted
  // above.
  std::memcpy(&fn, &address, sizeof fn);
  return fn;
}

namespace {

Status NotBound(SepaEntry e) {
  return Status::Error(-1, std::string("Funktion ") + SepaEntryNames()[static_cast<std::size_t>(e)] +
                               " ist nicht gebunden");
}

}  // namespace

// Takes the function type from the API header's declaration. decltype does not evaluate its
// operand, so the program needs no link-time reference to the library. Both paths return, so the
// macro has to be the last statement of a wrapper.
#define KV_SEPA_CALL(entry, ...)                                                   \
  do {                                                                             \
    auto* fn = Entry<decltype(::entry)>(SepaEntry::entry);                         \
    if (!fn) return NotBound(SepaEntry::entry);                                    \
    return fn(__VA_ARGS__);                                                        \
  } while (false)

Result<std::int32_t> SepaToolsLibrary::SetLogFile(const std::string& path, int action, int content, int lineEnd) {
  KV_SEPA_CALL(SepaTools_SetLogFile, path.c_str(), action, content, lineEnd);
}
Result<std::int32_t> SepaToolsLibrary::Init(const std::string& data, const std::string& temp,
                                            const std::string& user, int create) {
  KV_SEPA_CALL(SepaTools_Init, data.c_str(), temp.c_str(), user.c_str(), create);
}
Result<std::int32_t> SepaToolsLibrary::SetVersionUndLand(int version, int country) {
  KV_SEPA_CALL(SepaTools_SetVersionUndLand, version, country);
}
Result<std::int32_t> SepaToolsLibrary::SetOptions(const SepaOptionsRecord& options) {
  KV_SEPA_CALL(SepaTools_SetOptions, &options);
}
Result<std::int32_t> SepaToolsLibrary::GetBLZKonto(const std::string& iban, SepaBankRecord& bank) {
  KV_SEPA_CALL(SepaTools_GetBLZKonto, iban.c_str(), &bank);
}
Result<std::int32_t> SepaToolsLibrary::ConvertCSVtoXML(const SepaConvertRecord& convert) {
  KV_SEPA_CALL(SepaTools_ConvertCSVtoXML, &convert);
}
// The library receives the addresses of entry and index and can write to both, so the caller's
// variables must outlive the call.
Result<std::int32_t> SepaToolsLibrary::GetDTAProtokoll(SepaProtocolRecord& entry, int kind, std::int32_t& index) {
  KV_SEPA_CALL(SepaTools_GetDTAProtokoll, &entry, kind, &index);
}
Result<std::int32_t> SepaToolsLibrary::FreeDTAVars() { KV_SEPA_CALL(SepaTools_FreeDTAVars); }
Result<std::int32_t> SepaToolsLibrary::Free() { KV_SEPA_CALL(SepaTools_Free); }
Result<std::int32_t> SepaToolsLibrary::CheckIBAN(const std::string& iban) {
  KV_SEPA_CALL(SepaTools_CheckIBAN, iban.c_str());
}

#undef KV_SEPA_CALL

SepaFolders CurrentSepaFolders() {
  SepaFolders f;
  f.Data = ExcludeTrailingPathDelimiter(GetAppDataDir());
  f.Temp = ExcludeTrailingPathDelimiter(getEnvVar("TEMP"));
  // The library's user data go into the per-user data folder; earlier versions kept them
  // in a folder of the home folder named after the maker, which is used while it exists.
  const std::string legacyUser = ExcludeTrailingPathDelimiter(GetUserProfileDir()) + "/" + kMakerFolderName;
  // The test looks for the SepaUserData folder inside the maker's folder; a maker's folder without
  // it does not count, and the data folder is used.
  f.User = DirectoryExists(legacyUser + "/SepaUserData") ? legacyUser : f.Data;
  return f;
}

int SepaXMLInit(const std::string& libraryPath, const SepaFolders& folders) {
  SepaToolsLibrary library;
  // Stays -99 if Load fails, the code for which kInitTexts has the "konnte nicht gefunden/geladen
  // werden" row.
  int answer = -99;
  if (library.Load(libraryPath)) {
    // Set before Init, so the log file is in place when the init runs. Action 1 and content 7 lie
    // within the ranges that kLogFileTexts names, 1 to 4 and 1 to 15.
    const Result<std::int32_t> log =
        library.SetLogFile(JoinPath(folders.Data, kSepaInitLogName), 1, 7, 2);
    if (!log.ok() || *log != 0) {
      answer = log.ok() ? *log : log.status().code;
      // The text is chosen here, where it is known that the code came from the log call. The same
      // number means something else in the init table: -7 is a log file that could not be created
      // here, but a data drive that is not ready there.
      MsgError(SepaXMLLogFileText(answer));
    } else {
      const Result<std::int32_t> init = library.Init(folders.Data, folders.Temp, folders.User, 1);
      answer = init.ok() ? *init : init.status().code;
    }
  }
  library.Unload();
  return answer;
}

void SepaFree(SepaToolsLibrary& library) {
  // A library can be loaded without this entry being bound, when the binding stopped early, so
  // both are checked. The library itself stays loaded.
  if (!library.Loaded() || !library.Bound(SepaEntry::SepaTools_Free)) return;
  // The release call's answer carries nothing the caller could act on.
  (void)library.Free();
}

namespace {

struct CodeText {
  int Code;
  const char* Text;
};

// Searches the rows by code, so their order is free and the first of two equal codes would win.
// Each text brings its own leading blank: code -4 with kInitTexts gives "SepaXMLInit Return = -4
// Die Initialisierung der Datenbank ist fehlgeschlagen.", while -3, which has no row, ends in
// "Unbekannter Fehler".
template <std::size_t N>
std::string TableText(const char* head, int code, const CodeText (&table)[N]) {
  for (const CodeText& row : table)
    if (row.Code == code) return head + std::to_string(code) + row.Text;
  return head + std::to_string(code) + " Unbekannter Fehler ";
}

// Not every code other than 0 is an error: 1 means the init worked with outdated databases.
constexpr CodeText kInitTexts[] = {
    {0, " OK"},
    {1, " OK aber die Datenbanken sind veraltet."},
    {-99, " DLL konnte nicht gefunden/geladen werden"},
    {-19, " Die Datenbanken passen nicht zur aktuellen Programmversion. Entwickler benachrichtigen."},
    {-17, " Die Datenbank für die User-Daten konnte nicht erzeugt, bzw. geöffnet werden."},
    {-16, " Das Verzeichnis für die User-Daten kann nicht beschrieben werden."},
    {-15, " Das Verzeichnis SepaUserData konnte nicht erzeugt werden."},
    {-14, " Als Verzeichnis wurde ein Leerstring übergeben. Das Verzeichnis in den Profilen wurde nicht gefunden."},
    {-13, " Das Verzeichnis für die User-Daten (UserPath) existiert nicht."},
    {-12, " Das angegebene Laufwerk für das das Verzeichnis für die User-Daten(UserPath) ist nicht bereit."},
    {-11, " Der Pfad für das Verzeichnis für die User-Daten (UserPath) ist zu lang, länger als 200 Zeichen."},
    {-10, " Die Datenbank mit dem Bankleitzahlenbestand der Deutschen Bundesbank(BLZ.dat) konnte nicht geöffnet "
          "werden."},
    {-9, " Die Datenbank mit den Sepa-Daten (Sepa.dat) konnte nicht geöffnet werden. "},
    {-8, " Das angegebene Laufwerk für das temporäre Verzeichnis (TempPath) ist nicht bereit."},
    {-7, " Das angegebene Laufwerk für das Datenverzeichnis (DataPath) ist nicht bereit."},
    {-6, " Der Pfad für das temporäre Verzeichnis (TempPath) ist zu lang, länger als 200 Zeichen."},
    {-5, " Der Pfad für das Datenverzeichnis (DataPath) ist zu lang, länger als 200 Zeichen."},
    {-4, " Die Initialisierung der Datenbank ist fehlgeschlagen."},
    {-2, " Das Verzeichnis (TempPath) für temporäre Daten existiert nicht."},
    {-1, " Das Verzeichnis für das Datenverzeichnis (DataPath) existiert nicht."},
};

constexpr CodeText kLogFileTexts[] = {
    {0, " Alles verlief erfolgreich."},
    {-8, " Die Log-Datei konnte nicht erweitert (Parameter Action=2) werden."},
    {-7, " Die Log-Datei konnte nicht erzeugt werden."},
    {-6, " Das übergebene Verzeichnis ist schreibgeschützt."},
    {-5, " Der übergebene Pfad existiert nicht."},
    {-4, " Das Laufwerk des übergebenen Pfades ist nicht bereit."},
    {-3, " Der Parameter Inhalt liegt nicht im Bereich von 1 bis 15. Bitte überprüfen Sie den Parameter."},
    {-2, " Der Parameter Action liegt nicht im Bereich von 1 bis 4. Bitte überprüfen Sie den Parameter."},
    {-1, " Die Angabe für Pfad und Dateinamen ist kürzer als 5 Zeichen. Geben Sie einen längeren Pfad/Dateinamen "
         "an."},
};

constexpr CodeText kVersionTexts[] = {
    {0, " Alles verlief erfolgreich."},
    {-1, " Es wurde eine ungültige Version übergeben."},
    {-2, " Es wurde eine ungültige Länderkennung übergeben."},
    {-999, " Die API wurde noch nicht initialisiert."},
};

// Codes -2 to -6 agree with the answers of CheckIban in lib/BankNumbers.cpp. Code 1 still stands
// for a valid IBAN.
constexpr CodeText kIbanTexts[] = {
    {0, " Alles verlief erfolgreich. Die IBAN ist gültig. Die Umsetzung ist erfolgt."},
    {1, " Alles verlief erfolgreich. Die IBAN ist gültig. Die Umsetzung ist erfolgt. Es konnte ein BIC ermittelt "
        "werden. Dieser BIC ist aber über die EBA nicht erreichbar."},
    {-1, " Die Datenbank Sepa.dat konnte nicht geöffnet werden."},
    {-2, " Es wurde keine IBAN übergeben (Leerstring).API-Dokumentation für SepaTools (DLL-Version)"},
    {-3, " Die Länderkennung der IBAN bezieht sich auf ein Land, das keine IBAN hat. Die IBAN kann damit nicht "
         "verwendet werden."},
    {-4, " Die Länge der IBAN entspricht nicht der für das angegebene Land erforderlichen Länge."},
    {-5, " Die Prüfzahl der IBAN (Stelle 3 und 4) darf nur aus Ziffern bestehen."},
    {-6, " Die Prüfzahl der IBAN ist ungültig. Die IBAN kann für SEPA nicht verwendet werden."},
    {-7, " Die Länderkennung der übergebenen IBAN lautet weder auf „DE“, „AT“,„NL“, „PL“, „CH“ noch auf „LI“."},
    {-8, " Es konnte kein BIC ermittelt werden. Wahrscheinlich ist die Bankleitzahl ungültig."},
    {-10, " Die Datenbank BLZ.dat konnte nicht geöffnet werden. Bitte überprüfen Sie den in der Funktion "
          "SepaTools_Init übergebenen Pfad (DataPath)."},
    {-11, " Die Datenbank Sepa.dat konnte nicht geöffnet werden. Bitte überprüfen Sie den in der Funktion "
          "SepaTools_Init übergebenen Pfad (DataPath)."},
    {-999, " Die API wurde noch nicht initialisiert. Bitte rufen Sie zuerst die Funktion SepaTools_Init auf."},
};

}  // namespace

std::string SepaXMLInitText(int code) { return TableText("SepaXMLInit Return = ", code, kInitTexts); }
std::string SepaInitText(int code) { return SepaXMLInitText(code); }
std::string SepaXMLLogFileText(int code) { return TableText("SepaLog Return = ", code, kLogFileTexts); }
std::string SepaLogFileText(int code) { return SepaXMLLogFileText(code); }
std::string SepaVersionText(int code) { return TableText("SepaVersion Return = ", code, kVersionTexts); }
std::string SepaIbanText(int code) { return TableText("SepaCsv Return = ", code, kIbanTexts); }

}  // namespace kv
