/*
 * Works out where a value may stand in an SQL text and words the message when one was refused. The
 * byte map and the word test are independent of each other and keep no state. The refusal texts
 * work only from the flags already set in each entry and don't read the SQL again.
 */
#include "foundation/SqlValuePlaces.h"

#include "foundation/SealedValues.h"
#include "foundation/SqlLexer.h"
#include "foundation/VisibleValue.h"

namespace kv {

std::vector<SqlBytePlace> SqlBytePlaces(std::string_view text, int dialect) {
  const SqlLexer lex(text, dialect);
  // Starting from Other means that whatever the lexer reports as neither code nor string takes no
  // value by default.
  std::vector<SqlBytePlace> out(text.size(), SqlBytePlace::Other);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (lex.PlaceAt(i) == SqlPlace::Code) out[i] = SqlBytePlace::Code;
    // In a MySQL string 'a\'b' the quote after the backslash stays Other, although it lies inside
    // the string.
    if (lex.PlaceAt(i) == SqlPlace::String && !lex.EscapedAt(i)) out[i] = SqlBytePlace::String;
  }
  return out;
}

bool IsPlainSqlWord(std::string_view value) {
  // Spelled-out ranges don't depend on the locale: "dbo.T_1" and "1.5" pass, "-5", "a b" and an
  // umlaut fail.
  for (char c : value)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.'))
      return false;
  return true;
}

std::vector<std::string> SqlRefusalTexts(const SealedValues& seals, const std::vector<RefusedSqlValue>& refused) {
  std::vector<std::string> out;
  for (const RefusedSqlValue& r : refused) {
    const RefusedValueNames names = NamesOfRefused(seals, r.index);
    // Tested before quoted, so an entry with both flags gets the advice with doubled quotes for
    // the inner statement.
    if (r.dynamic)
      out.push_back(names.head +
                    " steht in einem Text, den der Server selbst als SQL ausführt, und dort nicht sicher als Text; das "
                    "Statement wird nicht ausgeführt. Stattdessen den Platzhalter im inneren Statement in "
                    "Anführungszeichen setzen (dort verdoppelt: ''" + names.placeholder +
                    "'') und den Text als eine einzige Zeichenkette ausführen, nicht aus einer Variablen oder "
                    "zusammengesetzt");
    else if (r.quoted)
      out.push_back(names.head +
                    " steht an einer Stelle des SQL-Textes, an der er nicht sicher als Text gelesen wird; das "
                    "Statement wird nicht ausgeführt. Stattdessen den Platzhalter allein in einfache "
                    "Anführungszeichen setzen: '" + names.placeholder + "'");
    else
      out.push_back(names.head +
                    " steht im SQL-Text außerhalb von Anführungszeichen und ist weder Zahl noch einfacher Name; das "
                    "Statement wird nicht ausgeführt. Stattdessen den Platzhalter in Anführungszeichen setzen: '" +
                    names.placeholder + "'");
  }
  return out;
}

}  // namespace kv
