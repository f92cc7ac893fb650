// The Firebird backend against the embedded engine: each test makes its own database.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <chrono>
#include <fstream>
#include <thread>

#include "DbTestEnv.h"
#include "tasks/data/firebird/FirebirdConnection.h"

namespace kv::test {
namespace {

// The process holds a lock on the file: /proc/locks lists it with the process id and
// the file's inode ("... WRITE <pid> <major>:<minor>:<inode> ..."). Waits up to limit.
bool WaitForFileLock(pid_t pid, const std::string& path, std::chrono::seconds limit) {
  struct stat st {};
  // The file must exist beforehand: if stat fails, the result is false at once, without waiting
  // for the limit.
  if (::stat(path.c_str(), &st) != 0) return false;
  // The delimiters make both numbers match whole: process 12 is searched as " 12 " and so is not
  // found in a line of process 112, and the colon and blank do the same for the inode.
  const std::string owner = " " + std::to_string(pid) + " ";
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  const auto end = std::chrono::steady_clock::now() + limit;
  // The list is opened afresh on each pass, since an open stream would not show locks taken later.
  // The check comes after the pass, so even a limit of zero reads the list once.
  do {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);)
      if (line.find(owner) != std::string::npos && line.find(inode) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

// There is no SetUp: a test calls Create with the character set it needs, and path_ then names the
// file for tests that close the database and open it again.
class FirebirdEmbedded : public ::testing::Test {
 protected:
  std::unique_ptr<DbConnection> Create(const std::string& charset = "UTF8") {
    // Test name and character set together make the file name, so tests do not share a database. A
    // file left by an earlier run is removed before the new one is created.
    path_ = ScratchRoot() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
            charset + ".fdb";
    std::remove(path_.c_str());
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failure is recorded here
    // and handed on as nullptr. The caller has to check the pointer before using it.
    auto c = CreateFirebirdDatabase({path_, "SYSDBA", "x"}, charset);
    EXPECT_TRUE(c.ok()) << c.status().text;
    return c.ok() ? std::move(c).value() : nullptr;
  }
  std::string path_;
};

TEST_F(FirebirdEmbedded, TypedColumnsRoundTripThroughBoundParameters) {
  auto db = Create();
  ASSERT_TRUE(db);
  KV_ASSERT_OK(db->Execute(
      "create table t (id integer, amount decimal(18,4), f double precision, name varchar(40), "
      "fix char(5), d date, ts timestamp, tm time, memo blob sub_type text, data blob, flag boolean)"));
  // One stamp lies before 1970 and the other after 2038, so neither fits a signed 32-bit count of
  // seconds since 1970.
  DbDateTime early{1850, 3, 1, 12, 30, 15, 0};
  DbDateTime late{2150, 12, 31, 23, 59, 58, 0};
  // The decimal is passed as its unscaled integer: -123456789012345678 with scale 4 is
  // -12345678901234.5678, which uses all 18 digits of the column. Being bound, the quote and the
  // backslash in the name need no escaping.
  KV_ASSERT_OK(db->Execute("insert into t values (?,?,?,?,?,?,?,?,?,?,?)",
                           {DbValue::OfInt(-7), DbValue::OfDecimal(-123456789012345678LL, 4),
                            DbValue::OfFloat(2.5), DbValue::OfText("Grüße 'x' \\ äöü"), DbValue::OfText("ab"),
                            DbValue::OfDate(1899, 12, 29), DbValue::OfDateTime(early), DbValue::OfTime(7, 8, 9),
                            DbValue::OfText("Memo ÄÖÜ"), DbValue::OfBlob(std::string("\0\1\2\xff", 4)),
                            DbValue::OfBool(true)}));
  KV_ASSERT_OK(db->Execute("insert into t (id, ts) values (?, ?)", {DbValue::OfInt(2), DbValue::OfDateTime(late)}));
  KV_ASSERT_OK(db->Execute("insert into t (id) values (?)", {DbValue::Null()}));
  // The order fixes which row each Next below reaches: id -7, then 2, then the row whose id is
  // null.
  auto q = db->Query("select * from t order by id nulls last");
  ASSERT_TRUE(q.ok()) << q.status().text;
  DbResult& r = **q;
  ASSERT_EQ(r.Columns().size(), 11u);
  // Firebird folds unquoted identifiers to upper case, so the column created as id is reported as
  // ID.
  EXPECT_EQ(r.Columns()[0].Name, "ID");
  EXPECT_EQ(r.Columns()[1].Type, DbType::Decimal);
  EXPECT_EQ(r.Columns()[1].Scale, 4);
  // Columns 8 and 9 are both blobs in the table. The text subtype arrives as Text with TextBlob
  // set, the plain one as Blob.
  EXPECT_EQ(r.Columns()[8].Type, DbType::Text);
  EXPECT_TRUE(r.Columns()[8].TextBlob);
  EXPECT_EQ(r.Columns()[9].Type, DbType::Blob);
  ASSERT_TRUE(*r.Next());
  EXPECT_EQ(r.Value(0).Int, -7);
  EXPECT_EQ(DbValueText(r.Value(1)), "-12345678901234,5678");
  EXPECT_EQ(r.Value(3).Bytes, "Grüße 'x' \\ äöü");
  EXPECT_EQ(r.Value(4).Bytes, "ab");  // CHAR without its padding
  EXPECT_EQ(DbValueText(r.Value(5)), "29.12.1899");
  EXPECT_EQ(DbValueText(r.Value(6)), "01.03.1850 12:30:15");
  EXPECT_EQ(DbValueText(r.Value(7)), "07:08:09");
  EXPECT_EQ(r.Value(8).Bytes, "Memo ÄÖÜ");
  EXPECT_EQ(r.Value(9).Bytes, std::string("\0\1\2\xff", 4));
  EXPECT_EQ(DbValueText(r.Value(10)), "True");
  ASSERT_TRUE(*r.Next());
  EXPECT_EQ(DbValueText(r.Value(6)), "31.12.2150 23:59:58");
  // The second insert named only id and ts, so the other columns of this row are null.
  EXPECT_TRUE(r.Value(1).IsNull());
  ASSERT_TRUE(*r.Next());
  EXPECT_TRUE(r.Value(0).IsNull());
  EXPECT_FALSE(*r.Next());
}

TEST_F(FirebirdEmbedded, UmlautsOfAWindows1252DatabaseArriveAsUtf8) {
  auto db = Create("WIN1252");
  ASSERT_TRUE(db);
  KV_ASSERT_OK(db->Execute("create table t (name varchar(20))"));
  // One name goes in as a bound parameter and the other inside the statement text, so the
  // conversion to the database's character set is tested on both ways in.
  KV_ASSERT_OK(db->Execute("insert into t values (?)", {DbValue::OfText("Bäcker Größe €")}));
  KV_ASSERT_OK(db->Execute("insert into t values ('Müller')"));
  auto q = db->Query("select name, octet_length(name) from t order by 1");
  ASSERT_TRUE(q.ok()) << q.status().text;
  auto rows = AllRows(**q);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], "Bäcker Größe €");
  // The text has 14 characters. As UTF-8 it would take 19 bytes, two each for ä, ö and ß and three
  // for the euro sign, so 14 shows that it was converted before it was stored.
  EXPECT_EQ(rows[0][1], "14");  // stored as one byte a character
  EXPECT_EQ(rows[1][0], "Müller");
}

TEST_F(FirebirdEmbedded, Windows1252BytesOfADatabaseWithoutCharacterSetBecomeUtf8) {
  auto db = Create("NONE");
  ASSERT_TRUE(db);
  // The hexadecimal literals below keep the statement itself plain ASCII, so no conversion of the
  // statement text can alter the bytes stored. The char(6) column also shows that the five padding
  // blanks after the single character are gone when it is read.
  KV_ASSERT_OK(db->Execute("create table t (name varchar(20), fix char(6))"));
  // What an old program stored: "Mäße" in Windows-1252 bytes.
  KV_ASSERT_OK(db->Execute("insert into t values (cast(x'4DE4DF65' as varchar(20) character set none), "
                           "cast(x'C4' as char(1) character set none))"));
  auto q = db->Query("select name, fix from t");
  ASSERT_TRUE(q.ok()) << q.status().text;
  auto rows = AllRows(**q);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "Mäße");
  EXPECT_EQ(rows[0][1], "Ä");
}

