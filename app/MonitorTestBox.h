#pragma once
// The test box of the folder monitors on page "Monitor" (" Testinfo "): "  starten " and
// "  stoppen " start and stop a monitor for the current job by hand, in the automatic
// mode or outside it, "  Ereignisse löschen " clears the test memo; the memo
// ("  Ereignisse") and the labels "Ereignis" and "um" show what the monitors report.
#include <QGroupBox>
#include <QString>

class QLabel;
class QPushButton;

namespace kv {

class AutoMode;
class TkvLabel;
class TkvMemo;

class MonitorTestBox : public QGroupBox {
  Q_OBJECT

 public:
  // The buttons start and stop the monitor of the selected job.
  explicit MonitorTestBox(AutoMode& mode, QWidget* parent = nullptr);
  // Shows the test memo and the last event as the monitors left them.
  void Refresh();
  // The buttons by the index the automatic mode knows them: 0 start, 1 stop, 2 clear.
  QPushButton* Button(int index) const { return buttons_[index]; }
  TkvMemo* Memo() const { return memo_; }
  TkvLabel* LastEventFile() const { return file_; }
  TkvLabel* LastEventTime() const { return time_; }

 private:
  void Click(int index);

  AutoMode& mode_;
  QPushButton* buttons_[3] = {};
  TkvMemo* memo_ = nullptr;
  TkvLabel* file_ = nullptr;
  TkvLabel* time_ = nullptr;
  QString shown_;
};

}  // namespace kv
