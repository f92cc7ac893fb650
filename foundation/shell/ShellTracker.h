#pragma once
// The reading of a shell's text that the script builder (foundation/shell/ShellScript.h) follows,
// item by item, to find for every value where it stands: which reference its quoting
// needs and whether its reader takes it as data.
//
// Followed are the simple commands with their words, quotes, expansions and redirections,
// the scripts of further shells ("sh -c '...'") and of this shell ("eval '...'", a trap's
// action), and the compound commands of every day: if/then/elif/else/fi,
// while/until/do/done, for NAME in WORDS, case with its patterns and bodies, { ...; },
// ( ... ), functions, assignments and here-documents. What each command does with its
// words and its input is read from its program (foundation/shell/ShellPrograms.h); a word or an
// input that is not known to be data is code.
//
// Values are followed into variables (assignments, export, local, readonly, read,
// mapfile, for, printf -v, set --, the arguments of a script or a function), through
// pipes, here-documents and the input of compound commands: a variable that holds a
// value is code wherever the shell reads it as code (eval "$c", sh -c "$c", a trap, an
// alias, a word another interpreter reads as code), and computes only with a number.
// Internal to the builder.
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/shell/CommandWord.h"
#include "foundation/shell/ShellPlaces.h"
#include "foundation/shell/ShellPrograms.h"

