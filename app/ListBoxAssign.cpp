/*
 * Fills the assignment dialog from two name lists, runs it modally and splits each line it returns
 * into a pair of names.
 */
#include "app/ListBoxAssign.h"

#include <QListWidget>

#include "foundation/ui/ListBoxAssign.h"

namespace kv {

std::vector<std::pair<std::string, std::string>> ListBoxAssignPairs(QWidget* parent, const StringList& left,
                                                                    const StringList& right) {
  TListBoxAssign dialog(parent);
  for (int i = 0; i < left.Count(); ++i) dialog.ListBox1->addItem(QString::fromStdString(left[i]));
  for (int i = 0; i < right.Count(); ++i) dialog.ListBox2->addItem(QString::fromStdString(right[i]));
  if (dialog.exec() != QDialog::Accepted) return {};
  // "beenden" leaves each pair as "left = right".
  std::vector<std::pair<std::string, std::string>> chosen;
  for (const QString& line : dialog.Assignments()) {
    // The first " = " separates the names: "A = B" has eq 1, so left(1) is "A" and mid(4) is "B".
    // A line without it is skipped.
    const qsizetype eq = line.indexOf(QStringLiteral(" = "));
    if (eq < 0) continue;
    chosen.emplace_back(line.left(eq).toStdString(), line.mid(eq + 3).toStdString());
  }
  return chosen;
}

}  // namespace kv
