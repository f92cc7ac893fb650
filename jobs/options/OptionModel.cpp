/*
 * Keeps the value of each catalogue entry in one Option and reports real changes to subscribers. A
 * value setter checks the kind, ignores equal or unusable input, stores the value and calls
 * Changed, which runs the option's own handlers and then those of the model. Enabled state, hint,
 * caption and style take a separate path to the appearance handlers and do not reach the model.
 * Options point into the catalogue, which must therefore outlive them. Using a property of the
 * wrong kind throws logic_error.
 */
#include "jobs/options/OptionModel.h"

#include <atomic>
#include <cmath>
#include <stdexcept>

#include "platform/Text.h"

namespace kv {

namespace {

// One counter serves all three kinds of subscription, so an id is not reused between options or
// models. The first id is 1.
std::atomic<SubscriptionId> gLastId{0};

const char* KindText(OptionKind k) {
  switch (k) {
    case OptionKind::CheckBox:
      return "check box";
    case OptionKind::ButtonEdit:
    case OptionKind::TextEdit:
      return "text edit";
    case OptionKind::SpinEdit:
      return "spin edit";
    case OptionKind::TimeEdit:
      return "time edit";
    case OptionKind::DateEdit:
      return "date edit";
    case OptionKind::CheckList:
      return "check list";
    case OptionKind::RadioGroup:
      return "radio group";
    case OptionKind::Memo:
      return "memo";
    case OptionKind::JobList:
      return "job list";
  }
  return "?";
}

// The time of day of a date-time value, whole milliseconds.
TDateTime TimeOfDay(TDateTime t) {
  // The whole days and the sign are dropped: 1.75 gives 0.75 and -1.25 gives 0.25.
  double frac = std::fabs(t - std::trunc(t));
  double ms = std::round(frac * kMsPerDay);
  // Rounding can reach a full day: 0.999999999 is 86399999.9 ms, rounds to 86400000 and becomes 0,
  // midnight.
  if (ms >= kMsPerDay) ms = 0;
  return ms / kMsPerDay;
}

}  // namespace

Option::Option(const OptionSpec& entry) : spec_(&entry) {
  list_.Name = entry.name;
  list_.AllowGrayed = false;
  for (const std::string& item : entry.items) list_.Add(item);
  tag_ = entry.tag;
  caption_ = entry.caption;
  hint_ = entry.hintToken;
  // The space goes in only when there is a hint token before it.
  if (!entry.grayedMeaning.empty()) hint_ += (hint_.empty() ? "" : " ") + entry.grayedMeaning;
  state_ = entry.designState;
  text_ = entry.designText;
  value_ = entry.designValue;
  date_ = entry.designDate;
  time_ = entry.designTime;
  // For a radio group the design value is the index of the chosen item; other kinds hold -1.
  itemIndex_ = entry.kind == OptionKind::RadioGroup ? static_cast<int>(entry.designValue) : -1;
}

void Option::RequireKind(OptionKind k, const char* what) const {
  // TextEdit here stands for any kind IsTextEdit accepts, and SpinEdit also admits JobList, whose
  // height is stored in value_.
  bool ok = Kind() == k || (k == OptionKind::TextEdit && IsTextEdit()) ||
            (k == OptionKind::SpinEdit && Kind() == OptionKind::JobList);
  if (!ok)
    throw std::logic_error(std::string("option ") + Name() + " is a " + KindText(Kind()) + ", not a " +
                           KindText(k) + " (" + what + ")");
}

void Option::Changed() {
  // Copies, so that a handler may subscribe or unsubscribe while the event runs; most
  // options have none (and a run changes its display fields at every file).
  if (!handlers_.empty()) {
    // The shared pointers keep a handler alive while it runs, even if it unsubscribes itself. One
    // removed during the event is still called in this round.
    auto handlers = handlers_;
    for (auto& h : handlers) (*h.second)(*this);
  }
  // The model's subscribers come last, so they see what the option's own handlers have already
  // adjusted.
  if (model_) model_->Notify(*this);
}

void Option::AppearanceChanged() {
  // Copied for the same reason as in Changed.
  auto handlers = appearance_;
  for (auto& h : handlers) (*h.second)(*this);
}

void Option::SetEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  AppearanceChanged();
}

