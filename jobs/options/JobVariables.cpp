#include "jobs/options/JobVariables.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <set>

#include "foundation/DateUtils.h"
#include "foundation/DriveInfo.h"
#include "foundation/Identity.h"
#include "foundation/NumberFormat.h"
#include "foundation/PathParts.h"
#include "foundation/SystemHelpers.h"
#include "foundation/TextUtils.h"
#include "jobs/options/AttachmentSlots.h"
#include "jobs/options/JobFilePlace.h"
#include "platform/FileIo.h"
#include "platform/Text.h"

namespace kv {

namespace {

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == '-';
}
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// The names a text holds, from one scan of it: the name letters after each "%", folded,
// and whether a "%" closes them. A test for a name then costs a look-up, not a scan of
// the text per name (a long value of "%" signs made that a scan per name at every sign).
class NamesInText {
 public:
  // The job's own text of each piece; a value is no part of a name.
  void Scan(const ExpandedText& text) {
    begun_.clear();
    closed_.clear();
    for (const ExpandedText::Piece& p : text.Pieces())
      if (!p.value) ScanPart(p.text);
    scanned_ = true;
  }
  void Forget() { scanned_ = false; }
  bool Scanned() const { return scanned_; }

  // Whether the text holds name ("%quelle%") or a name that begins so ("%q"); empty when
  // name is of another form and the text must be searched.
  std::optional<bool> Holds(std::string_view name) const {
    if (name.size() < 2 || name.front() != '%') return std::nullopt;
    const bool whole = name.size() > 2 && name.back() == '%';
    std::string_view letters = name.substr(1, name.size() - (whole ? 2 : 1));
    if (letters.size() > kLongest || !std::all_of(letters.begin(), letters.end(), IsNameChar)) return std::nullopt;
    std::string folded(letters);
    for (char& c : folded) c = FoldAscii(c);
    if (whole) return closed_.count(folded) > 0;
    const auto next = begun_.lower_bound(folded);
    return next != begun_.end() && next->compare(0, folded.size(), folded) == 0;
  }

 private:
  void ScanPart(std::string_view text) {
    std::string word;
    for (std::size_t at = text.find('%'); at != std::string_view::npos;) {
      std::size_t end = at + 1;
      while (end < text.size() && IsNameChar(text[end])) ++end;
      if (end > at + 1) {
        // Longer words name nothing; their beginning still counts for a test of one.
        const std::size_t kept = std::min(end - at - 1, kLongest + 1);
        word.resize(kept);
        for (std::size_t k = 0; k < kept; ++k) word[k] = FoldAscii(text[at + 1 + k]);
        if (end < text.size() && text[end] == '%' && kept <= kLongest) closed_.insert(word);
        begun_.insert(word);
      }
      // The closing sign may open the next name.
      at = end < text.size() && text[end] == '%' ? end : text.find('%', end);
    }
  }

  static constexpr std::size_t kLongest = 48;
  std::set<std::string, std::less<>> begun_;
  std::set<std::string, std::less<>> closed_;
  bool scanned_ = false;
};

std::string FolderPart(std::string_view path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  return std::string(path.substr(0, slash));
}

// ---- path facts (server, share, label) -------------------------------------------

std::string DefaultPathHost(std::string_view path) {
  if (IsNetworkPath(path)) {
    std::string h = NetworkPathHost(path);
    if (!h.empty()) return h;
  } else if (!path.empty() && path.front() == '/') {
    MountEntry m = FindNetworkMount(path, MountTableText());
    if (!m.host.empty()) return m.host;
  }
  return std::string(path.substr(0, path.empty() ? 0 : 1));
}

std::string DefaultPathShare(std::string_view path) {
  std::string share;
  if (IsNetworkPath(path)) {
    share = NetworkPathShare(path);
  } else if (!path.empty() && path.front() == '/') {
    MountEntry m = FindNetworkMount(path, MountTableText());
    if (m.mountPoint.empty()) return std::string(path);
    share = IsNetworkPath(m.source) ? NetworkPathShare(m.source + "/") : TextAfter(":", m.source, true);
  } else {
    return std::string(path);
  }
  return share.empty() ? std::string(path.substr(0, path.empty() ? 0 : 1)) : share;
}

// ---- the expansion ---------------------------------------------------------------

class Expansion {
 public:
  Expansion(const JobSession& s, const JobVarEnvironment& env, TDateTime time, SecretForm secrets, int depth)
      : s_(s), env_(env), time_(time), secrets_(secrets), depth_(depth) {
    start_ = env.programStart ? *env.programStart : ProgramStartTime;
  }

