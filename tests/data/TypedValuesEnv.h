#pragma once
// What the tests of typed values share: a database of the test on embedded Firebird,
// on the Firebird server or on MariaDB (the servers of the fixture), the job's DB-1 or
// DB-2 set to it, and a value written out exactly, with its type, for comparing.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

#include "DbTestEnv.h"
#include "tasks/data/firebird/FirebirdConnection.h"
#include "tasks/data/odbc/OdbcConnection.h"
#include "tasks/data/sql/ConnectionString.h"

namespace kv::test {

enum class Engine { FbEmbedded, FbServer, Maria };

inline const char* EngineName(Engine e) {
  switch (e) {
    case Engine::FbEmbedded: return "FbEmbedded";
    case Engine::FbServer: return "FbServer";
    case Engine::Maria: return "Maria";
  }
  return "?";
}

inline bool IsFirebird(Engine e) { return e != Engine::Maria; }

// A database of its own on the engine, removed (MariaDB) at the end. Firebird: a file
// in the scratch folder or in the server's folder; MariaDB: a database "kvt_<pid>_<n>",
// whose tables are named with it (Table).
class TypedDb {
 public:
  TypedDb(Engine engine, const std::string& name) : engine_(engine) {
    static std::atomic<int> counter{0};
    const std::string unique = name + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    if (engine == Engine::Maria) {
      schema_ = "kvt_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
      auto c = OpenOdbc(MySqlConnectionString(ServerValue("MY_SERVER"), ServerValue("MY_USER"), ServerValue("MY_PASSWORD")),
                        OdbcText::Utf8);
      EXPECT_TRUE(c.ok()) << c.status().text;
      if (!c.ok()) return;
      db_ = std::move(c).value();
      auto made = db_->Execute("create database " + schema_ + " character set utf8mb4");
      EXPECT_TRUE(made.ok()) << made.status().text;
      return;
    }
    const bool server = engine == Engine::FbServer;
    file_ = (server ? ServerValue("FB_DBDIR") : ScratchRoot()) + "/" + unique + ".fdb";
    std::remove(file_.c_str());
    auto c = CreateFirebirdDatabase(Login(), "UTF8");
    EXPECT_TRUE(c.ok()) << c.status().text;
    if (c.ok()) db_ = std::move(c).value();
  }
  ~TypedDb() {
    if (db_ && engine_ == Engine::Maria) (void)db_->Execute("drop database " + schema_);
    if (db_) (void)db_->Close();
  }
  TypedDb(const TypedDb&) = delete;
  TypedDb& operator=(const TypedDb&) = delete;

  bool Ok() const { return db_ != nullptr; }
  DbConnection& Db() { return *db_; }
  Engine Kind() const { return engine_; }
  // The table's name as statements write it.
  std::string Table(const std::string& name) const { return engine_ == Engine::Maria ? schema_ + "." + name : name; }
  FirebirdLogin Login() const {
    if (engine_ == Engine::FbServer)
      return {ServerValue("FB_SERVER") + ":" + file_, ServerValue("FB_USER"), ServerValue("FB_PASSWORD")};
    return {file_, "SYSDBA", "x"};
  }

  // DB-1 (number 1) or DB-2 (number 2) of the job set to this database.
  void UseAs(JobSession& s, int number) const {
    const bool one = number == 1;
    s.Opt(one ? "SqlServer1FB" : "SqlServer2FB").SetChecked(IsFirebird(engine_));
    s.Opt(one ? "SqlServer1MS" : "SqlServer2MS").SetChecked(false);
    s.Opt(one ? "SqlServer1My" : "SqlServer2My").SetChecked(!IsFirebird(engine_));
    std::string server, user, password, database;
    if (engine_ == Engine::Maria) {
      server = ServerValue("MY_SERVER"), user = ServerValue("MY_USER"), password = ServerValue("MY_PASSWORD");
    } else {
      server = engine_ == Engine::FbServer ? ServerValue("FB_SERVER") : "";
      const FirebirdLogin login = Login();
      user = login.User, password = login.Password, database = file_;
    }
    s.Opt(one ? "sqlServer" : "SqlServer2").SetText(server);
    s.Opt(one ? "sqlDatabase" : "SqlDatabase2").SetText(database);
    s.Opt(one ? "sqlUser" : "SqlUser2").SetText(user);
    s.Opt(one ? "sqlPass" : "SqlPass2").SetText(password);
  }

 private:
  Engine engine_;
  std::string file_, schema_;
  std::unique_ptr<DbConnection> db_;
};

// A value exactly, with its type: "Integer 18446744073709551615", "Decimal -12.30",
// "Float 4.9406564584124654e-324" (17 digits, read back as the same double), "Time
// -838:59:59", "Text 'a'", "Blob x'00FF'"; texts and bytes beyond 64 bytes by their
// length and a checksum.
inline std::string Exact(const DbValue& v) {
  auto bytes = [](const std::string& b, bool hex) {
    if (b.size() > 64) {
      std::uint64_t h = 1469598103934665603ull;
      for (unsigned char c : b) h = (h ^ c) * 1099511628211ull;
      return std::to_string(b.size()) + " bytes #" + std::to_string(h);
    }
    if (!hex) return "'" + b + "'";
    static const char* digits = "0123456789ABCDEF";
    std::string out = "x'";
    for (unsigned char c : b) out += digits[c >> 4], out += digits[c & 15];
    return out + "'";
  };
  switch (v.Type) {
    case DbType::Null: return "<null>";
    case DbType::Integer: return "Integer " + DbNumberText(v, '.');
    case DbType::Decimal: return "Decimal " + DbNumberText(v, '.');
    case DbType::Float: {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.17g", v.Float);
      return std::string("Float ") + buf;
    }
    case DbType::Boolean: return v.Int ? "Boolean TRUE" : "Boolean FALSE";
    case DbType::Date: return "Date " + DbDateTimeIso(v);
    case DbType::Time: return "Time " + DbDateTimeIso(v);
    case DbType::DateTime: return "DateTime " + DbDateTimeIso(v);
    case DbType::Text: return "Text " + bytes(v.Bytes, false);
    case DbType::Blob: return "Blob " + bytes(v.Bytes, true);
  }
  return "?";
}

// Every row of a query, each value Exact.
inline std::vector<std::vector<std::string>> ExactRows(DbConnection& db, const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  auto r = db.Query(sql);
  EXPECT_TRUE(r.ok()) << sql << ": " << r.status().text;
  if (!r.ok()) return rows;
  for (;;) {
    auto more = (*r)->Next();
    EXPECT_TRUE(more.ok()) << more.status().text;
    if (!more.ok() || !*more) break;
    std::vector<std::string> row;
    for (std::size_t c = 0; c < (*r)->Columns().size(); ++c) row.push_back(Exact((*r)->Value(c)));
    rows.push_back(row);
  }
  return rows;
}

}  // namespace kv::test