TEST_F(FirebirdEmbedded, HundredMegabyteBlobIsWrittenAndReadWhole) {
  auto db = Create();
  ASSERT_TRUE(db);
  KV_ASSERT_OK(db->Execute("create table b (data blob)"));
  std::string big(100u * 1024u * 1024u, '\0');
  // Every 4093rd byte carries the low byte of its running number: offset 4093 holds 1, offset 8186
  // holds 2, and after 255 it starts again at 0. As 4093 is odd, the marks shift against blocks of
  // a power of two in size, so a block lost or swapped on the way would show.
  for (std::size_t i = 0; i < big.size(); i += 4093) big[i] = static_cast<char>(i / 4093);
  KV_ASSERT_OK(db->Execute("insert into b values (?)", {DbValue::OfBlob(big)}));
  auto q = db->Query("select data from b");
  ASSERT_TRUE(q.ok()) << q.status().text;
  ASSERT_TRUE(*(*q)->Next());
  // Compared with == inside EXPECT_TRUE because EXPECT_EQ would try to print both 100 MB strings
  // on a failure.
  EXPECT_TRUE((*q)->Value(0).Bytes == big);
}

// One way for an open to fail: prepare gets the scratch folder, creates there whatever the case
// needs and returns the database path to open.
struct BadOpen {
  const char* name;
  std::function<std::string(const std::string& dir)> prepare;
};