  // The text expanded, every value a piece of its own.
  JobVarPieces Run(std::string_view input) {
    JobVarPieces r;
    if (!MayHoldJobVariables(input)) {
      r.text = ExpandedText(input);
      return r;
    }
    // A text nested in another one was part of its share test.
    if (Status st = depth_ == 0 ? ShareTest(input) : Status::Ok(); !st.ok()) {
      r.status = st;
      return r;
    }
    ExpandedText text(input);
    // The outer percent sign of "<%" and "%>" is held apart while the names are looked
    // for, like a value, and comes back as a plain "%" before the formulas.
    ValueRef percent;
    if (text.Contains("<%", false) || text.Contains("%>", false)) {
      percent = MakeValue("%", "%", ValueSource::Program);
      ExpandedText open, close;
      open.AddValue(percent);
      open.AddText("%");
      close.AddText("%");
      close.AddValue(percent);
      Replace(text, "<%", open);
      Replace(text, "%>", close);
    }
    // Every value is a piece of its own as it is put in, so one pass finds every name of
    // the text and none inside a value.
    Pass(text);
    ExpandVars(text, time_, PlaceholderCtx());
    if (percent) text.OpenValue(percent);
    if (text.Contains("xi[", false) || text.Contains("xf[", false) || text.Contains("xm(", false) ||
        text.Contains("xl{", false))
      ExpandFormulas(text, "%", 0);
    r.text = std::move(text);
    r.containsSecret = containsSecret_;
    return r;
  }

  // The text expanded, its values in: the text as written when they would pass the limit.
  JobVarResult RunOpen(std::string_view input) {
    JobVarPieces pieces = Run(input);
    JobVarResult r;
    r.status = pieces.status;
    r.containsSecret = pieces.containsSecret;
    // Values that name themselves would pass the limit: the text stays as written.
    if (!pieces.text.OpenWithin(kMaxExpansionBytes, r.text)) r.text = std::string(input);
    AddExpansionWork(r.text.size());
    return r;
  }

 private:
  PlaceholderContext PlaceholderCtx() const {
    PlaceholderContext c;
    c.programStart = start_;
    c.env = env_.env;
    c.workgroup = env_.workgroup;
    c.values = ValuesAs::Pieces;
    return c;
  }

  Status ShareTest(std::string_view input) const {
    // The share's name may itself be a placeholder: test the text as it reads now.
    PlaceholderContext c = PlaceholderCtx();
    c.values = ValuesAs::Text;
    std::string path = Trim(ExpandVars(input, Now(), c));
    ShareState st = env_.shareCheck ? env_.shareCheck(path) : CheckShareReachable(path);
    if (st.online) return Status::Ok();
    if (ContainsText("\\\\TSCLIENT", input, false) || ContainsText("//TSCLIENT", input, false)) {
      return Status::Error(EHOSTUNREACH, std::string(input) + " is not connected");
    }
    std::string host = !st.host.empty() ? st.host : (!st.place.empty() ? st.place : NetworkPathHost(path));
    return Status::Error(EHOSTUNREACH, "Server " + host + " is offline or try ping " + host + " or try \\\\ip");
  }

  // Whether the text of the pass holds name; the pass forgets its names whenever it
  // changes the text.
  bool Has(std::string_view name, const ExpandedText& text) {
    if (!names_.Scanned()) names_.Scan(text);
    const std::optional<bool> held = names_.Holds(name);
    return held ? *held : text.Contains(name, false);
  }

