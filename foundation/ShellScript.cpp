#include "foundation/ShellScript.h"

#include <algorithm>
#include <map>
#include <memory>

#include "foundation/SealedValues.h"
#include "foundation/ShellWords.h"

namespace kv {

namespace {

// Stands in a tracked word for a part the shell computes (a value, an expansion), so
// such a word is never taken for a program or an option.
constexpr char kComputed = '\x0E';

std::string BaseName(std::string_view word) {
  const std::size_t slash = word.find_last_of('/');
  return std::string(slash == std::string_view::npos ? word : word.substr(slash + 1));
}

// The options of a wrapper that take the next word as their value.
const std::map<std::string, std::vector<std::string>>& Wrappers() {
  static const std::map<std::string, std::vector<std::string>> table = {
      {"env", {"-u", "--unset", "-C", "--chdir", "-S", "--split-string"}},
      {"nice", {"-n", "--adjustment"}},
      {"nohup", {}},
      {"timeout", {"-s", "--signal", "-k", "--kill-after"}},
      {"sudo", {"-u", "--user", "-g", "--group", "-h", "--host", "-p", "--prompt", "-C", "--close-from", "-D",
                "--chdir", "-r", "--role", "-t", "--type", "-T", "--command-timeout", "-U", "--other-user"}},
      {"xargs", {"-a", "--arg-file", "-d", "--delimiter", "-E", "-I", "-L", "--max-lines", "-n", "--max-args", "-P",
                 "--max-procs", "-s", "--max-chars", "--process-slot-var"}},
      {"setsid", {}},
      {"stdbuf", {"-i", "--input", "-o", "--output", "-e", "--error"}},
      {"ionice", {"-c", "--class", "-n", "--classdata", "-p", "--pid", "-P", "--pgid", "-u", "--uid"}},
  };
  return table;
}

bool Computed(std::string_view word) { return word.find(kComputed) != std::string_view::npos; }

// "-i" of env, also in a cluster ("-iv").
bool ClusterHasI(std::string_view a) {
  return a.size() > 1 && a[0] == '-' && a[1] != '-' && a.find('i') != std::string_view::npos;
}

bool TakesValue(const std::vector<std::string>& options, const std::string& word) {
  for (const std::string& o : options)
    if (word == o) return true;
  return false;
}

// The index of the shell's script among words from `from` on (the shell's own word
// before it); 0 when the shell reads no script given as a word.
std::size_t ShellScriptAfter(const std::vector<std::string>& words, std::size_t from) {
  bool script = false;
  for (std::size_t j = from; j < words.size(); ++j) {
    const std::string& a = words[j];
    if (Computed(a)) return script ? j : 0;
    if (a == "--") return script && j + 1 < words.size() ? j + 1 : 0;
    if (a.rfind("--", 0) == 0) {
      if (a == "--rcfile" || a == "--init-file") ++j;
      continue;
    }
    if (a.size() > 1 && (a[0] == '-' || a[0] == '+')) {
      if (a[0] == '-' && a.find('c') != std::string::npos) script = true;
      if (a.back() == 'o' || a.back() == 'O') ++j;  // -o option, +o option
      continue;
    }
    return script ? j : 0;
  }
  return 0;
}

// AnsiC: $'...', whose backslashes escape.
enum class Kind { Command, Double, Single, AnsiC, CommandSub, Backquote, Brace, Arith, Comment };

struct Frame {
  explicit Frame(Kind k, bool d = false) : kind(k), inDouble(d) {}
  Kind kind;
  int depth = 0;          // open "(" in $(..) and $((..)), open "{" in ${..}
  bool inDouble;  // ${..} written inside "..."
  char close = ')';  // the closing sign of arithmetic: ')' for $(( )) and (( )), ']' for $[ ]
  std::string text;  // ${..}: what it holds so far
  // Command frames: the words of the current simple command (quotes removed), the
  // values of the word being read, and what the command's first word says of them.
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  std::vector<std::size_t> wordSlots;
  ValuePlace commandPlace = ValuePlace::Proven;
  bool redirectTarget = false;  // the word being read is the target of a redirection
  bool doubleBracket = false;   // inside [[ ]]
};

// "$name" and "$1", "$@" ...: the shell puts a variable's value there.
bool ParameterDollar(char next) {
  return next == '_' || (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') ||
         std::string_view("0123456789@*#?-$!").find(next) != std::string_view::npos;
}

// One occurrence of a value: its reference, and how sure its place is.
struct Slot {
  std::size_t value;
  std::string reference;
  ValuePlace place = ValuePlace::Proven;
};

void Lower(ValuePlace& place, ValuePlace to) {
  if (static_cast<int>(to) > static_cast<int>(place)) place = to;
}

// "${name-", "${name:-", "${name+", "${name:?" ...: the rest is a word, not a
// computation (and "=", which assigns, is not among them).
bool DefaultWord(std::string_view text) {
  std::size_t i = 0;
  auto name = [&](char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
  if (i < text.size() && name(text[i])) {
    while (i < text.size() && name(text[i])) ++i;
  } else if (i < text.size() && std::string_view("@*#?-$!").find(text[i]) != std::string_view::npos) {
    ++i;
  } else {
    return false;
  }
  if (i < text.size() && text[i] == ':') ++i;
  return i < text.size() && std::string_view("-+?").find(text[i]) != std::string_view::npos;
}

bool IsCommandFrame(Kind k) { return k == Kind::Command || k == Kind::CommandSub || k == Kind::Backquote; }

std::string QuoteSingle(std::string_view text) {
  std::string out;
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out;
}

std::string EscapeDouble(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '$' || c == '`' || c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// Follows one shell's reading of its text, item by item.
class Tracker {
 public:
  Tracker(std::vector<Slot>& slots, ValuePlace least) : slots_(slots), least_(least) {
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
  void End() {
    Flush();
    for (;;) {
      EndCommand();
      if (stack_.size() == 1) break;
      Pop();
    }
  }

 private:
  Frame& Top() { return stack_.back(); }
  Frame& CommandFrame() {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
      if (IsCommandFrame(it->kind)) return *it;
    return stack_.front();
  }
  std::size_t CommandIndex() const {
    for (std::size_t i = stack_.size(); i-- > 0;)
      if (IsCommandFrame(stack_[i].kind)) return i;
    return 0;
  }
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
  void StepEscaped(char c, const Frame& top);
  void StepInDoubleQuotes(char c, char next, char next2, Frame& top);
  // Unquoted: the close of ${..}, arithmetic, "$(..)" or backquotes, and what the
  // nesting counts; true where the character is taken.
  bool StepNesting(char c, char next, Frame& top);
  // In a command frame: blanks end the word, separators the command, "#" begins a
  // comment; true where the character is taken.
  bool StepCommandBreak(char c, char next, char next2, Frame& top);
  // "<", ">" and "&>" in a command frame.
  void StepRedirection(char c, char next, char next2, Frame& top);
  // An unquoted character of a word: quotes and "$" expansions open, others pass.
  void StepWordCharacter(char c, char next, char next2);
  // "$" before a parameter's name or sign.
  void StepParameter(char next);
  void WordPart(const std::string& part);
  // A word begins with this part (unless one is being read): is it a further shell's script?
  void BeginWord(const std::string& part);
  // The further shell's script has ended.
  void DropInner() {
    if (!inner_) return;
    inner_->End();
    inner_.reset();
  }
  void EndWord();
  void EndCommand();
  void Push(Kind k, bool inDouble = false) {
    stack_.emplace_back(k, inDouble);
  }
  void Pop() {
    if (stack_.size() > 1) stack_.pop_back();
    // The frame the script word began in is gone: the word has ended.
    if (inner_ && stack_.size() - 1 < innerBase_) DropInner();
  }
  // "$(", "$((", "${" (and "$'" outside double quotes) at a "$": pushes the frame and
  // answers how many characters after the "$" it took; 0 for a plain "$".
  int Dollar(char next, char next2, bool inDouble);

  std::vector<Frame> stack_;
  bool escaped_ = false;
  bool ansiEscaped_ = false;
  int skipCount_ = 0;  // characters of "$((" or "))" already taken
  std::string pending_;  // characters not yet read (at most two after the first)
  std::unique_ptr<Tracker> inner_;
  std::size_t innerBase_ = 0;
  bool innerIsEval_ = false;
  std::vector<Slot>& slots_;
  ValuePlace least_;
  bool lost_ = false;
};

std::string Tracker::OwnReference(const std::string& name) const {
  const std::string plain = "${" + name + "}";
  switch (stack_.back().kind) {
    case Kind::Single: return "'\"" + plain + "\"'";
    case Kind::Double:
    case Kind::Arith: return plain;
    case Kind::Brace: return stack_.back().inDouble ? plain : "\"" + plain + "\"";
    default: return "\"" + plain + "\"";
  }
}

ValuePlace Tracker::PlaceHere() const {
  ValuePlace place = least_;
  if (lost_) Lower(place, ValuePlace::Script);
  // In the script word, but in what this shell expands there ("$(..)", "${..}"): the
  // value becomes part of the script.
  if (inner_ && !InScriptText()) Lower(place, ValuePlace::Script);
  for (std::size_t i = 0; i < stack_.size(); ++i) {
    const Frame& f = stack_[i];
    switch (f.kind) {
      case Kind::Arith: Lower(place, ValuePlace::Arithmetic); break;
      case Kind::Brace:
        if (!DefaultWord(f.text)) Lower(place, ValuePlace::Arithmetic);
        break;
      case Kind::AnsiC: Lower(place, ValuePlace::Script); break;
      case Kind::Command:
      case Kind::CommandSub:
      case Kind::Backquote:
        Lower(place, f.commandPlace);
        if (f.doubleBracket) Lower(place, ValuePlace::Arithmetic);
        if (f.redirectTarget) Lower(place, ValuePlace::Script);
        if (!(inner_ && i == innerBase_)) Lower(place, PlaceAfter(f.words, f.word));
        break;
      default: break;
    }
  }
  return place;
}

std::string Tracker::Reference(std::size_t slot, const std::string& name) {
  Flush();
  std::string out;
  if (escaped_) {
    // A backslash right before the value would take the reference's first character;
    // a line continuation after it makes both vanish.
    out += '\n';
    escaped_ = false;
  }
  // The value may begin a further shell's script ("sh -c %v%"): that shell reads it.
  BeginWord(std::string(1, kComputed));
  if (InScriptText()) {
    const std::string inner = inner_->Reference(slot, name);
    if (stack_.size() - 1 == innerBase_)
      out += "'" + QuoteSingle(inner) + "'";
    else if (Top().kind == Kind::Single)
      out += QuoteSingle(inner);
    else
      out += EscapeDouble(inner);
  } else {
    out += OwnReference(name);
  }
  Lower(slots_[slot].place, PlaceHere());
  for (Frame& f : stack_)
    if (IsCommandFrame(f.kind)) f.wordSlots.push_back(slot);
  CommandFrame().word += kComputed;
  return out;
}

void Tracker::WordPart(const std::string& part) {
  BeginWord(part);
  CommandFrame().word += part;
}

void Tracker::BeginWord(const std::string& part) {
  Frame& f = CommandFrame();
  if (!f.inWord) {
    f.inWord = true;
    const std::size_t index = CommandIndex();
    if (!inner_ && part != "-" && part != "+") {
      // Is this word a script for a further shell?
      std::vector<std::string> probe = f.words;
      probe.push_back("script");
      if (f.words.size() == 1 && BaseName(f.words.front()) == "eval" && f.commandPlace == ValuePlace::Proven) {
        inner_ = std::make_unique<Tracker>(slots_, least_);
        innerIsEval_ = true;
        innerBase_ = index;
      } else if (const ShellScriptCall call = FindShellScript(probe);
                 !f.words.empty() && !f.redirectTarget && call.word == f.words.size()) {
        // A shell that does not get the environment cannot take a reference.
        inner_ = std::make_unique<Tracker>(slots_, call.environment ? least_ : ValuePlace::Script);
        innerIsEval_ = false;
        innerBase_ = index;
      }
    } else if (inner_ && innerIsEval_ && innerBase_ == index) {
      inner_->Put(' ');  // eval joins its words with blanks
    }
  }
}

void Tracker::EndWord() {
  const std::size_t index = CommandIndex();
  Frame& f = CommandFrame();
  if (f.inWord) {
    const bool script = inner_ && innerBase_ == index;
    if (f.redirectTarget) {
      LowerWord(f, ValuePlace::Script);
    } else {
      if (f.words.empty()) {
        Lower(f.commandPlace, CommandPlace(f.word));
        // A case with its patterns, a function body, a coprocess: not followed.
        if (f.word == "case" || f.word == "function" || f.word == "coproc") Lose();
        if (f.word == "[[") f.doubleBracket = true;
        LowerWord(f, f.commandPlace);
      }
      if (f.doubleBracket && f.word == "]]") f.doubleBracket = false;
      if (!script) {
        if (CarriesScript(f.word, kComputed)) LowerWord(f, ValuePlace::Script);
        LowerWord(f, PlaceAfter(f.words, f.word));
      }
      f.words.push_back(std::move(f.word));
    }
  }
  // A redirection's target is the next word that begins, after blanks too.
  if (f.inWord) f.redirectTarget = false;
  f.word.clear();
  f.wordSlots.clear();
  f.inWord = false;
  if (inner_ && !innerIsEval_ && innerBase_ == index) DropInner();
}

void Tracker::EndCommand() {
  EndWord();
  Frame& f = CommandFrame();
  f.words.clear();
  f.commandPlace = ValuePlace::Proven;
  f.doubleBracket = false;
  if (inner_ && innerBase_ == CommandIndex()) DropInner();
}

int Tracker::Dollar(char next, char next2, bool inDouble) {
  if (next == '(' && next2 == '(') {
    Push(Kind::Arith);
    return 2;
  }
  if (next == '(') {
    Push(Kind::CommandSub);
    return 1;
  }
  if (next == '[') {
    Push(Kind::Arith);
    Top().close = ']';
    return 1;
  }
  if (next == '{') {
    Push(Kind::Brace, inDouble);
    return 1;
  }
  if (next == '\'' && !inDouble) {
    // Its escapes are not passed on as the shell reads them.
    if (InScriptText()) inner_->Lose();
    Push(Kind::AnsiC);
    return 1;
  }
  return 0;
}

void Tracker::Step(char c, char next, char next2) {
  if (skipCount_ > 0) {
    --skipCount_;
    return;
  }
  Frame& top = Top();
  if (top.kind == Kind::Comment) return StepInComment(c);
  if (top.kind == Kind::Single) return StepInSingleQuotes(c);
  if (top.kind == Kind::AnsiC) return StepInAnsiC(c);
  if (escaped_) return StepEscaped(c, top);
  if (c == '\\') {
    escaped_ = true;
    return;
  }
  const bool doubleLike = top.kind == Kind::Double || (top.kind == Kind::Brace && top.inDouble);
  if (doubleLike) return StepInDoubleQuotes(c, next, next2, top);
  // Unquoted: a command frame, ${..} outside quotes, or arithmetic.
  if (StepNesting(c, next, top)) return;
  if (IsCommandFrame(top.kind) && StepCommandBreak(c, next, next2, top)) return;
  StepWordCharacter(c, next, next2);
}

void Tracker::StepInComment(char c) {
  if (c == '\n') {
    Pop();
    EndCommand();
  }
}

void Tracker::StepInSingleQuotes(char c) {
  if (c == '\'') {
    Pop();
    return;
  }
  Pass(c);
  CommandFrame().word += c;
}

void Tracker::StepInAnsiC(char c) {
  if (ansiEscaped_) {
    ansiEscaped_ = false;
  } else if (c == '\\') {
    ansiEscaped_ = true;
  } else if (c == '\'') {
    Pop();
    return;
  }
  CommandFrame().word += c;
}

void Tracker::StepEscaped(char c, const Frame& top) {
  escaped_ = false;
  if (top.kind == Kind::Double || (top.kind == Kind::Brace && top.inDouble)) {
    // In double quotes a backslash stays unless it escapes one of these.
    if (c != '$' && c != '`' && c != '"' && c != '\\' && c != '\n') Pass('\\');
  }
  if (c != '\n') {
    Pass(c);
    WordPart(std::string(1, c));
  }
}

void Tracker::StepInDoubleQuotes(char c, char next, char next2, Frame& top) {
  if (c == '"' && top.kind == Kind::Double) {
    Pop();
    return;
  }
  if (c == '"') {  // "${x:-"..."}": quotes nest inside ${..}
    Push(Kind::Double);
    return;
  }
  if (c == '}' && top.kind == Kind::Brace && top.depth-- == 0) {
    Pop();
    return;
  }
  if (c == '{' && top.kind == Kind::Brace) ++top.depth;
  if (top.kind == Kind::Brace) top.text += c;
  if (c == '`') {
    CommandFrame().word += kComputed;
    Push(Kind::Backquote);
    return;
  }
  if (c == '$') {
    if (const int taken = Dollar(next, next2, true); taken > 0) {
      skipCount_ = taken;
      CommandFrame().word += kComputed;
      return;
    }
    if (ParameterDollar(next)) return StepParameter(next);
  }
  Pass(c);
  CommandFrame().word += c;
}

bool Tracker::StepNesting(char c, char next, Frame& top) {
  if (top.kind == Kind::Brace && c == '}' && top.depth-- == 0) {
    Pop();
    return true;
  }
  if (top.kind == Kind::Brace && c == '{') ++top.depth;
  if (top.kind == Kind::Brace) top.text += c;
  if (top.kind == Kind::Arith) {
    const char open = top.close == ']' ? '[' : '(';
    if (c == open) ++top.depth;
    if (c == top.close && top.depth-- == 0) {
      if (top.close == ')' && next == ')') skipCount_ = 1;
      Pop();
    }
    return true;
  }
  if (top.kind == Kind::CommandSub) {
    if (c == '(') ++top.depth;
    if (c == ')' && top.depth-- == 0) {
      EndCommand();
      Pop();
      return true;
    }
  }
  if (top.kind == Kind::Backquote && c == '`') {
    EndCommand();
    Pop();
    return true;
  }
  return false;
}

bool Tracker::StepCommandBreak(char c, char next, char next2, Frame& top) {
  if (c == ' ' || c == '\t') {
    EndWord();
    return true;
  }
  if (top.doubleBracket && (c == '&' || c == '|' || c == '(' || c == ')' || c == '<' || c == '>')) {
    EndWord();  // operators of the test, not of the command
    return true;
  }
  if (c == '<' || c == '>' || (c == '&' && next == '>')) {
    StepRedirection(c, next, next2, top);
    return true;
  }
  if (c == '(' && !top.inWord && top.words.empty() && next == '(') {
    Push(Kind::Arith);  // (( .. ))
    skipCount_ = 1;
    return true;
  }
  if (c == '(' && (top.inWord || !top.words.empty())) Lose();  // a function, an array, a pattern
  if (c == '\n' || c == ';' || c == '&' || c == '|' || c == '(' || c == ')') {
    EndCommand();
    return true;
  }
  if (c == '#' && !top.inWord) {
    Push(Kind::Comment);
    return true;
  }
  return false;
}

void Tracker::StepRedirection(char c, char next, char next2, Frame& top) {
  // A descriptor number in front ("2>") belongs to the operator.
  const bool descriptor = top.inWord && !top.word.empty() &&
                          top.word.find_first_not_of("0123456789") == std::string::npos;
  if (descriptor) {
    top.word.clear();
    top.inWord = false;
  } else {
    EndWord();
  }
  Frame& f = CommandFrame();
  if (f.words.empty()) Lower(f.commandPlace, ValuePlace::Script);  // before the program
  // A here-document or here-string, or a process substitution: not followed.
  if ((c == '<' && next == '<') || next == '(') Lose();
  int length = 1;
  if (c == '&') length = next2 == '>' ? 3 : 2;
  else if (c == '>' && (next == '>' || next == '|' || next == '&')) length = 2;
  else if (c == '<' && (next == '&' || next == '>' || next == '<')) length = 2;
  skipCount_ = length - 1;
  f.redirectTarget = true;
}

void Tracker::StepParameter(char next) {
  Pass('$');
  WordPart(std::string(1, kComputed));
  // A name goes on as the word's letters; a special parameter is one sign.
  if (!(next == '_' || (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z'))) {
    Pass(next);
    skipCount_ = 1;
  }
}

void Tracker::StepWordCharacter(char c, char next, char next2) {
  switch (c) {
    case '\'':
      WordPart("");
      Push(Kind::Single);
      return;
    case '"':
      WordPart("");
      Push(Kind::Double);
      return;
    case '`':
      WordPart(std::string(1, kComputed));
      Push(Kind::Backquote);
      return;
    case '$':
      if (next == '(' || next == '{' || next == '\'' || next == '[') {
        WordPart(next == '\'' ? std::string() : std::string(1, kComputed));
        skipCount_ = Dollar(next, next2, false);
        return;
      }
      if (ParameterDollar(next)) return StepParameter(next);
      break;
    default: break;
  }
  Pass(c);
  WordPart(std::string(1, c));
}

}  // namespace

std::size_t ShellScriptWord(const std::vector<std::string>& words) { return FindShellScript(words).word; }

ShellScriptCall FindShellScript(const std::vector<std::string>& words) {
  ShellScriptCall call;
  std::size_t i = 0;
  while (i < words.size()) {
    if (Computed(words[i])) return {};
    const std::string name = BaseName(words[i]);
    if (IsShellProgram(name)) {
      call.word = ShellScriptAfter(words, i + 1);
      return call;
    }
    auto wrapper = Wrappers().find(name);
    if (wrapper == Wrappers().end()) return {};
    // sudo resets the environment; env -i clears it, env -u takes a variable away.
    if (name == "sudo") call.environment = false;
    std::size_t j = i + 1;
    bool durationTaken = false;
    while (j < words.size()) {
      const std::string& a = words[j];
      if (Computed(a)) return {};
      if (name == "env" && (a == "-" || a == "--ignore-environment" || ClusterHasI(a) ||
                            ((a == "-u" || a == "--unset") && j + 1 < words.size() &&
                             words[j + 1].rfind("KV_V", 0) == 0)))
        call.environment = false;
      if (a == "--") {
        ++j;
        break;
      }
      if (a.size() > 1 && a[0] == '-') {
        j += TakesValue(wrapper->second, a) ? 2 : 1;
        continue;
      }
      if (name == "env" && a.find('=') != std::string::npos) {
        ++j;
        continue;
      }
      if (name == "timeout" && !durationTaken) {
        durationTaken = true;
        ++j;
        continue;
      }
      break;
    }
    i = j;
  }
  return {};
}

ShellScript BuildShellScript(std::string_view sealed, const SealedValues& seals, ValuePlace least) {
  std::vector<Slot> slots;
  Tracker tracker(slots, least);
  std::map<std::size_t, std::string> names;  // value index -> variable name
  // The text's pieces: literal text, or the slot of a value (~index).
  std::vector<std::pair<std::string, std::size_t>> pieces;
  constexpr std::size_t kLiteral = static_cast<std::size_t>(-1);
  seals.Walk(
      sealed,
      [&](std::string_view piece) {
        for (char c : piece) tracker.Put(c);
        pieces.emplace_back(std::string(piece), kLiteral);
      },
      [&](std::size_t index) {
        auto found = names.find(index);
        if (found == names.end()) found = names.emplace(index, "KV_V" + std::to_string(names.size() + 1)).first;
        const std::size_t slot = slots.size();
        slots.push_back({index, {}, ValuePlace::Proven});
        slots[slot].reference = tracker.Reference(slot, found->second);
        pieces.emplace_back(std::string(), slot);
      });
  tracker.End();
  ShellScript out;
  std::vector<bool> referenced(seals.Count(), false), refused(seals.Count(), false);
  for (const auto& [text, slot] : pieces) {
    if (slot == kLiteral) {
      out.text += text;
      continue;
    }
    const Slot& s = slots[slot];
    if (s.place == ValuePlace::Proven) {
      out.text += s.reference;
      referenced[s.value] = true;
    } else if (ValueFits(seals.Value(s.value), s.place)) {
      out.text += seals.Value(s.value);
    } else if (!refused[s.value]) {
      refused[s.value] = true;
      out.refused.push_back({s.value, s.place});
    }
  }
  for (const auto& [index, name] : names)
    if (referenced[index]) out.env.emplace_back(name, seals.Value(index));
  // The variables in the order of their names.
  std::sort(out.env.begin(), out.env.end(), [](const auto& a, const auto& b) {
    return a.first.size() != b.first.size() ? a.first.size() < b.first.size() : a.first < b.first;
  });
  return out;
}

ProgramWords BuildProgramWords(const std::vector<std::string>& words, const SealedValues& seals) {
  ProgramWords out;
  // The words as the places see them: a value is a computed part.
  std::vector<std::string> shown;
  for (const std::string& w : words) {
    std::string s;
    seals.Walk(w, [&](std::string_view piece) { s.append(piece); }, [&](std::size_t) { s += kComputed; });
    shown.push_back(std::move(s));
  }
  const ShellScriptCall call = FindShellScript(shown);
  std::vector<bool> refused(seals.Count(), false);
  auto take = [&](ShellScript&& built) {
    for (auto& e : built.env) out.env.push_back(std::move(e));
    for (const RefusedValue& r : built.refused)
      if (!refused[r.index]) {
        refused[r.index] = true;
        out.refused.push_back(r);
      }
    out.args.push_back(std::move(built.text));
  };
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (i == call.word) {
      take(BuildShellScript(words[i], seals, call.environment ? ValuePlace::Proven : ValuePlace::Script));
      continue;
    }
    ValuePlace place = PlaceAfter(std::vector<std::string>(shown.begin(), shown.begin() + static_cast<long>(i)), shown[i]);
    if (CarriesScript(shown[i], kComputed)) Lower(place, ValuePlace::Script);
    if (place == ValuePlace::Proven) {
      out.args.push_back(seals.Open(words[i]));
      continue;
    }
    // Read as code by some program: as a shell would read it, to find the arithmetic.
    take(BuildShellScript(words[i], seals, place));
  }
  return out;
}

}  // namespace kv
