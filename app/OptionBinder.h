#pragma once
// Plain Qt editors for the job options, bound to the option model in both directions:
// a change in the editor sets the option, a change of the option (by a load, a switch,
// a rule) shows in the editor. The labelled editors can replace these editors later
// without touching the model.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <unordered_map>

#include "jobs/OptionModel.h"

namespace kv {

class OptionBinder : public QObject {
  Q_OBJECT

 public:
  explicit OptionBinder(OptionModel& model, QObject* parent = nullptr);
  ~OptionBinder() override;

  // The editor of the option's kind, named after the option, showing its value; null
  // for the kinds that have no editor of their own (the job list).
  QWidget* CreateEditor(Option& o, QWidget* parent);
  QWidget* Editor(const std::string& name) const;
  // Every editor shows its option's value and enabled state again.
  void RefreshAll();
  void RefreshEnabled();

 private:
  void ToEditor(Option& o);
  void Bind(Option& o, QWidget* editor);

  OptionModel& model_;
  SubscriptionId subscription_ = 0;
  std::unordered_map<const Option*, QPointer<QWidget>> editors_;
  // An editor is being filled from its option: its signals must not write back.
  bool filling_ = false;
};

}  // namespace kv
