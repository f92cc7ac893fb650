/*
 * Creates a temporary folder and sets FIREBIRD_LOCK during static initialisation, then offers
 * tests a lookup in servers.env and a reader that drains a query result into strings. Both report
 * trouble through ADD_FAILURE, so the test is marked as failed but runs on with an empty value or
 * the rows read so far. Folder and variable belong to one static object that lives until the
 * program exits.
 */
#include "DbTestEnv.h"

#include <unistd.h>

#include <filesystem>
#include <optional>

#include "support/EnvGuard.h"

namespace kv::test {

namespace {

struct Scratch {
  Scratch() {
    std::string tmpl = std::filesystem::temp_directory_path().string() + "/kvdbtest-XXXXXX";
    // mkdtemp replaces the X's in place, so tmpl holds the real path afterwards.
    root = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
    // The embedded engine keeps its lock files here instead of the shared /tmp/firebird.
    std::filesystem::create_directories(root + "/fblock");
    lockEnv.emplace("FIREBIRD_LOCK", root + "/fblock");
  }
  ~Scratch() {
    // Ended by hand, since a member is otherwise destroyed only after this body, when the folder
    // is already gone.
    lockEnv.reset();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::string root;
  std::optional<EnvGuard> lockEnv;
};

Scratch& TheScratch() {
  static Scratch s;
  return s;
}

// Made before main, so that no client call runs before FIREBIRD_LOCK is set.
const Scratch& early = TheScratch();

}  // namespace

const std::string& ScratchRoot() { return TheScratch().root; }

std::string ServerValue(const std::string& key) {
  const char* own = std::getenv("KV_TEST_DB_DIR");
  const char* bin = std::getenv("KV_BINARY_DIR");
  // An empty KV_TEST_DB_DIR counts as unset; "/testdb" is appended only to the fallback.
  const std::string folder = own && *own ? std::string(own) : std::string(bin ? bin : ".") + "/testdb";
  const std::string file = folder + "/servers.env";
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find('=');
    // Splits at the first '=', so "K=a=b" gives "a=b" for K; the first matching line wins.
    if (eq != std::string::npos && line.substr(0, eq) == key) return line.substr(eq + 1);
  }
  ADD_FAILURE() << "Testserver fehlt: " << key << " nicht in " << file
                << " (die CTest-Fixture scripts/test-db-servers.sh startet die Server)";
  return {};
}

std::vector<std::vector<std::string>> AllRows(DbResult& r) {
  std::vector<std::vector<std::string>> rows;
  for (;;) {
    auto more = r.Next();
    if (!more.ok()) {
      ADD_FAILURE() << more.status().text;
      break;
    }
    if (!*more) break;
    std::vector<std::string> row;
    for (std::size_t i = 0; i < r.Columns().size(); ++i)
      row.push_back(r.Value(i).IsNull() ? "<null>" : DbValueText(r.Value(i)));
    rows.push_back(row);
  }
  return rows;
}

}  // namespace kv::test
