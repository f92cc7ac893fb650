#pragma once
// The job option set as a model: one Option per catalogue entry, holding the value the
// option control shows, its Tag, caption, hint and enabled state. The engine, the
// scheduler, the switches, the job variables and (later) the window editors read and
// set options here by name.
//
// Every setter that changes a value fires the option's change event, also when the
// program sets it (a job load included); setting the value it already has fires
// nothing. Handlers may set other options; they run on the caller's thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "jobs/options/OptionCatalog.h"
#include "jobs/options/OptionKinds.h"
#include "platform/CheckList.h"
#include "platform/DateTime.h"
#include "platform/StringList.h"
#include "platform/Text.h"

namespace kv {

class Option;
using OptionHandler = std::function<void(Option&)>;
using SubscriptionId = std::uint64_t;

class Option {
 public:
  explicit Option(const OptionSpec& entry);
  Option(const Option&) = delete;
  Option& operator=(const Option&) = delete;

  const OptionSpec& Spec() const { return *spec_; }
  const std::string& Name() const { return spec_->name; }
  OptionKind Kind() const { return spec_->kind; }
  bool IsCheckBox() const { return Kind() == OptionKind::CheckBox; }
  // A button or text edit (the editors whose Text is their value).
  bool IsTextEdit() const { return Kind() == OptionKind::ButtonEdit || Kind() == OptionKind::TextEdit; }

  // Check boxes. Checked is State() == Checked; SetChecked(false) also clears grayed.
  // SetState(Grayed) on a box that does not allow grayed changes nothing.
  // Misuse (another kind) throws std::logic_error, as do the other typed accessors.
  bool Checked() const;
  void SetChecked(bool on);
  CheckState State() const;
  void SetState(CheckState s);
  // The program may gray a box that the user cannot gray (the rate unit's cycle).
  void SetStateForced(CheckState s);
  bool AllowGrayed() const { return spec_->allowGrayed; }
  bool Grayed() const { return State() == CheckState::Grayed; }

  // Text of a button or text edit. For the other kinds Text() gives the shown text:
  // the number of a spin edit, the date (empty for no date) or time in the locale's
  // format, the memo's lines joined by CR LF, the caption of a check box, the chosen
  // item of the radio group; SetText is for text edits and memos only.
  std::string Text() const;
  // Text() == value, without making a copy of a text edit's text.
  bool TextIs(std::string_view value) const;
  void SetText(std::string_view text);
  bool IsPassword() const { return spec_->password; }
  // A stored protected password that this user's key cannot open: kept as it was
  // stored, so that a save writes it back rather than an empty field. SetText drops it.
  const std::string& UnreadableSealed() const { return unreadableSealed_; }
  void KeepUnreadableSealed(std::string sealed) { unreadableSealed_ = std::move(sealed); }
  char PasswordChar() const { return spec_->passwordChar ? spec_->passwordChar : '*'; }

  // Spin edit (also the job list's height).
  long long Value() const;
  void SetValue(long long v);

  // Date edit; kNoDate for no date.
  TDateTime Date() const;
  void SetDate(TDateTime d);
  bool HasDate() const { return Date() != kNoDate; }
  // Time edit: a fraction of a day (the date part is dropped).
  TDateTime Time() const;
  void SetTime(TDateTime t);

  // Check list: the items with their check marks; EditValue is the bit mask (bit i for
  // item i). A list that was never given a value has no EditValue (stored empty).
  const CheckList& Items() const;
  bool HasEditValue() const;
  std::uint32_t EditValue() const;  // 0 when it has none
  void SetEditValue(std::uint32_t mask);
  void ClearEditValue();  // back to "no value"
  bool ItemChecked(int i) const;
  void SetItemChecked(int i, bool on);

  // Radio group: the chosen item (-1 for none); the item captions are Spec().items.
  int ItemIndex() const;
  void SetItemIndex(int i);

  // Memo.
  const StringList& Lines() const;
  void SetLines(const StringList& lines);

  // Tag: the design default of check boxes, a series number, the grouping mode of
  // OptGrpPfad. Setting it fires no change event.
  int Tag() const { return tag_; }
  void SetTag(int t) { tag_ = t; }
  // Not negative: the option takes part in change tracking.
  bool Tracked() const { return tag_ >= 0; }

