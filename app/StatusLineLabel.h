#pragma once
// The run's summary in the status bar, fitted to the room it has. The whole line is the
// label's text and its hint ("KARVENO: 0 kopiert, ... 1 Fehler (erster Fehler: <reason>);
// Protokoll: <file>"). Where it does not fit, the first error comes first and whole, a
// path in it losing its middle, then the counts and the protocol as far as there is
// room; a line without an error keeps the counts and loses the protocol path's middle.
#include <QLabel>
#include <QString>
#include <vector>

class QFontMetrics;

namespace kv {

// A piece of a line: a path may lose its middle ("/home/…/fehlt"), a text only its end.
struct LinePiece {
  QString text;
  bool path = false;
};

// The text split into pieces: a path starts at a word that begins with "/" and goes on
// over the following words that hold a "/" without beginning with one ("/a b/c.txt").
std::vector<LinePiece> SplitPaths(const QString& text);

// The pieces joined, within width: the widest path loses its middle first, down to a few
// characters; what is still too wide loses its end.
QString FitPieces(const std::vector<LinePiece>& pieces, const QFontMetrics& fm, int width);

class StatusLineLabel : public QLabel {
  Q_OBJECT

 public:
  explicit StatusLineLabel(QWidget* parent = nullptr);
  // The summary line of a run (RunSummaryLine) and its first error (may be empty).
  void SetSummary(const QString& summary, const QString& firstError);
  // A note of the window in place of the summary (a monitor that cannot start its job).
  void SetNote(const QString& note);
  // Removes the note if the label still shows it.
  void ClearNote(const QString& note);
  void Clear();
  // What the label shows at its width.
  QString ShownText() const;
  // The same for another width (what a narrower window would show).
  QString FittedText(int width) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString counts_, reason_, protocol_;
};

}  // namespace kv