void Option::SetHint(std::string h) {
  if (hint_ == h) return;
  hint_ = std::move(h);
  AppearanceChanged();
}

void Option::SetCaption(std::string c) {
  if (caption_ == c) return;
  caption_ = std::move(c);
  AppearanceChanged();
}

void Option::SetStyle(CaptionStyle st) {
  if (style_ == st) return;
  style_ = st;
  AppearanceChanged();
}

SubscriptionId Option::SubscribeAppearance(OptionHandler handler) {
  SubscriptionId id = ++gLastId;
  appearance_.emplace_back(id, std::make_shared<OptionHandler>(std::move(handler)));
  return id;
}

void Option::UnsubscribeAppearance(SubscriptionId id) {
  std::erase_if(appearance_, [id](const auto& h) { return h.first == id; });
}

SubscriptionId Option::Subscribe(OptionHandler handler) {
  SubscriptionId id = ++gLastId;
  handlers_.emplace_back(id, std::make_shared<OptionHandler>(std::move(handler)));
  return id;
}

void Option::Unsubscribe(SubscriptionId id) {
  std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
}

bool Option::Checked() const { return State() == CheckState::Checked; }

void Option::SetChecked(bool on) { SetState(on ? CheckState::Checked : CheckState::Unchecked); }

CheckState Option::State() const {
  RequireKind(OptionKind::CheckBox, "State");
  return state_;
}

void Option::SetState(CheckState s) {
  RequireKind(OptionKind::CheckBox, "State");
  // A two-state box ignores grayed without an error and keeps its state.
  if (s == CheckState::Grayed && !AllowGrayed()) return;
  if (state_ == s) return;
  state_ = s;
  Changed();
}

// Sets grayed even where the catalogue does not allow it, the one difference from SetState.
void Option::SetStateForced(CheckState s) {
  RequireKind(OptionKind::CheckBox, "State");
  if (state_ == s) return;
  state_ = s;
  Changed();
}

std::string Option::Text() const {
  switch (Kind()) {
    case OptionKind::ButtonEdit:
    case OptionKind::TextEdit:
      return text_;
    case OptionKind::SpinEdit:
    case OptionKind::JobList:
      return std::to_string(value_);
    case OptionKind::DateEdit:
      return date_ == kNoDate ? std::string() : DateToStr(date_);
    case OptionKind::TimeEdit:
      return TimeToStr(time_);
    case OptionKind::Memo: {
      std::string t = lines_.Text();
      if (t.size() >= 2) t.resize(t.size() - 2);  // no line break after the last line
      return t;
    }
    case OptionKind::CheckBox:
      return caption_;
    case OptionKind::RadioGroup:
      // With no item chosen (-1) the text is empty.
      if (itemIndex_ >= 0 && itemIndex_ < static_cast<int>(spec_->items.size()))
        return spec_->items[static_cast<std::size_t>(itemIndex_)];
      return {};
    case OptionKind::CheckList:
      break;
  }
  return {};
}

bool Option::TextIs(std::string_view value) const {
  // Compares in place, so no copy of a long text is made; the other kinds have to be formatted
  // first.
  if (Kind() == OptionKind::ButtonEdit || Kind() == OptionKind::TextEdit) return text_ == value;
  return Text() == value;
}

void Option::SetText(std::string_view text) {
  // Cleared before the comparison below, so that setting the same text again drops it too.
  unreadableSealed_.clear();
  if (Kind() == OptionKind::Memo) {
    StringList l;
    l.SetText(text);
    SetLines(l);
    return;
  }
  RequireKind(OptionKind::TextEdit, "Text");
  if (text_ == text) return;
  text_.assign(text);  // into the capacity the text already has
  Changed();
}