namespace kv::shell {

inline bool NameStart(char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool NameChar(char c) { return NameStart(c) || (c >= '0' && c <= '9'); }
inline bool Digit(char c) { return c >= '0' && c <= '9'; }

// One occurrence of a value: its reference, and how sure its place is.
struct Slot {
  std::size_t value;
  std::string reference;
  ValuePlace place = ValuePlace::Data;
  std::string why;      // where it stands, when that is code
  bool option = false;  // it begins a word its reader takes for an option when it begins with "-"
};

void Lower(Slot& slot, ValuePlace to, const std::string& why);

// What a command gets or writes: values, the variables it expands, and here-documents
// (whose text may still come).
struct Carried {
  std::vector<std::size_t> slots;
  std::set<std::string> names;
  std::vector<std::size_t> documents;
  // Of these, the values and variables a word may begin with (for a leading "-").
  std::vector<std::size_t> first;
  std::set<std::string> firstNames;
  void Add(const Carried& other);
  // Any of them may begin a word (a line of input, what a program writes).
  Carried AllFirst() const;
};

// Where the values went: variables and arguments that hold them, and what the text does
// with the variables. Shared by a text and the scripts of further shells inside it (a
// variable set before "sh -c" reaches that shell's environment). The arguments of a
// script or a function ($1, $@ ...) are the variable "@".
struct ValueFlow {
  std::map<std::string, std::vector<std::size_t>> assigned;  // variable -> the slots put into it
  std::map<std::string, std::set<std::string>> copies;       // variable -> the variables it took values of
  std::set<std::string> computed;          // variables the shell computes with ($((X)), [[ ]], let, ${..:X})
  std::map<std::string, std::string> code;  // variables read as code, and where
  std::set<std::string> options;           // variables expanded where a word is taken for an option
  std::map<std::string, std::vector<std::size_t>> leading;  // variable -> the slots its value may begin with
  std::map<std::string, std::set<std::string>> leadingCopies;  // variable -> the variables it may begin with
  std::set<std::string> functions;         // the functions the text defines
  std::map<std::string, Carried> calls;    // a command's name -> its arguments (for a function defined later)
  std::map<std::string, Carried> inputs;   // a command's name -> what it gets as input

  // The arguments ("@") after the text: the least sure place any of them has.
  struct Arguments {
    ValuePlace place = ValuePlace::Data;
    std::string why;
    bool option = false;
  };
  // Every slot takes what its variables meet; answers what the arguments meet.
  Arguments Settle(std::vector<Slot>& slots);

 private:
  // The variable and every variable whose values reached it (through `through`).
  static std::set<std::string> Sources(const std::map<std::string, std::set<std::string>>& through,
                                       const std::string& name);
};

// AnsiC: $'...', whose backslashes escape.
enum class Kind { Command, Double, Single, AnsiC, CommandSub, Backquote, Brace, Arith, Comment, HereDoc };

// What a command frame's words are read as, besides the words of a simple command.
enum class Mode { Command, LoopName, LoopIn, LoopList, FunctionName };
// Where the reading of a case statement stands.
enum class CasePart { Subject, In, Pattern, Body };
// What a redirection's target is.
enum class Target { File, HereDoc, HereString };

// A compound command being read: what its commands do with its input, and what they may
// write (for a pipe after it).
struct Compound {
  ValuePlace input = ValuePlace::Data;
  std::string why;
  std::vector<std::string> into;  // the variables read takes from the input
  bool readsPipe = false;         // it begins after "|"
  Carried piped;
  Carried written;
};

// What a command does with its input: code or data, why, and the variables that take it
// (read).
struct CommandInput {
  ValuePlace place = ValuePlace::Data;
  std::string why;
  std::vector<std::string> into;
};

// A word of the current simple command, as the command's reading needs it.
struct WordInfo {
  Carried carried;
  bool script = false;  // followed as a further shell's script (or as eval's)
  std::size_t firstSlot = static_cast<std::size_t>(-1);  // the value the word begins with
  std::string firstName;                                 // the variable the word begins with
  std::size_t assignedSlot = static_cast<std::size_t>(-1);  // NAME=...: the value "..." begins with
  std::string assignedName;                                 // NAME=...: the variable "..." begins with
  // The word's values and variables as the word itself carries them, or as what NAME=
  // gets.
  Carried AsWord() const;
  Carried AsAssigned() const;
};

inline bool IsCommandFrame(Kind k) { return k == Kind::Command || k == Kind::CommandSub || k == Kind::Backquote; }

struct Frame {
  explicit Frame(Kind k, bool d = false) : kind(k), inDouble(d) {}
  Kind kind;
  int depth = 0;          // open "(" in $(..) and $((..)), open "{" in ${..}
  bool inDouble;          // ${..} written inside "..."
  char close = ')';       // the closing sign of arithmetic: ')' for $(( )) and (( )), ']' for $[ ]
  bool arithCommand = false;  // arithmetic: the command "(( .. ))", no word of a command
  std::string text;       // ${..} and arithmetic: what it holds so far
  bool beginsWord = false;      // ${..}: the word begins with it
  bool beginsAssigned = false;  // ${..}: it follows "NAME=" (the assigned value begins with it)
  // Command frames: the words of the current simple command (quotes removed), the
  // values of the word being read, and what the command's first word says of them.
  std::vector<CommandWord> words;
  std::vector<WordInfo> info;  // one per word
  CommandWord word;
  bool inWord = false;
  std::size_t quotedFrom = std::string::npos;  // where in the word's text its first quote or expansion begins
  bool lastWordPlain = false;                  // the last word taken was unquoted literal text
  std::vector<std::size_t> wordSlots;
  std::set<std::string> wordNames;    // the variables the word expands ("$1", "$@" ... are "@")
  std::vector<std::size_t> nameAt;    // where a "$name"'s name begins in the word's text
  std::size_t firstNameAt = std::string::npos;     // of these, the one the word begins with
  std::size_t assignedNameAt = std::string::npos;  // the one right after "NAME=" (the assigned value begins with it)
  std::size_t firstSlot = static_cast<std::size_t>(-1);
  std::string firstName;
  std::size_t assignedSlot = static_cast<std::size_t>(-1);  // as in WordInfo
  std::string assignedName;
  bool redirectTarget = false;  // the word being read is the target of a redirection
  Target target = Target::File;
  bool stripTabs = false;       // "<<-"
  bool stdinRedirected = false; // the command's input is its own (a file, a document, a string)
  bool doubleBracket = false;   // inside [[ ]]
  bool prefix = false;          // an assignment or a redirection stood before the program
  bool closesCompound = false;  // the command is the end of a compound (fi, done, }, ), esac)
  Mode mode = Mode::Command;
  std::string loopName;
  bool functionParens = false;     // between the "(" and ")" of a function's definition
  bool afterFunctionName = false;  // "function NAME" read: "( )" may follow
  std::vector<CasePart> cases;     // the case statements open here, innermost last
  Carried input;                   // the command's here-strings
  Carried written;                 // what the command may write
  Carried piped;                   // what the commands before "|" may have written
  bool pipes = false;              // the command ends at "|"
  bool readsPipe = false;          // the command begins after "|"
  std::vector<std::size_t> documents;  // its here-documents (indices of the tracker's)
  std::vector<Compound> open;          // compound commands open in this frame, innermost last
  std::optional<Compound> closed;      // the compound this command ends
  std::optional<Compound> scriptInput; // the input as the followed script reads it
  // HereDoc frames: which document, and the line being read.
  std::size_t document = 0;
  std::string line;
  bool lineHasValue = false;
};

// A here-document announced by "<<" (or "<<-"), its body still to come.
struct HereDocument {
  std::string delimiter;
  bool quoted = false;  // the delimiter was quoted: the body is taken as it stands
  bool stripTabs = false;
  ValuePlace place = ValuePlace::Code;  // what the command does with its input
  std::string why;
  std::vector<std::string> into;  // the variables that take the body (read X <<EOF)
  std::string program;            // the command's first word
  Carried carried;                // the values and variables of its body
};

// Follows one shell's reading of its text, item by item.
class Tracker {
 public:
  // The flow outlives the tracker (the builder owns it, like the slots). `least`: the
  // surest place a value can have in this text (Code for a shell whose environment does
  // not reach it).
  Tracker(std::vector<Slot>& slots, ValueFlow& flow) : slots_(slots), flow_(flow) { stack_.emplace_back(Kind::Command); }

  // One character of the text. It is read once the two after it are known (or a value
  // or the end comes): "$((" and "$(" differ only there. What survives the quote
  // removal inside a script word goes on to the tracker of that script's shell.
  void Put(char c) {
    pending_.push_back(c);
    if (pending_.size() == 3) StepFirst();
  }
  // The text that refers to the variable where the text stands now; the tracked word
  // then holds a computed part. The slot gets the place that this shell's reading gives.
  std::string Reference(std::size_t slot, const std::string& name);
  // From here on the text is not followed: every value is code.
  void Lose(const std::string& why);
  // The end of the text: the words and commands still open end here.
  void End();
  // How the text's top level reads its input (the input of the shell that runs it).
  const Compound& Root() const { return root_; }

 private:
  Frame& Top() { return stack_.back(); }
  Frame& CommandFrame();
  std::size_t CommandIndex() const;
  // The value or character stands in the text of a here-document (not in an expansion
  // inside it that runs a command).
  bool InDocumentText() const;
  std::string OwnReference(const std::string& name) const;
  // The place the frames give a value that stands here.
  ValuePlace PlaceHere(std::string& why) const;
  // Whether a character that survives this shell's quote removal now goes into the
  // script word (and not into an expansion inside it).
  bool InScriptText() const {
    if (!inner_) return false;
    const std::size_t above = stack_.size() - 1 - innerBase_;
    if (above == 0) return true;
    return above == 1 && (stack_.back().kind == Kind::Single || stack_.back().kind == Kind::Double);
  }
  void Pass(char c) {
    if (InScriptText()) inner_->Put(c);
  }
  void StepFirst() {
    const char c = pending_[0];
    const char next = pending_.size() > 1 ? pending_[1] : '\0';
    const char next2 = pending_.size() > 2 ? pending_[2] : '\0';
    pending_.erase(pending_.begin());
    Step(c, next, next2);
  }
  void Flush() {
    while (!pending_.empty()) StepFirst();
  }
  void Step(char c, char next, char next2);
  // The steps of Step, one per kind of frame the character is read in.
  void StepInComment(char c);
  void StepInSingleQuotes(char c);
  void StepInAnsiC(char c);
  void StepInHereDocument(char c, char next, char next2, Frame& top);
  void StepEscaped(char c, const Frame& top);
  void StepInDoubleQuotes(char c, char next, char next2, Frame& top);
  // Unquoted: the close of ${..}, arithmetic, "$(..)" or backquotes, and what the
  // nesting counts; true where the character is taken.
  bool StepNesting(char c, char next, Frame& top);
  // In a command frame: blanks end the word, separators the command, "#" begins a
  // comment; true where the character is taken.
  bool StepCommandBreak(char c, char next, char next2, Frame& top);
  // The "(", "|" and ")" of a case pattern list; true where the character is taken.
  bool StepCasePattern(char c, Frame& top);
  // "NAME()" or "function NAME ()": true where the "(" is taken as the definition's.
  bool StepFunctionParens(Frame& top);
  // "<", ">" and "&>" in a command frame.
  void StepRedirection(char c, char next, char next2, Frame& top);
  // An unquoted character of a word: quotes and "$" expansions open, others pass.
  void StepWordCharacter(char c, char next, char next2);
  // "$" before a parameter's name or sign.
  void StepParameter(char next);
  void WordPart(std::string_view part);
  // "$(", "$((", "$[", "${" or "$'" at a "$": the word's computed part (but for $'..')
  // and the expansion's frame.
  void OpenExpansion(char next, char next2, bool inDouble);
  // The word being read holds a quote or an expansion from here on.
  void MarkQuoted() {
    Frame& f = CommandFrame();
    if (f.quotedFrom == std::string::npos) f.quotedFrom = f.word.Text().size();
  }
  // A word begins with this literal text, or with nothing literal (a quote, a computed
  // part), unless one is being read: is it a further shell's script?
  void BeginWord(std::string_view literal = {});
  // The further shell's script has ended: what it does with its input stays with the command.
  void DropInner();
  void EndWord();
  // The word being read is gone: its text, values and names.
  void ClearWord(Frame& f);
  // The ended word is a reserved word, a loop's name or list, a case's subject or
  // pattern, a function's name or an assignment: true where it is taken as that.
  bool TakeGrammarWord(Frame& f);
  bool TakeAssignment(Frame& f);
  // The ended word is a word of the simple command.
  void TakeCommandWord(Frame& f, bool script);
  // The ended word is a redirection's target.
  void TakeTarget(Frame& f);
  void EndCommand();
  // The simple command's words take the uses its reading gives them, and the program
  // what it does with them: what it does with its input is returned.
  CommandInput ReadSimpleCommand(Frame& f);
  void ApplyCommandUses(Frame& f, const CommandReading& r, const std::string& program, bool function);
  // What the program's words change beyond themselves: printf -v, the commands the
  // shell runs, variables declared to compute.
  void NoteCommandEffects(Frame& f, const CommandReading& r, const std::string& program);
  // The ended command's input gets its place (from its redirections, a pipe or the
  // compound around it), and what it writes goes on to a pipe after it.
  void PassInput(Frame& f, const CommandInput& input, Carried& written, bool command, const std::string& program);
  // The uses the command's reading gives its words.
  void ApplyUse(Frame& f, std::size_t word, const WordUse& use);
  // What the command reads as input gets its place: values code or data, or put into
  // variables (read).
  void ApplyInput(const Carried& what, ValuePlace place, const std::string& why, const std::vector<std::string>& into);
  // The input of a command that reads the input of the compound around it (or of the text).
  void LowerInput(ValuePlace place, const std::string& why, const std::vector<std::string>& into);
  // Variables meet a place: code, a computation, or an option's.
  void UseNames(const std::set<std::string>& names, ValuePlace place, const std::string& why);
  // NAME takes the values and variables (an assignment, a loop's list, read).
  void AssignInto(const std::string& name, const Carried& what);
  void PushCompound(Frame& f);
  void PopCompound(Frame& f);
  // After a line break: the body of the next announced here-document begins.
  void BeginHereDocument();
  void EndHereDocumentLine(Frame& top);
  // A variable expanded in the text of a here-document.
  void DocumentName(const std::string& name);
  // The text of arithmetic, a [[ ]] word, a let word or a ${..}: the variables it
  // computes with.
  void NoteComputed(std::string_view text, bool arithmetic);
  // The same of a word's literal text (between its computed parts).
  void NoteComputed(const CommandWord& word);
  // A ${..} has ended: what it computes with and the variable it expands.
  void EndBrace(std::string_view text);
  // The variables the ended word expands.
  std::set<std::string> WordNames(const Frame& f) const;
  // The word being read, as a word of the command.
  WordInfo CurrentWord(const Frame& f) const;
  void Push(Kind k, bool inDouble = false) { stack_.emplace_back(k, inDouble); }
  void Pop() {
    if (stack_.size() > 1) stack_.pop_back();
    // The frame the script word began in is gone: the word has ended.
    if (inner_ && stack_.size() - 1 < innerBase_) DropInner();
  }
  // "$(", "$((", "${" (and "$'" outside double quotes) at a "$": pushes the frame and
  // answers how many characters after the "$" it took; 0 for a plain "$".
  int Dollar(char next, char next2, bool inDouble);

  std::vector<Frame> stack_;
  Frame scratch_{Kind::Command};  // takes the word parts of a here-document's text
  bool escaped_ = false;
  bool ansiEscaped_ = false;
  int skipCount_ = 0;    // characters of "$((" or "))" already taken
  std::string pending_;  // characters not yet read (at most two after the first)
  std::unique_ptr<Tracker> inner_;
  std::size_t innerBase_ = 0;
  bool innerIsEval_ = false;
  Tracker* parent_ = nullptr;  // the tracker whose word this text is
  bool sameShell_ = false;     // the text runs in the parent's shell (eval, trap)
  std::vector<Slot>& slots_;
  ValueFlow& flow_;
  std::vector<HereDocument> documents_;
  std::size_t nextDocument_ = 0;  // the next document whose body begins
  Compound root_;
  std::vector<std::size_t> placed_;  // the values this text holds (also those of its scripts)
  bool lost_ = false;
  std::string lostWhy_;
};

}  // namespace kv::shell
