#include "jobs/options/JobVariables.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "foundation/SealedValues.h"
#include "jobs/options/JobSession.h"
#include "platform/DateTime.h"

namespace kv {
namespace {

// The run's time base: Thursday 5 March 2026; the program started on Thursday
// 15 January 2026 (week 2); "now" is 6 March 2026.
const TDateTime kRunStart = EncodeDateTime(2026, 3, 5, 14, 7, 9, 42);
const TDateTime kProgramStart = EncodeDateTime(2026, 1, 15, 10, 20, 30, 40);
TDateTime MarchMorning() { return EncodeDateTime(2026, 3, 6, 1, 2, 3, 4); }

class JobVariablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClockForTesting(&MarchMorning);
    s.SetJobFileName("/home/u/jobs/Sicherung.kvc");
    s.EditJob = "Tagessicherung";
    auto& m = s.Model();
    m.SetValue("JobCounter", 7);
    m.SetValue("JobCountMin", 1);
    m.SetValue("JobCountPlus", 2);
    m.SetValue("JobCountMax", 99);
    m.SetText("SuchPfad", "/srv/quelle");
    m.SetText("ZielPfad", "/ziel");
    m.SetText("AktPfad", "/srv/quelle/sub");
    m.SetText("AktZiel", "/ziel/sub/");
    m.SetText("AktDatei", "Bericht.txt");
    m.SetText("XPLV", "/log/vor.log");
    m.SetText("APNDPL", "/log/datei.log");
    m.SetText("XMAD", "/tmp/anhang/bericht.pdf");
    m.SetText("XMAD3", "liste.csv");
    m.SetText("XMSP", "587");
    m.SetText("XAQU", "backup");
    m.SetText("XAQP", "geheim");
    m.SetText("xInfo1", "%quelle%");
    // xInfo2 -> xInfo4 -> xInfo3 -> %quelle%: the chain runs against the order of step 16.
    m.SetText("xInfo2", "%mvar_xInfo4%");
    m.SetText("xInfo4", "%mvar_xInfo3%");
    m.SetText("xInfo3", "%quelle%");

    env.programStart = kProgramStart;
    env.env = [](std::string_view name) {
      static const std::map<std::string, std::string> vars = {{"X", "4"}, {"LOOP", "a%LOOP%b"}, {"BASE", "/data"}};
      auto it = vars.find(std::string(name));
      return it == vars.end() ? std::string() : it->second;
    };
    env.workgroup = [] { return std::string("BUERO"); };
    env.programFolder = [] { return std::string("/opt/karveno"); };
    env.freeMemoryText = [] { return std::string("1.234 MB"); };
    env.ip4Text = [](std::string_view sep) {
      std::string sepText(sep);
      return "192" + sepText + "168" + sepText + "001" + sepText + "010";
    };
    env.shareCheck = [calls = shareCalls](std::string_view path) {
      ++*calls;
      ShareState st;
      st.host = NetworkPathHost(path);
      st.online = st.host != "pc7";
      return st;
    };
    env.pathHost = [](std::string_view p) { return "host(" + std::string(p) + ")"; };
    env.pathShare = [](std::string_view p) { return "share(" + std::string(p) + ")"; };
    env.volumeLabel = [](std::string_view) { return std::string("DATEN"); };
  }
  void TearDown() override { SetClockForTesting(nullptr); }

  std::string Expand(std::string_view text, SecretForm form = SecretForm::Masked) {
    JobVarResult r = getkarvenovar(text, kRunStart, s, env, form);
    EXPECT_TRUE(r.ok()) << text << ": " << r.status.text;
    return r.text;
  }

  JobSession s;
  JobVarEnvironment env;
  std::shared_ptr<int> shareCalls = std::make_shared<int>(0);
};

struct VariableCase {
  std::string in;
  std::string out;
};

