#pragma once
// hSQL: colours SQL text in a QTextDocument with the scanner of foundation/sql/SqlSyntax.
// Each token kind is drawn with its attribute; the block state carries the scanner's
// range (open comment or string) from one line to the next.
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <array>
#include <string>
#include <vector>

#include "foundation/sql/SqlSyntax.h"

namespace kv {

class SqlHighlighter : public QSyntaxHighlighter
{
  Q_OBJECT

 public:
  // The attributes in their order, with their names and default styles.
  enum class Attribute {
    Comment,
    ConditionalComment,
    DataType,
    DefaultPackage,
    DelimitedIdentifier,
    Exception,
    Function,
    Identifier,
    Key,
    Number,
    PLSQL,
    Space,
    SQLPlus,
    String,
    Symbol,
    TableName,
    Variable,
  };
  static constexpr int kAttributeCount = 17;
  static const char* AttributeName(Attribute a);
  // The attribute a token kind is drawn with; end of line has none.
  static bool AttributeOf(SqlTokenKind kind, Attribute& out);

  // Attached to the document (it may be null and set later with setDocument).
  explicit SqlHighlighter(QTextDocument* document = nullptr);

  QTextCharFormat& Attri(Attribute a) { return attributes_[static_cast<size_t>(a)]; }
  TSQLDialect SQLDialect() const { return syn_.SQLDialect(); }
  void SetSQLDialect(TSQLDialect dialect);
  void SetTableNames(const std::vector<std::string>& names);
  const TSynSQLSyn& Scanner() const { return syn_; }
  // The main window's settings: comments silver, keys navy, numbers red, strings on
  // silver, table names maroon and bold.
  void ApplyWindowColours();

 protected:
  void highlightBlock(const QString& text) override;

 private:
  TSynSQLSyn syn_;
  std::array<QTextCharFormat, kAttributeCount> attributes_;
};

// hBat: the batch-file colouring of option texts in the text overlay: "rem" and "::"
// lines as comments, %placeholders% as variables, batch words bold.
class BatchHighlighter : public QSyntaxHighlighter
{
  Q_OBJECT

 public:
  explicit BatchHighlighter(QTextDocument* document = nullptr);

 protected:
  void highlightBlock(const QString& text) override;

 private:
  QTextCharFormat comment_, key_, variable_, label_;
};

}  // namespace kv