  // Every name replaced by with, when the result stays within the limit.
  bool Replace(ExpandedText& text, std::string_view name, const ExpandedText& with) {
    if (!ReplaceEachWithin(text, name, with, false, kMaxExpansionBytes, next_)) return false;
    AddExpansionWork(next_.Size());
    text = std::move(next_);
    names_.Forget();
    return true;
  }

  const Option* Find(std::string_view name) const { return s_.Model().Find(name); }
  std::string Text(std::string_view name) const {
    const Option* o = Find(name);
    return o ? o->Text() : std::string();
  }
  long long Number(std::string_view name) const {
    const Option* o = Find(name);
    return o && o->Kind() == OptionKind::SpinEdit ? o->Value() : 0;
  }

  // Replaces name when the text holds it; the value is only computed then.
  // A replacement that would pass the limit is not made: a value that names itself grows
  // the text with every pass, and the work must stay within the limit too.
  // The value is a piece of its own: nothing in it is expanded, by this pass or any later
  // step.
  template <typename Value>
  void Put(ExpandedText& text, std::string_view name, Value value, ValueSource source = ValueSource::Outside) {
    if (!Has(name, text)) return;
    ExpandedText with;
    with.AddValue(value(), name, source);
    (void)Replace(text, name, with);  // past the limit the name stays as written
  }
  // A counter is a number the formulas around it compute with.
  void Counter(ExpandedText& text, std::string_view name, long long value, int width) {
    if (Has(name, text) && Replace(text, name, ExpandedText(std::to_string(value)))) ExpandFormulas(text, "%", width);
  }

  // An option text of the job (a root, a protocol file, an info field) is job text
  // that may hold placeholders itself: it is expanded on its own, and its result is
  // the value. Two levels deep; further in, the text is the value as written.
  std::string JobText(const std::string& text) {
    if (depth_ >= 2 || !MayHoldJobVariables(text)) return text;
    Expansion nested(s_, env_, time_, secrets_, depth_ + 1);
    JobVarResult r = nested.RunOpen(text);
    containsSecret_ = containsSecret_ || r.containsSecret;
    return r.ok() ? r.text : text;
  }

  // The job name, itself expanded; a job name that names one of the four variables
  // built from the job name keeps it as written.
  std::string JobName() {
    if (depth_ > 0) return s_.EditJob;
    Expansion nested(s_, env_, time_, secrets_, depth_ + 1);
    JobVarResult r = nested.RunOpen(s_.EditJob);
    containsSecret_ = containsSecret_ || r.containsSecret;
    return r.ok() ? r.text : s_.EditJob;
  }
  bool NestedNamesAllowed() const { return depth_ == 0; }

  std::string JobFileBase() const { return ChangeFileExt(ExtractFileName(s_.JobFileName()), ""); }

  // "//host/share" of a network path, "C:" of an old Windows path; local paths have
  // none (the root, without its trailing "/").
  std::string JobFileDrive() const { return PathDrivePrefix(s_.JobFileName()); }

  std::string PathHost(std::string_view p) const { return env_.pathHost ? env_.pathHost(p) : DefaultPathHost(p); }
  std::string PathShare(std::string_view p) const { return env_.pathShare ? env_.pathShare(p) : DefaultPathShare(p); }
  std::string VolumeLabel(std::string_view p) const {
    return env_.volumeLabel ? env_.volumeLabel(p) : GetVolumeLabel(std::string(p));
  }

  std::string CurrentFile(std::string_view folderOption) const {
    return IncludeTrailingPathDelimiter(Text(folderOption)) + Text("AktDatei");
  }
  std::string CurrentFileName() const {
    std::string name = ExtractFileName(Text("AktDatei"));
    std::string ext = ExtractFileExt(name);
    if (!ext.empty()) {
      std::size_t at = name.find(ext);
      name.erase(at, ext.size());
    }
    return name;
  }
  std::string CurrentFileExt() const {
    std::string ext = ExtractFileExt(Text("AktDatei"));
    return ext.empty() ? "_" : ext;
  }

