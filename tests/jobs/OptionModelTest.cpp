/*
 * Tests the option catalogue, the model built on it and the change tracking of a JobSession. The
 * catalogue tests compare the storage lists with the option specs, so that what is saved and what
 * exists cannot drift apart. The model tests cover lookup, starting values, limits on what a kind
 * accepts, and which events a setter fires. Those events matter to the last test, where a session
 * subscribes to changes and marks the job as changed unless it is starting up or loading.
 */
#include "jobs/options/OptionModel.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "jobs/options/JobSession.h"
#include "platform/Text.h"

namespace kv {
namespace {

TEST(OptionCatalog, StoragesMatchTheCatalogue) {
  const OptionCatalog& c = OptionCatalog::Instance();
  // The comparison runs both ways: every stored control must be in the catalogue and claim that
  // storage, and every option claiming it must be listed. The spelling is compared too, since a
  // lookup that ignores case would let a wrong one through.
  for (Storage st : {Storage::Job, Storage::Common, Storage::Mail}) {
    std::set<std::string> fromList;
    for (const StorageEntry& e : c.Entries(st)) {
      const OptionSpec* entry = c.Find(e.control);
      ASSERT_NE(entry, nullptr) << e.control;
      EXPECT_EQ(entry->name, e.control) << "spelling of " << e.control;
      EXPECT_TRUE(entry->inStorage(st)) << e.control;
      fromList.insert(e.control);
    }
    std::set<std::string> fromCatalog;
    for (const OptionSpec& entry : c.Specs())
      if (entry.inStorage(st)) fromCatalog.insert(entry.name);
    EXPECT_EQ(fromList, fromCatalog);
  }
  // Dropping an option from both sides would still leave the sets equal, and a set hides a control
  // listed twice. The exact counts catch both, so a deliberate addition or removal has to change
  // them.
  EXPECT_EQ(c.Entries(Storage::Job).size(), 287u);
  EXPECT_EQ(c.Entries(Storage::Common).size(), 101u);
  EXPECT_EQ(c.Entries(Storage::Mail).size(), 21u);
}

TEST(OptionCatalog, StoredPropertyFitsTheKind) {
  const OptionCatalog& c = OptionCatalog::Instance();
  for (Storage st : {Storage::Job, Storage::Common, Storage::Mail}) {
    for (const StorageEntry& e : c.Entries(st)) {
      const OptionSpec& entry = *c.Find(e.control);
      switch (e.prop) {
        case OptionProp::Checked:
          EXPECT_EQ(entry.kind, OptionKind::CheckBox) << e.control;
          break;
        case OptionProp::State:
          // A stored State needs a box that can be grayed; for any other box Checked holds
          // everything.
          EXPECT_TRUE(entry.threeState) << e.control;
          break;
        case OptionProp::Tag:
          EXPECT_EQ(e.control, "OptGrpPfad");
          break;
        case OptionProp::Text:
          EXPECT_TRUE(entry.kind == OptionKind::ButtonEdit || entry.kind == OptionKind::TextEdit) << e.control;
          break;
        case OptionProp::Value:
          EXPECT_EQ(entry.kind, OptionKind::SpinEdit) << e.control;
          break;
        case OptionProp::Date:
          EXPECT_EQ(entry.kind, OptionKind::DateEdit) << e.control;
          break;
        case OptionProp::Time:
          EXPECT_EQ(entry.kind, OptionKind::TimeEdit) << e.control;
          break;
        case OptionProp::EditValue:
          EXPECT_EQ(entry.kind, OptionKind::CheckList) << e.control;
          break;
        case OptionProp::ItemIndex:
          EXPECT_EQ(entry.kind, OptionKind::RadioGroup) << e.control;
          break;
        case OptionProp::Height:
          EXPECT_EQ(entry.kind, OptionKind::JobList) << e.control;
          break;
        case OptionProp::Lines:
          EXPECT_EQ(entry.kind, OptionKind::Memo) << e.control;
          break;
      }
    }
  }
}

TEST(OptionCatalog, ProgramWideFollowsTheCommonList) {
  const OptionCatalog& c = OptionCatalog::Instance();
  EXPECT_TRUE(c.IsProgramWide("SaveKonfig"));
  EXPECT_TRUE(c.IsProgramWide("summelog"));
  EXPECT_TRUE(c.IsProgramWide("JobList"));
  EXPECT_FALSE(c.IsProgramWide("ErrorLog"));
  EXPECT_FALSE(c.IsProgramWide("JAQ"));
}

// The answer is the search of the name and a "." in the common list's text, also for a
// name that is only the end of a control's name, one with a "." and the empty name.
TEST(OptionCatalog, ProgramWideIsTheSearchInTheCommonListText) {
  // The expected answer is worked out by a plain text search and compared for every option and
  // some odd names. "ist" is found because "joblist." ends in "ist.", and the empty name because
  // it leaves just ".".
  const OptionCatalog& c = OptionCatalog::Instance();
  std::string text;
  for (std::string_view e : CommonStorageList()) text += AnsiLowerCase(e) + "\r\n";
  // One of these names runs across a line end, so the line breaks put between the entries are part
  // of what is searched.
  std::vector<std::string> names = {"", "ist", "Konfig", "konfig.", "SaveKonfig.Che", "Lines\r\nJob",
                                    "Ä", "ErrorLog"};
  for (const OptionSpec& option : c.Specs()) names.push_back(option.name);
  for (const std::string& name : names)
    EXPECT_EQ(c.IsProgramWide(name), text.find(AnsiLowerCase(name) + ".") != std::string::npos) << name;
}

TEST(OptionModel, FindIsCaseInsensitiveAndUnknownIsNull) {
  OptionModel m;
  // Comparing addresses shows that both spellings reach the same option object, not an equal copy.
  EXPECT_EQ(m.Find("DIFFSEKUNDEN"), &m.Opt("diffSekunden"));
  EXPECT_EQ(m.Find("optupdate"), &m.Opt("OptUpdate"));
  EXPECT_EQ(m.Find("NoSuchOption"), nullptr);
  // Find answers an unknown name with null, whereas Opt throws. A known option throws as well when
  // asked for a property its kind lacks, as with Checked on a path.
  EXPECT_THROW(m.Opt("NoSuchOption"), std::out_of_range);
  EXPECT_THROW(m.Opt("SuchPfad").Checked(), std::logic_error);
}

TEST(OptionModel, DesignValues) {
  OptionModel m;
  EXPECT_EQ(m.Value("diffSekunden"), 2);
  EXPECT_EQ(m.Value("ZielBlock"), 512);
  EXPECT_EQ(m.Value("OptHtmlTimeout2"), 3600);
  EXPECT_EQ(m.Text("SuchDatei"), "*");
  EXPECT_EQ(m.Text("XMSP"), "25");
  EXPECT_TRUE(m.Checked("ErrorLog"));
  EXPECT_EQ(m.State("OptAQR"), CheckState::Grayed);
  EXPECT_EQ(m.Opt("OptAQR").Tag(), -2);
  // In Delphi's day count, which starts at 30 December 1899, 37621 is 31 December 2002.
  EXPECT_EQ(m.Date("BisDatum"), 37621.0);
  // Having no date is a state of its own, as is the missing edit value of JobWochentag below;
  // neither is the same as zero.
  EXPECT_FALSE(m.Opt("JobLastDate").HasDate());
  EXPECT_EQ(m.Opt("FreigabeBis").Text(), "23:59:59");
  EXPECT_EQ(m.ItemIndex("OptWindows"), 0);
  EXPECT_EQ(m.Opt("JobWochentag").Items().Count(), 7);
  EXPECT_FALSE(m.Opt("JobWochentag").HasEditValue());
  EXPECT_EQ(m.Opt("sqlPass").PasswordChar(), '#');
  EXPECT_EQ(m.Opt("OptSqlExpTyp4").Tag(), 4);
}

TEST(OptionModel, ChangeEventFiresOnEveryChangeOnly) {
  OptionModel m;
  int own = 0, all = 0;
  Option& o = m.Opt("OptUpdate");
  SubscriptionId id = o.Subscribe([&](Option&) { ++own; });
  m.SubscribeAll([&](Option&) { ++all; });
  o.SetChecked(true);
  // Setting the same state again fires nothing, so the three calls make two events.
  o.SetChecked(true);
  o.SetState(CheckState::Grayed);
  EXPECT_EQ(own, 2);
  EXPECT_EQ(all, 2);
  o.Unsubscribe(id);
  // Only the model-wide subscriber is left: it goes to 3 while the option's own count stays at 2.
  o.SetChecked(false);
  EXPECT_EQ(own, 2);
  EXPECT_EQ(all, 3);
  // Caption, hint and enabled state fire the appearance event only.
  int look = 0;
  o.SubscribeAppearance([&](Option&) { ++look; });
  o.SetCaption("Nur im Ziel vorhandenen Dateien kopieren");
  o.SetEnabled(false);
  // Repeating the same enabled state is no change: caption and first disabling make 2. The change
  // count stays at 3, so a new caption alone cannot mark a job as changed.
  o.SetEnabled(false);
  EXPECT_EQ(look, 2);
  EXPECT_EQ(all, 3);
  // Grayed is refused by a box that does not allow it.
  m.SetState("JobZeitsteuerung", CheckState::Grayed);
  EXPECT_EQ(m.State("JobZeitsteuerung"), CheckState::Unchecked);
}

TEST(OptionModel, CheckListBits) {
  OptionModel m;
  Option& o = m.Opt("JobWochentag");
  o.SetItemChecked(0, true);
  o.SetItemChecked(6, true);
  // Item n stands for bit n, so items 0 and 6 give 1 + 64 = 65.
  EXPECT_EQ(o.EditValue(), 65u);
  EXPECT_TRUE(o.HasEditValue());
  o.SetEditValue(0xFFFFu);
  // The list has seven items, so bits above the seventh are dropped: 0xFFFF becomes 127.
  EXPECT_EQ(o.EditValue(), 127u);
}

TEST(JobSession, FormChangeMarksOnlyOutsideLoadAndStartUp) {
  JobSession s;
  s.AttachChangeTracking();
  s.Opt("OptMove").SetChecked(true);
  EXPECT_FALSE(s.HasChanged);  // FirstTime
  s.FirstTime = false;
  s.RestoreActive = true;
  // The box is flipped at each step, because setting the value it already has would fire no event
  // and the check would prove nothing.
  s.Opt("OptMove").SetChecked(false);
  EXPECT_FALSE(s.HasChanged);
  s.RestoreActive = false;
  s.Opt("OptMove").SetChecked(true);
  EXPECT_TRUE(s.HasChanged);
  EXPECT_TRUE(s.SaveActionEnabled);
  // Negative Tag: no change tracking.
  s.HasChanged = false;
  s.SaveActionEnabled = false;
  s.Opt("JobZeitsteuerung").SetChecked(true);
  EXPECT_FALSE(s.HasChanged);
}

}  // namespace
}  // namespace kv
