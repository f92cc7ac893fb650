#pragma once
// The run's display fields, apart from the engine, so that a family can show its own
// progress in them (the HTML part's download bar).
#include <cstdint>
#include <string>

#include "engine/DisplayText.h"
#include "engine/PassMode.h"
#include "foundation/NumberFormat.h"

namespace kv {

// What the statistics page and the status bar show of a run. The window reads it when
// the engine asks for a refresh (WindowHost::RefreshRunDisplay). AktPfad, AktZiel and
// AktDatei are also written into the options of those names, which the job variables
// of the current file read.
struct RunDisplay {
  std::string AktPfad, AktZiel, AktVersion, AktArchiv, AktArchiv2;
  std::string AktDatei;
  FileFieldText AktDatum, AktAttrib;  // written out when a protocol line reads them
  Currency AktSize = 0;
  FileFieldText ZielDatum, ZielAttrib;
  Currency ZielSize = 0;
  std::string doitTime, copyTime;
  std::int64_t doitByte = 0, doitFile = 0, copyByte = 0;  // rates per time unit
  PassMode StatusMode = PassMode::DeleteTargets;  // pass mode of the last RunStatus
  std::string RunStatusText;  // its status text, shown behind the job name
  // The copy of the current file as its progress events last reported it: the phase
  // image of the toolbar item (78 reading, 77 writing, 19 done or stopped), the bytes
  // copied of the file's size, the bar in units of 65536 bytes (with OptFortschritt)
  // and the estimated time left.
  int CopyImage = 19;
  std::int64_t CopyLen = 0, CopyCnt = 0;
  std::int64_t CopyBarMax = 1, CopyBarPos = 0;
  std::string CopyTimeLeft;
};

}  // namespace kv
