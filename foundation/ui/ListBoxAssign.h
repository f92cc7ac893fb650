#pragma once
// The "Zuordnungsdialog": pairs the items of two lists into a third list of assignments
// ("left = right"), and TColorButton, the coloured push button of its middle panel.
#include <QColor>
#include <QDialog>
#include <QPushButton>
#include <QStringList>

class QLabel;
class QListWidget;
class QSplitter;

namespace kv {

class TColorButton : public QPushButton
{
  Q_OBJECT
  Q_PROPERTY(QColor BackColor READ BackColor WRITE SetBackColor)
  Q_PROPERTY(QColor ForeColor READ ForeColor WRITE SetForeColor)
  Q_PROPERTY(QColor HoverColor READ HoverColor WRITE SetHoverColor)

 public:
  explicit TColorButton(QWidget* parent = nullptr);
  QColor BackColor() const { return back_; }
  void SetBackColor(const QColor& c);
  QColor ForeColor() const { return fore_; }
  void SetForeColor(const QColor& c);
  QColor HoverColor() const { return hover_; }
  void SetHoverColor(const QColor& c);

 protected:
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  QColor back_, fore_, hover_;
  // BackColor while the mouse is over the button.
  QColor saved_;
  bool hovering_ = false;
};

class TListBoxAssign : public QDialog
{
  Q_OBJECT

 public:
  explicit TListBoxAssign(QWidget* parent = nullptr);

  QListWidget* ListBox1 = nullptr;
  QListWidget* ListBox2 = nullptr;
  QListWidget* ListBox3 = nullptr;
  // The lines of ListBox3 (after "beenden": item, blank, "=", blank, item).
  QStringList Assignments() const;

  void b_addClick();
  void b_AddAllClick();
  void b_delClick();
  void b_DelAllClick();
  void b_endClick();

 private:
  TColorButton* AddButton(QWidget* panel, const char* name, const char* caption, int top);
};

}  // namespace kv
