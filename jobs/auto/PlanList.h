#pragma once
// The plan list of the automatic mode (the list view TimeView on the "Planung" page):
// rows with the cells "Datum", "Zeit", "Tag", "Nr", "Auftrag" and "Flag". Dated rows
// come from the program and job schedules, monitor rows ("Tag" "--") from the folder
// monitors and always sort last.
#include <string>
#include <vector>

#include "platform/DateTime.h"

namespace kv {

struct PlanRow {
  // A key that survives sorting, so a folder monitor finds its row again (0 = none).
  int Id = 0;
  std::string Datum;  // caption: date in the short date format, or "Ordner"
  std::string Zeit;   // long time format, or "Monitor"
  std::string Tag;    // "Mo".."So", or "--"
  std::string Nr;     // job number (index + 1), "0" for the program schedule
  std::string Auftrag;
  std::string Flag;   // monitor rows: "0", "1" event pending, "2" file found at entry
  // A monitor row that can never start its job: why ("inaktiv: keine Änderungsart
  // gewählt"); empty otherwise. Shown with the row, never part of its cells' values.
  std::string Idle;

  bool IsMonitor() const { return Tag == "--"; }
  // The date and time of a dated row; false when the cells do not read as such.
  bool When(TDateTime& out) const;
};

// OnCompare of the list: a monitor row sorts after every dated row, whichever side it
// stands on; dated rows compare by their date and time as compact time stamps.
int TimeViewCompare(const PlanRow& a, const PlanRow& b);

class PlanList {
 public:
  int Count() const { return static_cast<int>(rows_.size()); }
  bool Empty() const { return rows_.empty(); }
  PlanRow& Row(int i) { return rows_.at(static_cast<std::size_t>(i)); }
  const PlanRow& Row(int i) const { return rows_.at(static_cast<std::size_t>(i)); }
  const std::vector<PlanRow>& Rows() const { return rows_; }

  void Clear();
  // Appends the row, gives it a fresh Id and selects it; answers the Id.
  int Add(PlanRow row);
  // AlphaSort: dated rows by time, monitor rows last in the order they came.
  void Sort();
  PlanRow* FindById(int id);
  int SelectedId = 0;  // 0: no row selected

 private:
  std::vector<PlanRow> rows_;
  int nextId_ = 1;
};

}  // namespace kv
