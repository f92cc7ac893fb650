#pragma once
// What the option pages show besides the options themselves: the read-only copies and
// expansions of the path fields, the mode panel, the unit labels of the run display,
// the job selector of the menu bar and the job-name caption. The page rules write it;
// the window paints it when OnChanged names a field.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>


namespace kv {

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// Colours of the pages.
inline constexpr Rgb kFocusColor{206, 224, 247};  // a focused check box or check list
inline constexpr Rgb kPageColor{169, 203, 247};   // the same after it lost the focus
inline constexpr Rgb kBlockHintColor{0, 255, 255};  // hint window of the block-size displays

class PageDisplay {
 public:
  // Fields by their control names: "SuchPfad2", "ZielPfad2", "ArchivPfad12",
  // "ArchivPfad22", "VersionPfad2", "AktArchiv", "AktArchiv2", "AktVersion",
  // "SuchDatei2", "FilterDatei2", "Progstartzeit2", "JobStartzeit2", "Auftrag2"; the
  // labels of the run display as "doitFile.Label", "doitByte.Label", "copyByte.Label".
  const std::string& Text(std::string_view field) const;
  void SetText(std::string_view field, std::string text);

  // The mode panel Panel1 and the image of the status item Status1.
  Rgb ModeColor() const { return modeColor_; }
  int ModeImage() const { return modeImage_; }
  void SetMode(Rgb color, int image);

  // The password fields of the login page show their text (else they mask it).
  bool PasswordsShown() const { return passwordsShown_; }
  void SetPasswordsShown(bool shown);

  // The toolbar job selector Auftragsauswahl: the job list's items and position.
  const std::vector<std::string>& JobSelectorItems() const { return selectorItems_; }
  int JobSelectorIndex() const { return selectorIndex_; }
  void SetJobSelector(std::vector<std::string> items, int index);

  // Called with the field's name ("Panel1" for the mode, "Passwords", "Auftragsauswahl")
  // after it changed.
  std::function<void(const std::string&)> OnChanged;

 private:
  void Notify(const std::string& field);

  std::map<std::string, std::string, std::less<>> texts_;
  Rgb modeColor_{204, 255, 204};
  int modeImage_ = 7;
  bool passwordsShown_ = false;
  std::vector<std::string> selectorItems_;
  int selectorIndex_ = -1;
};

}  // namespace kv
