#include "foundation/ShellTracker.h"

#include <algorithm>

#include "foundation/ShellScript.h"
#include "foundation/ShellWords.h"

namespace kv::shell {

bool Computed(std::string_view word) { return word.find(kComputed) != std::string_view::npos; }

namespace {

bool NameStart(char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool NameChar(char c) { return NameStart(c) || (c >= '0' && c <= '9'); }
bool Digit(char c) { return c >= '0' && c <= '9'; }

// A variable's name: letters, digits and "_", not beginning with a digit.
bool IsName(std::string_view word) {
  return !word.empty() && NameStart(word[0]) && std::all_of(word.begin(), word.end(), NameChar);
}

// "$name" and "$1", "$@" ...: the shell puts a variable's value there.
bool ParameterDollar(char next) {
  return NameStart(next) || Digit(next) || std::string_view("@*#?-$!").find(next) != std::string_view::npos;
}

// "${name-", "${name:-", "${name+", "${name:?" ...: the rest is a word, not a
// computation (and "=", which assigns, is not among them).
bool DefaultWord(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && NameChar(text[i])) {
    while (i < text.size() && NameChar(text[i])) ++i;
  } else if (i < text.size() && std::string_view("@*#?-$!").find(text[i]) != std::string_view::npos) {
    ++i;
  } else {
    return false;
  }
  if (i < text.size() && text[i] == ':') ++i;
  return i < text.size() && std::string_view("-+?").find(text[i]) != std::string_view::npos;
}

// The part of a ${..} the shell computes: a subscript ("[..]") or the offset and length
// after ":" ("${x:1:2}"); empty when there is none.
std::string_view ComputedPartOfBrace(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '#' || text[i] == '!')) ++i;
  if (i < text.size() && NameStart(text[i])) {
    while (i < text.size() && NameChar(text[i])) ++i;
  } else if (i < text.size() && Digit(text[i])) {
    while (i < text.size() && Digit(text[i])) ++i;
  } else if (i < text.size()) {
    ++i;
  }
  if (i >= text.size()) return {};
  if (text[i] == '[') return text.substr(i + 1);
  if (text[i] == ':' && (i + 1 >= text.size() || std::string_view("-=+?").find(text[i + 1]) == std::string_view::npos))
    return text.substr(i + 1);
  return {};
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

}  // namespace

void Lower(ValuePlace& place, ValuePlace to) {
  if (static_cast<int>(to) > static_cast<int>(place)) place = to;
}

std::set<std::string> ValueFlow::Sources(const std::string& name) const {
  std::set<std::string> out{name};
  std::vector<std::string> open{name};
  while (!open.empty()) {
    const std::string next = std::move(open.back());
    open.pop_back();
    const auto found = copies.find(next);
    if (found == copies.end()) continue;
    for (const std::string& from : found->second)
      if (out.insert(from).second) open.push_back(from);
  }
  return out;
}

ValuePlace ValueFlow::LowerComputed(std::vector<Slot>& slots) const {
  ValuePlace arguments = ValuePlace::Proven;
  for (const std::string& name : computed) {
    for (const std::string& source : Sources(name)) {
      if (source == "@") Lower(arguments, ValuePlace::Arithmetic);
      const auto found = assigned.find(source);
      if (found == assigned.end()) continue;
      for (std::size_t id : found->second) Lower(slots[id].place, ValuePlace::Arithmetic);
    }
  }
  return arguments;
}

Frame& Tracker::CommandFrame() {
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
    if (it->kind == Kind::HereDoc) {
      // The body's text is no command's word.
      scratch_ = Frame(Kind::Command);
      return scratch_;
    }
    if (IsCommandFrame(it->kind)) return *it;
  }
  return stack_.front();
}

std::size_t Tracker::CommandIndex() const {
  for (std::size_t i = stack_.size(); i-- > 0;)
    if (IsCommandFrame(stack_[i].kind)) return i;
  return 0;
}

