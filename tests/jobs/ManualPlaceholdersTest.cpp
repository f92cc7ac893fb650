// The users' manual (docs/handbuch.md, chapter 8) shows what placeholders give for its
// example job and moment. Every example of its table is what the expansion makes of the
// placeholder, so the manual never promises a form the program does not produce.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "jobs/options/JobSession.h"
#include "jobs/options/JobVariables.h"
#include "platform/DateTime.h"

namespace kv {
namespace {

// The manual's moment: Monday, 1 January 2001, 23:59:59; the run started then too.
const TDateTime kExample = EncodeDateTime(2001, 1, 1, 23, 59, 59, 999);
TDateTime ExampleClock() { return kExample; }

std::string ReadManual() {
  const char* src = std::getenv("KV_SOURCE_DIR");
  std::ifstream in(std::string(src ? src : ".") + "/docs/handbuch.md");
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The back-quoted parts of a cell ("`%jahr%`, `%monat%`" gives %jahr% and %monat%).
std::vector<std::string> Quoted(const std::string& cell) {
  std::vector<std::string> out;
  for (std::size_t a = cell.find('`'); a != std::string::npos; a = cell.find('`', a + 1)) {
    const std::size_t b = cell.find('`', a + 1);
    if (b == std::string::npos) break;
    out.push_back(cell.substr(a + 1, b - a - 1));
    a = b;
  }
  return out;
}

struct Row {
  std::vector<std::string> placeholders;
  std::vector<std::string> examples;
};

// The rows of chapter 8's table; the cells of a row are split at " | ".
std::vector<Row> PlaceholderRows(const std::string& manual) {
  std::vector<Row> rows;
  const std::size_t from = manual.find("## 8. Platzhalter");
  const std::size_t to = manual.find("\n## 9.", from);
  if (from == std::string::npos) return rows;
  std::istringstream lines(manual.substr(from, to - from));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("| `", 0) != 0) continue;
    std::vector<std::string> cells;
    for (std::size_t a = 1, b; (b = line.find(" |", a)) != std::string::npos; a = b + 2) cells.push_back(line.substr(a, b - a));
    if (cells.size() != 3) continue;
    rows.push_back({Quoted(cells[0]), Quoted(cells[2])});
  }
  return rows;
}

class ManualPlaceholders : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClockForTesting(&ExampleClock);
    s.SetJobFileName("/home/anna/Auftraege/nacht.kvc");
    s.EditJob = "Nacht";
    s.Model().SetValue("JobCounter", 7);
    s.Model().SetText("SuchPfad", "/srv/daten");
    s.Model().SetText("ZielPfad", "/mnt/sicherung");
    env.programStart = kExample;
    env.env = [](std::string_view) { return std::string(); };
    env.shareCheck = [](std::string_view) {
      ShareState st;
      st.online = true;
      return st;
    };
  }
  void TearDown() override { SetClockForTesting(nullptr); }

  JobSession s;
  JobVarEnvironment env;
};

TEST_F(ManualPlaceholders, EveryExampleIsWhatTheExpansionGives) {
  const std::vector<Row> rows = PlaceholderRows(ReadManual());
  ASSERT_FALSE(rows.empty()) << "no placeholder table in chapter 8 of docs/handbuch.md";
  std::map<std::string, std::string> shown;
  for (const Row& r : rows) {
    if (r.examples.empty()) continue;  // a value of the run's current file, or of the machine
    ASSERT_EQ(r.examples.size(), r.placeholders.size()) << "one example for each of " << r.placeholders.front();
    for (std::size_t i = 0; i < r.placeholders.size(); ++i) {
      const JobVarResult got = getkarvenovar(r.placeholders[i], kExample, s, env);
      EXPECT_EQ(got.text, r.examples[i]) << "the manual's example of " << r.placeholders[i];
      shown[r.placeholders[i]] = r.examples[i];
    }
  }
  // The forms users asked about are among those the table shows with an example.
  for (const char* p : {"%dirdate%", "%vormonatjahr%", "%gestern%", "%cnt2%", "xi[%cnt2%]", "%isodate%"})
    EXPECT_TRUE(shown.count(p)) << p << " has no example in the manual";
}

}  // namespace
}  // namespace kv
