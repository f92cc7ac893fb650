#pragma once
// The tool bar's progress item "Kopieren": the phase picture (78 reading, 77 writing,
// 19 finished or stopped), the caption (the end of the current file's name and the bytes
// copied) and the bar in units of 65536 bytes.
#include <QWidget>
#include <cstdint>
#include <string>

class QLabel;
class QProgressBar;

namespace kv {

class CopyProgressItem : public QWidget {
  Q_OBJECT

 public:
  explicit CopyProgressItem(QWidget* parent = nullptr);

  int ImageIndex() const { return image_; }
  void SetImageIndex(int image);
  QString Caption() const;
  void SetCaption(const std::string& caption);
  int BarMaximum() const;
  int BarPosition() const;
  void SetBar(std::int64_t maximum, std::int64_t position);

 private:
  int image_ = -1;
  QLabel* picture_ = nullptr;
  QLabel* caption_ = nullptr;
  QProgressBar* bar_ = nullptr;
};

}  // namespace kv