TEST_F(JobVariablesTest, EveryGroup) {
  const VariableCase cases[] = {
      // 1 counters: bare, and zero-padded inside a formula
      {"%cnt1%|%cnt2%|%CNT3%", "7|7|7"},
      {"xi[%cnt2%]|xi[%cnt3%]|xi[%cnt3%+1]|xi[%cnt8%]", "07|007|008|00000007"},
      {"%cnt_start%-%cnt_plus%-%cnt_ende%", "1-2-99"},
      // 2, 3 week and day modulo of the program start (week 2, the 15th)
      {"%kwmod01%|%kwmod02%|%kwmod03%|%kwmod12%|%kwmod01so%", "00|00|02|02|00"},
      {"%mmod01%|%mmod02%|%mmod06%", "00|01|03"},
      // 4, 5 source and target folder
      {"%QUELLE%/%Datum%", "/srv/quelle/05.03.2026"},
      {"%qhost%|%qshare%|%qlabel%", "host(/srv/quelle/)|share(/srv/quelle/)|DATEN"},
      {"%ziel%|%zhost%", "/ziel|host(/ziel/)"},
      // 6, 7 job file and its parts
      {"%dateiauftrag%", "/home/u/jobs/Sicherung.kvc"},
      {"%auftraglaufwerk%/x|%auftragordner%|%auftragdateiname%|%auftragname%", "/x|/home/u/jobs|Sicherung.kvc|Sicherung"},
      {"%auftragstempel%|%auftragdatum%", "Sicherung_2026-03-06_01-02-03-004|Sicherung_2026-03-06"},
      {"%auftragaktuell%", "Tagessicherung"},
      // 8 job name
      {"%bezeichnungstempel%|%bezeichnungdatum%", "Tagessicherung_2026-03-06_01-02-03-004|Tagessicherung_2026-03-06"},
      // 9 stamps, folders, log book (program start), protocol subject (time base)
      {"%zeitstempel%|%progordner%", "2026-03-06_01-02-03-004|/opt/karveno"},
      {"%logbuch%", "/home/u/jobs/log/2026/01"},
      {"%logbuchdatei%", "Sicherung_2026-01-15_10-20-30-040.log"},
      {"%logbuchdatum%|%logbuchjahrmonat%|%logbuchjahr%", "Sicherung_2026-01-15.log|Sicherung_2026-01.log|Sicherung_2026.log"},
      {"%protokollbetreff%", "Sicherung - 05.03.2026 - 14:07:09 - Tagessicherung"},
      // 10, 11 current file
      {"%qdatei%|%qdateiordner%", "/srv/quelle/sub/Bericht.txt|/srv/quelle/sub"},
      {"%qdateiname%|%qdateiext%", "Bericht|.txt"},
      {"%zdatei%|%zdateiordner%|%zdateiname%|%zdateiext%", "/ziel/sub/Bericht.txt|/ziel/sub/|Bericht|.txt"},
      // 12 protocol files, 13 info fields, 14 mail attachments
      {"%protoprogstart%|%protoauftrdatei%|%protoprogende%", "/log/vor.log|/log/datei.log|"},
      {"%xMAD%|%xmad3%|%xMAD1%", "bericht.pdf|liste.csv|"},
      // 15 network and memory
      {"%net.IP4%|%net-IP4%|%NET_ip4%", "192.168.001.010|192-168-001-010|192_168_001_010"},
      {"%xFrei%", "1.234 MB"},
      // 16 control texts; only the "mvar_" items count
      {"%mvar_XMSP%|%MVAR_xaqu%", "587|backup"},
      {"%mVar_xmad%|%oVersion%|%oArchiv1%", "%mVar_xmad%|%oVersion%|%oArchiv1%"},
      // escapes for batch lines
      {"for <%i in (*.txt) do echo <%i", "for %%i in (*.txt) do echo %%i"},
      {"set a=%>b", "set a=%%b"},
      // date, environment and formulas after the passes
      {"%BASE%/%isodate%", "/data/20260305"},
      {"%BASE%/%startisodate%", "/data/20260115"},
      {"xi[%X%+1]|xf[5/2]|x_sl(abc,2)", "5|2,5|ab"},
  };
  for (const VariableCase& c : cases) EXPECT_EQ(Expand(c.in), c.out) << c.in;
}

TEST_F(JobVariablesTest, BatchEscapesLeaveOtherBytesAlone) {
  // The percent signs of "<%" and "%>" are held apart while names are looked for; a
  // text that holds other control bytes, itself or in a value, keeps them as they are.
  const std::string ctl = "\x03\x03";
  const struct {
    const char* name;
    std::string folder;  // the source folder (job text expanded on its own)
    std::string in;
    std::string out;
  } cases[] = {
      {"EscapesAroundAName", "/srv/quelle", "<%quelle%>|<%i", "%/srv/quelle%|%%i"},
      {"ControlBytesInTheText", "/srv/quelle", "a" + ctl + "quelle" + ctl + "b", "a" + ctl + "quelle" + ctl + "b"},
      {"ControlBytesBesideAnEscape", "/srv/quelle", ctl + "<%i" + ctl, ctl + "%%i" + ctl},
      {"ControlBytesInAFolderText", "/srv/" + ctl + "x" + ctl, "%quelle%/<%i", "/srv/" + ctl + "x" + ctl + "/%%i"},
      {"EscapesInAFolderText", "/srv/<%i", "%quelle%", "/srv/%%i"},
      {"ShiftBytesBesideAnEscape", "/srv/quelle", "\x0E" "0\x0F<%i%>\x0E" "1\x0F", "\x0E" "0\x0F%%i%%\x0E" "1\x0F"},
  };
  for (const auto& c : cases) {
    s.Model().SetText("SuchPfad", c.folder);
    EXPECT_EQ(Expand(c.in), c.out) << c.name;
    SealedValues seals;
    JobVarResult r = getkarvenovarSealed(c.in, kRunStart, s, seals, env);
    EXPECT_EQ(seals.Open(r.text), c.out) << c.name;
  }
}

