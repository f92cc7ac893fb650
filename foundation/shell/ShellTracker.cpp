// The tracker's reading of the text, character by character: quotes, expansions,
// separators, redirections and here-document bodies. What a finished word or command
// means is in ShellTrackerCommands.cpp.
#include "foundation/shell/ShellTracker.h"

#include <algorithm>

#include "foundation/shell/ShellReader.h"

namespace kv::shell {

namespace {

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

const char* const kScriptPartExpandedHere =
    "in einem Teil eines Skripts für eine weitere Shell, den schon diese Shell einsetzt (dort wird er Teil des "
    "Skripts)";

}  // namespace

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

void Tracker::Lose(const std::string& why) {
  if (!lost_) lostWhy_ = why;
  lost_ = true;
  // eval and a trap's action run in the shell of the text around them.
  if (parent_ && sameShell_) parent_->Lose(why);
}

void Tracker::End() {
  Flush();
  // A quote, an expansion or a compound command still open: the shell reads no complete
  // text, and where the values would stand is not known.
  bool incomplete = false;
  for (const Frame& f : stack_) incomplete = incomplete || (f.kind != Kind::HereDoc && f.kind != Kind::Comment && &f != &stack_.front());
  for (;;) {
    if (Top().kind != Kind::HereDoc) EndCommand();
    if (stack_.size() == 1) break;
    Pop();
  }
  DropInner();
  incomplete = incomplete || !stack_.front().open.empty();
  if (incomplete) {
    const std::string why = "in einem Text, der nicht vollständig ist (ein Befehl wie if, while oder {, eine Klammer oder ein Anführungszeichen wird nicht geschlossen)";
    for (std::size_t id : placed_) Lower(slots_[id], ValuePlace::Code, why);
    Lose(why);
  }
  for (HereDocument& d : documents_)
    if (!d.program.empty()) flow_.inputs[d.program].Add(d.carried);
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

ValuePlace Tracker::PlaceHere(std::string& why) const {
  ValuePlace place = ValuePlace::Data;
  const auto lower = [&](ValuePlace to, const std::string& because) {
    if (static_cast<int>(to) <= static_cast<int>(place)) return;
    place = to;
    why = because;
  };
  if (lost_) lower(ValuePlace::Code, lostWhy_);
  // In the script word, but in what this shell expands there ("$(..)", "${..}"): the
  // value becomes part of the script.
  if (inner_ && !InScriptText()) lower(ValuePlace::Code, kScriptPartExpandedHere);
  for (const Frame& f : stack_) {
    switch (f.kind) {
      case Kind::Arith: lower(ValuePlace::Arithmetic, {}); break;
      case Kind::Brace:
        if (!DefaultWord(f.text)) lower(ValuePlace::Arithmetic, {});
        break;
      case Kind::AnsiC: lower(ValuePlace::Code, "in $'…', wo kein Verweis wirkt"); break;
      case Kind::HereDoc: {
        const HereDocument& d = documents_[f.document];
        if (d.quoted)
          lower(ValuePlace::Code, "in einem Here-Dokument mit Ende in Anführungszeichen (<<'EOF'), in dem kein Verweis wirkt");
        else
          lower(d.place, d.why);
        break;
      }
      case Kind::Command:
      case Kind::CommandSub:
      case Kind::Backquote:
        if (f.doubleBracket) lower(ValuePlace::Arithmetic, {});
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
  if (!inDocument) {
    BeginWord();
    Frame& f = CommandFrame();
    if (f.word.Empty()) f.firstSlot = slot;
    if (AssignmentHead(f.word)) f.assignedSlot = slot;
  }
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
  std::string why;
  const ValuePlace place = PlaceHere(why);
  Lower(slots_[slot], place, why);
  placed_.push_back(slot);
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
    if (it->kind == Kind::HereDoc) {
      it->lineHasValue = true;
      HereDocument& d = documents_[it->document];
      d.carried.slots.push_back(slot);
      for (const std::string& variable : d.into) {
        flow_.assigned[variable].push_back(slot);
        flow_.leading[variable].push_back(slot);
      }
      break;
    }
    if (IsCommandFrame(it->kind)) it->wordSlots.push_back(slot);
  }
  if (!inDocument) CommandFrame().word.AddComputed();
  return out;
}

void Tracker::WordPart(std::string_view part) {
  BeginWord(part);
  CommandFrame().word.Add(part);
}

void Tracker::OpenExpansion(char next, char next2, bool inDouble) {
  // The computed part is the word's, so it goes in before the expansion's own frame opens;
  // $'...' is literal text.
  Frame& f = CommandFrame();
  const bool first = f.word.Empty();
  const bool assigned = AssignmentHead(f.word);
  if (next != '\'') f.word.AddComputed();
  skipCount_ = Dollar(next, next2, inDouble);
  if (next == '{') {
    Top().beginsWord = first;
    Top().beginsAssigned = assigned;
  }
}

void Tracker::DropInner() {
  if (!inner_) return;
  inner_->End();
  // What the script does with its input is what the command does with it.
  if (innerBase_ < stack_.size() && IsCommandFrame(stack_[innerBase_].kind)) stack_[innerBase_].scriptInput = inner_->Root();
  inner_.reset();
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
    if (InScriptText()) inner_->Lose("nach $'…' im Skript, dessen Zeichen KARVENO nicht weitergibt");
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
  CommandFrame().word.Add(c);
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
  CommandFrame().word.Add(c);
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
    BeginWord(std::string_view(&c, 1));
    MarkQuoted();
    CommandFrame().word.Add(c);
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
    CommandFrame().word.AddComputed();
    Push(Kind::Backquote);
    return;
  }
  if (c == '$') {
    if (next == '(' || next == '[' || next == '{') return OpenExpansion(next, next2, true);
    if (ParameterDollar(next)) return StepParameter(next);
  }
  Pass(c);
  CommandFrame().word.Add(c);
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
      const bool command = top.arithCommand;
      Pop();
      // "(( .. ))" is a command of its own, not a word: what it holds stays in it.
      if (command) ClearWord(CommandFrame());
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
    Lose("nach einer Klammer, die KARVENO keiner Funktion zuordnen kann");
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
    // (( .. )), also as the head of "for (( .. ))"; "do" follows.
    if (top.mode == Mode::LoopName) top.mode = Mode::Command;
    Push(Kind::Arith);
    Top().arithCommand = true;
    skipCount_ = 1;
    return true;
  }
  if (c == '(' && StepFunctionParens(top)) return true;
  if (c == '(' && (top.inWord || !top.words.empty())) Lose("nach einer Liste ( ) oder einem Muster, dem KARVENO nicht folgt");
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
  if (c == '\n' || c == ';' || c == '&' || c == '(' || c == ')') {
    EndCommand();
    // A subshell: a compound of its own, whose redirections follow its ")".
    if (c == '(') PushCompound(CommandFrame());
    if (c == ')') PopCompound(CommandFrame());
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
  if (top.inWord && top.words.empty() && top.quotedFrom == std::string::npos && VariableName(top.word))
    name = top.word.Text();
  else if (!top.inWord && top.words.size() == 1 && top.lastWordPlain && VariableName(top.words.front()))
    name = top.words.front().Text();
  else
    return false;
  // "NAME()": the body that follows is followed like any other commands.
  flow_.functions.insert(name);
  ClearWord(top);
  top.words.clear();
  top.info.clear();
  top.functionParens = true;
  return true;
}

void Tracker::StepRedirection(char c, char next, char next2, Frame& top) {
  // A descriptor number in front ("2>") belongs to the operator.
  const bool descriptor = top.inWord && !top.word.Computed() && !top.word.Text().empty() &&
                          top.word.Text().find_first_not_of("0123456789") == std::string::npos;
  const bool standardInput = c == '<' && (!descriptor || top.word == "0");
  if (descriptor) {
    top.word.Clear();
    top.inWord = false;
  } else {
    EndWord();
  }
  Frame& f = CommandFrame();
  if (f.words.empty()) f.prefix = true;  // before the program
  if (standardInput) f.stdinRedirected = true;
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
    Lose("nach einer Prozess-Ersetzung <( ), der KARVENO nicht folgt");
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
  BeginWord();
  MarkQuoted();
  Frame& f = CommandFrame();
  const bool first = f.word.Empty();
  const bool assigned = AssignmentHead(f.word);
  f.word.AddComputed();
  // A name goes on as the word's letters; a special parameter is one sign.
  if (NameStart(next)) {
    const std::size_t at = f.word.Text().size();
    f.nameAt.push_back(at);
    if (first) f.firstNameAt = at;
    if (assigned) f.assignedNameAt = at;
  } else {
    if (Digit(next) || next == '@' || next == '*') {
      f.wordNames.insert("@");
      if (first) f.firstName = "@";
      if (assigned && f.assignedName.empty()) f.assignedName = "@";
    }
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
  // ${!X} takes X's value as a name and ${X@P} expands it as a prompt: both evaluate it.
  if ((indirect && (i >= text.size() || (text[i] != '*' && text[i] != '@'))) || text.substr(i) == "@P")
    flow_.computed.insert(name);
  // The brace frame is popped after this: the frame below says where the name stands.
  const std::size_t below = stack_.size() - 2;
  if (stack_[below].kind == Kind::HereDoc) return DocumentName(name);
  if (InDocumentText() && !IsCommandFrame(stack_[below].kind)) return DocumentName(name);
  const Frame& brace = stack_.back();
  Frame& f = CommandFrame();
  f.wordNames.insert(name);
  if (brace.beginsWord && f.firstName.empty()) f.firstName = name;
  if (brace.beginsAssigned && f.assignedName.empty()) f.assignedName = name;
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
      BeginWord();
      MarkQuoted();
      CommandFrame().word.AddComputed();
      Push(Kind::Backquote);
      return;
    case '$':
      if (next == '(' || next == '{' || next == '\'' || next == '[') {
        BeginWord();
        MarkQuoted();
        return OpenExpansion(next, next2, false);
      }
      if (ParameterDollar(next)) return StepParameter(next);
      break;
    default: break;
  }
  Pass(c);
  WordPart(std::string(1, c));
}

}  // namespace kv::shell
