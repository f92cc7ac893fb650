/*
 * Builds the markup of the seconds dialog from a time span and reads finished dialogs back into
 * plain structs, field by field; the field numbers in the markup and in the getters have to agree.
 */
#include "app/InputDialogs.h"

namespace kv {

std::string SecondsDialogMarkup(const DhmsParts& p) {
  return "<T0>Zeit in Sekunden umrechnen</T0>"
         "    <I1>Tag</I1> <I1(>0</I1(> <I1)>999</I1)>    <I1=>" + std::to_string(p.days) + "</I1=>"
         "<X> <I2>Std</I2> <I2(>0</I2(> <I2)>9999</I2)>   <I2=>" + std::to_string(p.hours) + "</I2=>"
         "<X> <I3>Min</I3> <I3(>0</I3(> <I3)>99999</I3)>  <I3=>" + std::to_string(p.minutes) + "</I3=>"
         "<X> <I4>Sek</I4> <I4(>0</I4(> <I4)>999999</I4)> <I4=>" + std::to_string(p.seconds) + "</I4=>";
}

// Index n reads field In of SecondsDialogMarkup: the hours go out as I2 and come back through
// GetInteger(2).
DhmsParts SecondsFromDialog(const tXdialog& d) {
  DhmsParts p;
  p.days = d.GetInteger(1);
  p.hours = d.GetInteger(2);
  p.minutes = d.GetInteger(3);
  p.seconds = d.GetInteger(4);
  return p;
}

LinkChoices LinkChoicesFromDialog(const tXdialog& d) {
  LinkChoices c;
  c.desktop = d.GetBoolean(1);
  c.userStartup = d.GetBoolean(2);
  c.commonStartup = d.GetBoolean(3);
  c.timeMode = d.GetBoolean(4);
  c.runNow = d.GetBoolean(5);
  c.tray = d.GetBoolean(6);
  c.clipboard = d.GetBoolean(7);
  c.clipboardStart = d.GetBoolean(8);
  c.applicationMenu = d.GetBoolean(9);
  return c;
}

// xDialog is tested at each call, so a later call can return another dialog: fetch it anew instead
// of keeping the reference.
tXdialog& InputDialog() {
  static tXdialog own;
  return xDialog ? *xDialog : own;
}

}  // namespace kv