TEST_F(JobVariablesTest, RunTimeBaseAndProgramStart) {
  s.RunStartTime = EncodeDateTime(2026, 12, 24, 18, 0, 0, 0);
  EXPECT_EQ(ExpandJobText("%isodate%|%startisodate%|%logbuchjahrmonat%", s, env).text,
            "20261224|20260115|Sicherung_2026-01.log");
}

TEST_F(JobVariablesTest, TwoPasses) {
  // The value of xInfo1 holds a job variable of an earlier step: the second pass takes it.
  EXPECT_EQ(Expand("%xInfo1%"), "/srv/quelle");
  // A value that the second pass brings in is not expanded as a job variable any more.
  EXPECT_EQ(Expand("%xInfo2%"), "%quelle%");
}

TEST_F(JobVariablesTest, TextWithoutMarksIsReturnedByteForByte) {
  const std::string texts[] = {"/daten/plain", std::string("/daten/\xFF\xFE name\x80.txt"), "C:\\Daten",
                               "/a/xi/xf(x_s)", ""};
  for (const std::string& t : texts) {
    JobVarResult r = getkarvenovar(t, kRunStart, s, env);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.text, t);
  }
  EXPECT_EQ(*shareCalls, 0);  // no share test without a mark
  // Invalid UTF-8 around a placeholder survives as well.
  EXPECT_EQ(Expand(std::string("/d/\xFF%isodate%\xFE")), std::string("/d/\xFF" "20260305\xFE"));
}

TEST_F(JobVariablesTest, FileWithoutExtension) {
  s.Model().SetText("AktDatei", "Makefile");
  EXPECT_EQ(Expand("%qdateiname%|%qdateiext%"), "Makefile|_");
  s.Model().SetText("AktDatei", "a.txt.txt");
  EXPECT_EQ(Expand("%qdateiname%"), "a.txt");
}

TEST_F(JobVariablesTest, NetworkPathParts) {
  s.SetJobFileName("//srv/share/jobs/Netz.kvc");
  s.Model().SetText("SuchPfad", "//nas/daten/sub");
  env.pathHost = {};
  env.pathShare = {};
  EXPECT_EQ(Expand("%auftraglaufwerk%|%auftragordner%|%auftragname%"), "//srv/share|//srv/share/jobs|Netz");
  EXPECT_EQ(Expand("%qhost%|%qshare%"), "nas|daten");
}

TEST_F(JobVariablesTest, UnreachableShareGivesAStatusNeverAPath) {
  JobVarResult r = getkarvenovar("\\\\pc7\\daten\\%datum%", kRunStart, s, env);
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(r.text.empty());
  EXPECT_EQ(r.status.text, "Server pc7 is offline or try ping pc7 or try \\\\ip");
  // A reachable server expands as usual.
  EXPECT_EQ(Expand("//fileserver/daten/%isodate%"), "//fileserver/daten/20260305");
  env.shareCheck = [](std::string_view) { return ShareState{false, "", ""}; };
  r = getkarvenovar("//tsclient/c/%datum%", kRunStart, s, env);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.status.text, "//tsclient/c/%datum% is not connected");
  env.shareCheck = [](std::string_view) { return ShareState{false, "nas", "/mnt/nas"}; };
  r = getkarvenovar("/mnt/nas/%isodate%", kRunStart, s, env);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.status.text, "Server nas is offline or try ping nas or try \\\\ip");
  EXPECT_TRUE(r.text.empty());
}

TEST_F(JobVariablesTest, PasswordsAreMaskedUnlessAskedForInClear) {
  JobVarResult r = getkarvenovar("net use /user:%mvar_XAQU% %mvar_XAQP%", kRunStart, s, env);
  EXPECT_EQ(r.text, "net use /user:backup ********");
  EXPECT_FALSE(r.containsSecret);
  r = getkarvenovar("net use /user:%mvar_XAQU% %mvar_XAQP%", kRunStart, s, env, SecretForm::Clear);
  EXPECT_EQ(r.text, "net use /user:backup geheim");
  EXPECT_TRUE(r.containsSecret);
  // The job name reaches a password only through its own expansion; still masked.
  s.EditJob = "Job %mvar_XAQP%";
  EXPECT_EQ(Expand("%protokollbetreff%"), "Sicherung - 05.03.2026 - 14:07:09 - Job ********");
}

