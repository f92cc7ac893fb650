#include "tasks/programs/BuiltinFields.h"

#include "engine/services/RunContext.h"
#include "foundation/FileHelpers.h"
#include "foundation/SealedValues.h"
#include "platform/FileIo.h"
#include "tasks/programs/BuiltinCommands.h"

namespace kv {

std::string ExpandField(RunContext& run, std::string_view field) { return run.Expand(field); }

std::vector<std::string> ExpandedArgWords(RunContext& run, const std::string& text) {
  std::vector<std::string> words = SplitArgWords(text);
  for (std::string& w : words) w = ExpandField(run, w);
  return words;
}

bool FilesOfField(RunContext& run, std::string_view field, StringList& files) {
  SealedValues seals;
  const std::string sealed = run.ExpandSealed(field, seals);
  // The path as it is opened, and for each of its bytes whether the job wrote it.
  std::string path;
  std::vector<bool> written;
  seals.Walk(
      sealed,
      [&](std::string_view piece) {
        path.append(piece);
        written.insert(written.end(), piece.size(), true);
      },
      [&](std::size_t index) {
        const std::string& value = seals.Value(index);
        path.append(value);
        written.insert(written.end(), value.size(), false);
      });
  std::string folder = ExtractFileDir(path);
  if (folder.empty()) folder = ".";
  const std::size_t slash = path.rfind('/');
  const std::size_t from = slash == std::string::npos ? 0 : slash + 1;
  const std::string mask = path.substr(from);
  const std::vector<bool> wild(written.begin() + static_cast<long>(from), written.end());
  return ListFilesWhere(folder, [&](const std::string& name) { return FileMaskMatchesAt(mask, wild, name); },
                        files) > 0;
}

}  // namespace kv
