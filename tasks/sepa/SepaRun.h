#pragma once
// The SEPA conversion run of a payment file: library set-up (A, B), the check that fills
// in missing bank data (C, SepaKontoCheck), the XML creation (D, SepaCSVZahlung) and the
// end (E), each step writing its numbered lines into the SEPA protocol file.
#include <functional>
#include <string>

#include "engine/services/SepaConverter.h"
#include "platform/Termination.h"
#include "tasks/sepa/SepaTools.h"

namespace kv {

// Where the run finds the library and which folders it hands over.
struct SepaRunSetup {
  std::string LibraryPath;
  SepaFolders Folders;
  std::string ProgramDir;
  std::string CurrentDir;
};
// The library beside the program, the current SEPA folders, the program's folder and
// the current folder.
SepaRunSetup CurrentSepaRunSetup();

enum class LibraryLog { Off, On };

class ChildWriter;

class SepaConversion {
 public:
  explicit SepaConversion(SepaToolsLibrary& library) : lib_(library) {}

  // SepaZahlung: the whole run. Ok when no error line was written, else the last one: its
  // number as the code (or the protocol file's -997/-998, kSepaHalted) and its text.
  [[nodiscard]] Status SepaZahlung(const SepaRunSetup& setup, const std::string& paymentFile,
                                   const std::string& xmlFile, const std::string& protocolFile, LibraryLog log);

  // Step C: checks the IBAN columns and fills the bank-data columns before them where
  // the BIC column is empty; 0, or -1 when the check could not be done.
  int SepaKontoCheck(const std::string& paymentFile, char separator, int firstIban, int secondBank, int secondIban,
                     int firstBank);
  // Step D: the library writes the XML file; the protocol gets its lists. 0, or the
  // conversion's failure code.
  int SepaCSVZahlung(const std::string& paymentFile, const std::string& xmlFile, const std::string& protocolFile,
                     const std::string& libraryLogFile);

  // Appends a line to a text file (the run's failure -997/-998 when it cannot). The file
  // stays open for the next line; FlushSepaLog closes it.
  void SepaLogLine(const std::string& file, const std::string& line);
  void FlushSepaLog();

  // Asked between the lines of the check and while the library converts: true ends the
  // run with kSepaHalted. By default a termination signal.
  std::function<bool()> StopRequested = [] { return TerminationRequested(); };
  // An error line: it is the run's failure, the tag's number its code.
  void SepaLogError(const std::string& file, const std::string& tag, const std::string& name,
                    const std::string& text);

  // The ordering party of the first line (columns 1 to 5), set by the check.
  const std::string& OrderingText(int column) const { return ordering_[static_cast<std::size_t>(column - 1)]; }

 private:
  int CheckLine(int i, std::string& line, char separator, const int iban[2], const int bank[2]);
  // In the child: the conversion and its two lists, as the parent reads them back.
  std::string ConvertInChild(const SepaConvertRecord& convert);
  // The two lists after the answers already in out.
  std::string ListInto(ChildWriter out);

  struct LogFlush;
  // The run's last failure (an error line, the protocol file, a halt) replaces the one before.
  void Fail(Status failure);

  SepaToolsLibrary& lib_;
  Status failure_;
  std::string protocol_;
  std::string dataFolder_;  // where the library looks for BLZ.dat
  std::string ordering_[5];
};

}  // namespace kv
