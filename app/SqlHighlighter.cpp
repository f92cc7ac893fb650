/*
 * Colours SQL with a token scanner and batch text with regular expressions. Qt calls
 * highlightBlock line by line; the SQL version hands the scanner UTF-8 and turns its byte offsets
 * back into QString positions. An open range passes from one line to the next in the block state,
 * so lines depend on those above them. The batch version judges each line by itself. SQL styles
 * sit in an array indexed by Attribute, and a change to them shows after rehighlight.
 */
#include "app/SqlHighlighter.h"

#include <QRegularExpression>

namespace kv {
namespace {

struct AttributeInfo {
  const char* name;
  bool bold;
  bool italic;
};
// The rows must stand in the order of the enum Attribute, as its value is the index here and in
// attributes_: Key is 8 and finds "Reserved Word". A new attribute needs a row at the same place
// and a higher kAttributeCount.
constexpr AttributeInfo kAttributes[SqlHighlighter::kAttributeCount] = {
    {"Comment", false, true},
    {"Conditional Comment", false, true},
    {"Data Type", true, false},
    {"Default Packages", true, false},
    {"Delimited Identifier", false, false},
    {"Exception", false, true},
    {"Function", true, false},
    {"Identifier", false, false},
    {"Reserved Word", true, false},
    {"Number", false, false},
    {"PL/SQL Reserved Word", true, false},
    {"Space", false, false},
    {"SQL*Plus Command", true, false},
    {"String", false, false},
    {"Symbol", false, false},
    {"Table Name", false, false},
    {"Variable", false, false},
};

}  // namespace

const char* SqlHighlighter::AttributeName(Attribute a) { return kAttributes[static_cast<size_t>(a)].name; }

// False means that the token gets no format, and out is then unchanged. Unknown tokens are drawn
// as identifiers.
bool SqlHighlighter::AttributeOf(SqlTokenKind kind, Attribute& out) {
  switch (kind) {
    case SqlTokenKind::Comment: out = Attribute::Comment; return true;
    case SqlTokenKind::DataType: out = Attribute::DataType; return true;
    case SqlTokenKind::DefaultPackage: out = Attribute::DefaultPackage; return true;
    case SqlTokenKind::Exception: out = Attribute::Exception; return true;
    case SqlTokenKind::Function: out = Attribute::Function; return true;
    case SqlTokenKind::Identifier: out = Attribute::Identifier; return true;
    case SqlTokenKind::Key: out = Attribute::Key; return true;
    case SqlTokenKind::Null: return false;
    case SqlTokenKind::Number: out = Attribute::Number; return true;
    case SqlTokenKind::Space: out = Attribute::Space; return true;
    case SqlTokenKind::PLSQL: out = Attribute::PLSQL; return true;
    case SqlTokenKind::SQLPlus: out = Attribute::SQLPlus; return true;
    case SqlTokenKind::String: out = Attribute::String; return true;
    case SqlTokenKind::Symbol: out = Attribute::Symbol; return true;
    case SqlTokenKind::TableName: out = Attribute::TableName; return true;
    case SqlTokenKind::Unknown: out = Attribute::Identifier; return true;
    case SqlTokenKind::Variable: out = Attribute::Variable; return true;
    case SqlTokenKind::ConditionalComment: out = Attribute::ConditionalComment; return true;
    case SqlTokenKind::DelimitedIdentifier: out = Attribute::DelimitedIdentifier; return true;
  }
  return false;
}

// Sets weight and slant alone; colours come with ApplyWindowColours or through Attri.
SqlHighlighter::SqlHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
  for (int i = 0; i < kAttributeCount; ++i) {
    if (kAttributes[i].bold) attributes_[i].setFontWeight(QFont::Bold);
    if (kAttributes[i].italic) attributes_[i].setFontItalic(true);
  }
}

void SqlHighlighter::SetSQLDialect(TSQLDialect dialect) {
  syn_.SetSQLDialect(dialect);
  // The new dialect affects lines already coloured, so the whole document is scanned again.
  rehighlight();
}

void SqlHighlighter::SetTableNames(const std::vector<std::string>& names) {
  syn_.SetTableNames(names);
  rehighlight();
}

// Changes the formats in place through the references from Attri, then recolours once at the end.
// TableName is made bold here because its default row is not.
void SqlHighlighter::ApplyWindowColours() {
  Attri(Attribute::Comment).setForeground(QColor(0xC0, 0xC0, 0xC0));
  Attri(Attribute::Key).setForeground(QColor(0x00, 0x00, 0x80));
  Attri(Attribute::Number).setForeground(QColor(0xFF, 0x00, 0x00));
  Attri(Attribute::String).setBackground(QColor(0xC0, 0xC0, 0xC0));
  Attri(Attribute::TableName).setForeground(QColor(0x80, 0x00, 0x00));
  Attri(Attribute::TableName).setFontWeight(QFont::Bold);
  rehighlight();
}