bool Tracker::InDocumentText() const {
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
    if (it->kind == Kind::HereDoc) return true;
    if (IsCommandFrame(it->kind)) return false;
  }
  return false;
}

void Tracker::End() {
  Flush();
  for (;;) {
    if (Top().kind != Kind::HereDoc) EndCommand();
    if (stack_.size() == 1) break;
    Pop();
  }
}

std::string Tracker::OwnReference(const std::string& name) const {
  const std::string plain = "${" + name + "}";
  switch (stack_.back().kind) {
    case Kind::Single: return "'\"" + plain + "\"'";
    case Kind::Double:
    case Kind::Arith:
    case Kind::HereDoc: return plain;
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
      case Kind::HereDoc: {
        // A quoted body takes the text as it stands: no reference can work there.
        const HereDocument& d = documents_[f.document];
        Lower(place, d.quoted ? ValuePlace::Script : d.place);
        break;
      }
      case Kind::Command:
      case Kind::CommandSub:
      case Kind::Backquote:
        if (f.doubleBracket) Lower(place, ValuePlace::Arithmetic);
        // A redirection's target is a file or the command's input, not one of its words
        // (the input's place is known when the command has ended).
        if (f.redirectTarget && i == CommandIndex()) break;
        Lower(place, f.commandPlace);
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
  const bool inDocument = InDocumentText();
  // The value may begin a further shell's script ("sh -c %v%"): that shell reads it.
  if (!inDocument) BeginWord(std::string(1, kComputed));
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
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
    if (it->kind == Kind::HereDoc) {
      it->lineHasValue = true;
      for (const std::string& variable : documents_[it->document].into) flow_.assigned[variable].push_back(slot);
      break;
    }
    if (IsCommandFrame(it->kind)) it->wordSlots.push_back(slot);
  }
  if (!inDocument) CommandFrame().word += kComputed;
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
    f.afterFunctionName = false;
    const std::size_t index = CommandIndex();
    if (!inner_ && part != "-" && part != "+") {
      // Is this word a script for a further shell?
      std::vector<std::string> probe = f.words;
      probe.push_back("script");
      if (f.words.size() == 1 && BaseName(f.words.front()) == "eval" && f.commandPlace == ValuePlace::Proven) {
        inner_ = std::make_unique<Tracker>(slots_, least_, flow_);
        innerIsEval_ = true;
        innerBase_ = index;
      } else if (const ShellScriptCall call = FindShellScript(probe);
                 !f.words.empty() && !f.redirectTarget && call.word == f.words.size()) {
        // A shell that does not get the environment cannot take a reference.
        inner_ = std::make_unique<Tracker>(slots_, call.environment ? least_ : ValuePlace::Script, flow_);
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
    if (f.redirectTarget)
      TakeTarget(f);
    else if (!TakeGrammarWord(f))
      TakeCommandWord(f, script);
  }
  // A redirection's target is the next word that begins, after blanks too.
  if (f.inWord) f.redirectTarget = false;
  f.commandSlots.insert(f.commandSlots.end(), f.wordSlots.begin(), f.wordSlots.end());
  f.word.clear();
  f.wordSlots.clear();
  f.wordNames.clear();
  f.nameAt.clear();
  f.inWord = false;
  f.quotedFrom = std::string::npos;
  if (inner_ && !innerIsEval_ && innerBase_ == index) DropInner();
}

bool Tracker::TakeGrammarWord(Frame& f) {
  const bool plain = f.quotedFrom == std::string::npos && !Computed(f.word);
  switch (f.mode) {
    case Mode::LoopName:
      if (plain && IsName(f.word))
        f.loopName = f.word;
      else
        Lose();
      f.mode = Mode::LoopIn;
      return true;
    case Mode::LoopIn:
      f.mode = Mode::Command;
      if (plain && f.word == "in") {
        f.mode = Mode::LoopList;
        return true;
      }
      if (plain && f.word == "do") return true;  // "for f do": the arguments
      Lose();
      return false;
    case Mode::LoopList:
      // An item of the list: the loop's variable takes it as it is.
      for (std::size_t id : f.wordSlots) flow_.assigned[f.loopName].push_back(id);
      TakeCopies(f, f.loopName);
      return true;
    case Mode::FunctionName:
      if (plain && IsName(f.word))
        flow_.functions.insert(f.word);
      else
        Lose();
      f.mode = Mode::Command;
      f.afterFunctionName = true;
      return true;
    case Mode::Command: break;
  }
  if (!f.cases.empty()) {
    CasePart& part = f.cases.back();
    switch (part) {
      case CasePart::Subject:  // the word compared, taken as it is
        part = CasePart::In;
        return true;
      case CasePart::In:
        if (plain && f.word == "in") {
          part = CasePart::Pattern;
        } else {
          Lose();
          f.cases.pop_back();
        }
        return true;
      case CasePart::Pattern:  // a pattern; a value in it (quoted) matches as it is
        if (plain && f.word == "esac") {
          f.cases.pop_back();
          f.closesCompound = true;
        }
        return true;
      case CasePart::Body: break;
    }
  }
  if (!f.words.empty()) return false;
  if (plain && !f.prefix) {
    // The reserved words around commands: the command they lead to begins after them.
    if (OneOf(f.word, {"if", "then", "else", "elif", "do", "while", "until", "!", "{"})) return true;
    if (OneOf(f.word, {"fi", "done", "}"}) || (f.word == "esac" && !f.cases.empty())) {
      if (f.word == "esac") f.cases.pop_back();
      f.closesCompound = true;
      return true;
    }
    // Followed in the text itself; inside "$( )" and backquotes these stay unfollowed.
    if (f.kind == Kind::Command) {
      if (f.word == "for") {
        f.mode = Mode::LoopName;
        return true;
      }
      if (f.word == "case") {
        f.cases.push_back(CasePart::Subject);
        return true;
      }
      if (f.word == "function") {
        f.mode = Mode::FunctionName;
        return true;
      }
    }
  }
  return TakeAssignment(f);
}

bool Tracker::TakeAssignment(Frame& f) {
  // NAME=... or NAME+=... before the program: the value is assigned, never read as code.
  // NAME[..]=... computes its subscript: the rules of a command word hold.
  const std::size_t eq = f.word.find('=');
  if (eq == std::string::npos || eq == 0 || eq >= f.quotedFrom) return false;
  std::string_view name(f.word.data(), eq);
  if (name.back() == '+') name.remove_suffix(1);
  if (!IsName(name)) return false;
  f.prefix = true;
  std::vector<std::size_t>& into = flow_.assigned[std::string(name)];
  into.insert(into.end(), f.wordSlots.begin(), f.wordSlots.end());
  TakeCopies(f, std::string(name));
  return true;
}

std::set<std::string> Tracker::WordNames(const Frame& f) const {
  std::set<std::string> out = f.wordNames;
  for (std::size_t at : f.nameAt) {
    std::size_t end = at;
    while (end < f.word.size() && NameChar(f.word[end])) ++end;
    if (end > at) out.insert(f.word.substr(at, end - at));
  }
  return out;
}

void Tracker::TakeCopies(const Frame& f, const std::string& into) {
  for (const std::string& from : WordNames(f))
    if (from != into) flow_.copies[into].insert(from);
}

void Tracker::TakeCommandWord(Frame& f, bool script) {
  const bool plain = f.quotedFrom == std::string::npos && !Computed(f.word);
  if (f.words.empty()) {
    Lower(f.commandPlace, CommandPlace(f.word));
    // A case with its patterns, a function body, a coprocess: not followed.
    if (f.word == "case" || f.word == "function" || f.word == "coproc") Lose();
    if (f.word == "[[") f.doubleBracket = true;
    LowerWord(f, f.commandPlace);
  } else {
    // The arguments of a script for a further shell or of a function of the text.
    const ShellScriptCall call = FindShellScript(f.words);
    if ((call.word != 0 && call.word < f.words.size()) || flow_.functions.count(f.words.front()) > 0) {
      std::vector<std::size_t>& into = flow_.assigned["@"];
      into.insert(into.end(), f.wordSlots.begin(), f.wordSlots.end());
      TakeCopies(f, "@");
    }
    if (f.doubleBracket || f.words.front() == "let") NoteComputed(f.word, false);
    // export NAME=..., local NAME=...: assigned as before a program.
    if (OneOf(f.words.front(), {"declare", "typeset", "local", "export", "readonly"})) {
      const std::size_t eq = f.word.find('=');
      std::string_view name(f.word.data(), eq == std::string::npos ? 0 : eq);
      if (!name.empty() && name.back() == '+') name.remove_suffix(1);
      if (IsName(name) && eq < f.quotedFrom) {
        std::vector<std::size_t>& into = flow_.assigned[std::string(name)];
        into.insert(into.end(), f.wordSlots.begin(), f.wordSlots.end());
        TakeCopies(f, std::string(name));
      }
    }
  }
  if (f.doubleBracket && f.word == "]]") f.doubleBracket = false;
  if (!script) LowerWord(f, WordPlace(f.words, f.word, kComputed));
  f.lastWordPlain = plain;
  f.words.push_back(std::move(f.word));
}

void Tracker::TakeTarget(Frame& f) {
  switch (f.target) {
    case Target::File: break;  // a quoted reference names the file, nothing else
    case Target::HereString:
      f.inputSlots.insert(f.inputSlots.end(), f.wordSlots.begin(), f.wordSlots.end());
      break;
    case Target::HereDoc:
      if (!f.wordSlots.empty() || Computed(f.word)) {
        // A delimiter made of a value or an expansion: not followed.
        LowerWord(f, ValuePlace::Script);
        Lose();
        break;
      }
      documents_.push_back({f.word, f.quotedFrom != std::string::npos, f.stripTabs, ValuePlace::Script, {}});
      f.documents.push_back(documents_.size() - 1);
      break;
  }
  f.target = Target::File;
}

void Tracker::EndCommand() {
  EndWord();
  Frame& f = CommandFrame();
  // The input of a compound or of a function of the text goes to commands of its own,
  // which are not known here.
  const bool ownCommands = f.closesCompound || (!f.words.empty() && flow_.functions.count(f.words.front()) > 0);
  const ValuePlace input = ownCommands ? ValuePlace::Script : StdinPlace(f.words, kComputed);
  for (std::size_t id : f.inputSlots) Lower(slots_[id].place, input);
  // What the commands before a "|" wrote is this command's input ("( read X )" too).
  std::vector<std::size_t> piped;
  if (!f.words.empty()) {
    piped = std::move(f.pipedSlots);
    f.pipedSlots.clear();
  }
  if (!f.words.empty() || f.pipes) piped.insert(piped.end(), f.inputSlots.begin(), f.inputSlots.end());
  // read and mapfile put their input into the variables they name.
  std::vector<std::string> readInto;
  if (!f.words.empty() && OneOf(f.words.front(), {"read", "mapfile", "readarray"})) {
    for (std::size_t i = 1; i < f.words.size(); ++i)
      if (IsName(f.words[i])) readInto.push_back(f.words[i]);
    if (readInto.empty()) readInto.push_back(f.words.front() == "read" ? "REPLY" : "MAPFILE");
    for (const std::string& name : readInto) {
      std::vector<std::size_t>& into = flow_.assigned[name];
      into.insert(into.end(), piped.begin(), piped.end());
    }
  }
  if (f.pipes) {
    f.pipedSlots = std::move(piped);
    f.pipedSlots.insert(f.pipedSlots.end(), f.commandSlots.begin(), f.commandSlots.end());
  }
  f.pipes = false;
  f.commandSlots.clear();
  for (std::size_t d : f.documents) {
    documents_[d].place = input;
    documents_[d].into = readInto;
  }
  // An alias may give any later command word another program (one that reads its input
  // or its words as code): from here on the commands are not known.
  if (!f.words.empty() && f.words.front() == "alias" &&
      std::any_of(f.words.begin() + 1, f.words.end(),
                  [](const std::string& w) { return w.find('=') != std::string::npos; }))
    Lose();
  // declare -i, typeset -i ...: a later assignment to the names computes.
  if (!f.words.empty() && OneOf(f.words.front(), {"declare", "typeset", "local", "export", "readonly"}) &&
      std::any_of(f.words.begin() + 1, f.words.end(), [](const std::string& w) {
        return w.size() > 1 && (w[0] == '-' || w[0] == '+') && w.find('i') != std::string::npos;
      }))
    for (std::size_t i = 1; i < f.words.size(); ++i) NoteComputed(f.words[i], false);
  f.words.clear();
  f.commandPlace = ValuePlace::Proven;
  f.doubleBracket = false;
  f.prefix = false;
  f.closesCompound = false;
  f.mode = Mode::Command;
  f.afterFunctionName = false;
  f.inputSlots.clear();
  f.documents.clear();
  if (inner_ && innerBase_ == CommandIndex()) DropInner();
}

void Tracker::BeginHereDocument() {
  if (nextDocument_ >= documents_.size()) return;
  Push(Kind::HereDoc);
  Top().document = nextDocument_++;
}

void Tracker::EndHereDocumentLine(Frame& top) {
  const HereDocument& d = documents_[top.document];
  std::string_view line = top.line;
  if (d.stripTabs) line.remove_prefix(std::min(line.find_first_not_of('\t'), line.size()));
  const bool last = !top.lineHasValue && line == d.delimiter;
  top.line.clear();
  top.lineHasValue = false;
  if (!last) return;
  Pop();
  BeginHereDocument();
}

void Tracker::NoteComputed(std::string_view text, bool arithmetic) {
  for (std::size_t i = 0; i < text.size();) {
    if (NameStart(text[i])) {
      const std::size_t from = i;
      while (i < text.size() && NameChar(text[i])) ++i;
      flow_.computed.insert(std::string(text.substr(from, i - from)));
      continue;
    }
    // $1, ${1}, $@, $*: the arguments.
    if (arithmetic && text[i] == '$') {
      std::size_t j = i + 1;
      if (j < text.size() && text[j] == '{') ++j;
      if (j < text.size() && (Digit(text[j]) || text[j] == '@' || text[j] == '*')) flow_.computed.insert("@");
    }
    ++i;
  }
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
  if (top.kind == Kind::HereDoc) return StepInHereDocument(c, next, next2, top);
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
    BeginHereDocument();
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

void Tracker::StepInHereDocument(char c, char next, char next2, Frame& top) {
  if (documents_[top.document].quoted) {
    if (c == '\n')
      EndHereDocumentLine(top);
    else
      top.line += c;
    return;
  }
  // As in double quotes, but a double quote is a character like any other.
  if (escaped_) {
    escaped_ = false;
    if (c == '\n') {
      top.lineHasValue = true;  // a continued line never ends the document
      return;
    }
    top.line += '\\';
    top.line += c;
    return;
  }
  if (c == '\\') {
    escaped_ = true;
    return;
  }
  if (c == '`') {
    top.lineHasValue = true;
    Push(Kind::Backquote);
    return;
  }
  if (c == '$') {
    // The frame the expansion pushes may move the stack, and `top` with it.
    const std::size_t at = stack_.size() - 1;
    if (const int taken = Dollar(next, next2, true); taken > 0) {
      stack_[at].lineHasValue = true;
      skipCount_ = taken;
      return;
    }
  }
  if (c == '\n') return EndHereDocumentLine(top);
  top.line += c;
}

void Tracker::StepEscaped(char c, const Frame& top) {
  escaped_ = false;
  if (top.kind == Kind::Double || (top.kind == Kind::Brace && top.inDouble)) {
    // In double quotes a backslash stays unless it escapes one of these.
    if (c != '$' && c != '`' && c != '"' && c != '\\' && c != '\n') Pass('\\');
  }
  if (c != '\n') {
    Pass(c);
    BeginWord(std::string(1, c));
    MarkQuoted();
    CommandFrame().word += c;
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
    EndBrace(top.text);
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
    if (next == '(' || next == '[' || next == '{') {
      // The mark is the word's, so it goes in before the expansion's own frame opens.
      CommandFrame().word += kComputed;
      skipCount_ = Dollar(next, next2, true);
      return;
    }
    if (ParameterDollar(next)) return StepParameter(next);
  }
  Pass(c);
  CommandFrame().word += c;
}

bool Tracker::StepNesting(char c, char next, Frame& top) {
  if (top.kind == Kind::Brace && c == '}' && top.depth-- == 0) {
    EndBrace(top.text);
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
      NoteComputed(top.text, true);
      Pop();
    } else {
      top.text += c;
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
  if (top.functionParens) {
    if (c == ' ' || c == '\t') return true;
    top.functionParens = false;
    if (c == ')') {
      EndCommand();
      return true;
    }
    Lose();  // not the "( )" of a definition
  }
  if (c == ' ' || c == '\t') {
    EndWord();
    return true;
  }
  if (top.doubleBracket && (c == '&' || c == '|' || c == '(' || c == ')' || c == '<' || c == '>')) {
    EndWord();  // operators of the test, not of the command
    return true;
  }
  if (StepCasePattern(c, top)) return true;
  if (c == '<' || c == '>' || (c == '&' && next == '>')) {
    StepRedirection(c, next, next2, top);
    return true;
  }
  if (c == '(' && !top.inWord && top.words.empty() && next == '(') {
    Push(Kind::Arith);  // (( .. ))
    skipCount_ = 1;
    return true;
  }
  if (c == '(' && StepFunctionParens(top)) return true;
  if (c == '(' && (top.inWord || !top.words.empty())) Lose();  // an array, a pattern
  if (c == ';' && !top.cases.empty() && top.cases.back() == CasePart::Body && (next == ';' || next == '&')) {
    // ";;", ";&" or ";;&": the next pattern list follows.
    EndCommand();
    top.cases.back() = CasePart::Pattern;
    skipCount_ = next == ';' && next2 == '&' ? 2 : 1;
    return true;
  }
  if (c == '|' && next == '|') {
    EndCommand();
    skipCount_ = 1;
    return true;
  }
  if (c == '|') {
    top.pipes = true;
    EndCommand();
    if (next == '&') skipCount_ = 1;  // "|&": the errors too
    return true;
  }
  if (c == '\n' || c == ';' || c == '&' || c == '|' || c == '(' || c == ')') {
    EndCommand();
    if (c == ')') top.closesCompound = true;  // a redirection after ")" is the subshell's
    if (c == '\n') BeginHereDocument();
    return true;
  }
  if (c == '#' && !top.inWord) {
    Push(Kind::Comment);
    return true;
  }
  return false;
}

bool Tracker::StepCasePattern(char c, Frame& top) {
  if (top.cases.empty() || top.cases.back() != CasePart::Pattern) return false;
  if (c == '(' || c == '|' || c == '\n') {
    EndWord();
    return true;
  }
  if (c == ')') {
    EndWord();
    top.cases.back() = CasePart::Body;
    EndCommand();
    return true;
  }
  return false;
}

bool Tracker::StepFunctionParens(Frame& top) {
  if (top.kind != Kind::Command || top.mode != Mode::Command || top.prefix) return false;
  if (top.afterFunctionName && !top.inWord && top.words.empty()) {
    top.afterFunctionName = false;
    top.functionParens = true;
    return true;
  }
  std::string name;
  if (top.inWord && top.words.empty() && top.quotedFrom == std::string::npos && IsName(top.word))
    name = top.word;
  else if (!top.inWord && top.words.size() == 1 && top.lastWordPlain && IsName(top.words.front()))
    name = top.words.front();
  else
    return false;
  // "NAME()": the body that follows is followed like any other commands.
  flow_.functions.insert(name);
  top.word.clear();
  top.wordSlots.clear();
  top.inWord = false;
  top.quotedFrom = std::string::npos;
  top.words.clear();
  top.commandPlace = ValuePlace::Proven;
  top.functionParens = true;
  return true;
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
  if (f.words.empty()) f.prefix = true;  // before the program
  f.target = Target::File;
  int length = 1;
  if (c == '<' && next == '<' && next2 == '<') {
    f.target = Target::HereString;
    length = 3;
  } else if (c == '<' && next == '<') {
    f.target = Target::HereDoc;
    f.stripTabs = next2 == '-';
    length = f.stripTabs ? 3 : 2;
  } else if (next == '(') {
    Lose();  // a process substitution: not followed
  } else if (c == '&') {
    length = next2 == '>' ? 3 : 2;
  } else if (c == '>' && (next == '>' || next == '|' || next == '&')) {
    length = 2;
  } else if (c == '<' && (next == '&' || next == '>')) {
    length = 2;
  }
  skipCount_ = length - 1;
  f.redirectTarget = true;
}

void Tracker::StepParameter(char next) {
  Pass('$');
  BeginWord(std::string(1, kComputed));
  MarkQuoted();
  Frame& f = CommandFrame();
  f.word += kComputed;
  // A name goes on as the word's letters; a special parameter is one sign.
  if (NameStart(next)) {
    f.nameAt.push_back(f.word.size());
  } else {
    if (Digit(next) || next == '@' || next == '*') f.wordNames.insert("@");
    Pass(next);
    skipCount_ = 1;
  }
}

void Tracker::EndBrace(std::string_view text) {
  NoteComputed(ComputedPartOfBrace(text), true);
  const bool indirect = !text.empty() && text[0] == '!';
  std::size_t i = indirect || (!text.empty() && text[0] == '#') ? 1 : 0;
  const std::size_t from = i;
  std::string name;
  if (i < text.size() && NameStart(text[i])) {
    while (i < text.size() && NameChar(text[i])) ++i;
    name = std::string(text.substr(from, i - from));
  } else if (i < text.size() && (Digit(text[i]) || text[i] == '@' || text[i] == '*')) {
    name = "@";
    ++i;
  }
  if (name.empty()) return;
  CommandFrame().wordNames.insert(name);
  // ${!X} takes X's value as a name and ${X@P} expands it as a prompt: both evaluate it.
  if ((indirect && (i >= text.size() || (text[i] != '*' && text[i] != '@'))) || text.substr(i) == "@P")
    flow_.computed.insert(name);
}

void Tracker::StepWordCharacter(char c, char next, char next2) {
  switch (c) {
    case '\'':
      WordPart("");
      MarkQuoted();
      Push(Kind::Single);
      return;
    case '"':
      WordPart("");
      MarkQuoted();
      Push(Kind::Double);
      return;
    case '`':
      BeginWord(std::string(1, kComputed));
      MarkQuoted();
      CommandFrame().word += kComputed;
      Push(Kind::Backquote);
      return;
    case '$':
      if (next == '(' || next == '{' || next == '\'' || next == '[') {
        const std::string part = next == '\'' ? std::string() : std::string(1, kComputed);
        BeginWord(part);
        MarkQuoted();
        CommandFrame().word += part;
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

}  // namespace kv::shell
