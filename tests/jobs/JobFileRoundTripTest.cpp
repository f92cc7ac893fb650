// Every entry of the three storages goes through a save and a load with a value that
// differs from what a freshly loaded job holds.
#include <gtest/gtest.h>

#include <cmath>

#include "JobFileTestUtil.h"
#include "jobs/jobfile/JobFile.h"

namespace kv {
namespace {

using RoundTrip = test::JobFileDir;

// A value of the entry's property that differs from the one the option holds now.
void SetOther(Option& o, const StorageEntry& e, int i) {
  switch (e.prop) {
    case OptionProp::Checked:
      o.SetChecked(!o.Checked());
      break;
    case OptionProp::State:
      if (o.AllowGrayed() && o.State() != CheckState::Grayed) o.SetState(CheckState::Grayed);
      else o.SetState(o.State() == CheckState::Checked ? CheckState::Unchecked : CheckState::Checked);
      break;
    case OptionProp::Text:
      o.SetText("Wert " + o.Name() + " \xC3\xA4\xC3\xB6\xC3\x9F =;[x]");
      break;
    case OptionProp::Value:
    case OptionProp::Height:
      o.SetValue(1000 + i);
      break;
    case OptionProp::Date:
      o.SetDate(45000.0 + i);
      break;
    case OptionProp::Time:
      o.SetTime(std::round((i + 1) * 61.0 * 1000.0) / 86400000.0);
      break;
    case OptionProp::EditValue:
      o.SetEditValue(o.EditValue() == 3u ? 1u : 3u);
      break;
    case OptionProp::ItemIndex:
      o.SetItemIndex(2);
      break;
    case OptionProp::Tag:
      o.SetTag(3);
      break;
    case OptionProp::Lines: {
      StringList l;
      l.Add("erste Zeile");
      l.Add("  zweite = Zeile");
      o.SetLines(l);
      break;
    }
  }
}

std::string Shown(const Option& o, const StorageEntry& e) {
  switch (e.prop) {
    case OptionProp::Checked:
      return o.Checked() ? "checked" : "unchecked";
    case OptionProp::State:
      return std::string(CheckStateName(o.State()));
    case OptionProp::Text:
      return o.Text();
    case OptionProp::Value:
    case OptionProp::Height:
      return std::to_string(o.Value());
    case OptionProp::Date:
      return FormatStoredFloat(o.Date());
    case OptionProp::Time:
      return FormatStoredFloat(o.Time());
    case OptionProp::EditValue:
      return std::to_string(o.EditValue());
    case OptionProp::ItemIndex:
      return std::to_string(o.ItemIndex());
    case OptionProp::Tag:
      return std::to_string(o.Tag());
    case OptionProp::Lines:
      return o.Lines().Text();
  }
  return {};
}

// Controls stored twice (OptUpdate, SummeLog, SaveKonfig, SaveLog): the last entry
// decides, so a value is set once per control.
bool LastEntryOf(const std::vector<StorageEntry>& list, std::size_t i) {
  for (std::size_t j = i + 1; j < list.size(); ++j)
    if (list[j].control == list[i].control) return false;
  return true;
}

TEST_F(RoundTrip, EveryJobAndCommonEntry) {
  Write("[JobList]\r\n0A=1\r\n1B=0\r\n\r\n[job1]\r\nFormVersion=0\r\n\r\n");
  JobSession s;
  Open(s, 1);
  const OptionCatalog& c = s.Model().Catalog();
  int i = 0;
  for (Storage st : {Storage::Job, Storage::Common}) {
    const auto& list = c.Entries(st);
    for (std::size_t k = 0; k < list.size(); ++k)
      if (LastEntryOf(list, k) && !(st == Storage::Job && c.Find(list[k].control)->inStorage(Storage::Common)))
        SetOther(s.Opt(list[k].control), list[k], ++i);
  }
  s.DirExcludeList.Add("/ordner=a", CheckState::Grayed);
  s.SqlStatement.Add("select * from t");
  s.HasChanged = true;
  ASSERT_TRUE(SaveForm(s, "round trip"));

  JobSession t;
  Open(t, 1);
  for (Storage st : {Storage::Job, Storage::Common})
    for (const StorageEntry& e : c.Entries(st))
      EXPECT_EQ(Shown(t.Opt(e.control), e), Shown(s.Opt(e.control), e)) << e.key();
  EXPECT_EQ(t.DirExcludeList, s.DirExcludeList);
  EXPECT_EQ(t.SqlStatement, s.SqlStatement);
  // Job 0 has none of it but the program-wide values.
  JobSession u;
  Open(u, 0);
  EXPECT_EQ(u.Opt("SuchPfad").Text(), "");
  EXPECT_EQ(u.Opt("xInfo1").Text(), s.Opt("xInfo1").Text());
}

// A job on MariaDB connects as MariaDB after a load; the two boxes follow every key an
// older reader knows, so its section reads as before up to them.
TEST_F(RoundTrip, TheMySqlChoiceIsStoredAfterTheOlderKeys) {
  Write("[JobList]\r\n0A=1\r\n\r\n[job0]\r\nFormVersion=0\r\n\r\n");
  JobSession s;
  Open(s, 0);
  s.Opt("SqlServer1FB").SetChecked(false);
  s.Opt("SqlServer1My").SetChecked(true);
  s.Opt("SqlServer2FB").SetChecked(false);
  s.Opt("SqlServer2My").SetChecked(true);
  s.HasChanged = true;
  ASSERT_TRUE(SaveForm(s, "maria"));
  JobSession t;
  Open(t, 0);
  EXPECT_TRUE(t.Opt("SqlServer1My").Checked());
  EXPECT_TRUE(t.Opt("SqlServer2My").Checked());
  const std::string text = Read();
  const std::size_t older = text.find("Opt_ZLW_Serial_Text=");
  const std::size_t my1 = text.find("SqlServer1My_Checked="), my2 = text.find("SqlServer2My_Checked=");
  ASSERT_NE(older, std::string::npos);
  ASSERT_NE(my1, std::string::npos);
  ASSERT_NE(my2, std::string::npos);
  EXPECT_GT(my1, older);
  EXPECT_GT(my2, my1);
}

TEST_F(RoundTrip, EveryMailEntry) {
  JobSession s;
  const auto& list = s.Model().Catalog().Entries(Storage::Mail);
  for (std::size_t k = 0; k < list.size(); ++k) SetOther(s.Opt(list[k].control), list[k], static_cast<int>(k));
  const std::string mail = dir + "/x.KVCM";
  ASSERT_TRUE(SaveMailSettings(s.Model(), mail));
  JobSession t;
  ASSERT_TRUE(LoadMailSettings(t.Model(), mail));
  for (const StorageEntry& e : list) EXPECT_EQ(Shown(t.Opt(e.control), e), Shown(s.Opt(e.control), e)) << e.key();
}

}  // namespace
}  // namespace kv