class FirebirdBadOpen : public ::testing::TestWithParam<BadOpen> {};

// The cases share only what holds for each of them: no connection, a text that is not empty and a
// code other than zero. The wording differs with the reason, so it is not compared.
TEST_P(FirebirdBadOpen, FailsWithTheEnginesReason) {
  const std::string dir = ScratchRoot();
  const std::string path = GetParam().prepare(dir);
  auto c = OpenFirebird({path, "SYSDBA", "x"});
  ASSERT_FALSE(c.ok());
  EXPECT_FALSE(c.status().text.empty());
  EXPECT_NE(c.status().code, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirebirdBadOpen,
    ::testing::Values(BadOpen{"Missing", [](const std::string& d) { return d + "/fehlt.fdb"; }},
                      BadOpen{"NotADatabase",
                              [](const std::string& d) {
                                // The temporary stream is closed at the end of this statement, so
                                // the text is on disk before the path is returned.
                                std::ofstream(d + "/text.fdb") << "Das ist keine Datenbank\n";
                                return d + "/text.fdb";
                              }},
                      BadOpen{"ServerDown", [](const std::string&) { return std::string("127.0.0.1/1:/x.fdb"); }}),
    [](const auto& row) { return std::string(row.param.name); });

// The engine's own message has to come through in the status. A failed prepare must also leave
// nothing behind that stops the next query on the same connection.
TEST_F(FirebirdEmbedded, SyntaxErrorIsAStatusAndTheConnectionGoesOn) {
  auto db = Create();
  ASSERT_TRUE(db);
  auto q = db->Query("selec 1 from rdb$database");
  ASSERT_FALSE(q.ok());
  EXPECT_NE(q.status().text.find("Token unknown"), std::string::npos) << q.status().text;
  auto again = db->Query("select 1 from rdb$database");
  ASSERT_TRUE(again.ok()) << again.status().text;
  EXPECT_EQ(AllRows(**again)[0][0], "1");
}

// Parameters are written as ? here, so a colon inside a literal must not be taken for the start of
// a named parameter.
TEST_F(FirebirdEmbedded, ColonInAStatementReachesTheEngine) {
  auto db = Create();
  ASSERT_TRUE(db);
  auto q = db->Query("select 'a:b' as x, '12:30' from rdb$database");
  ASSERT_TRUE(q.ok()) << q.status().text;
  auto rows = AllRows(**q);
  EXPECT_EQ(rows[0][0], "a:b");
  EXPECT_EQ(rows[0][1], "12:30");
}

TEST_F(FirebirdEmbedded, CancelFromAnotherThreadBreaksOffALongQuery) {
  auto db = Create();
  ASSERT_TRUE(db);
  // Cancels until the query has ended (a cancel before it runs breaks off nothing), for
  // at most a minute.
  std::atomic<bool> done{false};
  // The thread shares db with the query running in the test's own thread, so Cancel is called
  // while Query or Next is still at work. The time limit ends the loop even if done is never set.
  std::thread canceller([&] {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done && std::chrono::steady_clock::now() < limit) {
      db->Cancel();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  const auto start = std::chrono::steady_clock::now();
  // The count has to walk the fourth power of the number of rows in rdb$fields before its single
  // row exists, which leaves ample time for a cancel to arrive.
  auto q = db->Query(
      "select count(*) from rdb$fields a, rdb$fields b, rdb$fields c, rdb$fields d");
  // The cancel may surface in Query or only in the first Next, depending on where the engine does
  // the counting. Both ways end up in this one status.
  Status end = Status::Ok();
  if (q.ok()) {
    auto more = (*q)->Next();
    if (!more.ok()) end = more.status();
  } else {
    end = q.status();
  }
  // Set before the join, or the join would wait until the canceller's minute is over. No ASSERT
  // may stand between the start of the thread and its join: leaving the test with a joinable
  // std::thread ends the whole program.
  done = true;
  canceller.join();
  EXPECT_FALSE(end.ok());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  // The connection is usable after the cancel.
  auto again = db->Query("select 1 from rdb$database");
  EXPECT_TRUE(again.ok()) << again.status().text;
}

TEST_F(FirebirdEmbedded, CloseCommitsAndAnOpenResultIsEndedFirst) {
  auto db = Create();
  ASSERT_TRUE(db);
  KV_ASSERT_OK(db->Execute("create table t (i integer)"));
  KV_ASSERT_OK(db->Execute("insert into t values (1)"));
  auto q = db->Query("select * from t");
  ASSERT_TRUE(q.ok());
  // The result q is still open here and nothing has been committed explicitly. Close has to deal
  // with both, and the row counted after reopening shows that the insert was kept.
  KV_ASSERT_OK(db->Close());
  // The result of a closed connection has nothing left to read.
  auto more = (*q)->Next();
  // The end of the rows is expected, not an error: Next succeeds and yields false.
  EXPECT_TRUE(more.ok() && !*more);
  auto reopened = OpenFirebird({path_, "SYSDBA", "x"});
  ASSERT_TRUE(reopened.ok()) << reopened.status().text;
  auto rows = (*reopened)->Query("select count(*) from t");
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(AllRows(**rows)[0][0], "1");
}

TEST_F(FirebirdEmbedded, ADatabaseHeldByAnotherProcessIsRefusedAtOnce) {
  auto db = Create();
  ASSERT_TRUE(db);
  // This process must let go of the file first, so that the lock met further down can only be that
  // of the other process.
  KV_ASSERT_OK(db->Close());
  // isql-fb with a lock folder of its own holds the file open while its input stays open.
  const std::string otherLock = ScratchRoot() + "/otherlock";
  std::filesystem::create_directories(otherLock);
  int in[2];
  ASSERT_EQ(::pipe(in), 0);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  // The child must not keep the writing end of its own input, or it would never see the end of
  // that input and would not finish when the test closes its side.
  posix_spawn_file_actions_addclose(&fa, in[1]);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::string lockEnv = "FIREBIRD_LOCK=" + otherLock;
  std::vector<std::string> args = {"isql-fb", "-q", "-user", "SYSDBA", path_};
  std::vector<char*> argv;
  // The pointers refer into the strings of args, so args must stay alive and unchanged until the
  // spawn. The list has to end with a null pointer.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // This replaces the child's whole environment, so the lock folder is the only variable it sees.
  char* envp[] = {lockEnv.data(), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(::posix_spawnp(&pid, "isql-fb", &fa, nullptr, argv.data(), envp), 0);
  posix_spawn_file_actions_destroy(&fa);
  ::close(in[0]);
  // One statement is enough to make isql-fb attach to the database. After it, it waits for more
  // input and keeps the file open.
  const std::string hold = "select 1 from rdb$database;\n";
  ASSERT_EQ(::write(in[1], hold.data(), hold.size()), static_cast<ssize_t>(hold.size()));
  // isql-fb holds the file once its lock on it is listed in /proc/locks.
  ASSERT_TRUE(WaitForFileLock(pid, path_, std::chrono::seconds(60))) << "isql-fb never locked " << path_;
  const auto start = std::chrono::steady_clock::now();
  auto c = OpenFirebird({path_, "SYSDBA", ""});
  EXPECT_FALSE(c.ok());
  EXPECT_NE(c.status().text.find("lock"), std::string::npos) << c.status().text;
  // The holder lets go only when its input is closed below, so an open that waited for the lock
  // would not come back within this limit.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  ::close(in[1]);  // isql-fb ends at the end of its input
  // The pipe has to be closed before this wait: otherwise isql-fb would go on waiting for input
  // and waitpid for isql-fb.
  int status = 0;
  ::waitpid(pid, &status, 0);
}

TEST_F(FirebirdEmbedded, ReadOnlyDatabaseFileRefusesWrites) {
  auto db = Create();
  ASSERT_TRUE(db);
  KV_ASSERT_OK(db->Execute("create table t (i integer)"));
  KV_ASSERT_OK(db->Close());
  ::chmod(path_.c_str(), 0400);
  auto ro = OpenFirebird({path_, "SYSDBA", "x"});
  // Either outcome will do: the open itself may be refused with a reason, or it succeeds and the
  // write then fails.
  if (ro.ok()) {
    auto w = (*ro)->Execute("insert into t values (1)");
    EXPECT_FALSE(w.ok());
  } else {
    EXPECT_FALSE(ro.status().text.empty());
  }
  ::chmod(path_.c_str(), 0600);
}

}  // namespace
}  // namespace kv::test
