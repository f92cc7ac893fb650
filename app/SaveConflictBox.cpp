/*
 * Words the question about a save conflict, asks it and records it with its answer in the message
 * list. AskSaveConflict starts with Overwrite, which stands when no box can be shown; otherwise
 * the clicked button decides.
 */
#include "app/SaveConflictBox.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include "foundation/FoundationLists.h"
#include "foundation/MessageLog.h"
#include "foundation/SilentMode.h"

namespace kv {

namespace {
// Keeps the box at a bounded height however many settings are in conflict.
constexpr std::size_t kNamedAtMost = 12;
}  // namespace

// Lists the entries in the order given. With 14 of them, 12 are named and the last line says "und
// 2 weitere"; with exactly 12 that line is left out.
std::string SaveConflictText(const std::string& file, const std::vector<std::string>& what) {
  std::string text = "Die Auftragsdatei " + file +
                     " wurde seit dem Laden von einem anderen Programm ge\xC3\xA4ndert, auch dort, wo Sie "
                     "ge\xC3\xA4ndert haben:\n";
  for (std::size_t i = 0; i < what.size() && i < kNamedAtMost; ++i) text += "\n    " + what[i];
  if (what.size() > kNamedAtMost) text += "\n    \xE2\x80\xA6 und " + std::to_string(what.size() - kNamedAtMost) + " weitere";
  // The literals are split after some escapes because a hex escape takes in every hex digit that
  // follows: the "b" of "berschreiben" would become part of \x9C.
  text +=
      "\n\nNeu laden: Ihre ungesicherten \xC3\x84nderungen verwerfen und die Datei laden, wie sie jetzt ist.\n"
      "\xC3\x9C" "berschreiben: Ihre \xC3\x84nderungen sichern, an diesen Stellen \xC3\xBC" "ber die des anderen "
      "Programms.\nAbbrechen: nichts sichern.";
  return text;
}

ConflictAnswer AskSaveConflict(QWidget* parent, const std::string& file, const std::vector<std::string>& what) {
  const std::string text = SaveConflictText(file, what);
  ConflictAnswer answer = ConflictAnswer::Overwrite;
  // The answer as the message list shows it: appended to the question, in capitals after a hyphen.
  std::string said = "-\xC3\x9C" "BERSCHREIBEN";
  if (!SilentMode && QGuiApplication::platformName() != QLatin1String("offscreen")) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("KARVENO"), QString::fromStdString(text), QMessageBox::NoButton,
                    parent);
    QPushButton* reload = box.addButton(QStringLiteral("Neu laden"), QMessageBox::DestructiveRole);
    QPushButton* overwrite = box.addButton(QString::fromUtf8("\xC3\x9C" "berschreiben"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    // Enter and Escape both lead to the button that changes nothing, so neither side's changes are
    // lost by a hasty key.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == reload) {
      answer = ConflictAnswer::Reload;
      said = "-NEU LADEN";
    } else if (box.clickedButton() != overwrite) {
      answer = ConflictAnswer::Cancel;
      said = "-ABBRECHEN";
    }
  }
  // Like every question, it goes to the message list with its answer.
  if (ListExists(&MeldeInfo)) LogListAddTo(&MeldeInfo, text + said, 0, kMsgMessage);
  return answer;
}

}  // namespace kv
