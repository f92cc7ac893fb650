#pragma once
// The fixture of the tests that export from each kind of source and load the SQL script
// back with the database's own client: embedded Firebird, a database on the Firebird
// server of the CTest fixture, or a schema of its own on the MariaDB server. The test
// keeps a connection of its own (db_) beside the job's DB-1.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "DataOpsTestEnv.h"
#include "platform/Text.h"
#include "tasks/data/odbc/OdbcConnection.h"
#include "tasks/data/sql/ConnectionString.h"

namespace kv::test {

enum class Source { EmbeddedFirebird, FirebirdServer, MariaDb };
struct SourceCase {
  const char* name;
  Source source;
  friend void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.name; }
};

inline const auto kEverySource = ::testing::Values(SourceCase{"EmbeddedFirebird", Source::EmbeddedFirebird},
                                                   SourceCase{"FirebirdServer", Source::FirebirdServer},
                                                   SourceCase{"MariaDb", Source::MariaDb});

class SourceTest : public DataOpsFb, public ::testing::WithParamInterface<SourceCase> {
 protected:
  // The source as DB-1 of the job and as db_; MariaDB gets a new schema named by the
  // prefix, in use on db_.
  void OpenSource(const std::string& schemaPrefix) {
    JobSession& s = app_.Session;
    if (maria()) {
      UseMariaDb(s);
      schema_ = schemaPrefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(std::rand() % 100000);
      ASSERT_NO_FATAL_FAILURE(Connect());
      KV_ASSERT_OK(db_->Execute("create database " + schema_ + " default character set utf8mb4"));
      KV_ASSERT_OK(db_->Execute("use " + schema_));
    } else if (source() == Source::FirebirdServer) {
      // The database on the server, which the program reaches over the network.
      server_ = ServerValue("FB_SERVER");
      path_ = ServerValue("FB_DBDIR") + "/" + name_ + ".fdb";
      std::filesystem::remove(path_);
      // The connection that creates it stays the test's own until the end, so that the
      // server never closes the database between two attachments.
      auto created = CreateFirebirdDatabase(Login(), "UTF8");
      ASSERT_TRUE(created.ok()) << created.status().text;
      db_ = std::move(created).value();
      s.Opt("sqlServer").SetText(server_);
      s.Opt("sqlDatabase").SetText(path_);
      s.Opt("sqlUser").SetText(ServerValue("FB_USER"));
      s.Opt("sqlPass").SetText(ServerValue("FB_PASSWORD"));
    } else {
      ASSERT_NO_FATAL_FAILURE(Connect());
    }
  }
  void TearDown() override {
    if (maria() && !schema_.empty()) {
      if (!db_) Connect();
      if (db_) (void)db_->Execute("drop database " + schema_);  // the server outlives the test
    }
    if (db_) (void)db_->Close();  // the test's own connection; nothing is left to keep
    DataOpsFb::TearDown();
  }
  Source source() const { return GetParam().source; }
  bool maria() const { return source() == Source::MariaDb; }
  FirebirdLogin Login() const {
    if (server_.empty()) return {path_, "SYSDBA", "x"};
    return {server_ + ":" + path_, ServerValue("FB_USER"), ServerValue("FB_PASSWORD")};
  }
  void Connect() {
    if (maria()) {
      // Texts as the program reads them, the driver's UTF-8 (its wide texts end at a NUL).
      auto my = OpenOdbc(MySqlConnectionString(ServerValue("MY_SERVER"), ServerValue("MY_USER"), ServerValue("MY_PASSWORD")),
                         OdbcText::Utf8);
      ASSERT_TRUE(my.ok()) << my.status().text;
      db_ = std::move(my).value();
      if (!schema_.empty()) (void)db_->Execute("use " + schema_);  // a failure shows in the next statement
    } else {
      auto fb = OpenFirebird(Login());
      ASSERT_TRUE(fb.ok()) << fb.status().text;
      db_ = std::move(fb).value();
    }
  }
  // A table of the source: MariaDB's in the schema, in upper case.
  std::string Table(const std::string& name) const { return maria() ? schema_ + "." + AsciiUpperCase(name) : name; }

  // Runs the script as it stands with the database's own client and connects db_ again
  // (embedded Firebird opens its file for one process: the client gets it to itself);
  // the client's output.
  std::string LoadWithTheClient(const std::string& script, int& rc) {
    tasks_->Connections().DataBaseDisconnectAll(true);
    if (source() == Source::EmbeddedFirebird) {
      EXPECT_TRUE(db_->Close().ok());
      db_.reset();
    }
    std::string cmd;
    if (maria()) {
      const std::string server = ServerValue("MY_SERVER");
      const std::string options = dir_ + "/client.cnf";
      WriteText(options, "[client]\nhost=" + server.substr(0, server.find(':')) + "\nport=" +
                             server.substr(server.find(':') + 1) + "\nuser=" + ServerValue("MY_USER") +
                             "\npassword=\"" + ServerValue("MY_PASSWORD") + "\"\ndatabase=" + schema_ + "\n");
      cmd = "mariadb --defaults-file='" + options + "' < '" + script + "'";
    } else if (server_.empty()) {
      cmd = "isql-fb -q -user SYSDBA -i '" + script + "' '" + path_ + "'";
    } else {
      cmd = "isql-fb -q -user '" + ServerValue("FB_USER") + "' -password '" + ServerValue("FB_PASSWORD") + "' -i '" +
            script + "' '" + server_ + ":" + path_ + "'";
    }
    rc = std::system((cmd + " > '" + dir_ + "/client.out' 2>&1").c_str());
    if (!db_) Connect();
    if (!maria() && db_) {
      EXPECT_TRUE(db_->Commit().ok());  // a snapshot taken after the load
    }
    std::string output;
    (void)ReadFileBytes(dir_ + "/client.out", output);  // no output reads empty
    return output;
  }

  std::unique_ptr<DbConnection> db_;
  std::string schema_, server_;
};

}  // namespace kv::test
