#pragma once
// Where a value may stand in a shell's text or a program's words, and which values may
// stand anywhere.
//
// A value is placed by reference only where its place is proven: a plain argument of a
// program, or a part of a shell's text that the builder follows fully (its commands,
// compound commands, assignments, redirections and here-documents: foundation/
// ShellTracker.h). Everywhere else (a script for a program that is not a shell the
// builder follows, a word another interpreter reads as code, a here-document for a
// shell, a builtin that reads names as code, a shell whose environment is cleared ...)
// the value is written into the text as it stands, which is sound only for an inert
// value; and where the shell computes (arithmetic, [[ ]], let, ${..} other than a
// default, a variable that holds a value and is computed with) only a number is.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// From the surest place to the least sure; a value's place is the least sure of all that
// hold it.
enum class ValuePlace { Proven, Script, Arithmetic };

// Letters (also non-ASCII ones), digits and ._-+,:@=/ only: no shell reads anything
// else into such a value, in any quoting. The builder's own variable names (KV_V...)
// are not inert: in a computed context a shell would read them as the variables.
bool InertValue(std::string_view value);
// An optional sign and decimal digits.
bool NumberValue(std::string_view value);
// Whether the value may stand at a place: inert for a script, a number for arithmetic.
bool ValueFits(std::string_view value, ValuePlace place);

// A word's text (values marked by `computed`) holds shell syntax of its own (";", "|",
// "$", quotes, a line break ...; blanks alone do not count): a program may read it as a
// script.
bool CarriesScript(std::string_view word, char computed);

// The place of the values of the word that follows `before` (a command's words, the
// program first) when that word is not the script of a shell the builder follows:
// Script where a program reads it as code (the script of a shell named anywhere among
// the words, as in "find -exec sh -c WORD"; "eval"; env -S; su, runuser, flock and
// script -c; sudo -s or -i; every word of ssh and watch), else Proven.
ValuePlace PlaceAfter(const std::vector<std::string>& before, std::string_view word);

// The place of the values of `word` (values marked by `computed`), a word of the command
// whose words stand before it (the program first), when it is not the script of a shell
// the builder follows: PlaceAfter; Script when the word carries script (CarriesScript);
// Script when it holds text of its own besides its values and a program among the words
// reads such a word as code: sed, awk, jq, sqlite3, tmux, parallel ... any such word;
// python, perl, ruby, node, psql ... the word after -c, -e or --eval. A word that is
// only a value is the value, whatever the program does with it.
ValuePlace WordPlace(const std::vector<std::string>& before, std::string_view word, char computed);

// The place of the values a command gets on its standard input (a here-document or a
// here-string), given its words (values marked by `computed`): Script when one of them names a program that reads its
// input as commands (a shell, an interpreter, a database or editor shell, xargs, at ...)
// or a builtin that reads it into variables; Script too when the program is named by an
// expansion, which may name any of them; else Proven.
ValuePlace StdinPlace(const std::vector<std::string>& words, char computed);

// The place of a shell command's values given its first word (literal text): Script
// behind an assignment, a redirection, a reserved word, a brace, or a builtin that
// reads its arguments as names or code; Arithmetic for "[[" and "let"; else Proven.
ValuePlace CommandPlace(std::string_view first);

namespace shell {

// The word after its last "/" (the program's name of "/bin/sh").
std::string_view BaseName(std::string_view word);
// The word is one of the list.
bool OneOf(std::string_view word, std::initializer_list<std::string_view> list);

}  // namespace shell

}  // namespace kv