long long Option::Value() const {
  RequireKind(OptionKind::SpinEdit, "Value");
  return value_;
}

void Option::SetValue(long long v) {
  RequireKind(OptionKind::SpinEdit, "Value");
  if (value_ == v) return;
  value_ = v;
  Changed();
}

TDateTime Option::Date() const {
  RequireKind(OptionKind::DateEdit, "Date");
  return date_;
}

void Option::SetDate(TDateTime d) {
  RequireKind(OptionKind::DateEdit, "Date");
  // NaN is unequal to itself, so it would pass the equality test each time and report a change
  // without end.
  if (std::isnan(d) || std::isinf(d)) return;
  if (date_ == d) return;
  date_ = d;
  Changed();
}

TDateTime Option::Time() const {
  RequireKind(OptionKind::TimeEdit, "Time");
  return time_;
}

void Option::SetTime(TDateTime t) {
  RequireKind(OptionKind::TimeEdit, "Time");
  if (std::isnan(t) || std::isinf(t)) return;
  // Reduced before the comparison, so 1.5 counts as no change when the time is already 0.5.
  TDateTime v = TimeOfDay(t);
  if (time_ == v) return;
  time_ = v;
  Changed();
}

const CheckList& Option::Items() const {
  RequireKind(OptionKind::CheckList, "Items");
  return list_;
}

bool Option::HasEditValue() const {
  RequireKind(OptionKind::CheckList, "EditValue");
  return hasEditValue_;
}

std::uint32_t Option::EditValue() const {
  RequireKind(OptionKind::CheckList, "EditValue");
  std::uint32_t mask = 0;
  // The mask has 32 bits, and a shift by 32 or more is undefined. Items 0 and 2 checked give 1 + 4
  // = 5.
  for (int i = 0; i < list_.Count() && i < 32; ++i)
    if (list_.Checked(i)) mask |= 1u << i;
  return mask;
}

void Option::SetEditValue(std::uint32_t mask) {
  RequireKind(OptionKind::CheckList, "EditValue");
  // Bits beyond the items are dropped, as the check list keeps only its items.
  bool changed = !hasEditValue_;
  for (int i = 0; i < list_.Count() && i < 32; ++i) {
    CheckState s = (mask >> i) & 1u ? CheckState::Checked : CheckState::Unchecked;
    if (list_.State(i) != s) {
      list_.SetState(i, s);
      changed = true;
    }
  }
  hasEditValue_ = true;
  // One event for the whole mask, however many items changed. A list that had no value reports a
  // change even for mask 0, because "no value" and 0 are different states.
  if (changed) Changed();
}

void Option::ClearEditValue() {
  RequireKind(OptionKind::CheckList, "EditValue");
  // Must be worked out before the items are unchecked, or the old mask would be lost.
  bool changed = hasEditValue_ || EditValue() != 0;
  for (auto& item : list_.Items) item.state = CheckState::Unchecked;
  hasEditValue_ = false;
  if (changed) Changed();
}

bool Option::ItemChecked(int i) const {
  RequireKind(OptionKind::CheckList, "ItemChecked");
  return i >= 0 && i < list_.Count() && list_.Checked(i);
}

void Option::SetItemChecked(int i, bool on) {
  RequireKind(OptionKind::CheckList, "ItemChecked");
  if (i < 0 || i >= list_.Count() || i >= 32) return;
  std::uint32_t mask = EditValue();
  if (on)
    mask |= 1u << i;
  else
    mask &= ~(1u << i);
  // Passing through SetEditValue gives the list a value: unchecking an item of a list without one
  // leaves it at 0, no longer at "no value".
  SetEditValue(mask);
}

int Option::ItemIndex() const {
  RequireKind(OptionKind::RadioGroup, "ItemIndex");
  return itemIndex_;
}

