// Makes the manual "karveno.pdf" from its Markdown text at build time: Qt's Markdown
// reader lays the text out, its PDF writer prints it on A4 pages with page numbers.
//
// Usage: karveno-make-manual MARKDOWN OUTPUT VERSION
//
// The same text gives the same bytes: Qt's hash seed is fixed (the order of the fonts
// in the file follows it), and the creation date is SOURCE_DATE_EPOCH when set, else the
// text's modification time. The file is written under a temporary name and renamed.
#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QTextTable>
#include <QStringList>
#include <cstdio>

namespace {

int Fail(const QString& text) {
  std::fprintf(stderr, "karveno-make-manual: %s\n", text.toLocal8Bit().constData());
  return 1;
}

QDateTime CreationDate(const QString& source) {
  bool ok = false;
  const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&ok);
  if (ok) return QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC);
  return QFileInfo(source).lastModified().toUTC();
}

// Code blocks keep their lines, on a grey ground and one point smaller than the text. A
// line wider than the printed column would run off the page's edge: such lines are
// named, and no manual is made from them.
QStringList SetCodeBlocks(QTextDocument& doc, QPaintDevice& page) {
  // QTextDocument::print puts a margin of 2 cm on each side of the page's own.
  const qreal column = page.width() - 2 * (2 / 2.54) * page.logicalDpiX();
  QStringList tooWide;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    if (!b.blockFormat().nonBreakableLines() || b.length() <= 1) continue;
    QTextCursor c(b);
    c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
    QTextCharFormat smaller;
    smaller.setFontPointSize(doc.defaultFont().pointSizeF() - 1);
    c.mergeCharFormat(smaller);
    QTextBlockFormat shaded = b.blockFormat();
    shaded.setBackground(QColor(0xf0, 0xf0, 0xf0));
    c.setBlockFormat(shaded);
    const QFontMetricsF metrics(b.begin().fragment().charFormat().font(), &page);
    const QString text = b.text().replace(QChar::LineSeparator, QLatin1Char('\n'));
    for (const QString& line : text.split(QLatin1Char('\n')))
      if (metrics.horizontalAdvance(line) > column) tooWide << line;
  }
  return tooWide;
}

// The Markdown reader's tables have no room in their cells; they get a little, and their
// borders one line.
void GiveTablesRoom(QTextDocument& doc) {
  for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
    auto* table = qobject_cast<QTextTable*>(frame);
    if (!table) continue;
    QTextTableFormat f = table->format();
    f.setCellPadding(3);
    f.setCellSpacing(0);
    f.setBorderCollapse(true);
    table->setFormat(f);
  }
}

// The writer stamps the current time as "/CreationDate (D:YYYYMMDDHHMMSSZ)"; the stamp is
// replaced by one of the same length, so no offset in the file moves.
bool SetCreationDate(QByteArray& pdf, const QDateTime& when) {
  static const QByteArray kKey = "/CreationDate (D:";
  const qsizetype at = pdf.indexOf(kKey);
  if (at < 0) return false;
  const QByteArray stamp = when.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
  const qsizetype from = at + kKey.size();
  if (from + stamp.size() > pdf.size()) return false;
  pdf.replace(from, stamp.size(), stamp);
  return true;
}

// The offscreen platform's note about a missing XDG_RUNTIME_DIR says nothing about the
// manual; every other message of Qt is passed on.
void QuietRuntimeDirNote(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (text.startsWith(QLatin1String("QStandardPaths:"))) return;
  std::fprintf(stderr, "%s%s\n", type == QtDebugMsg ? "" : "karveno-make-manual: ", text.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything hashes: the font order in the file follows the seed.
  qputenv("QT_HASH_SEED", "0");
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietRuntimeDirNote);
  QGuiApplication app(argc, argv);
  if (argc != 4) return Fail(QStringLiteral("Aufruf: karveno-make-manual MARKDOWN AUSGABE VERSION"));
  const QString source = QString::fromLocal8Bit(argv[1]);
  const QString output = QString::fromLocal8Bit(argv[2]);
  const QString version = QString::fromLocal8Bit(argv[3]);

  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return Fail(source + QStringLiteral(": ") + in.errorString());
  QTextDocument doc;
  doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
  QTextOption wrap = doc.defaultTextOption();
  wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  doc.setDefaultTextOption(wrap);
  doc.setMarkdown(QString::fromUtf8(in.readAll()));
  GiveTablesRoom(doc);

  QByteArray pdf;
  {
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // The printing adds 2 cm on every side: the text stands 3 cm from the paper's edges.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 8, 10, 8),
                                     QPageLayout::Millimeter));
    writer.setResolution(300);
    writer.setTitle(QStringLiteral("KARVENO Handbuch"));
    writer.setCreator(QStringLiteral("KARVENO ") + version);
    if (const QStringList tooWide = SetCodeBlocks(doc, writer); !tooWide.isEmpty())
      return Fail(source + QStringLiteral(": Codezeilen breiter als die Seite:\n  ") +
                  tooWide.join(QStringLiteral("\n  ")));
    doc.print(&writer);
  }
  if (!SetCreationDate(pdf, CreationDate(source))) return Fail(QStringLiteral("kein Erstellungsdatum im PDF"));

  QSaveFile out(output);
  if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size() || !out.commit())
    return Fail(output + QStringLiteral(": ") + out.errorString());
  return 0;
}