  std::string ControlText(const std::string& control) {
    const Option* o = Find(control);
    if (!o) return {};
    if (o->IsPassword()) {
      if (secrets_ == SecretForm::Masked) return std::string(kMaskedPassword);
      if (!o->Text().empty()) containsSecret_ = true;
    }
    return o->Text();
  }

  // One pass over the text, step by step.
  void Pass(ExpandedText& t) {
    PutCounters(t);
    PutDateModulos(t);
    PutRoots(t);
    PutJobFile(t);
    PutJobName(t);
    PutStampsAndLogBook(t);
    PutCurrentFiles(t);
    PutProgramProtocols(t);
    PutInfoAndAttachments(t);
    PutMachineValues(t);
    PutControlTexts(t);
  }

  // The counters.
  void PutCounters(ExpandedText& t) {
    if (Has("%cnt", t)) {
      Counter(t, "%cnt_start%", Number("JobCountMin"), 0);
      Counter(t, "%cnt_plus%", Number("JobCountPlus"), 0);
      Counter(t, "%cnt_ende%", Number("JobCountMax"), 0);
      Counter(t, "%cnt1%", Number("JobCounter"), 0);
      Counter(t, "%cnt2%", Number("JobCounter"), 2);
      Counter(t, "%cnt3%", Number("JobCounter"), 3);
      Counter(t, "%cnt4%", Number("JobCounter"), 4);
      Counter(t, "%cnt8%", Number("JobCounter"), 8);
    }
  }

  // Week and day modulo (of the program start).
  void PutDateModulos(ExpandedText& t) {
    if (Has("%kwmod", t)) {
      for (int sunday = 0; sunday < 2; ++sunday) {
        for (int n = 1; n <= 12; ++n) {
          std::string name = "%kwmod" + ZeroPad(2, n) + (sunday ? "so%" : "%");
          Put(t, name, [&] { return ZeroPad(2, (sunday ? WeekNumberSun(start_) : WeekNumber(start_)) % n); },
              ValueSource::Program);
        }
      }
    }
    if (Has("%mmod", t)) {
      for (int n = 1; n <= 6; ++n) {
        Put(t, "%mmod" + ZeroPad(2, n) + "%", [&] { return ZeroPad(2, DayOfDate(start_) % n); }, ValueSource::Program);
      }
    }
  }

  // The source and the target folder.
  void PutRoots(ExpandedText& t) {
    if (Has("%q", t)) {
      Put(t, "%quelle%", [&] { return JobText(Text("SuchPfad")); });
      Put(t, "%qhost%", [&] { return PathHost(IncludeTrailingPathDelimiter(Text("SuchPfad"))); });
      Put(t, "%qshare%", [&] { return PathShare(IncludeTrailingPathDelimiter(Text("SuchPfad"))); });
      Put(t, "%qlabel%", [&] { return VolumeLabel(IncludeTrailingPathDelimiter(Text("SuchPfad"))); });
    }
    if (Has("%z", t)) {
      Put(t, "%ziel%", [&] { return JobText(Text("ZielPfad")); });
      Put(t, "%zhost%", [&] { return PathHost(IncludeTrailingPathDelimiter(Text("ZielPfad"))); });
      Put(t, "%zshare%", [&] { return PathShare(IncludeTrailingPathDelimiter(Text("ZielPfad"))); });
      Put(t, "%zlabel%", [&] { return VolumeLabel(IncludeTrailingPathDelimiter(Text("ZielPfad"))); });
    }
  }

  // The job file and its parts.
  void PutJobFile(ExpandedText& t) {
    Put(t, "%dateiauftrag%", [&] { return s_.JobFileName(); });
    if (Has("%auf", t)) {
      Put(t, "%auftraglaufwerk%", [&] { return JobFileDrive(); });
      Put(t, "%auftragordner%", [&] { return FolderPart(s_.JobFileName()); });
      Put(t, "%auftragdateiname%", [&] { return ExtractFileName(s_.JobFileName()); });
      Put(t, "%auftragname%", [&] { return JobFileBase(); });
      Put(t, "%auftragstempel%", [&] { return JobFileBase() + "_" + FileStampText(Now()); });
      Put(t, "%auftragdatum%", [&] { return JobFileBase() + "_" + FileDateText(Now()); });
      if (NestedNamesAllowed()) Put(t, "%auftragaktuell%", [&] { return JobName(); });
    }
  }

