#pragma once
// The markup of the run-time input dialog: a tagged text that names the title, the
// introduction, info labels and up to nine fields of each kind with their captions,
// initial values and bounds (for example "<I1>Tag</I1><I1=>3</I1=>"). Reading it
// yields the form's layout in pixels; the window layer only builds what it is told.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/NumberFormat.h"
#include "platform/DateTime.h"

namespace kv {

// The values a dialog keeps between calls, slots 1 to 9 (slot 0 is unused).
struct XDialogValues {
  std::array<std::string, 10> texts;
  std::array<std::string, 10> memos;
  std::array<int, 10> integers{};
  std::array<Currency, 10> amounts{};
  std::array<TDateTime, 10> dates{};
  std::array<TDateTime, 10> times{};
  std::array<bool, 10> booleans{};
};

// The kind letters: L label, S text, M memo, I integer, C amount, D date, Z time,
// B check box, X row break.
struct XDialogField {
  char kind = 'X';
  int slot = 0;          // the kept-value slot (1 to 9); the label's count for L
  std::string name;      // "S1", "L2", "B7" ...
  std::string caption;   // the editor's caption, or the label's text
  std::string boxText;   // the text beside a check box
  std::string font;      // a label's font name from <FONT>, empty for the default
  bool hasMin = false, hasMax = false;
  double minValue = 0, maxValue = 0;  // integer and amount bounds
  int left = 0, top = 0, width = 0, height = 0;
};

struct XDialogLayout {
  std::string title;
  XDialogField intro;  // kind 'L', slot 0
  std::vector<XDialogField> fields;
  int buttonTop = 0;
  int width = 0, height = 0;  // the form's client size
  int fieldCount = 0;         // editors, labels and check boxes found (for Enter)
};

struct XLabelSize {
  int width = 0, height = 0;
};
// Measures a label's text (lines separated by CR LF) in the named font ("" the default).
using XLabelMeasure = std::function<XLabelSize(const std::string& text, const std::string& font)>;
// A rough measure for hosts without fonts: 7 pixels per character, 16 per line.
XLabelSize XRoughLabelSize(const std::string& text, const std::string& font);

// The pixel sizes of the buttons the form ends with.
inline constexpr int kXButtonWidth = 75;
inline constexpr int kXButtonHeight = 25;

// Gives unnumbered tags their numbers in the order in which they appear; numbers the
// author wrote are kept.
std::string XDialogNumberTags(std::string_view markup);
// The text between the first "<tag>" and the first "</tag>" (any case); false when
// either is missing, the closing tag comes first, or the content is "_".
bool XTagContent(std::string_view markup, std::string_view tag, std::string& content);
// A label text after the <FONT>, <BR> and <TAB> rules; the font name goes to font.
std::string XLabelText(std::string_view text, std::string& font);
// The date a value tag sets, or keep when the text holds no date word.
TDateTime XDateValue(std::string_view text, TDateTime today, TDateTime keep);
// The integer a value tag sets ("year", "month", "day" or a number, else 0).
int XIntegerValue(std::string_view text, TDateTime today);

// Reads the (not yet numbered) markup: numbers it, applies the value tags to the
// kept values when loadValues is set, and lays the form out.
XDialogLayout XDialogBuild(std::string_view markup, bool loadValues, XDialogValues& values,
                           const XLabelMeasure& measure, TDateTime now);

}  // namespace kv
