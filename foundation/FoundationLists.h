#pragma once
// The foundation's process-wide string lists: logs, scratch lists and listings.
// They exist from the start-up to the shut-down; before and after, every routine
// that takes one of them treats it as missing (ListExists) and does nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/StringList.h"

namespace kv {

// Logs saved under the log base.
extern StringList DebugInfo;   // timed trace lines
extern StringList MeldeInfo;   // classed message lines
extern StringList SQLInfo;     // SQL log
extern StringList SQLJournal;  // SQL journal
extern StringList TimerInfo;   // timer statistics (made by timerInit)

// Scratch lists and listings.
extern StringList TempList;     // line splitting, the process list of the restart wait
extern StringList tempInfo;     // system-information listing
extern StringList progInfo;     // the program's version information
extern StringList SplitList;
extern StringList SplitList1;
extern StringList SplitList2;
extern StringList tempFile;
extern StringList tempData;
extern StringList tempText;
extern StringList saveInfo;
extern StringList SQLList;

// Made and freed with the others; nothing in the program reads them.
extern StringList rsWinList;
extern StringList tempSave;
extern StringList formInfo;
extern StringList UserInfo;
extern StringList DruckInfo;
extern StringList HostList;
extern StringList PortList;
extern StringList UserList;
extern StringList PassList;
extern StringList winPrintersList;
extern StringList winPrintQueue;
extern StringList kvnPrintersList;
extern StringList xmlDataList;
extern StringList xmlDataList1;

// A picture and a memory buffer that are made and freed with the lists.
struct BitmapData {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};
extern std::unique_ptr<BitmapData> QRCodeBitmap;
extern std::unique_ptr<std::string> tempMemoryStream;

// False for nullptr and for a foundation list that has not been made yet or has been
// freed; true for every other list (a caller's own list always exists).
bool ListExists(const StringList* list);
// Makes a foundation list: empties it and marks it existing.
void CreateList(StringList& list);
// Frees a foundation list: empties it and marks it missing.
void FreeList(StringList& list);

}  // namespace kv
