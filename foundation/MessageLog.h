#pragma once
// The classed message list: lines with a class (errors, warning, message, info,
// debugger) in a string list (MeldeInfo, DebugInfo) or in a list box. Classes 0 to 3
// also pop up in the wait window (through the registered UiHost; without one nothing
// pops up).
#include <string>

#include "platform/StringList.h"

namespace kv {

// Message classes.
enum MessageClass : int {
  kMsgCritical = 0,   // critical error
  kMsgProgram = 1,    // program error
  kMsgIo = 2,         // input/output error
  kMsgData = 3,       // data-format error
  kMsgOperator = 4,   // operator error
  kMsgWarning = 5,
  kMsgMessage = 6,
  kMsgInfo = 7,       // 7, 8 and 9 are info
  kMsgRaw = 10,       // the line is the text alone
  kMsgDebugger = 20,
};

// The module field of every message line.
inline constexpr const char* kMessageModuleField = "(FU)";

// The class texts; empty for a class without one.
std::string MessageClassBoxText(int messageClass);   // list box: " ! KritFehl" ...
std::string MessageClassListText(int messageClass);  // string list: " ! Kritischer Fehler" ...
// Classes 0 to 3 pop up in the wait window.
bool MessageClassPopsUp(int messageClass);

// A list box without a window: its items and the selected index (-1 for none).
struct LogBox {
  StringList Items;
  int ItemIndex = -1;
};

// The line LogListAdd stores, with the time stamp of now.
std::string LogListLine(const std::string& text, int number, int messageClass);
// The item LogbuchAdd stores, with the time stamp of now.
std::string LogbuchItem(const std::string& text, int number, int messageClass);

// Nothing when the list does not exist. Otherwise the line is put first (atTop) or
// appended, classes 0 to 3 pop up, and pending messages run.
void LogListAdd(StringList* list, const std::string& text, int number, bool atTop,
                int messageClass);
// LogListAdd appending.
void LogListAddTo(StringList* list, const std::string& text, int number, int messageClass);
// Nothing without a list box. Otherwise the item is put first and item 0 selected
// (atTop), or appended and the last item selected; classes 0 to 3 pop up; pending
// messages run.
void LogbuchAdd(LogBox* box, const std::string& text, int number, bool atTop,
                int messageClass);
// LogbuchAdd at the top.
void LogbuchAddTo(LogBox* box, const std::string& text, int number, int messageClass);

// The text into DebugInfo (number 1, class 20, appended), then DebugInfo saved to
// DebugLogFile at once; a failed save is ignored (the folder is not created here).
void DebugListAddSave(const std::string& text);
// The same without letting pending messages run (for the developer trace).
void DebugListAddSaveQuiet(const std::string& text);

}  // namespace kv
