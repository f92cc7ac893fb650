#include "app/ListBoxAssign.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

std::vector<std::pair<std::string, std::string>> ListBoxAssignPairs(QWidget* parent, const StringList& left,
                                                                    const StringList& right) {
  QDialog dialog(parent);
  dialog.setWindowTitle(QStringLiteral("Zuordnungen"));
  auto* box = new QVBoxLayout(&dialog);
  auto* lists = new QHBoxLayout;
  auto* targets = new QListWidget(&dialog);
  auto* sources = new QListWidget(&dialog);
  auto* pairs = new QListWidget(&dialog);
  targets->setObjectName(QStringLiteral("AssignLeft"));
  sources->setObjectName(QStringLiteral("AssignRight"));
  pairs->setObjectName(QStringLiteral("AssignPairs"));
  for (int i = 0; i < left.Count(); ++i) targets->addItem(QString::fromStdString(left[i]));
  for (int i = 0; i < right.Count(); ++i) sources->addItem(QString::fromStdString(right[i]));
  lists->addWidget(targets);
  lists->addWidget(sources);
  lists->addWidget(pairs);
  box->addLayout(lists);
  auto* add = new QPushButton(QStringLiteral("Zuordnen"), &dialog);
  auto* remove = new QPushButton(QStringLiteral("Entfernen"), &dialog);
  auto* row = new QHBoxLayout;
  row->addWidget(add);
  row->addWidget(remove);
  row->addStretch(1);
  box->addLayout(row);
  std::vector<std::pair<std::string, std::string>> chosen;
  QObject::connect(add, &QPushButton::clicked, &dialog, [&] {
    if (!targets->currentItem() || !sources->currentItem()) return;
    chosen.emplace_back(targets->currentItem()->text().toStdString(), sources->currentItem()->text().toStdString());
    pairs->addItem(targets->currentItem()->text() + QStringLiteral(" = ") + sources->currentItem()->text());
  });
  QObject::connect(remove, &QPushButton::clicked, &dialog, [&] {
    const int r = pairs->currentRow();
    if (r < 0) return;
    delete pairs->takeItem(r);
    chosen.erase(chosen.begin() + r);
  });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  box->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) return {};
  return chosen;
}

}  // namespace kv
