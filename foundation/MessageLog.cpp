/*
 * Builds classed, time-stamped message lines and puts them into string lists or a LogBox. The text
 * is formatted and stored first, then PopUp shows it if its class is 0 to 3, and last the pending
 * messages run, except in the quiet debug call. The class number picks both the class text and the
 * layout, while kMsgRaw stores the text alone.
 */
#include "foundation/MessageLog.h"

#include "foundation/DateUtils.h"
#include "foundation/FoundationLists.h"
#include "foundation/LogFiles.h"
#include "foundation/SilentMode.h"
#include "foundation/UiHost.h"
#include "platform/DateTime.h"
#include "platform/EventPump.h"

namespace kv {

std::string MessageClassBoxText(int messageClass) {
  switch (messageClass) {
    case 0: return " ! KritFehl";
    case 1: return " ! ProgFehl";
    case 2: return " ! I/O-Fehl";
    case 3: return " ! DataFehl";
    case 4: return " ! UserFehl";
    case 5: return " ! Warnung:";
    case 6: return " = Meldung:";
    case 20: return " + Debugger";
    default: return {};
  }
}

std::string MessageClassListText(int messageClass) {
  switch (messageClass) {
    case 0: return " ! Kritischer Fehler";
    case 1: return " ! Programm Fehler";
    case 2: return " ! Ein/Ausgabe Fehler";
    case 3: return " ! Datenformat Fehler";
    case 4: return " ! Bedienungs Fehler";
    case 5: return " ! Warnung";
    case 6: return " + Meldung";
    case 7:
    case 8:
    case 9: return " =  Info";
    case 20: return ":";
    default: return {};
  }
}

bool MessageClassPopsUp(int messageClass) { return messageClass >= 0 && messageClass <= 3; }

std::string LogListLine(const std::string& text, int number, int messageClass) {
  if (messageClass == kMsgRaw) return text;
  std::string line = LogDateTimeText(Now()) + "\t" + kMessageModuleField + "\t" +
                     MessageClassListText(messageClass) + "\t";
  // The number gets its own tab field only when it is not 0: class 5, number 12 and text "X" end
  // in " ! Warnung", tab, "#12", tab, "X".
  if (number != 0) line += "#" + std::to_string(number) + "\t";
  return line + text;
}

std::string LogbuchItem(const std::string& text, int number, int messageClass) {
  if (messageClass == kMsgRaw) return text;
  std::string header = LogDateTimeText(Now()) + " : " + kMessageModuleField;
  const std::string classText = MessageClassBoxText(messageClass);
  // Unlike in LogListLine, a number of 0 is written too: class 5 gives "(FU) ! Warnung:#0 - ".
  // Classes 7 to 9 have no box text, so their number is dropped.
  if (!classText.empty()) header += classText + "#" + std::to_string(number);
  header += " - ";
  // From class 7 up, the debugger class included, the text goes in whole. Below that each line of
  // it gets the header, and "A" and "B" become header, "A", header, "B" in one item.
  if (messageClass >= kMsgInfo) return header + text;
  StringList lines;
  lines.SetText(text);
  if (lines.Empty()) return header;
  std::string item;
  for (const auto& l : lines) item += header + l;
  return item;
}

namespace {

void PopUp(const std::string& line, int messageClass) {
  if (!MessageClassPopsUp(messageClass)) return;
  // Silent mode does not hold the pop-up back; it only passes 3 instead of 5 as the last argument.
  if (UiHost* host = GetUiHost()) host->ShowPopupMessage(line, kWaitPopupFlags, SilentMode ? 3 : 5);
}

void AddLine(StringList* list, const std::string& text, int number, bool atTop,
             int messageClass, bool pump) {
  // This test comes before PopUp, so a message for a list that does not exist does not pop up
  // either.
  if (!ListExists(list)) return;
  const std::string line = LogListLine(text, number, messageClass);
  if (atTop)
    list->Insert(0, line);
  else
    list->Add(line);
  PopUp(line, messageClass);
  if (pump) ProcessMessages();
}

void AddSave(const std::string& text, bool pump) {
  AddLine(&DebugInfo, text, 1, false, kMsgDebugger, pump);
  // AddLine does not report whether it stored anything, so the list is tested again. An empty
  // DebugLogFile turns the saving off while the list still grows.
  if (ListExists(&DebugInfo) && !DebugLogFile.empty()) (void)DebugInfo.SaveToFile(DebugLogFile);
}

}  // namespace

void LogListAdd(StringList* list, const std::string& text, int number, bool atTop,
                int messageClass) {
  AddLine(list, text, number, atTop, messageClass, true);
}

void LogListAddTo(StringList* list, const std::string& text, int number, int messageClass) {
  if (!ListExists(list)) return;
  LogListAdd(list, text, number, false, messageClass);
}

void LogbuchAdd(LogBox* box, const std::string& text, int number, bool atTop,
                int messageClass) {
  if (box == nullptr) return;
  const std::string item = LogbuchItem(text, number, messageClass);
  if (atTop) {
    box->Items.Insert(0, item);
    box->ItemIndex = 0;
  } else {
    box->ItemIndex = box->Items.Add(item);
  }
  PopUp(item, messageClass);
  ProcessMessages();
}

void LogbuchAddTo(LogBox* box, const std::string& text, int number, int messageClass) {
  if (box == nullptr) return;
  LogbuchAdd(box, text, number, true, messageClass);
}

void DebugListAddSave(const std::string& text) { AddSave(text, true); }
void DebugListAddSaveQuiet(const std::string& text) { AddSave(text, false); }

}  // namespace kv