  // The job name.
  void PutJobName(ExpandedText& t) {
    if (Has("%bez", t) && NestedNamesAllowed()) {
      Put(t, "%bezeichnungstempel%", [&] { return JobName() + "_" + FileStampText(Now()); });
      Put(t, "%bezeichnungdatum%", [&] { return JobName() + "_" + FileDateText(Now()); });
    }
  }

  // Stamps, folders, the log book, the protocol subject.
  void PutStampsAndLogBook(ExpandedText& t) {
    Put(t, "%zeitstempel%", [&] { return FileStampText(Now()); }, ValueSource::Program);
    Put(t, "%progordner%", [&] { return env_.programFolder ? env_.programFolder() : GetExeDir(); });
    Put(t, "%logbuch%", [&] {
      return ProtocolBaseFolder(s_.JobFileName()) + "/log/" + YearText(start_) + "/" + MonthText(start_);
    });
    Put(t, "%logbuchdatei%", [&] {
      return JobFileBase() + "_" + DateTextSep("-", start_) + "_" + TimeMsTextSep("-", start_) + ".log";
    });
    Put(t, "%logbuchdatum%", [&] { return JobFileBase() + "_" + DateTextSep("-", start_) + ".log"; });
    Put(t, "%logbuchjahrmonat%", [&] { return JobFileBase() + "_" + YearMonthText("-", start_) + ".log"; });
    Put(t, "%logbuchjahr%", [&] { return JobFileBase() + "_" + YearText(start_) + ".log"; });
    if (NestedNamesAllowed()) {
      Put(t, "%protokollbetreff%", [&] {
        return JobFileBase() + " - " + DateToStr(time_) + " - " + TimeToStr(time_) + " - " + JobName();
      });
    }
  }

  // The current source and target file.
  void PutCurrentFiles(ExpandedText& t) {
    if (Has("%qdat", t)) {
      Put(t, "%qdatei%", [&] { return CurrentFile("AktPfad"); });
      Put(t, "%qdateiordner%", [&] { return Text("AktPfad"); });
      Put(t, "%qdateiname%", [&] { return CurrentFileName(); });
      Put(t, "%qdateiext%", [&] { return CurrentFileExt(); });
    }
    if (Has("%zdat", t)) {
      Put(t, "%zdatei%", [&] { return CurrentFile("AktZiel"); });
      Put(t, "%zdateiordner%", [&] { return Text("AktZiel"); });
      Put(t, "%zdateiname%", [&] { return CurrentFileName(); });
      Put(t, "%zdateiext%", [&] { return CurrentFileExt(); });
    }
  }

  // The protocol files of the external programs.
  void PutProgramProtocols(ExpandedText& t) {
    if (Has("%prot", t)) {
      Put(t, "%protoprogstart%", [&] { return JobText(Text("XPLV")); });
      Put(t, "%protoprogende%", [&] { return JobText(Text("XPLN")); });
      Put(t, "%protoauftrstart%", [&] { return JobText(Text("APLV")); });
      Put(t, "%protoauftrdatei%", [&] { return JobText(Text("APNDPL")); });
      Put(t, "%protoauftrende%", [&] { return JobText(Text("APLN")); });
    }
  }

  // The info fields and the mail attachments.
  void PutInfoAndAttachments(ExpandedText& t) {
    if (Has("%xinfo", t)) {
      for (int i = 1; i <= 5; ++i) {
        std::string n = "xInfo" + std::to_string(i);
        Put(t, "%" + n + "%", [&] { return JobText(Text(n)); });
      }
    }
    if (Has("%xMAD", t)) {
      for (std::size_t i = 0; i < kAttachmentSlots.size(); ++i) {
        const char* slot = kAttachmentSlots[i];
        // The first slot's placeholder is written "%xMAD%" (found in any case).
        const std::string name = i == 0 ? std::string("%xMAD%") : "%" + std::string(slot) + "%";
        Put(t, name, [&] { return JobText(ExtractFileName(Text(slot))); });
      }
    }
  }

