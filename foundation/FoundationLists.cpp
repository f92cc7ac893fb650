/*
 * Holds the process-wide lists and tracks by address which of them currently exist. The list
 * objects themselves last as long as the process, so making or freeing one only empties it and
 * adds or removes its address in a second set.
 */
#include "foundation/FoundationLists.h"

#include <set>

namespace kv {

StringList DebugInfo;
StringList MeldeInfo;
StringList SQLInfo;
StringList SQLJournal;
StringList TimerInfo;
StringList TempList;
StringList tempInfo;
StringList progInfo;
StringList SplitList;
StringList SplitList1;
StringList SplitList2;
StringList tempFile;
StringList tempData;
StringList tempText;
StringList saveInfo;
StringList SQLList;
StringList rsWinList;
StringList tempSave;
StringList formInfo;
StringList UserInfo;
StringList DruckInfo;
StringList HostList;
StringList PortList;
StringList UserList;
StringList PassList;
StringList winPrintersList;
StringList winPrintQueue;
StringList kvnPrintersList;
StringList xmlDataList;
StringList xmlDataList1;

std::unique_ptr<BitmapData> QRCodeBitmap;
std::unique_ptr<std::string> tempMemoryStream;

namespace {
// The foundation's lists, each with whether it currently exists. Lists of other
// owners are not in here and always count as existing.
const std::set<const StringList*>& OwnLists() {
  static const std::set<const StringList*> own{
      &DebugInfo,   &MeldeInfo,   &SQLInfo,     &SQLJournal,  &TimerInfo,      &TempList,
      &tempInfo,    &progInfo,    &SplitList,   &SplitList1,     &SplitList2,
      &tempFile,    &tempData,    &tempText,    &saveInfo,    &SQLList,        &rsWinList,
      &tempSave,    &formInfo,    &UserInfo,    &DruckInfo,   &HostList,       &PortList,
      &UserList,    &PassList,    &winPrintersList, &winPrintQueue, &kvnPrintersList,
      &xmlDataList, &xmlDataList1};
  return own;
}
// Starts empty, so a foundation list counts as missing until CreateList has run for it.
std::set<const StringList*>& Alive() {
  static std::set<const StringList*> alive;
  return alive;
}
}  // namespace

bool ListExists(const StringList* list) {
  if (list == nullptr) return false;
  // Answered before Alive() is consulted: a caller's own list stays existing even after FreeList,
  // which merely empties it.
  if (OwnLists().count(list) == 0) return true;
  return Alive().count(list) != 0;
}

void CreateList(StringList& list) {
  // Calling this again for an existing list loses its contents, while the set still holds its
  // address once.
  list.Clear();
  Alive().insert(&list);
}

void FreeList(StringList& list) {
  // The object stays valid afterwards and CreateList can bring it back.
  list.Clear();
  Alive().erase(&list);
}

}  // namespace kv
