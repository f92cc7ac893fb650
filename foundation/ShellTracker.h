#pragma once
// The reading of a shell's text that the script builder (foundation/ShellScript.h) follows,
// item by item, to find for every value where it stands: which reference its quoting
// needs and how sure its place is (foundation/ShellPlaces.h).
//
// Followed are the simple commands with their words, quotes, expansions and redirections,
// the scripts of further shells ("sh -c '...'", "eval '...'"), and the compound commands
// of every day: if/then/elif/else/fi, while/until/do/done, for NAME in WORDS, case with
// its patterns and bodies, { ...; }, ( ... ), functions, assignments before a program and
// here-documents. A value put into a variable (an assignment, a loop's list, a script's or
// a function's argument) is remembered with the variable, so that a computation with the
// variable ($((X)), [[ ]], let, ${..:..}, declare -i) takes only a number.
// Internal to the builder.
#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ShellPlaces.h"

namespace kv::shell {

// Stands in a tracked word for a part the shell computes (a value, an expansion), so
// such a word is never taken for a program or an option.
constexpr char kComputed = '\x0E';

// The word holds a computed part.
bool Computed(std::string_view word);

// One occurrence of a value: its reference, and how sure its place is.
struct Slot {
  std::size_t value;
  std::string reference;
  ValuePlace place = ValuePlace::Proven;
};

void Lower(ValuePlace& place, ValuePlace to);

// Where the values went: variables and arguments that hold them, and what the text does
// with the variables. Shared by a text and the scripts of further shells inside it (a
// variable set before "sh -c" reaches that shell's environment). The arguments of a
// script or a function ($1, $@ ...) are the variable "@".
struct ValueFlow {
  std::map<std::string, std::vector<std::size_t>> assigned;  // variable -> the slots put into it
  std::map<std::string, std::set<std::string>> copies;       // variable -> the variables it took values of
  std::set<std::string> computed;  // variables the shell computes with ($((X)), [[ ]], let, ${..:X}, ${!X})
  std::set<std::string> functions;  // the functions the text defines
  // Every slot that reached a computation takes only a number from here on; answers the
  // place the arguments ("@") get.
  ValuePlace LowerComputed(std::vector<Slot>& slots) const;

 private:
  // The variable and every variable whose values reached it.
  std::set<std::string> Sources(const std::string& name) const;
};

// AnsiC: $'...', whose backslashes escape.
enum class Kind { Command, Double, Single, AnsiC, CommandSub, Backquote, Brace, Arith, Comment, HereDoc };

// What a command frame's words are read as, besides the words of a simple command.
enum class Mode { Command, LoopName, LoopIn, LoopList, FunctionName };
// Where the reading of a case statement stands.
enum class CasePart { Subject, In, Pattern, Body };
// What a redirection's target is.
enum class Target { File, HereDoc, HereString };

struct Frame {
  explicit Frame(Kind k, bool d = false) : kind(k), inDouble(d) {}
  Kind kind;
  int depth = 0;          // open "(" in $(..) and $((..)), open "{" in ${..}
  bool inDouble;          // ${..} written inside "..."
  char close = ')';       // the closing sign of arithmetic: ')' for $(( )) and (( )), ']' for $[ ]
  std::string text;       // ${..} and arithmetic: what it holds so far
  // Command frames: the words of the current simple command (quotes removed), the
  // values of the word being read, and what the command's first word says of them.
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  std::size_t quotedFrom = std::string::npos;  // where the word's first quote or expansion begins
  bool lastWordPlain = false;                  // the last word taken was unquoted literal text
  std::vector<std::size_t> wordSlots;
  std::set<std::string> wordNames;    // the variables the word expands ("$1", "$@" ... are "@")
  std::vector<std::size_t> nameAt;    // where a "$name" begins in `word`
  ValuePlace commandPlace = ValuePlace::Proven;
  bool redirectTarget = false;  // the word being read is the target of a redirection
  Target target = Target::File;
  bool stripTabs = false;       // "<<-"
  bool doubleBracket = false;   // inside [[ ]]
  bool prefix = false;          // an assignment or a redirection stood before the program
  bool closesCompound = false;  // the command is the end of a compound (fi, done, }, ), esac)
  Mode mode = Mode::Command;
  std::string loopName;
  bool functionParens = false;     // between the "(" and ")" of a function's definition
  bool afterFunctionName = false;  // "function NAME" read: "( )" may follow
  std::vector<CasePart> cases;     // the case statements open here, innermost last
  std::vector<std::size_t> inputSlots;  // values of the command's here-strings
  std::vector<std::size_t> commandSlots;  // every value in the command's words
  std::vector<std::size_t> pipedSlots;    // the values the commands before "|" may have written
  bool pipes = false;                     // the command ends at "|"
  std::vector<std::size_t> documents;   // its here-documents (indices of the tracker's)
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
  ValuePlace place = ValuePlace::Script;  // what the command does with its input
  std::vector<std::string> into;          // the variables that take the body (read X <<EOF)
};

// Follows one shell's reading of its text, item by item.
class Tracker {
 public:
  // The flow outlives the tracker (the builder owns it, like the slots).
  Tracker(std::vector<Slot>& slots, ValuePlace least, ValueFlow& flow) : slots_(slots), least_(least), flow_(flow) {
    stack_.emplace_back(Kind::Command);
  }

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
  // From here on the text is not followed: every value is placed at most as for a script.
  void Lose() { lost_ = true; }
  // The end of the text: the words and commands still open end here.
  void End();

