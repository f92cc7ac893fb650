// Makes the manual "karveno.pdf" from the README at build time: Qt's Markdown reader lays
// the text out, its PDF writer prints it on A4 pages with page numbers.
//
// Usage: karveno-make-manual README OUTPUT VERSION
//
// The same README gives the same bytes: Qt's hash seed is fixed (the order of the fonts
// in the file follows it), and the creation date is SOURCE_DATE_EPOCH when set, else the
// README's modification time. The file is written under a temporary name and renamed.
#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <cstdio>

namespace {

int Fail(const QString& text) {
  std::fprintf(stderr, "karveno-make-manual: %s\n", text.toLocal8Bit().constData());
  return 1;
}

QDateTime CreationDate(const QString& readme) {
  bool ok = false;
  const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&ok);
  if (ok) return QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC);
  return QFileInfo(readme).lastModified().toUTC();
}

// Code blocks keep their lines in the Markdown reader; on a page they wrap instead of
// running off its edge.
void LetCodeWrap(QTextDocument& doc) {
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    QTextBlockFormat f = b.blockFormat();
    if (!f.nonBreakableLines()) continue;
    f.setNonBreakableLines(false);
    QTextCursor(b).setBlockFormat(f);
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
  if (argc != 4) return Fail(QStringLiteral("Aufruf: karveno-make-manual README AUSGABE VERSION"));
  const QString readme = QString::fromLocal8Bit(argv[1]);
  const QString output = QString::fromLocal8Bit(argv[2]);
  const QString version = QString::fromLocal8Bit(argv[3]);

  QFile in(readme);
  if (!in.open(QIODevice::ReadOnly)) return Fail(readme + QStringLiteral(": ") + in.errorString());
  QTextDocument doc;
  doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
  QTextOption wrap = doc.defaultTextOption();
  wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  doc.setDefaultTextOption(wrap);
  doc.setMarkdown(QString::fromUtf8(in.readAll()));
  LetCodeWrap(doc);

  QByteArray pdf;
  {
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 18, 20, 18),
                                     QPageLayout::Millimeter));
    writer.setResolution(300);
    writer.setTitle(QStringLiteral("KARVENO Handbuch"));
    writer.setCreator(QStringLiteral("KARVENO ") + version);
    doc.print(&writer);
  }
  if (!SetCreationDate(pdf, CreationDate(readme))) return Fail(QStringLiteral("kein Erstellungsdatum im PDF"));

  QSaveFile out(output);
  if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size() || !out.commit())
    return Fail(output + QStringLiteral(": ") + out.errorString());
  return 0;
}
