// hSQL on a real document: token formats land at the right characters, also behind
// umlauts, and an open comment carries over to the next block.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "app/SqlHighlighter.h"

namespace kv {
namespace {

// The format at a character of a block.
QTextCharFormat FormatAt(const QTextDocument& doc, int blockNo, int pos) {
  const QTextBlock block = doc.findBlockByNumber(blockNo);
  for (const QTextLayout::FormatRange& r : block.layout()->formats())
    if (pos >= r.start && pos < r.start + r.length) return r.format;
  return {};
}

TEST(SqlHighlighterTest, ColoursFirebirdWordsAfterUmlauts) {
  // An editor's document: a bare document without a layout reports no changes.
  QPlainTextEdit edit;
  QTextDocument& doc = *edit.document();
  SqlHighlighter h(&doc);
  h.SetSQLDialect(TSQLDialect::sqlFirebird2);
  h.ApplyWindowColours();
  doc.setPlainText(QString::fromUtf8("select 'ä' || x_euro(1) from t /* a\nb */ where"));
  const QColor navy(0, 0, 0x80);
  EXPECT_EQ(FormatAt(doc, 0, 0).foreground().color(), navy);           // select
  EXPECT_EQ(FormatAt(doc, 0, 8).background().color(), QColor(0xC0, 0xC0, 0xC0));  // the string
  EXPECT_EQ(FormatAt(doc, 0, 14).fontWeight(), QFont::Bold);           // x_euro, a function
  EXPECT_EQ(FormatAt(doc, 0, 21).foreground().color(), QColor(0xFF, 0, 0));  // 1
  EXPECT_EQ(FormatAt(doc, 0, 24).foreground().color(), navy);          // from
  EXPECT_TRUE(FormatAt(doc, 1, 0).fontItalic());                       // comment goes on
  EXPECT_EQ(FormatAt(doc, 1, 5).foreground().color(), navy);           // where
}

TEST(SqlHighlighterTest, TableNamesAreMaroonAndBold) {
  // An editor's document: a bare document without a layout reports no changes.
  QPlainTextEdit edit;
  QTextDocument& doc = *edit.document();
  SqlHighlighter h(&doc);
  h.SetSQLDialect(TSQLDialect::sqlFirebird2);
  h.ApplyWindowColours();
  h.SetTableNames({"KUNDEN"});
  doc.setPlainText(QStringLiteral("from kunden"));
  EXPECT_EQ(FormatAt(doc, 0, 6).foreground().color(), QColor(0x80, 0, 0));
  EXPECT_EQ(FormatAt(doc, 0, 6).fontWeight(), QFont::Bold);
}

}  // namespace
}  // namespace kv