 private:
  Frame& Top() { return stack_.back(); }
  Frame& CommandFrame();
  std::size_t CommandIndex() const;
  // The value or character stands in the text of a here-document (not in an expansion
  // inside it that runs a command).
  bool InDocumentText() const;
  std::string OwnReference(const std::string& name) const;
  // The place the frames give a value that stands here.
  ValuePlace PlaceHere() const;
  void LowerWord(Frame& f, ValuePlace to) {
    for (std::size_t id : f.wordSlots) Lower(slots_[id].place, to);
  }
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
  void WordPart(const std::string& part);
  // The word being read holds a quote or an expansion from here on.
  void MarkQuoted() {
    Frame& f = CommandFrame();
    if (f.quotedFrom == std::string::npos) f.quotedFrom = f.word.size();
  }
  // A word begins with this part (unless one is being read): is it a further shell's script?
  void BeginWord(const std::string& part);
  // The further shell's script has ended.
  void DropInner() {
    if (!inner_) return;
    inner_->End();
    inner_.reset();
  }
  void EndWord();
  // The ended word is a reserved word, a loop's name or list, a case's subject or
  // pattern, a function's name or an assignment: true where it is taken as that.
  bool TakeGrammarWord(Frame& f);
  bool TakeAssignment(Frame& f);
  // The ended word is a word of the simple command.
  void TakeCommandWord(Frame& f, bool script);
  // The ended word is a redirection's target.
  void TakeTarget(Frame& f);
  void EndCommand();
  // After a line break: the body of the next announced here-document begins.
  void BeginHereDocument();
  void EndHereDocumentLine(Frame& top);
  // The text of arithmetic, a [[ ]] word, a let word or a ${..}: the variables it
  // computes with.
  void NoteComputed(std::string_view text, bool arithmetic);
  // A ${..} has ended: what it computes with and the variable it expands.
  void EndBrace(std::string_view text);
  // The variables the ended word expands.
  std::set<std::string> WordNames(const Frame& f) const;
  // `into` takes the values of the variables the word expands (an assignment, a loop's list).
  void TakeCopies(const Frame& f, const std::string& into);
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
  std::vector<Slot>& slots_;
  ValuePlace least_;
  ValueFlow& flow_;
  std::vector<HereDocument> documents_;
  std::size_t nextDocument_ = 0;  // the next document whose body begins
  bool lost_ = false;
};

}  // namespace kv::shell
