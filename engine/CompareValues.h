#pragma once
// The option values the comparison reads for every file, taken once when a pass
// begins instead of by name for each file. Nothing changes them while a pass runs: the
// run lock holds the option pages, and the engine sets options only between runs.
#include <span>
#include <string>

#include "engine/OptionFields.h"
#include "jobs/options/OptionModel.h"

namespace kv {

struct CompareValues {
  bool nullByteCopy = false;      // OptNullByteCopy
  bool older = false;             // OptAlter
  bool newer = false;             // OptNeuer
  bool onlyNewer = false;         // OptNurNeu
  long long toleranceSeconds = 0; // diffSekunden
  bool ignoreDst = false;         // OptDSTignore
  bool unequalDate = false;       // OptUngleichDatum
  bool unequalSize = false;       // OptUngleichGroesse
  bool alsoSize = false;          // optAuchGroesse
  bool versionCheck = false;      // OptVersAbgleich with OptVersion
  CheckState update = CheckState::Unchecked;      // OptUpdate
  CheckState archiveBit = CheckState::Unchecked;  // OptArchivBit
  bool fullBackupDay = false;     // OptArchivBitWTVoll's item of the run's day
  bool archiveBit2 = false;       // OptArchivBit2
  CheckState sourceAttr[4] = {};  // OptAQR, OptAQH, OptAQY, OptAQA
  bool overwriteAttr[4] = {};     // OptAUR, OptAUH, OptAUY, OptAUA
  CheckState textFind = CheckState::Unchecked;    // OptTextFind
  std::string findText;           // OptTextFindInhalt
  bool findWord = false;          // OptTextFindWord
};

// The fields read as they are, each beside its option.
std::span<const OptionField<CompareValues>> CompareOptionFields();

}  // namespace kv
