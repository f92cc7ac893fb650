#pragma once
// Labelled display controls: text label, image, record navigator, progress bar and
// track bar.
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QSlider>
#include <QWidget>
#include <vector>

#include "controls/EditorProperties.h"
#include "controls/LabelledEditor.h"

class QToolButton;

namespace kv {

// A text; unlike the editors, renaming it keeps a "SubLabel" caption of its label.
class TkvLabel : public QLabel, public LabelledEditor
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption NOTIFY Changed)

 public:
  explicit TkvLabel(QWidget* parent = nullptr);
  QString Caption() const { return text(); }
  void SetCaption(const QString& caption);

 signals:
  void Changed();

 protected:
  void EmitChanged() override { emit Changed(); }
  bool RenameClearsSubLabel() const override { return false; }
};

class TkvImage : public QLabel, public LabelledEditor
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(QPixmap Picture READ Picture WRITE SetPicture NOTIFY Changed)

 public:
  explicit TkvImage(QWidget* parent = nullptr);
  QPixmap Picture() const { return pixmap(); }
  void SetPicture(const QPixmap& picture);

 signals:
  void Changed();

 protected:
  void EmitChanged() override { emit Changed(); }
};

// The buttons of a record navigator, in their order.
enum class TxNavigatorButton {
  nbFirst = 0, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh,
};

// A row of buttons for moving through records; it has no value of its own and reports
// clicks through ButtonClick.
class TkvNavigator : public QWidget, public LabelledEditor
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES

 public:
  explicit TkvNavigator(QWidget* parent = nullptr);
  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  // Clicks a button as the user would.
  void ClickButton(TxNavigatorButton button);

 signals:
  void Changed();
  void ButtonClick(QWidget* sender, int buttonIndex);

 protected:
  void EmitChanged() override { emit Changed(); }

 private:
  std::vector<QToolButton*> buttons_;
};

class TkvProgressBar : public QProgressBar, public LabelledEditor
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(int Position READ Position WRITE SetPosition NOTIFY Changed)
  Q_PROPERTY(int Min READ Min WRITE SetMin)
  Q_PROPERTY(int Max READ Max WRITE SetMax)

 public:
  explicit TkvProgressBar(QWidget* parent = nullptr);
  int Position() const { return value(); }
  // A position outside Min to Max is brought to the nearest end.
  void SetPosition(int position);
  int Min() const { return minimum(); }
  void SetMin(int v) { setMinimum(v); }
  int Max() const { return maximum(); }
  void SetMax(int v) { setMaximum(v); }

 signals:
  void Changed();

 protected:
  void EmitChanged() override { emit Changed(); }
};

class TkvTrackBar : public QSlider, public LabelledEditor
{
  Q_OBJECT
  KV_LABELLED_EDITOR_PROPERTIES
  Q_PROPERTY(int Position READ Position WRITE SetPosition NOTIFY Changed)
  Q_PROPERTY(int Min READ Min WRITE SetMin)
  Q_PROPERTY(int Max READ Max WRITE SetMax)

 public:
  explicit TkvTrackBar(QWidget* parent = nullptr);
  int Position() const { return value(); }
  void SetPosition(int position) { setValue(position); }
  int Min() const { return minimum(); }
  void SetMin(int v) { setMinimum(v); }
  int Max() const { return maximum(); }
  void SetMax(int v) { setMaximum(v); }

 signals:
  void Changed();

 protected:
  void EmitChanged() override { emit Changed(); }
};

}  // namespace kv