void SqlHighlighter::highlightBlock(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  // Byte offset -> position in the QString, for the token bounds.
  std::vector<int> at(static_cast<size_t>(utf8.size()) + 1, 0);
  int pos = 0;
  qsizetype byte = 0;
  // Every byte of a character gets that character's position. For "ä=1" the bytes are 2 + 1 + 1
  // and the vector becomes 0, 0, 1, 2, 3: a token of two bytes at offset 0 runs from 0 to 1, one
  // character.
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char32_t c = text.at(i).unicode();
    int len = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    // A character beyond the 16-bit range takes four bytes in UTF-8 and two places in the QString,
    // so the second half is skipped and pos moves on by two.
    if (text.at(i).isHighSurrogate()) len = 4, ++i;
    for (int k = 0; k < len && byte < utf8.size(); ++k) at[static_cast<size_t>(byte++)] = pos;
    pos = static_cast<int>(i + 1);
  }
  // The extra entry serves a token that ends with the line, whose end offset equals the byte
  // count.
  at[static_cast<size_t>(utf8.size())] = static_cast<int>(text.size());
  const int previous = previousBlockState();
  // Qt gives -1 where no state is stored, as before the first line; the scanner then starts with
  // range 0. The range has to be set before SetLine, since the loop reads the first token without
  // calling Next.
  syn_.SetRange(previous < 0 ? 0 : previous);
  for (syn_.SetLine(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), currentBlock().blockNumber());
       !syn_.GetEol(); syn_.Next()) {
    Attribute a{};
    if (!AttributeOf(syn_.GetTokenKind(), a)) continue;
    const int from = at[static_cast<size_t>(syn_.GetTokenPos())];
    const int to = at[static_cast<size_t>(syn_.GetTokenPos() + syn_.GetTokenLength())];
    setFormat(from, to - from, Attri(a));
  }
  // Stored after the last token, when the range at the line's end is known. If it differs from the
  // earlier state, Qt goes on to the next line, so opening a comment recolours the lines below.
  setCurrentBlockState(syn_.GetRange());
}

BatchHighlighter::BatchHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
  comment_.setForeground(QColor(0x80, 0x80, 0x80));
  comment_.setFontItalic(true);
  key_.setFontWeight(QFont::Bold);
  key_.setForeground(QColor(0x00, 0x00, 0x80));
  variable_.setForeground(QColor(0x80, 0x00, 0x80));
  label_.setForeground(QColor(0x00, 0x80, 0x00));
}

// Comment and label lines are coloured whole and end the work at once, so batch words inside them
// stay unmarked. The expressions are static and built once, at the first call.
void BatchHighlighter::highlightBlock(const QString& text) {
  // Matches "REM text", "@rem text" and ":: text"; the word boundary keeps "remove" out.
  static const QRegularExpression comment(QStringLiteral("^\\s*(@?rem\\b|::).*$"),
                                          QRegularExpression::CaseInsensitiveOption);
  // Needs a character other than a colon after the first one, so ":start" is a label and "::" is
  // not.
  static const QRegularExpression label(QStringLiteral("^\\s*:[^:].*$"));
  static const QRegularExpression key(
      QStringLiteral("\\b(call|cd|copy|del|echo|else|endlocal|errorlevel|exist|exit|for|goto|if|in|do|md|mkdir|"
                     "move|not|pause|popd|pushd|rd|ren|rmdir|set|setlocal|shift|start|type|xcopy)\\b"),
      QRegularExpression::CaseInsensitiveOption);
  // Covers names such as %PATH%, without spaces inside, and parameters such as %1 or %~1.
  static const QRegularExpression variable(QStringLiteral("%[^%\\s]+%|%~?[0-9]"));
  if (comment.match(text).hasMatch()) return setFormat(0, static_cast<int>(text.size()), comment_);
  if (label.match(text).hasMatch()) return setFormat(0, static_cast<int>(text.size()), label_);
  for (auto it = key.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    setFormat(static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedLength()), key_);
  }
  // Runs after the batch words so that its format wins: in "%type%" the word "type" is first
  // marked as a key, then all six characters become a variable.
  for (auto it = variable.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    setFormat(static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedLength()), variable_);
  }
}

}  // namespace kv