void Option::SetItemIndex(int i) {
  RequireKind(OptionKind::RadioGroup, "ItemIndex");
  // -1 is allowed and means no choice; other indexes outside the items are ignored.
  if (i < -1 || i >= static_cast<int>(spec_->items.size())) return;
  if (itemIndex_ == i) return;
  itemIndex_ = i;
  Changed();
}

const StringList& Option::Lines() const {
  RequireKind(OptionKind::Memo, "Lines");
  return lines_;
}

void Option::SetLines(const StringList& lines) {
  RequireKind(OptionKind::Memo, "Lines");
  if (lines_ == lines) return;
  lines_ = lines;
  Changed();
}

void Option::ResetToDesign() {
  // Set before the value, so that handlers called by the setters below already see the design tag.
  // The tag itself raises no event.
  tag_ = spec_->tag;
  switch (Kind()) {
    case OptionKind::CheckBox:
      SetState(spec_->designState);
      break;
    case OptionKind::ButtonEdit:
    case OptionKind::TextEdit:
      SetText(spec_->designText);
      break;
    case OptionKind::SpinEdit:
    case OptionKind::JobList:
      SetValue(spec_->designValue);
      break;
    case OptionKind::DateEdit:
      SetDate(spec_->designDate);
      break;
    case OptionKind::TimeEdit:
      SetTime(spec_->designTime);
      break;
    case OptionKind::CheckList:
      ClearEditValue();
      break;
    case OptionKind::RadioGroup:
      SetItemIndex(static_cast<int>(spec_->designValue));
      break;
    case OptionKind::Memo:
      SetLines(StringList());
      break;
  }
}

OptionModel::OptionModel() : OptionModel(OptionCatalog::Instance()) {}

OptionModel::OptionModel(const OptionCatalog& catalog) : catalog_(&catalog) {
  options_.reserve(catalog.Specs().size());
  for (const OptionSpec& entry : catalog.Specs()) {
    auto o = std::make_unique<Option>(entry);
    // Set only after construction, so building the model raises no events. The pointer ties the
    // option to this model's address.
    o->model_ = this;
    // The raw pointer stays valid after the move below, because moving a unique_ptr does not move
    // the Option it owns.
    byName_.emplace(entry.name, o.get());
    options_.push_back(std::move(o));
  }
}

Option* OptionModel::Find(std::string_view name) {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

const Option* OptionModel::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

Option& OptionModel::Opt(std::string_view name) {
  Option* o = Find(name);
  // Opt is for names that must exist; use Find, which gives null, where a name may be unknown.
  if (!o) throw std::out_of_range("no job option " + std::string(name));
  return *o;
}

const Option& OptionModel::Opt(std::string_view name) const {
  const Option* o = Find(name);
  if (!o) throw std::out_of_range("no job option " + std::string(name));
  return *o;
}

SubscriptionId OptionModel::SubscribeAll(OptionHandler handler) {
  SubscriptionId id = ++gLastId;
  allHandlers_.emplace_back(id, std::make_shared<OptionHandler>(std::move(handler)));
  return id;
}

void OptionModel::UnsubscribeAll(SubscriptionId id) {
  std::erase_if(allHandlers_, [id](const auto& h) { return h.first == id; });
}

void OptionModel::Notify(Option& o) {
  // Copies, so that a handler may subscribe or unsubscribe while the event runs; a
  // single one without a list of its own.
  if (allHandlers_.empty()) return;
  if (allHandlers_.size() == 1) {
    // This copy keeps the handler alive if it unsubscribes itself during the call.
    const std::shared_ptr<OptionHandler> only = allHandlers_.front().second;
    (*only)(o);
    return;
  }
  auto handlers = allHandlers_;
  for (auto& h : handlers) (*h.second)(o);
}

void OptionModel::ResetToDesign() {
  // Options are reset one by one in catalogue order, each with its own events, so a handler can
  // meet a model that is only partly reset.
  for (auto& o : options_) o->ResetToDesign();
}

}  // namespace kv
