// What the tracker does with a finished word and a finished command: the grammar words,
// the uses the command's reading gives its words and its input, compound commands, and
// the flow of values through variables, pipes and here-documents.
#include <algorithm>

#include "foundation/shell/ShellReader.h"
#include "foundation/shell/ShellTracker.h"

namespace kv::shell {

namespace {

const char* const kUnfollowedScript = "im Skript für eine Shell, dem KARVENO nicht folgen kann";
const char* const kOuterScriptPart =
    "in einem Teil eines Skripts, den schon die Shell davor einsetzt (dort wird er Teil des Skripts)";

std::string VariableWhy(const std::string& variable, const std::string& why) {
  if (variable == "@") return "in einem Argument ($1, $@), das dann " + why + " steht";
  return "in der Variablen " + variable + ", die dann " + why + " steht";
}

template <typename T>
void Append(std::vector<T>& to, const std::vector<T>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// The name of a "$name" whose letters begin at `at` in the word's text.
std::string NameAt(const CommandWord& word, std::size_t at) {
  const std::string_view run = word.RunFrom(at);
  std::size_t end = 0;
  while (end < run.size() && NameChar(run[end])) ++end;
  return std::string(run.substr(0, end));
}

// The program a command's first word names; none (empty) when the word is computed.
std::string ProgramOf(const CommandWord& word) { return word.Computed() ? std::string() : word.Text(); }

}  // namespace

void Lower(Slot& slot, ValuePlace to, const std::string& why) {
  if (static_cast<int>(to) <= static_cast<int>(slot.place)) return;
  slot.place = to;
  slot.why = why;
}

void Carried::Add(const Carried& other) {
  Append(slots, other.slots);
  names.insert(other.names.begin(), other.names.end());
  Append(documents, other.documents);
  Append(first, other.first);
  firstNames.insert(other.firstNames.begin(), other.firstNames.end());
}

Carried Carried::AllFirst() const {
  Carried out = *this;
  out.first = slots;
  out.firstNames = names;
  return out;
}

namespace {

// What the word carries, beginning with `slot` or `name` (if any).
Carried BeginningWith(const Carried& carried, std::size_t slot, const std::string& name) {
  Carried out = carried;
  out.first.clear();
  out.firstNames.clear();
  if (slot != static_cast<std::size_t>(-1)) out.first.push_back(slot);
  if (!name.empty()) out.firstNames.insert(name);
  return out;
}

}  // namespace

Carried WordInfo::AsWord() const { return BeginningWith(carried, firstSlot, firstName); }
Carried WordInfo::AsAssigned() const { return BeginningWith(carried, assignedSlot, assignedName); }

std::set<std::string> ValueFlow::Sources(const std::map<std::string, std::set<std::string>>& through,
                                         const std::string& name) {
  std::set<std::string> out{name};
  std::vector<std::string> open{name};
  while (!open.empty()) {
    const std::string next = std::move(open.back());
    open.pop_back();
    const auto found = through.find(next);
    if (found == through.end()) continue;
    for (const std::string& from : found->second)
      if (out.insert(from).second) open.push_back(from);
  }
  return out;
}

ValueFlow::Arguments ValueFlow::Settle(std::vector<Slot>& slots) {
  // A function gets the arguments and the input of every call of its name, also of a
  // call before it was defined (in a loop).
  for (const auto& [name, carried] : calls) {
    if (functions.count(name) == 0) continue;
    Append(assigned["@"], carried.slots);
    copies["@"].insert(carried.names.begin(), carried.names.end());
    Append(leading["@"], carried.first);
    leadingCopies["@"].insert(carried.firstNames.begin(), carried.firstNames.end());
  }
  for (const auto& [name, carried] : inputs) {
    if (functions.count(name) == 0) continue;
    const std::string why = "in der Eingabe der Funktion " + name + ", deren Befehle sie als Code lesen können";
    for (std::size_t id : carried.slots) Lower(slots[id], ValuePlace::Code, why);
    for (const std::string& n : carried.names) code.emplace(n, why);
  }
  Arguments arguments;
  const auto meet = [&](const std::string& variable, ValuePlace place, const std::string& why) {
    for (const std::string& source : Sources(copies, variable)) {
      if (source == "@" && static_cast<int>(place) > static_cast<int>(arguments.place)) {
        arguments.place = place;
        arguments.why = why;
      }
      const auto found = assigned.find(source);
      if (found == assigned.end()) continue;
      for (std::size_t id : found->second) Lower(slots[id], place, why);
    }
  };
  for (const auto& [variable, why] : code) meet(variable, ValuePlace::Code, VariableWhy(variable, why));
  for (const std::string& variable : computed) meet(variable, ValuePlace::Arithmetic, {});
  // A variable at the start of an option's word: the values it may begin with.
  for (const std::string& variable : options) {
    for (const std::string& source : Sources(leadingCopies, variable)) {
      if (source == "@") arguments.option = true;
      const auto found = leading.find(source);
      if (found == leading.end()) continue;
      for (std::size_t id : found->second) slots[id].option = true;
    }
  }
  return arguments;
}

void Tracker::BeginWord(std::string_view literal) {
  Frame& f = CommandFrame();
  if (f.inWord) return;
  f.inWord = true;
  f.afterFunctionName = false;
  const std::size_t index = CommandIndex();
  if (inner_) {
    if (innerIsEval_ && innerBase_ == index) inner_->Put(' ');  // eval joins its words with blanks
    return;
  }
  // Is this word a script for a further shell, or for this one (eval, trap)? A word that
  // begins with "-" or "+" is an option.
  if (literal == "-" || literal == "+" || f.words.empty() || f.redirectTarget || f.mode != Mode::Command ||
      (!f.cases.empty() && f.cases.back() != CasePart::Body) || &f == &scratch_)
    return;
  std::vector<CommandWord> probe = f.words;
  probe.emplace_back("x");
  const Use use = ReadCommand(probe).words.back().use;
  if (use != Use::Script && use != Use::SameShell) return;
  inner_ = std::make_unique<Tracker>(slots_, flow_);
  inner_->parent_ = this;
  inner_->sameShell_ = use == Use::SameShell;
  innerBase_ = index;
  probe.emplace_back("x");
  innerIsEval_ = use == Use::SameShell && ReadCommand(probe).words.back().use == Use::SameShell;
}

void Tracker::EndWord() {
  const std::size_t index = CommandIndex();
  Frame& f = CommandFrame();
  if (f.inWord) {
    if (f.firstName.empty() && f.firstNameAt != std::string::npos) f.firstName = NameAt(f.word, f.firstNameAt);
    // "NAME=$X...": the value assigned begins with X.
    if (f.assignedName.empty() && f.assignedSlot == static_cast<std::size_t>(-1) && f.assignedNameAt != std::string::npos)
      f.assignedName = NameAt(f.word, f.assignedNameAt);
    // What a command substitution expands is part of the word around it.
    const std::set<std::string> names = WordNames(f);
    for (std::size_t k = index; k-- > 0;) {
      if (stack_[k].kind == Kind::HereDoc) {
        for (const std::string& n : names) DocumentName(n);
        break;
      }
      if (IsCommandFrame(stack_[k].kind)) stack_[k].wordNames.insert(names.begin(), names.end());
    }
    const bool script = inner_ && innerBase_ == index;
    if (f.redirectTarget)
      TakeTarget(f);
    else if (!TakeGrammarWord(f))
      TakeCommandWord(f, script);
    f.written.names.insert(names.begin(), names.end());
  }
  // A redirection's target is the next word that begins, after blanks too.
  if (f.inWord) f.redirectTarget = false;
  Append(f.written.slots, f.wordSlots);
  ClearWord(f);
  if (inner_ && !innerIsEval_ && innerBase_ == index) DropInner();
}

void Tracker::ClearWord(Frame& f) {
  f.word.Clear();
  f.wordSlots.clear();
  f.wordNames.clear();
  f.nameAt.clear();
  f.firstNameAt = std::string::npos;
  f.assignedNameAt = std::string::npos;
  f.inWord = false;
  f.quotedFrom = std::string::npos;
  f.firstSlot = static_cast<std::size_t>(-1);
  f.firstName.clear();
  f.assignedSlot = static_cast<std::size_t>(-1);
  f.assignedName.clear();
}

bool Tracker::TakeGrammarWord(Frame& f) {
  const bool plain = f.quotedFrom == std::string::npos && !f.word.Computed();
  const std::string lost = "nach " + f.word.Text() + ", das KARVENO an dieser Stelle nicht lesen kann";
  switch (f.mode) {
    case Mode::LoopName:
      if (plain && VariableName(f.word))
        f.loopName = f.word.Text();
      else
        Lose(lost);
      f.mode = Mode::LoopIn;
      return true;
    case Mode::LoopIn:
      f.mode = Mode::Command;
      if (plain && f.word == "in") {
        f.mode = Mode::LoopList;
        return true;
      }
      if (plain && f.word == "do") {  // "for f do": the arguments
        AssignInto(f.loopName, Carried{{}, {"@"}, {}, {}, {"@"}});
        return true;
      }
      Lose(lost);
      return false;
    case Mode::LoopList:
      // An item of the list: the loop's variable takes it as it is.
      AssignInto(f.loopName, CurrentWord(f).AsWord());
      return true;
    case Mode::FunctionName:
      if (plain && VariableName(f.word))
        flow_.functions.insert(f.word.Text());
      else
        Lose(lost);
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
          Lose(lost);
          f.cases.pop_back();
        }
        return true;
      case CasePart::Pattern:  // a pattern; a value in it (quoted) matches as it is
        if (plain && f.word == "esac") {
          f.cases.pop_back();
          PopCompound(f);
        }
        return true;
      case CasePart::Body: break;
    }
  }
  if (!f.words.empty()) return false;
  if (plain && !f.prefix) {
    // The reserved words around commands: the command they lead to begins after them.
    if (OneOf(f.word.Text(), {"if", "while", "until", "{"})) {
      PushCompound(f);
      return true;
    }
    if (OneOf(f.word.Text(), {"then", "else", "elif", "do", "!"})) return true;
    if (OneOf(f.word.Text(), {"fi", "done", "}"}) || (f.word == "esac" && !f.cases.empty())) {
      if (f.word == "esac") f.cases.pop_back();
      PopCompound(f);
      return true;
    }
    // Followed in the text itself; inside "$( )" and backquotes these stay unfollowed.
    if (f.kind == Kind::Command) {
      if (f.word == "for") {
        PushCompound(f);
        f.mode = Mode::LoopName;
        return true;
      }
      if (f.word == "case") {
        PushCompound(f);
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
  // NAME[..]=... computes its subscript: the rules of a command word hold. The name is
  // literal text before the first computed part.
  const std::string_view head = f.word.Prefix();
  const std::size_t eq = head.find('=');
  if (eq == std::string::npos || eq == 0 || eq >= f.quotedFrom) return false;
  std::string_view name = head.substr(0, eq);
  if (name.back() == '+') name.remove_suffix(1);
  if (!VariableName(name)) return false;
  f.prefix = true;
  AssignInto(std::string(name), CurrentWord(f).AsAssigned());
  return true;
}

WordInfo Tracker::CurrentWord(const Frame& f) const {
  WordInfo info;
  info.carried = Carried{f.wordSlots, WordNames(f), {}, {}, {}};
  info.firstSlot = f.firstSlot;
  info.firstName = f.firstName;
  info.assignedSlot = f.assignedSlot;
  info.assignedName = f.assignedName;
  return info;
}

std::set<std::string> Tracker::WordNames(const Frame& f) const {
  std::set<std::string> out = f.wordNames;
  for (std::size_t at : f.nameAt) {
    std::string name = NameAt(f.word, at);
    if (!name.empty()) out.insert(std::move(name));
  }
  return out;
}

void Tracker::TakeCommandWord(Frame& f, bool script) {
  const bool plain = f.quotedFrom == std::string::npos && !f.word.Computed();
  if (f.words.empty()) {
    // A reserved word where the tracker does not follow the grammar (case, for and
    // functions inside "$( )", coproc, select).
    if (plain && OneOf(f.word.Text(), {"for", "case", "select", "function", "coproc", "in", "do", "done", "then", "else",
                                "elif", "fi", "esac", "}"}))
      Lose("nach " + f.word.Text() + " an einer Stelle, an der KARVENO der Shell nicht folgt");
    if (f.word == "[[") f.doubleBracket = true;
  } else if (f.doubleBracket || f.words.front() == "let") {
    NoteComputed(f.word);
  }
  if (f.doubleBracket && f.word == "]]") f.doubleBracket = false;
  WordInfo info = CurrentWord(f);
  info.script = script;
  f.lastWordPlain = plain;
  f.words.push_back(std::move(f.word));
  f.info.push_back(std::move(info));
}

void Tracker::TakeTarget(Frame& f) {
  switch (f.target) {
    case Target::File: break;  // a quoted reference names the file, nothing else
    case Target::HereString: f.input.Add(CurrentWord(f).carried.AllFirst()); break;
    case Target::HereDoc:
      if (!f.wordSlots.empty() || f.word.Computed()) {
        const std::string why = "nach einem Here-Dokument, dessen Ende berechnet wird";
        for (std::size_t id : f.wordSlots) Lower(slots_[id], ValuePlace::Code, why);
        Lose(why);
        break;
      }
      documents_.push_back({f.word.Text(), f.quotedFrom != std::string::npos, f.stripTabs, ValuePlace::Code, {}, {}, {}, {}});
      f.documents.push_back(documents_.size() - 1);
      break;
  }
  f.target = Target::File;
}

void Tracker::UseNames(const std::set<std::string>& names, ValuePlace place, const std::string& why) {
  for (const std::string& n : names) {
    if (place == ValuePlace::Code) flow_.code.emplace(n, why);
    if (place == ValuePlace::Arithmetic) flow_.computed.insert(n);
  }
}

void Tracker::AssignInto(const std::string& name, const Carried& what) {
  if (name != "@" && SelfReadVariable(name)) {
    const std::string why = "als Wert der Variablen " + name + ", die die Shell oder ein Programm selbst auswertet";
    ApplyInput(what, ValuePlace::Code, why, {});
    return;
  }
  Append(flow_.assigned[name], what.slots);
  Append(flow_.leading[name], what.first);
  for (const std::string& from : what.names)
    if (from != name) flow_.copies[name].insert(from);
  for (const std::string& from : what.firstNames)
    if (from != name) flow_.leadingCopies[name].insert(from);
  for (std::size_t d : what.documents) {
    // Each line of the document may begin what NAME gets.
    documents_[d].into.push_back(name);
    Append(flow_.assigned[name], documents_[d].carried.slots);
    Append(flow_.leading[name], documents_[d].carried.slots);
    for (const std::string& from : documents_[d].carried.names) {
      if (from == name) continue;
      flow_.copies[name].insert(from);
      flow_.leadingCopies[name].insert(from);
    }
  }
}

void Tracker::ApplyInput(const Carried& what, ValuePlace place, const std::string& why,
                         const std::vector<std::string>& into) {
  if (place != ValuePlace::Data) {
    for (std::size_t id : what.slots) Lower(slots_[id], place, why);
    UseNames(what.names, place, why);
    for (std::size_t d : what.documents) {
      HereDocument& doc = documents_[d];
      if (static_cast<int>(place) > static_cast<int>(doc.place)) {
        doc.place = place;
        doc.why = why;
      }
      for (std::size_t id : doc.carried.slots) Lower(slots_[id], place, why);
      UseNames(doc.carried.names, place, why);
    }
  }
  for (const std::string& variable : into) AssignInto(variable, what.AllFirst());
}

void Tracker::LowerInput(ValuePlace place, const std::string& why, const std::vector<std::string>& into) {
  Compound* around = &root_;
  for (std::size_t k = stack_.size(); k-- > 0;) {
    if (IsCommandFrame(stack_[k].kind) && !stack_[k].open.empty()) {
      around = &stack_[k].open.back();
      break;
    }
  }
  if (static_cast<int>(place) > static_cast<int>(around->input)) {
    around->input = place;
    around->why = why;
  }
  Append(around->into, into);
}

void Tracker::PushCompound(Frame& f) {
  Compound c;
  if (f.readsPipe) {
    // "... | while read x; do ...; done": the pipe is the loop's input.
    c.readsPipe = true;
    c.piped = std::move(f.piped);
    f.piped = {};
    f.readsPipe = false;
  }
  f.open.push_back(std::move(c));
}

void Tracker::PopCompound(Frame& f) {
  if (f.open.empty()) {
    Lose("nach einem Schlüsselwort wie fi, done, esac, } oder ), das KARVENO keinem Befehl zuordnen kann");
    return;
  }
  f.closed = std::move(f.open.back());
  f.open.pop_back();
  f.closesCompound = true;
}

void Tracker::ApplyUse(Frame& f, std::size_t word, const WordUse& use) {
  const WordInfo& w = f.info[word];
  switch (use.use) {
    case Use::Data: break;
    case Use::Argument: AssignInto("@", w.AsWord()); break;
    case Use::Script:
    case Use::SameShell:
      if (!w.script) {
        ApplyInput(w.carried, ValuePlace::Code, kUnfollowedScript, {});
        break;
      }
      // The script's own values went to its tracker; what this shell expands in it
      // becomes part of the script.
      UseNames(w.carried.names, ValuePlace::Code, kOuterScriptPart);
      break;
    case Use::Assignment: {
      // Its reading took NAME from the literal text before the first computed part.
      std::string_view name = f.words[word].Prefix();
      name = name.substr(0, name.find('='));
      if (!name.empty() && name.back() == '+') name.remove_suffix(1);
      AssignInto(std::string(name), w.AsAssigned());
      break;
    }
    case Use::Code: ApplyInput(w.carried, ValuePlace::Code, use.why, {}); break;
  }
  if (use.option) {
    if (w.firstSlot != static_cast<std::size_t>(-1)) slots_[w.firstSlot].option = true;
    if (!w.firstName.empty()) flow_.options.insert(w.firstName);
  }
}

namespace {

// What the command's reading says it does with its input.
CommandInput InputOfReading(const Frame& f, const CommandReading& r, const std::string& program) {
  CommandInput input;
  switch (r.input) {
    case Input::Data: break;
    case Input::Variables:
      // read and mapfile put their input into the variables they name.
      for (std::size_t i = 1; i < f.words.size(); ++i)
        if (VariableName(f.words[i])) input.into.push_back(f.words[i].Text());
      if (input.into.empty()) input.into.push_back(program == "read" ? "REPLY" : "MAPFILE");
      break;
    case Input::Script:
      if (f.scriptInput) {
        input.place = f.scriptInput->input;
        input.why = f.scriptInput->why;
        input.into = f.scriptInput->into;
      } else {
        input.place = ValuePlace::Code;
        input.why = kUnfollowedScript;
      }
      break;
    case Input::Code:
      input.place = ValuePlace::Code;
      input.why = r.inputWhy;
      break;
  }
  return input;
}

// The frame is ready for the next command.
void ClearCommand(Frame& f) {
  f.pipes = false;
  f.written = {};
  f.words.clear();
  f.info.clear();
  f.doubleBracket = false;
  f.prefix = false;
  f.closesCompound = false;
  f.closed.reset();
  f.scriptInput.reset();
  f.stdinRedirected = false;
  f.mode = Mode::Command;
  f.afterFunctionName = false;
  f.input = {};
  f.documents.clear();
}

}  // namespace

void Tracker::EndCommand() {
  EndWord();
  const std::size_t index = CommandIndex();
  // eval's script ends with the command: what it does with the input is known now.
  if (inner_ && innerBase_ == index) DropInner();
  Frame& f = CommandFrame();
  CommandInput input;
  Carried written = f.written;
  written.Add(f.input);
  Append(written.documents, f.documents);
  const bool command = !f.words.empty();
  std::string program;
  if (command) {
    program = ProgramOf(f.words.front());
    input = ReadSimpleCommand(f);
  } else if (f.closed) {
    input.place = f.closed->input;
    input.why = f.closed->why;
    input.into = f.closed->into;
    written.Add(f.closed->written);
  }
  PassInput(f, input, written, command, program);
  if (!f.open.empty()) f.open.back().written.Add(written);
  ClearCommand(f);
}

CommandInput Tracker::ReadSimpleCommand(Frame& f) {
  const std::string program = ProgramOf(f.words.front());
  const CommandReading r = ReadCommand(f.words);
  const bool function = flow_.functions.count(program) > 0;
  ApplyCommandUses(f, r, program, function);
  CommandInput input = InputOfReading(f, r, program);
  if (function) {
    input.place = ValuePlace::Code;
    input.why = "in der Eingabe der Funktion " + program + ", deren Befehle sie als Code lesen können";
  }
  NoteCommandEffects(f, r, program);
  return input;
}

void Tracker::ApplyCommandUses(Frame& f, const CommandReading& r, const std::string& program, bool function) {
  const bool computes = program == "let" || program == "[[";
  Carried arguments;
  for (std::size_t i = 0; i < f.words.size(); ++i) {
    if (computes)
      for (std::size_t id : f.info[i].carried.slots) Lower(slots_[id], ValuePlace::Arithmetic, {});
    ApplyUse(f, i, function && i > 0 ? WordUse{Use::Argument, false, {}} : r.words[i]);
    if (i > 0) arguments.Add(f.info[i].AsWord());
  }
  flow_.calls[program].Add(arguments);
}

void Tracker::NoteCommandEffects(Frame& f, const CommandReading& r, const std::string& program) {
  // printf -v NAME: NAME takes what printf writes.
  if (program == "printf" && f.words.size() > 2 && f.words[1] == "-v" && VariableName(f.words[2]))
    for (std::size_t i = 3; i < f.words.size(); ++i) AssignInto(f.words[2].Text(), f.info[i].carried.AllFirst());
  if (r.changesCommands) Lose("nach " + program + ", nach dem KARVENO nicht mehr weiß, welches Programm ein Befehl startet");
  // declare -i, typeset -i ...: a later assignment to the names computes.
  if (OneOf(program, {"declare", "typeset", "local", "export", "readonly"}) &&
      std::any_of(f.words.begin() + 1, f.words.end(), [](const CommandWord& w) {
        const std::string_view head = w.Prefix();
        return !head.empty() && (head[0] == '-' || head[0] == '+') && w.Text().find('i') != std::string::npos;
      }))
    for (std::size_t i = 1; i < f.words.size(); ++i) NoteComputed(f.words[i]);
}

void Tracker::PassInput(Frame& f, const CommandInput& input, Carried& written, bool command,
                        const std::string& program) {
  // Where the command's input comes from: its own redirections, a pipe, or the input of
  // the compound around it.
  ApplyInput(f.input, input.place, input.why, input.into);
  for (std::size_t d : f.documents) {
    HereDocument& doc = documents_[d];
    doc.place = input.place;
    doc.why = input.why;
    doc.into = input.into;
    doc.program = program;
  }
  // Nothing but a line break (after "|", "&&"): the command still comes.
  const bool nothing = !command && !f.closed && f.documents.empty() && f.input.slots.empty() &&
                       f.input.names.empty() && !f.prefix && !f.pipes;
  if (f.closed && f.closed->readsPipe) {
    ApplyInput(f.closed->piped, input.place, input.why, input.into);
    written.Add(f.closed->piped);  // what it reads it may write on
  }
  if (f.readsPipe && !nothing) {
    ApplyInput(f.piped, input.place, input.why, input.into);
    written.Add(f.piped);
  } else if ((command || f.closed) && !f.stdinRedirected && !(f.closed && f.closed->readsPipe)) {
    LowerInput(input.place, input.why, input.into);
  }
  if (!nothing) {
    f.readsPipe = false;
    f.piped = {};
  }
  if (f.pipes) {
    f.piped = written;
    f.readsPipe = true;
  }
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
  if (!d.quoted && !last) {
    // "$NAME", "$1", "$@" in the text (escaped signs are kept in pairs).
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      if (line[i] == '\\') {
        ++i;
        continue;
      }
      if (line[i] != '$') continue;
      const char next = line[i + 1];
      if (Digit(next) || next == '@' || next == '*') {
        DocumentName("@");
      } else if (NameStart(next)) {
        std::size_t end = i + 1;
        while (end < line.size() && NameChar(line[end])) ++end;
        DocumentName(std::string(line.substr(i + 1, end - i - 1)));
      }
    }
  }
  top.line.clear();
  top.lineHasValue = false;
  if (!last) return;
  Pop();
  BeginHereDocument();
}

void Tracker::DocumentName(const std::string& name) {
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
    if (it->kind != Kind::HereDoc) continue;
    HereDocument& d = documents_[it->document];
    d.carried.names.insert(name);
    UseNames({name}, d.place, d.why);
    for (const std::string& variable : d.into) {
      if (variable == name) continue;
      flow_.copies[variable].insert(name);
      flow_.leadingCopies[variable].insert(name);
    }
    return;
  }
}

void Tracker::NoteComputed(const CommandWord& word) {
  // The computed parts end the names as a sign would.
  for (std::string_view run : word.Runs()) NoteComputed(run, false);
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

}  // namespace kv::shell
