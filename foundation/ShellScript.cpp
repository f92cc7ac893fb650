#include "foundation/ShellScript.h"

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

enum class Kind { Command, Double, Single, CommandSub, Backquote, Brace, Arith, Comment };

struct Frame {
  explicit Frame(Kind k, bool d = false) : kind(k), inDouble(d) {}
  Kind kind;
  int depth = 0;          // open "(" in $(..) and $((..)), open "{" in ${..}
  bool inDouble;  // ${..} written inside "..."
  // Command frames: the words of the current simple command (quotes removed).
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
};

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
  Tracker() { stack_.emplace_back(Kind::Command); }

  // One character of the text. It is read once the two after it are known (or a value
  // or the end comes): "$((" and "$(" differ only there. What survives the quote
  // removal inside a script word goes on to the tracker of that script's shell.
  void Put(char c) {
    pending_.push_back(c);
    if (pending_.size() == 3) StepFirst();
  }
  // The text that refers to the variable where the text stands now; the tracked word
  // then holds a computed part.
  std::string Reference(const std::string& name);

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
  void StepEscaped(char c, const Frame& top);
  void StepInDoubleQuotes(char c, char next, char next2, Frame& top);
  // Unquoted: the close of ${..}, arithmetic, "$(..)" or backquotes, and what the
  // nesting counts; true where the character is taken.
  bool StepNesting(char c, char next, Frame& top);
  // In a command frame: blanks end the word, separators the command, "#" begins a
  // comment; true where the character is taken.
  bool StepCommandBreak(char c, const Frame& top);
  // An unquoted character of a word: quotes and "$" expansions open, others pass.
  void StepWordCharacter(char c, char next, char next2);
  void WordPart(const std::string& part);
  void EndWord();
  void EndCommand();
  void Push(Kind k, bool inDouble = false) {
    stack_.emplace_back(k, inDouble);
  }
  void Pop() {
    if (stack_.size() > 1) stack_.pop_back();
    // The frame the script word began in is gone: the word has ended.
    if (inner_ && stack_.size() - 1 < innerBase_) inner_.reset();
  }
  // "$(", "$((", "${" (and "$'" outside double quotes) at a "$": pushes the frame and
  // answers how many characters after the "$" it took; 0 for a plain "$".
  int Dollar(char next, char next2, bool inDouble);

  std::vector<Frame> stack_;
  bool escaped_ = false;
  int skipCount_ = 0;  // characters of "$((" or "))" already taken
  std::string pending_;  // characters not yet read (at most two after the first)
  std::unique_ptr<Tracker> inner_;
  std::size_t innerBase_ = 0;
  bool innerIsEval_ = false;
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

std::string Tracker::Reference(const std::string& name) {
  Flush();
  std::string out;
  if (escaped_) {
    // A backslash right before the value would take the reference's first character;
    // a line continuation after it makes both vanish.
    out += '\n';
    escaped_ = false;
  }
  if (InScriptText()) {
    const std::string inner = inner_->Reference(name);
    if (stack_.size() - 1 == innerBase_)
      out += "'" + QuoteSingle(inner) + "'";
    else if (Top().kind == Kind::Single)
      out += QuoteSingle(inner);
    else
      out += EscapeDouble(inner);
  } else {
    out += OwnReference(name);
  }
  WordPart(std::string(1, kComputed));
  return out;
}

void Tracker::WordPart(const std::string& part) {
  Frame& f = CommandFrame();
  if (!f.inWord) {
    f.inWord = true;
    const std::size_t index = CommandIndex();
    if (!inner_ && part != "-" && part != "+") {
      // Is this word a script for a further shell?
      std::vector<std::string> probe = f.words;
      probe.push_back("script");
      if (!f.words.empty() && BaseName(f.words.front()) == "eval") {
        inner_ = std::make_unique<Tracker>();
        innerIsEval_ = true;
        innerBase_ = index;
      } else if (!f.words.empty() && ShellScriptWord(probe) == f.words.size()) {
        inner_ = std::make_unique<Tracker>();
        innerIsEval_ = false;
        innerBase_ = index;
      }
    } else if (inner_ && innerIsEval_ && innerBase_ == index) {
      inner_->Put(' ');  // eval joins its words with blanks
    }
  }
  f.word += part;
}

void Tracker::EndWord() {
  Frame& f = CommandFrame();
  if (f.inWord) f.words.push_back(std::move(f.word));
  f.word.clear();
  f.inWord = false;
  if (inner_ && !innerIsEval_ && innerBase_ == CommandIndex()) inner_.reset();
}

void Tracker::EndCommand() {
  EndWord();
  CommandFrame().words.clear();
  if (inner_ && innerBase_ == CommandIndex()) inner_.reset();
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
  if (next == '{') {
    Push(Kind::Brace, inDouble);
    return 1;
  }
  if (next == '\'' && !inDouble) {
    Push(Kind::Single);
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
  if (escaped_) return StepEscaped(c, top);
  if (c == '\\') {
    escaped_ = true;
    return;
  }
  const bool doubleLike = top.kind == Kind::Double || (top.kind == Kind::Brace && top.inDouble);
  if (doubleLike) return StepInDoubleQuotes(c, next, next2, top);
  // Unquoted: a command frame, ${..} outside quotes, or arithmetic.
  if (StepNesting(c, next, top)) return;
  if (IsCommandFrame(top.kind) && StepCommandBreak(c, top)) return;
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
  if (top.kind == Kind::Arith) {
    if (c == '(') ++top.depth;
    if (c == ')' && top.depth-- == 0) {
      if (next == ')') skipCount_ = 1;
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

bool Tracker::StepCommandBreak(char c, const Frame& top) {
  if (c == ' ' || c == '\t') {
    EndWord();
    return true;
  }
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
      if (next == '(' || next == '{' || next == '\'') {
        WordPart(next == '\'' ? std::string() : std::string(1, kComputed));
        skipCount_ = Dollar(next, next2, false);
        return;
      }
      break;
    default: break;
  }
  Pass(c);
  WordPart(std::string(1, c));
}

}  // namespace

std::size_t ShellScriptWord(const std::vector<std::string>& words) {
  std::size_t i = 0;
  while (i < words.size()) {
    if (Computed(words[i])) return 0;
    const std::string name = BaseName(words[i]);
    if (IsShellProgram(name)) return ShellScriptAfter(words, i + 1);
    auto wrapper = Wrappers().find(name);
    if (wrapper == Wrappers().end()) return 0;
    std::size_t j = i + 1;
    bool durationTaken = false;
    while (j < words.size()) {
      const std::string& a = words[j];
      if (Computed(a)) return 0;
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
  return 0;
}

ShellScript BuildShellScript(std::string_view sealed, const SealedValues& seals) {
  ShellScript out;
  Tracker tracker;
  std::map<std::size_t, std::string> names;  // value index -> variable name
  seals.Walk(
      sealed,
      [&](std::string_view piece) {
        for (char c : piece) tracker.Put(c);
        out.text.append(piece);
      },
      [&](std::size_t index) {
        auto found = names.find(index);
        if (found == names.end()) {
          found = names.emplace(index, "KV_V" + std::to_string(names.size() + 1)).first;
          out.env.emplace_back(found->second, seals.Value(index));
        }
        out.text += tracker.Reference(found->second);
      });
  return out;
}

}  // namespace kv
