// Values stay values: a placeholder value in the job's own SQL and an import value in a
// row block reach the database as the text they are, on embedded Firebird, on the
// Firebird server and on MariaDB; a value that would stand as SQL is refused.
#include <unistd.h>

#include "DataOpsTestEnv.h"
#include "jobs/options/JobVariables.h"
#include "foundation/sql/SqlStatement.h"
#include "tasks/data/SqlRunText.h"

namespace kv::test {
namespace {

enum class Backend { Embedded, FbServer, Maria };

std::string BackendName(Backend b) {
  switch (b) {
    case Backend::Embedded: return "Embedded";
    case Backend::FbServer: return "FbServer";
    case Backend::Maria: return "Maria";
  }
  return {};
}

// DB-1 of the backend with the table T (nr, name); the job's expansion is the real one,
// with the source folder as the value under test.
class SqlValues : public DataOpsFb {
 protected:
  void Use(Backend backend) {
    backend_ = backend;
    JobSession& s = app_.Session;
    if (backend == Backend::Maria) {
      s.Opt("SqlServer1FB").SetChecked(false);
      s.Opt("SqlServer1My").SetChecked(true);
      s.Opt("sqlServer").SetText(ServerValue("MY_SERVER"));
      s.Opt("sqlUser").SetText(ServerValue("MY_USER"));
      s.Opt("sqlPass").SetText(ServerValue("MY_PASSWORD"));
      table_ = "kvv_" + std::to_string(::getpid()) + "_" + name_.substr(name_.rfind('_') + 1) + ".t";
      const std::string db = table_.substr(0, table_.find('.'));
      Run("drop database if exists " + db + "\r\ncreate database " + db + "\r\ncreate table " + table_ +
          " (nr int, name varchar(200)) character set utf8mb4");
      ASSERT_EQ(app_.ErrorSql, 0) << MemoDump(Sql());
    } else {
      std::string database = path_;
      if (backend == Backend::FbServer) {
        database = ServerValue("FB_DBDIR") + "/" + name_ + ".fdb";
        std::remove(database.c_str());
        const std::string server = ServerValue("FB_SERVER");
        auto db = CreateFirebirdDatabase({server + ":" + database, ServerValue("FB_USER"), ServerValue("FB_PASSWORD")},
                                         "UTF8");
        ASSERT_TRUE(db.ok()) << db.status().text;
        KV_ASSERT_OK((*db)->Close());
        UseEmbeddedFirebird(s, database, ServerValue("FB_PASSWORD"));
        s.Opt("sqlServer").SetText(server);
        s.Opt("sqlUser").SetText(ServerValue("FB_USER"));
      }
      table_ = "t";
      Run("create table t (nr integer, name varchar(200))");
      ASSERT_EQ(app_.ErrorSql, 0) << MemoDump(Sql());
    }
    tasks_->ExpandPieces = [this](std::string_view text) {
      JobVarEnvironment env;
      env.shareCheck = [](std::string_view) { return ShareState{}; };
      return getkarvenovarPieces(text, app_.Session.RunStartTime, app_.Session, env).text;
    };
  }
  void TearDown() override {
    if (backend_ == Backend::Maria && !table_.empty()) {
      tasks_->ExpandPieces = nullptr;
      Run("drop database " + table_.substr(0, table_.find('.')));
    }
    DataOpsFb::TearDown();
  }
  void Run(const std::string& statement) {
    Statement(statement);
    ops_->Scripts().sqlScriptPropertiesButtonClick();
  }
  void ImportRows(const std::string& csv) {
    app_.Session.Opt("optSqlImpTyp3").SetChecked(true);
    ImportText("rows.csv", csv);
    ASSERT_FALSE(Cds().AllRows().empty()) << MemoDump(Sql());
  }
  // "{T}" in a text stands for the table.
  std::string WithTable(std::string text) const {
    for (std::size_t at = text.find("{T}"); at != std::string::npos; at = text.find("{T}", at))
      text.replace(at, 3, table_);
    return text;
  }
  // The rows of T as "nr=name", in the order of nr, read by the operation itself.
  std::vector<std::string> Rows() {
    Statement("select nr, name from " + table_ + " order by nr");
    tasks_->sqlSelectPropertiesButtonClick();
    std::vector<std::string> out;
    for (const std::vector<DbValue>& row : tasks_->Grid().QueryRows.Rows())
      out.push_back(DbValueText(row.at(0)) + "=" + DbValueText(row.at(1)));
    return out;
  }