TEST_F(JobVariablesTest, SelfReferencesEnd) {
  s.Model().SetText("XMSI", "%mvar_XMSI%!");
  // A control text is expanded on its own, two levels deep; further in it is its value.
  EXPECT_EQ(Expand("%mvar_XMSI%"), "%mvar_XMSI%!!!");
  EXPECT_EQ(Expand("%LOOP%"), "a%LOOP%b");
  // The job name's own names stay as written in its value.
  s.EditJob = "A %auftragaktuell% %bezeichnungdatum% %protokollbetreff%";
  std::string r = Expand("%auftragaktuell%");
  EXPECT_EQ(r.rfind("A %auftragaktuell% ", 0), 0u) << r;
  s.EditJob = "Name xi[%cnt3%]";
  EXPECT_EQ(Expand("%auftragaktuell%"), "Name 007");
}

TEST_F(JobVariablesTest, ASelfReferencingValueStaysWithinTheLimit) {
  // The source folder names itself 60 times: each pass multiplies the text by 60. The
  // expansion stops at the limit instead of doing the work of the unlimited text.
  std::string self;
  for (int i = 0; i < 60; ++i) self += "%quelle%";
  s.Model().SetText("SuchPfad", self);
  const struct {
    const char* name;
    std::string in;
  } cases[] = {
      {"the source folder", "%quelle%"},
      {"beside other variables", "%ziel%/%quelle%/%datum%/%mvar_xInfo1%"},
      {"a megabyte of percent signs", std::string(1u << 20, '%')},
      {"a megabyte of unknown names", [] {
         std::string t;
         while (t.size() < (1u << 20)) t += "%nix" + std::to_string(t.size() % 97) + "%";
         return t;
       }()},
  };
  for (const auto& c : cases) {
    ResetExpansionWork();
    JobVarResult r = getkarvenovar(c.in, kRunStart, s, env);
    EXPECT_LE(r.text.size(), kMaxExpansionBytes) << c.name;
    // The bytes the steps built: a small multiple of the limit, not of the unlimited text.
    EXPECT_LE(ExpansionWork(), 16 * kMaxExpansionBytes) << c.name;
    // The work (bytes read and written by every step) is a small multiple of the limit.

  }
}

// The names of a text are found in one scan of it: each "%" with the name letters after
// it. A name is found wherever the text holds it, whatever stands around it, and a sign
// that closes one name may open the next.
TEST_F(JobVariablesTest, NamesAreFoundWhereverTheTextHoldsThem) {
  // Half the limit of an expansion's result.
  const std::string signs(kMaxExpansionBytes / 2, '%');
  const struct {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"after half a megabyte of percent signs", signs + "%quelle%", signs + "/srv/quelle"},
      {"before half a megabyte of percent signs", "%ziel%" + signs, "/ziel" + signs},
      {"between doubled signs", "%%quelle%%", "%/srv/quelle%"},
      {"in capitals", "%QUELLE%|%Cnt1%", "/srv/quelle|7"},
      {"two names sharing a sign: the first one found takes it", "%ziel%quelle%", "%ziel/srv/quelle"},
      {"a name without its closing sign", "%quelle und %ziel", "%quelle und %ziel"},
      {"a longer name that begins like one", "%quellen%|%zielx%", "%quellen%|%zielx%"},
      {"a name put in by a counter's formula", "%cnt1%%ziel%", "7/ziel"},
      {"names with a dot, a dash and a sign after", "%net.IP4%%net-IP4%", "192.168.001.010192-168-001-010"},
      {"a control text among unknown names", "%nix%%mvar_XMSP%%nix2%", "%nix%587%nix2%"},
      {"a long word after a sign", "%" + std::string(200, 'q') + "%quelle%",
       "%" + std::string(200, 'q') + "/srv/quelle"},
  };
  for (const auto& c : cases) EXPECT_EQ(Expand(c.in), c.out) << c.name;
}

TEST(ChangeStr, ReplacesWithoutRescanning) {
  EXPECT_EQ(changeStr2("a%X%b%x%", "%x%", "[%X%]", false), "a[%X%]b[%X%]");
  EXPECT_EQ(changeStr2("a%X%b%x%", "%x%", "-", true), "a%X%b-");
  EXPECT_EQ(changeStr3("xi[%cnt3%]/xi[%cnt2%]", "%cnt3%", "7", false, 3), "007/xi[%cnt2%]");
  EXPECT_EQ(ControlTextVariables().size(), 35u);
}

}  // namespace
}  // namespace kv
