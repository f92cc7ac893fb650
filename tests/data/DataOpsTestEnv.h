#pragma once
// The fixture the import, export and script tests share: an embedded Firebird database
// of the test's own with the table LAGER, the data part on it, the import, the
// export and the scripts, small readers of the SQL memo and of a run's SQL journal.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "DbTestEnv.h"
#include "jobs/state/RunState.h"
#include "platform/EventPump.h"
#include "platform/FileIo.h"
#include "tasks/data/DataTasks.h"
#include "tasks/data/firebird/FirebirdConnection.h"
#include "tasks/data/scripts/DataOperations.h"

namespace kv::test {

inline bool MemoHas(const StringList& memo, const std::string& text) {
  for (int i = 0; i < memo.Count(); ++i)
    if (memo[i].find(text) != std::string::npos) return true;
  return false;
}

inline std::string MemoDump(const StringList& memo) {
  std::string out;
  for (int i = 0; i < memo.Count(); ++i) out += memo[i] + "\n";
  return out;
}

// The SQL journal a run of the program wrote below its home (what a user reads when a
// step failed): every journal file of the run, one after the other.
inline std::string SqlJournal(const std::string& home) {
  std::string all;
  const std::string folder = home + "/data/karveno/rgj";
  if (!std::filesystem::exists(folder)) return all;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    std::string text;
    (void)ReadFileBytes(e.path().string(), text);  // a journal that cannot be read adds nothing
    all += text;
  }
  return all;
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class DataOpsFb : public ::testing::Test {
 protected:
  void SetUp() override {
    name_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name_)
      if (c == '/') c = '_';
    dir_ = ScratchRoot() + "/" + name_;
    // A folder of its own, emptied of an earlier run's files.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    ASSERT_FALSE(ec) << dir_ << ": " << ec.message();
    ASSERT_TRUE(std::filesystem::create_directories(dir_, ec)) << dir_ << ": " << ec.message();
    path_ = dir_ + "/db.fdb";
    auto db = CreateFirebirdDatabase({path_, "SYSDBA", "x"}, "UTF8");
    ASSERT_TRUE(db.ok()) << db.status().text;
    KV_ASSERT_OK((*db)->Execute("create table lager (nr integer, name varchar(40), preis numeric(15,2), "
                                "menge bigint, tag date)"));
    KV_ASSERT_OK((*db)->Execute("create table daten (id integer, datei varchar(1024), ext char(3), "
                                "image blob sub_type 0, text blob sub_type 1)"));
    KV_ASSERT_OK((*db)->Close());
    tasks_ = std::make_unique<DataTasks>(run_, dir_ + "/journal");
    ops_ = std::make_unique<DataOperations>(*tasks_);
    UseEmbeddedFirebird(app_.Session, path_, "x");
    app_.Session.Opt("sqlImpFolder").SetText(dir_);
  }
  void TearDown() override {
    SetMessagePump(nullptr);
    if (tasks_) tasks_->Connections().DataBaseDisconnectAll(true);
  }
  void Statement(const std::string& sql) {
    app_.Session.SqlStatement.Clear();
    std::istringstream in(sql);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      app_.Session.SqlStatement.Add(line);
    }
  }
  // Rows of a query on a fresh connection, as texts.
  std::vector<std::vector<std::string>> Select(const std::string& sql) {
    auto db = OpenFirebird({path_, "SYSDBA", "x"});
    EXPECT_TRUE(db.ok()) << db.status().text;
    if (!db.ok()) return {};
    auto r = (*db)->Query(sql);
    EXPECT_TRUE(r.ok()) << r.status().text;
    if (!r.ok()) return {};
    auto rows = AllRows(**r);
    r->reset();
    (void)(*db)->Commit();
    (void)(*db)->Close();
    return rows;
  }
  // Imports a text file written with the given content.
  void ImportText(const std::string& file, const std::string& content) {
    WriteText(dir_ + "/" + file, content);
    app_.Session.Opt("sqlimpFile").SetText(file);
    ops_->Import().sqlImpLoadPropertiesButtonClick(ImportButton::Data);
  }
  const StringList& Sql() const { return app_.Log.dxMemoSql; }
  ImportBuffer& Cds() { return ops_->Import().CDS(); }
  std::string Cell(std::size_t row, std::size_t col) { return DbValueText(Cds().AllRows().at(row).at(col)); }

  RunState app_;
  DataRun run_{app_};
  std::string name_, dir_, path_;
  std::unique_ptr<DataTasks> tasks_;
  std::unique_ptr<DataOperations> ops_;
};

}  // namespace kv::test
