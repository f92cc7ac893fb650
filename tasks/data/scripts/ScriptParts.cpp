/*
 * Takes the statements of a script out of the SQL built from it by position. Of or Whole stores
 * the statement ranges of the source and gathers their ends in cuts. Once a build has reported its
 * own positions for those cuts, Built looks up a source position there and reads the built one at
 * the same index.
 */
#include "tasks/data/scripts/ScriptParts.h"

#include <algorithm>
#include <string_view>

#include "tasks/data/scripts/ScriptSplitter.h"

namespace kv {

namespace {

ScriptParts WithCuts(ScriptParts parts, std::size_t from, std::size_t to, std::vector<std::size_t> extra) {
  extra.push_back(from);
  extra.push_back(to);
  for (const auto& [a, b] : parts.statements) {
    extra.push_back(a);
    extra.push_back(b);
  }
  std::sort(extra.begin(), extra.end());
  extra.erase(std::unique(extra.begin(), extra.end()), extra.end());
  parts.cuts = std::move(extra);
  return parts;
}

}  // namespace

ScriptParts ScriptParts::Of(const SqlSource& sql, std::size_t from, std::size_t to, std::vector<std::size_t> extra) {
  ScriptParts parts;
  // The splitter counts from the start of the part, so a statement at 3..9 of a part beginning at
  // 100 is stored as 103..109.
  for (auto [a, b] : SplitFirebirdScriptRanges(std::string_view(sql.Text()).substr(from, to - from)))
    parts.statements.emplace_back(from + a, from + b);
  return WithCuts(std::move(parts), from, to, std::move(extra));
}

ScriptParts ScriptParts::Whole(std::size_t from, std::size_t to, std::vector<std::size_t> extra) {
  ScriptParts parts;
  parts.statements.emplace_back(from, to);
  return WithCuts(std::move(parts), from, to, std::move(extra));
}

std::string ScriptParts::Built(const BuiltSql& built, std::size_t from, std::size_t to) const {
  auto at = [&](std::size_t position) -> std::size_t {
    // A position missing from cuts maps to the end of the built text, so an unknown from yields an
    // empty string.
    const auto it = std::lower_bound(cuts.begin(), cuts.end(), position);
    const auto k = static_cast<std::size_t>(it - cuts.begin());
    return it != cuts.end() && *it == position && k < built.cuts.size() ? built.cuts[k] : built.text.size();
  };
  const std::size_t a = at(from), b = at(to);
  return a < b ? built.text.substr(a, b - a) : std::string();
}

}  // namespace kv
