#include "jobs/auto/PlanList.h"

#include <algorithm>

#include "foundation/DateUtils.h"
#include "platform/Text.h"

namespace kv {

bool PlanRow::When(TDateTime& out) const {
  TDateTime d = 0, t = 0;
  if (!TryStrToDate(Datum, d) || !TryStrToTime(Zeit, t)) return false;
  out = d + t;
  return true;
}

int TimeViewCompare(const PlanRow& a, const PlanRow& b) {
  if (a.IsMonitor()) return 1;
  if (b.IsMonitor()) return -1;
  TDateTime ta = 0, tb = 0;
  // A row that does not read as a date sorts first, as the earliest time would.
  const std::string sa = a.When(ta) ? CompactStamp(ta) : std::string();
  const std::string sb = b.When(tb) ? CompactStamp(tb) : std::string();
  return AnsiCompareText(sa, sb);
}

void PlanList::Clear() {
  rows_.clear();
  SelectedId = 0;
}

int PlanList::Add(PlanRow row) {
  row.Id = nextId_++;
  rows_.push_back(std::move(row));
  SelectedId = rows_.back().Id;
  return SelectedId;
}

void PlanList::Sort() {
  // The comparison itself answers "after" for two monitor rows both ways; the sort needs
  // a strict order, so monitor rows are equal among themselves and keep their order.
  std::stable_sort(rows_.begin(), rows_.end(), [](const PlanRow& a, const PlanRow& b) {
    if (a.IsMonitor()) return false;
    if (b.IsMonitor()) return true;
    return TimeViewCompare(a, b) < 0;
  });
}

PlanRow* PlanList::FindById(int id) {
  if (id <= 0) return nullptr;
  for (auto& r : rows_)
    if (r.Id == id) return &r;
  return nullptr;
}

}  // namespace kv
