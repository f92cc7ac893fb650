#pragma once
// The labelled editors of the job options, bound to the option model in both
// directions: a change in an editor sets its option, a change of the option (a job
// load, a switch, a preset, a page rule) shows in the editor. The model's appearance
// event carries Enabled, Hint, Caption and the caption style into the editor: a check
// box shows the caption as its own text, every other editor as its label caption
// (LabelCaption, at the label's default place lpLeftCenter).
//
// What an editor does beyond its value (a click on a check box, a button of a button
// edit, a right-click, the keys "+", "-" and "#" on check boxes) is handed to the
// window through the hooks below.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "jobs/options/OptionModel.h"

namespace kv {

class LabelledEditor;

// How an editor of a form shows its caption: as usual, in bold as the heading of its
// group (check boxes), or not at all (headings or the row say what it is; the caption
// goes to the hint).
enum class CaptionRole { Normal, GroupTitle, Hidden };

class OptionBinder : public QObject {
  Q_OBJECT

 public:
  explicit OptionBinder(OptionModel& model, QObject* parent = nullptr);
  ~OptionBinder() override;

  // The labelled editor of the option's kind, named after the option, showing its
  // value and appearance; null for the kinds that have no editor of their own (the job
  // list).
  QWidget* CreateEditor(Option& o, QWidget* parent);
  QWidget* Editor(const std::string& name) const;
  LabelledEditor* Labelled(const std::string& name) const;
  // The option an editor (or a part inside it) belongs to; null for other widgets.
  Option* OptionOf(QWidget* widget) const;
  // Every editor shows its option's value and appearance again.
  void RefreshAll();
  void RefreshEnabled();
  void SetCaptionRole(const std::string& name, CaptionRole role);
  CaptionRole CaptionRoleOf(const std::string& name) const;
  // The login passwords shown in clear or masked (the label "[Passwort]").
  void SetPasswordsShown(bool shown);
  // The caption an option's editor shows: the model's, else the layout's.
  static std::string ShownCaption(const Option& o);
  static std::string ShownHint(const Option& o);

  // A check box was clicked (mouse or space), after its state changed.
  std::function<void(Option&)> OnClick;
  // A button of a button edit (index from 0).
  std::function<void(Option&, int)> OnButtonClick;
  // A right-click on an editor.
  std::function<void(Option&)> OnContextPopup;
  // The user changed the option in its editor (not a load, a switch or a rule).
  std::function<void(Option&)> OnUserEdit;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Binding {
    QPointer<QWidget> widget;
    LabelledEditor* editor = nullptr;
    SubscriptionId appearance = 0;
    CaptionRole role = CaptionRole::Normal;
  };
  void ToEditor(Option& o);
  void FromEditor(Option& o);
  void ApplyAppearance(Option& o);
  // The editor enabled or disabled; a disabled editor's focus waits where the page does
  // not scroll, and comes back when the editor is enabled again.
  void SetEditorEnabled(QWidget* w, bool enabled);
  void Bind(Option& o, QWidget* widget, LabelledEditor* editor);
  // The editor of the option's kind with the wiring of that kind; both null for the
  // kinds without an editor.
  struct Made {
    QWidget* widget = nullptr;
    LabelledEditor* editor = nullptr;
  };
  Made MakeEditor(Option& o, QWidget* parent);
  Made MakeCheckBox(Option& o, QWidget* parent);
  Made MakeSpinEdit(const OptionSpec& entry, QWidget* parent);
  Made MakeCheckList(const OptionSpec& entry, QWidget* parent);
  const Binding* Find(const Option& o) const;

  // The fields the engine rewrites for every file (current folder, file, target) are
  // shown when events are next processed, not once per file: laying out their text on
  // every file cost a fifth of an unchanged run.
  void Changed(Option& o);
  void FlushDeferred();

  OptionModel& model_;
  SubscriptionId subscription_ = 0;
  std::vector<Option*> deferred_;
  bool flushQueued_ = false;
  std::unordered_map<const Option*, Binding> bindings_;
  std::unordered_map<const QWidget*, Option*> byWidget_;
  // An editor is being filled from its option: its change must not write back.
  bool filling_ = false;
  // The focus of an editor that a lock disabled, and where it waits meanwhile.
  QPointer<QWidget> parkedFocus_;
  QPointer<QWidget> parkedAt_;
};

}  // namespace kv
