/*
 * Gives table tests one list of the labelled editor classes, each entry pairing the class name
 * with a function that creates it. A test walks AllEditorKinds, calls make with a parent and works
 * on through the LabelledEditor pointer.
 */
#pragma once
// Makes each labelled editor class by name, for table tests over the whole family.
#include <functional>
#include <string>
#include <vector>

#include "controls/kvlbledt.h"

namespace kv::test {

struct EditorKind {
  std::string name;
  // Each call makes a new editor with new and hands the parent to its constructor.
  std::function<kv::LabelledEditor*(QWidget* parent)> make;
};

inline const std::vector<EditorKind>& AllEditorKinds() {
  using namespace kv;
// The name and the created type come from the same macro argument, so they cannot drift apart.
#define KV_KIND(T) EditorKind{#T, [](QWidget* p) -> LabelledEditor* { return new T(p); }}
  // Built on the first call and shared by later ones, so the returned reference stays valid.
  static const std::vector<EditorKind> kinds{
      KV_KIND(TkvLabel),          KV_KIND(TkvTextEdit),          KV_KIND(TkvMaskEdit),
      KV_KIND(TkvButtonEdit),     KV_KIND(TkvDateEdit),          KV_KIND(TkvTimeEdit),
      KV_KIND(TkvSpinEdit),       KV_KIND(TkvCalcEdit),          KV_KIND(TkvCurrencyEdit),
      KV_KIND(TkvHyperLinkEdit),  KV_KIND(TkvPopupEdit),         KV_KIND(TkvBlobEdit),
      KV_KIND(TkvMRUEdit),        KV_KIND(TkvComboBox),          KV_KIND(TkvImageComboBox),
      KV_KIND(TkvLookupComboBox), KV_KIND(TkvExtLookupComboBox), KV_KIND(TkvColorComboBox),
      KV_KIND(TkvFontNameComboBox), KV_KIND(TkvCheckComboBox),   KV_KIND(TkvShellComboBox),
      KV_KIND(TkvListBox),        KV_KIND(TkvCheckListBox),      KV_KIND(TkvMemo),
      KV_KIND(TkvRichEdit),       KV_KIND(TkvImage),             KV_KIND(TkvCheckBox),
      KV_KIND(TkvRadioButton),    KV_KIND(TkvCheckGroup),        KV_KIND(TkvRadioGroup),
      KV_KIND(TkvNavigator),      KV_KIND(TkvProgressBar),       KV_KIND(TkvTrackBar),
  };
#undef KV_KIND
  return kinds;
}

}  // namespace kv::test