  // Enabled, Hint and Caption fire the appearance event (not the change event).
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool e);
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string h);
  // The text beside a check box, or the attached label of an editor.
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string c);
  const std::string& LabelCaption() const { return caption_; }
  // Caption of a check box in bold or italic (AXX shows its state so).
  enum class CaptionStyle { Normal, Bold, Italic };
  CaptionStyle Style() const { return style_; }
  void SetStyle(CaptionStyle st);

  // Back to the design value of the catalogue (fires the change event when it changes).
  void ResetToDesign();

  // Change event: every change of the value. Returns an id for Unsubscribe.
  SubscriptionId Subscribe(OptionHandler handler);
  void Unsubscribe(SubscriptionId id);
  bool HasSubscribers() const { return !handlers_.empty(); }
  // What the editor shows besides the value changed (caption, hint, enabled, style).
  SubscriptionId SubscribeAppearance(OptionHandler handler);
  void UnsubscribeAppearance(SubscriptionId id);

 private:
  friend class OptionModel;
  void Changed();
  void AppearanceChanged();
  void RequireKind(OptionKind k, const char* what) const;

  const OptionSpec* spec_;
  class OptionModel* model_ = nullptr;
  CheckState state_ = CheckState::Unchecked;
  std::string text_;
  std::string unreadableSealed_;
  long long value_ = 0;
  TDateTime date_ = kNoDate;
  TDateTime time_ = 0.0;
  CheckList list_;
  bool hasEditValue_ = false;
  int itemIndex_ = -1;
  StringList lines_;
  int tag_ = 0;
  bool enabled_ = true;
  std::string hint_;
  std::string caption_;
  CaptionStyle style_ = CaptionStyle::Normal;
  std::vector<std::pair<SubscriptionId, std::shared_ptr<OptionHandler>>> handlers_;
  std::vector<std::pair<SubscriptionId, std::shared_ptr<OptionHandler>>> appearance_;
};

class OptionModel {
 public:
  // Every option of the catalogue, with its design values.
  OptionModel();
  explicit OptionModel(const OptionCatalog& catalog);
  OptionModel(const OptionModel&) = delete;
  OptionModel& operator=(const OptionModel&) = delete;

  const OptionCatalog& Catalog() const { return *catalog_; }

  // Case-insensitive look-up (INI keys, switches, "mvar_" names); nullptr when unknown.
  Option* Find(std::string_view name);
  const Option* Find(std::string_view name) const;
  // As Find; an unknown name is misuse and throws std::out_of_range.
  Option& Opt(std::string_view name);
  const Option& Opt(std::string_view name) const;
  Option& operator[](std::string_view name) { return Opt(name); }

  // All options in catalogue order.
  std::size_t Count() const { return options_.size(); }
  Option& At(std::size_t i) { return *options_.at(i); }
  const Option& At(std::size_t i) const { return *options_.at(i); }
  auto begin() { return options_.begin(); }
  auto end() { return options_.end(); }
  auto begin() const { return options_.cbegin(); }
  auto end() const { return options_.cend(); }

  // Short forms for the engine.
  bool Checked(std::string_view name) const { return Opt(name).Checked(); }
  CheckState State(std::string_view name) const { return Opt(name).State(); }
  std::string Text(std::string_view name) const { return Opt(name).Text(); }
  long long Value(std::string_view name) const { return Opt(name).Value(); }
  TDateTime Date(std::string_view name) const { return Opt(name).Date(); }
  TDateTime Time(std::string_view name) const { return Opt(name).Time(); }
  std::uint32_t EditValue(std::string_view name) const { return Opt(name).EditValue(); }
  int ItemIndex(std::string_view name) const { return Opt(name).ItemIndex(); }
  void SetChecked(std::string_view name, bool on) { Opt(name).SetChecked(on); }
  void SetState(std::string_view name, CheckState s) { Opt(name).SetState(s); }
  void SetText(std::string_view name, std::string t) { Opt(name).SetText(std::move(t)); }
  void SetValue(std::string_view name, long long v) { Opt(name).SetValue(v); }
  void SetDate(std::string_view name, TDateTime d) { Opt(name).SetDate(d); }
  void SetTime(std::string_view name, TDateTime t) { Opt(name).SetTime(t); }
  void SetEditValue(std::string_view name, std::uint32_t m) { Opt(name).SetEditValue(m); }
  void SetItemIndex(std::string_view name, int i) { Opt(name).SetItemIndex(i); }

  // Program-wide options (stored in "common"); everything else is a job option.
  bool IsProgramWide(const Option& o) const { return catalog_->IsProgramWide(o.Name()); }

  // A handler for changes of any option (after the option's own handlers).
  SubscriptionId SubscribeAll(OptionHandler handler);
  void UnsubscribeAll(SubscriptionId id);

  // Every option back to its design value and Tag.
  void ResetToDesign();

 private:
  friend class Option;
  void Notify(Option& o);

  const OptionCatalog* catalog_;
  std::vector<std::unique_ptr<Option>> options_;
  // By name, its case not counting; the keys are the catalogue's names.
  std::unordered_map<std::string_view, Option*, AnsiTextHash, AnsiTextEqual> byName_;
  std::vector<std::pair<SubscriptionId, std::shared_ptr<OptionHandler>>> allHandlers_;
};

}  // namespace kv
