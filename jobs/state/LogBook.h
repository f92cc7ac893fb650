#pragma once
// The log book of a run: the memos of the main window's log pages, kept as text lists
// so that the engine and the tasks write them without a window. The window shows them.
#include "platform/StringList.h"

namespace kv {

struct LogBook {
  StringList dxMemoAll;      // summary
  StringList dxMemoErr;      // errors
  StringList dxMemoDir;      // folders
  StringList dxMemoFile;     // files
  StringList dxMemoExt;      // external protocols
  StringList dxMemoHtml;     // HTML part
  StringList dxMemoSql;      // SQL log
  StringList dxMemoMonitor;  // folder-monitor events
  StringList dxMemoSystem;   // system information
};

}  // namespace kv
