// The Firebird backend against the server on loopback that the fixture started.
#include <thread>

#include "DbTestEnv.h"
#include "tasks/data/firebird/FirebirdConnection.h"

namespace kv::test {
namespace {

// Each test gets a fresh database of its own on the server, named after the test, with db_ as an
// open connection to it.
class FirebirdServer : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = ServerValue("FB_SERVER");
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can use db_ without
    // checking it.
    ASSERT_FALSE(server_.empty());
    file_ = ServerValue("FB_DBDIR") + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".fdb";
    std::remove(file_.c_str());
    auto c = CreateFirebirdDatabase(Login(), "UTF8");
    ASSERT_TRUE(c.ok()) << c.status().text;
    db_ = std::move(c).value();
  }
  // An empty password stands for the fixture's own, so this helper cannot be used to try a login
  // with an empty one.
  FirebirdLogin Login(const std::string& password = "") const {
    return {server_ + ":" + file_, ServerValue("FB_USER"), password.empty() ? ServerValue("FB_PASSWORD") : password};
  }
  std::string server_, file_;
  std::unique_ptr<DbConnection> db_;
};

TEST_F(FirebirdServer, QueriesRowsOverTheNetwork) {
  KV_ASSERT_OK(db_->Execute("create table t (i integer, s varchar(10))"));
  for (int i = 0; i < 3; ++i)
    KV_ASSERT_OK(db_->Execute("insert into t values (?, ?)", {DbValue::OfInt(i), DbValue::OfText("ä" + std::to_string(i))}));
  auto q = db_->Query("select i, s from t order by i");
  ASSERT_TRUE(q.ok()) << q.status().text;
  auto rows = AllRows(**q);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2][1], "ä2");
}

TEST_F(FirebirdServer, WrongPasswordIsRefused) {
  // SetUp has already created this database with the right password, so only the password differs
  // here.
  auto c = OpenFirebird(Login("falsch"));
  ASSERT_FALSE(c.ok());
  EXPECT_NE(c.status().text.find("password"), std::string::npos) << c.status().text;
}

TEST_F(FirebirdServer, AConnectionThatTheServerDropsFailsItsQuery) {
  auto other = OpenFirebird(Login());
  ASSERT_TRUE(other.ok()) << other.status().text;
  auto id = db_->Query("select current_connection from rdb$database");
  ASSERT_TRUE(id.ok());
  const std::string own = AllRows(**id)[0][0];
  // Deleting a row of mon$attachments makes Firebird end that connection. The second connection
  // does this to db_, whose number was read just before.
  KV_ASSERT_OK((*other)->Execute("delete from mon$attachments where mon$attachment_id = ?",
                                 {DbValue::OfInt(std::stoll(own))}));
  auto q = db_->Query("select 1 from rdb$database");
  // The loss may show in Query or only when the first row is fetched, so either one counts as the
  // failure.
  Status end = q.status();
  if (q.ok()) {
    auto more = (*q)->Next();
    end = more.ok() ? Status::Ok() : more.status();
  }
  EXPECT_FALSE(end.ok());
}

}  // namespace
}  // namespace kv::test