  Backend backend_ = Backend::Embedded;
  std::string table_;
};

struct ValueCase {
  const char* name;
  const char* statement;  // one line; {T} the table
  const char* source;     // the source folder, the value of %quelle%
  std::vector<std::string> rows;
  bool refused;
};

class PlaceholderValues : public SqlValues, public ::testing::WithParamInterface<std::tuple<Backend, ValueCase>> {};

TEST_P(PlaceholderValues, ArriveAsTextOrAreRefused) {
  const auto& [backend, c] = GetParam();
  ASSERT_NO_FATAL_FAILURE(Use(backend));
  const long long errorsBefore = app_.ErrorSql;
  app_.Session.Opt("SuchPfad").SetText(WithTable(c.source));
  Run(WithTable(c.statement));
  if (c.refused) {
    EXPECT_EQ(app_.ErrorSql, errorsBefore + 1) << MemoDump(Sql());
    EXPECT_TRUE(MemoHas(Sql(), "Wert von %quelle% nicht eingesetzt")) << MemoDump(Sql());
    EXPECT_TRUE(MemoHas(Sql(), "'%quelle%'")) << MemoDump(Sql());
  } else {
    EXPECT_EQ(app_.ErrorSql, errorsBefore) << MemoDump(Sql());
  }
  std::vector<std::string> expected;
  for (const std::string& r : c.rows) expected.push_back(WithTable(r));
  EXPECT_EQ(Rows(), expected) << MemoDump(Sql());
}

const ValueCase kValueCases[] = {
    {"QuoteClosesNothing", "insert into {T} (nr, name) values (1, '%quelle%')",
     "s'); insert into {T} (nr, name) values (2, 'X", {"1=s'); insert into {T} (nr, name) values (2, 'X"}, false},
    {"Apostrophe", "insert into {T} (nr, name) values (1, '%quelle%')", "O'Brien", {"1=O'Brien"}, false},
    {"Backslash", "insert into {T} (nr, name) values (1, '%quelle%')", "a\\b", {"1=a\\b"}, false},
    {"TrailingBackslash", "insert into {T} (nr, name) values (1, '%quelle%')", "C:\\temp\\", {"1=C:\\temp\\"},
     false},
    {"Unicode", "insert into {T} (nr, name) values (1, '%quelle%')", "ä ß 😀", {"1=ä ß 😀"}, false},
    {"Percent", "insert into {T} (nr, name) values (1, '%quelle%')", "100%", {"1=100%"}, false},
    {"InsideTheLiteral", "insert into {T} (nr, name) values (1, 'Pfad: %quelle% (neu)')", "x' || 'y",
     {"1=Pfad: x' || 'y (neu)"}, false},
    {"PlainNumberOutside", "insert into {T} (nr, name) values (%quelle%, 'a')", "42", {"42=a"}, false},
    {"SqlOutsideIsRefused", "insert into {T} (nr, name) values (%quelle%, 'a')", "3, 'b'), (4, 'c'", {}, true},
    {"BlankOutsideIsRefused", "insert into {T} (nr, name) values (1, 'a') or (%quelle%)", "a b", {}, true},
    // A value in a comment goes with the comment, its line break too.
    {"ValueInACommentIsDropped", "insert into {T} (nr, name) values (1, 'a') -- %quelle%",
     "x\ninsert into {T} (nr, name) values (2, 'b')", {"1=a"}, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, PlaceholderValues,
                         ::testing::Combine(::testing::Values(Backend::Embedded, Backend::FbServer, Backend::Maria),
                                            ::testing::ValuesIn(kValueCases)),
                         [](const auto& p) {
                           return BackendName(std::get<0>(p.param)) + "_" + std::get<1>(p.param).name;
                         });

// An import value in a row block is text, whatever it ends with; inside a string of the
// template it is the string's body.
struct BlockCase {
  const char* name;
  const char* csv;
  const char* block;  // {T} the table
  std::vector<std::string> rows;
};

class BlockValues : public SqlValues, public ::testing::WithParamInterface<std::tuple<Backend, BlockCase>> {};

TEST_P(BlockValues, ArriveAsTheirText) {
  const auto& [backend, c] = GetParam();
  ASSERT_NO_FATAL_FAILURE(Use(backend));
  Run(WithTable("insert into {T} (nr, name) values (1, 'a')"));
  Run(WithTable("insert into {T} (nr, name) values (2, 'b')"));
  ImportRows(c.csv);
  Run(WithTable(std::string("<kvnblock>") + c.block + "</kvnblock>"));
  EXPECT_EQ(Rows(), c.rows) << MemoDump(Sql());
}

const BlockCase kBlockCases[] = {
    // The backslash at the end of the second value would take the closing quote on MariaDB
    // and make the update one of every row.
    {"TrailingBackslashUpdatesOneRow", "1;a\\b\n, name=concat(name,0x21) -- ;\\\n",
     "update {T} set name = :XF002 where nr = :XF001", {"1=a\\b", "2=b"}},
    {"InsideAString", "3;O'Brien\n", "insert into {T} (nr, name) values (:XF001, 'Kunde :XF002')",
     {"1=a", "2=b", "3=Kunde O'Brien"}},
    {"InertValues", "4;ä ß 😀\n5;100%\n6;C:\\x\\\n", "insert into {T} (nr, name) values (:XF001, :XF002)",
     {"1=a", "2=b", "4=ä ß 😀", "5=100%", "6=C:\\x\\"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, BlockValues,
                         ::testing::Combine(::testing::Values(Backend::Embedded, Backend::FbServer, Backend::Maria),
                                            ::testing::ValuesIn(kBlockCases)),
                         [](const auto& p) {
                           return BackendName(std::get<0>(p.param)) + "_" + std::get<1>(p.param).name;
                         });

// Import values that hold bytes looking like marks, ")", quotes, "--" or a placeholder
// stay one value each, whatever stands after them in the block; the placeholder value
// of the job text (%quelle% is "Q") stays where it stands. On main a value holding the
// bytes 01 '0' 02 took a later value into its own literal and the update renamed every
// row; one holding 0E '0' 0F had the placeholder's value put into it.
struct InBandCase {
  const char* name;
  std::string csv;
  const char* block;  // {T} the table
  std::vector<std::string> rows;
};

class InBandValues : public SqlValues, public ::testing::WithParamInterface<std::tuple<Backend, InBandCase>> {};

TEST_P(InBandValues, StayOneValueEach) {
  const auto& [backend, c] = GetParam();
  ASSERT_NO_FATAL_FAILURE(Use(backend));
  Run(WithTable("insert into {T} (nr, name) values (1, 'a')"));
  Run(WithTable("insert into {T} (nr, name) values (2, 'b')"));
  app_.Session.Opt("SuchPfad").SetText("Q");
  ImportRows(c.csv);
  const long long errorsBefore = app_.ErrorSql;
  Run(WithTable(std::string("<kvnblock>") + c.block + "</kvnblock>"));
  EXPECT_EQ(app_.ErrorSql, errorsBefore) << MemoDump(Sql());
  EXPECT_EQ(Rows(), c.rows) << MemoDump(Sql());
}

const InBandCase kInBandCases[] = {
    {"RowMarkBytesTakeNoLaterValue", std::string(", nr = nr -- ;Z\x01") + "0\x02\n",
     "update {T} set name = :XF002 where name = :XF001", {"1=a", "2=b"}},
    {"RowMarkBytesBeforeASubquery", std::string("A\x01") + "0\x02B;, (select max(nr) from {T})) -- \n",
     "update {T} set name = :XF001 where nr = 2 or name = :XF002",
     {"1=a", std::string("2=A\x01") + "0\x02B"}},
    {"SealMarkBytesKeepTheirBytes", std::string("x;Z\x0E") + "0\x0F\n",
     "update {T} set name = :XF002 where nr = 1 or name = '%quelle%'", {std::string("1=Z\x0E") + "0\x0F", "2=b"}},
    {"QuoteDashAndPlaceholderInOneValue", "7;x') -- %quelle% x_zahl(1)\n",
     "insert into {T} (nr, name) values (:XF001, :XF002)", {"1=a", "2=b", "7=x') -- %quelle% x_zahl(1)"}},
    {"FormOfTheTemplateReadsTheValueAlone", "8;1) + (2\n",
     "insert into {T} (nr, name) values (coalesce(x_zahl(:XF002), :XF001), 'f')", {"1=a", "2=b", "8=f"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, InBandValues,
                         ::testing::Combine(::testing::Values(Backend::Embedded, Backend::FbServer, Backend::Maria),
                                            ::testing::ValuesIn(kInBandCases)),
                         [](const auto& p) {
                           return BackendName(std::get<0>(p.param)) + "_" + std::get<1>(p.param).name;
                         });

// A value that holds the opening of a form does not take the statement's text after it
// into the form (on main the form ate the value's closing quote).
class FormValues : public SqlValues, public ::testing::WithParamInterface<Backend> {};

TEST_P(FormValues, NeverOpenAFormOfTheStatement) {
  ASSERT_NO_FATAL_FAILURE(Use(GetParam()));
  app_.Session.Opt("SuchPfad").SetText("x_euro(");
  app_.Session.Opt("ZielPfad").SetText("); delete from t; --");
  Run("insert into t (nr, name) values (1, '%quelle%'); insert into t (nr, name) values (2, '%ziel%');");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1=x_euro(", "2=); delete from t; --"})) << MemoDump(Sql());
}

INSTANTIATE_TEST_SUITE_P(Cases, FormValues, ::testing::Values(Backend::Embedded, Backend::FbServer),
                         [](const auto& p) { return BackendName(p.param); });

TEST(ValueForms, ReadTheirValuesAndNeverLookIntoOne) {
  // The text with "{}" standing for the values, in order.
  auto built = [](std::string_view text, std::vector<std::string> values) {
    SqlSource s;
    for (std::size_t k = 0, at; (at = text.find("{}")) != std::string_view::npos; ++k) {
      s.AddText(text.substr(0, at));
      s.AddValue(values[k], "%quelle%");
      text.remove_prefix(at + 2);
    }
    s.AddText(text);
    SqlBuild how;
    how.dialect = kSqlDialectFirebird;
    how.forms = SqlForms::Expand;
    return BuildSql(s, 0, s.Text().size(), how).text;
  };
  EXPECT_EQ(built("d = x_date('{}')", {"31.12.2024"}), "d = '31.12.2024'");
  EXPECT_EQ(built("values ('{}', 'a)')", {"x_zahl("}), "values ('x_zahl(', 'a)')");
  EXPECT_EQ(built("n = x_zahl({})", {"1) or (1"}), "n = null");
  EXPECT_EQ(built("n = X_ZAHL('12') + x_euro(1.234,50)", {}), "n = 12 + 1234.50");
}

TEST_F(SqlValues, ABlockFormReadsAPlaceholderValue) {
  ASSERT_NO_FATAL_FAILURE(Use(Backend::Embedded));
  app_.Session.Opt("SuchPfad").SetText("7");
  ImportRows("a\n");
  Run("<kvnblock>insert into t (nr, name) values (x_zahl('%quelle%'), :XF001)</kvnblock>");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"7=a"})) << MemoDump(Sql());
}

TEST_F(SqlValues, ANameInACommentOfABlockTakesNoValue) {
  ASSERT_NO_FATAL_FAILURE(Use(Backend::Maria));
  ImportRows("1;x\ny\n");
  Run(WithTable("<kvnblock>insert into {T} (nr, name) values (:XF001, 'a') # :XF002\n</kvnblock>"));
  EXPECT_TRUE(MemoHas(Sql(), "Parameter :XF002 steht in einem Kommentar")) << MemoDump(Sql());
  EXPECT_TRUE(Rows().empty());
}

TEST_F(SqlValues, AQueryRefusesAValueOutsideQuotes) {
  ASSERT_NO_FATAL_FAILURE(Use(Backend::Embedded));
  Run("insert into t (nr, name) values (1, 'a')");
  app_.Session.Opt("SuchPfad").SetText("1 or 1=1");
  Statement("select nr from t where nr = %quelle%");
  tasks_->sqlSelectPropertiesButtonClick();
  EXPECT_TRUE(MemoHas(Sql(), "Wert von %quelle% nicht eingesetzt: \"1 or 1=1\"")) << MemoDump(Sql());
  EXPECT_EQ(tasks_->Grid().QueryRows.RowCount(), 0);
  app_.Session.Opt("SuchPfad").SetText("1' or '1'='1");
  Statement("select nr from t where name = '%quelle%'");
  tasks_->sqlSelectPropertiesButtonClick();
  EXPECT_EQ(tasks_->Grid().QueryRows.RowCount(), 0) << MemoDump(Sql());
}

}  // namespace
}  // namespace kv::test