  // The network address and the free memory.
  void PutMachineValues(ExpandedText& t) {
    if (Has("%net", t)) {
      for (std::string_view sep : {".", "-", "_"}) {
        Put(t, "%net" + std::string(sep) + "IP4%", [&] { return env_.ip4Text ? env_.ip4Text(sep) : MyIP4Text(15, sep); });
      }
    }
    Put(t, "%xFrei%", [&] {
      return env_.freeMemoryText ? env_.freeMemoryText() : MemoryStatusText(msAvailPhys, fbuMB, 0).value_or("") + " MB";
    });
  }

  // The control texts.
  void PutControlTexts(ExpandedText& t) {
    if (t.Contains("%")) {
      for (const std::string& control : ControlTextVariables()) {
        Put(t, "%mvar_" + control + "%", [&] { return JobText(ControlText(control)); });
      }
    }
  }

  const JobSession& s_;
  const JobVarEnvironment& env_;
  TDateTime time_;
  TDateTime start_ = 0.0;
  SecretForm secrets_;
  int depth_;
  bool containsSecret_ = false;
  ExpandedText next_;  // the text a replacement builds
  NamesInText names_;
};

}  // namespace

const std::vector<std::string>& ControlTextVariables() {
  static const std::vector<std::string> names = {
      "XAQU", "XAQP", "JAQU", "JAQP", "XAZU", "XAZP", "JAZU", "JAZP", "XAVU", "XAVP", "JAVU", "JAVP",
      "XAAU", "XAAP", "JAAU", "JAAP", "XAPU", "XAPP", "XAMU", "XAMP", "XMSI", "XMSP", "XMVA", "XMVN",
      "XMAA", "XMAN", "XMCA", "XMCN", "XMBA", "XMB2", "xInfo1", "xInfo2", "xInfo3", "xInfo4", "xInfo5"};
  return names;
}

std::string changeStr2(std::string_view text, std::string_view oldText, std::string_view newText,
                       bool caseSensitive) {
  return ReplaceEachText(text, oldText, newText, caseSensitive);
}

std::string changeStr3(std::string_view text, std::string_view oldText, std::string_view newText,
                       bool caseSensitive, int width) {
  return ExpandFormulas(changeStr2(text, oldText, newText, caseSensitive), "%", width);
}

bool MayHoldJobVariables(std::string_view text) {
  // Every marker holds one of these characters (a table: find_first_of looks up each
  // character of the text in the set with a call of its own, for every file's paths).
  static constexpr auto kMarks = [] {
    std::array<bool, 256> t{};
    for (const unsigned char c : {'%', '[', '(', '{'}) t[c] = true;
    return t;
  }();
  bool marker = false;
  for (const char c : text) {
    if (kMarks[static_cast<unsigned char>(c)]) {
      marker = true;
      break;
    }
  }
  if (!marker) return false;
  return ContainsAnyText({"%", "xi[", "xf[", "xm(", "xl{", "x_sl(", "x_sr(", "x_sm("}, text, false);
}

JobVarResult getkarvenovar(std::string_view text, TDateTime time, const JobSession& session,
                           const JobVarEnvironment& env, SecretForm secrets) {
  return Expansion(session, env, time, secrets, 0).RunOpen(text);
}

JobVarPieces getkarvenovarPieces(std::string_view text, TDateTime time, const JobSession& session,
                                 const JobVarEnvironment& env, SecretForm secrets) {
  JobVarPieces r = Expansion(session, env, time, secrets, 0).Run(text);
  AddExpansionWork(r.text.Size());
  return r;
}

JobVarResult ExpandJobText(std::string_view text, const JobSession& session, const JobVarEnvironment& env,
                           SecretForm secrets) {
  return getkarvenovar(text, session.RunStartTime, session, env, secrets);
}

}  // namespace kv
