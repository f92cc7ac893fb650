/*
 * Keeps a status line as three parts, the counts, the first error and the protocol, and draws as
 * much of them as the label's width allows. SetSummary and SetNote fill the parts and also set the
 * joined line as text and tooltip, so the unshortened wording stays available. On painting,
 * FittedText returns that line if it fits; otherwise it cuts the parts into pieces with SplitPaths
 * and lets FitPieces shorten them. ShownText and paintEvent both go through FittedText, so the
 * reported text is the drawn one.
 */
#include "app/StatusLineLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>
#include <QStyle>
#include <algorithm>

namespace kv {

namespace {

const QString kEllipsis = QString::fromUtf8("\u2026");
// What a shortened path keeps at least: its ends around the ellipsis.
constexpr int kMinPathChars = 6;
// The counts behind the first error, only where they can say something.
constexpr int kMinRestWidth = 60;

// Measures the joined string, not the sum of the pieces, because kerning across a joint can make
// the two differ.
int Width(const std::vector<LinePiece>& pieces, const QFontMetrics& fm) {
  QString all;
  for (const LinePiece& p : pieces) all += p.text;
  return fm.horizontalAdvance(all);
}

}  // namespace

// Joining the pieces gives back the text unchanged. "nach /a b/c.txt ende" becomes the text "nach
// ", the path "/a b/c.txt" and the text " ende". An empty text gives one empty text piece, not an
// empty vector.
std::vector<LinePiece> SplitPaths(const QString& text) {
  std::vector<LinePiece> pieces;
  auto addText = [&](const QString& t) {
    if (!pieces.empty() && !pieces.back().path) pieces.back().text += t;
    else pieces.push_back({t, false});
  };
  const QStringList words = text.split(QLatin1Char(' '));
  bool inPath = false;
  for (qsizetype i = 0; i < words.size(); ++i) {
    const QString& w = words[i];
    const bool starts = w.startsWith(QLatin1Char('/'));
    const bool goesOn = !starts && inPath && w.contains(QLatin1Char('/'));
    if (goesOn) {
      // inPath is true only while the last piece is a path, so back() is the path to extend.
      pieces.back().text += QLatin1Char(' ') + w;
      continue;
    }
    if (i > 0) addText(QStringLiteral(" "));
    if (starts) pieces.push_back({w, true});
    else addText(w);
    inPath = starts;
  }
  return pieces;
}

// Each pass shortens the widest path by the current excess. With 300 pixels of room, a line of 380
// and a widest path of 200, the target is 120. If that is not enough, the next pass picks the path
// that is widest by then.
QString FitPieces(const std::vector<LinePiece>& pieces, const QFontMetrics& fm, int width) {
  std::vector<LinePiece> shown = pieces;
  const int minPath = fm.horizontalAdvance(QString(kMinPathChars, QLatin1Char('x')) + kEllipsis);
  for (int excess = Width(shown, fm) - width; excess > 0; excess = Width(shown, fm) - width) {
    LinePiece* widest = nullptr;
    // Starting at minPath leaves out paths that are already at the minimum; when no wider one is
    // left, the loop ends.
    int widestWidth = minPath;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const int w = fm.horizontalAdvance(shown[i].text);
      if (shown[i].path && w > widestWidth) {
        widest = &shown[i];
        widestWidth = w;
      }
    }
    if (!widest) break;
    const int target = std::max(minPath, widestWidth - excess);
    // Eliding starts from the untouched path, since shortening an already shortened one could
    // leave two ellipses. shown and pieces share their indexes.
    const QString original = pieces[static_cast<std::size_t>(widest - shown.data())].text;
    QString elided = fm.elidedText(original, Qt::ElideMiddle, target);
    // The font may not shrink the path below what it had: then it is as short as it gets.
    if (fm.horizontalAdvance(elided) >= widestWidth) elided = fm.elidedText(original, Qt::ElideMiddle, minPath);
    // Without this, a path that cannot get any shorter would be picked again forever.
    if (elided == widest->text) break;
    widest->text = elided;
  }
  QString all;
  for (const LinePiece& p : shown) all += p.text;
  return fm.horizontalAdvance(all) <= width ? all : fm.elidedText(all, Qt::ElideRight, width);
}

StatusLineLabel::StatusLineLabel(QWidget* parent) : QLabel(parent) {}

// The first "; " divides counts from protocol; without one the whole summary counts as counts_ and
// protocol_ stays empty.
void StatusLineLabel::SetSummary(const QString& summary, const QString& firstError) {
  // "KARVENO: ... Fehler; Protokoll: <file>" (or "; kein Protokoll gespeichert").
  const qsizetype semicolon = summary.indexOf(QStringLiteral("; "));
  counts_ = semicolon < 0 ? summary : summary.left(semicolon);
  protocol_ = semicolon < 0 ? QString() : summary.mid(semicolon + 2);
  reason_ = firstError;
  QString full = counts_;
  if (!reason_.isEmpty()) full += QStringLiteral(" (erster Fehler: ") + reason_ + QLatin1Char(')');
  if (!protocol_.isEmpty()) full += QStringLiteral("; ") + protocol_;
  setText(full);
  setToolTip(full);
  update();
}

void StatusLineLabel::SetNote(const QString& note) {
  counts_ = note;
  reason_.clear();
  protocol_.clear();
  setText(note);
  setToolTip(note);
  update();
}

// A summary with an error or a protocol that has replaced the note in the meantime fails this test
// and stays.
void StatusLineLabel::ClearNote(const QString& note) {
  if (counts_ == note && reason_.isEmpty() && protocol_.isEmpty()) Clear();
}

void StatusLineLabel::Clear() {
  counts_.clear();
  reason_.clear();
  protocol_.clear();
  clear();
  setToolTip(QString());
}

QString StatusLineLabel::FittedText(int width) const {
  const QFontMetrics fm = fontMetrics();
  if (fm.horizontalAdvance(text()) <= width) return text();
  std::vector<LinePiece> rest = SplitPaths(counts_);
  if (!protocol_.isEmpty()) {
    rest.push_back({QStringLiteral("; "), false});
    for (const LinePiece& p : SplitPaths(protocol_)) rest.push_back(p);
  }
  if (reason_.isEmpty()) return FitPieces(rest, fm, width);
  // The reason first and whole (a path in it may lose its middle), the rest behind it.
  std::vector<LinePiece> lead = {{QStringLiteral("Erster Fehler: "), false}};
  for (const LinePiece& p : SplitPaths(reason_)) lead.push_back(p);
  const QString first = FitPieces(lead, fm, width);
  const QString gap = QStringLiteral("  \u00B7  ");
  const int room = width - fm.horizontalAdvance(first + gap);
  // With a width of 400, an error text of 300 and a gap of 20, 80 pixels remain and the rest is
  // shown. An error text of 350 leaves 30, so it stands alone; a negative room ends here too.
  if (room < kMinRestWidth) return first;
  return first + gap + FitPieces(rest, fm, room);
}

QString StatusLineLabel::ShownText() const { return FittedText(contentsRect().width()); }

// Draws the text itself instead of calling QLabel's painting, which would show the unshortened
// text().
void StatusLineLabel::paintEvent(QPaintEvent* /*event*/) {
  QPainter p(this);
  const QRect r = contentsRect();
  style()->drawItemText(&p, r, static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter), palette(), isEnabled(),
                        FittedText(r.width()), foregroundRole());
}

}  // namespace kv
