/*
 * Expands the fields of a parameter text after the split and turns a path field into a list of
 * files. ExpandedArgWords splits first, then runs each word through ExpandField. FilesOfField
 * expands into pieces instead, since the joined text no longer tells the job's own characters from
 * those of a value.
 */
#include "tasks/programs/BuiltinFields.h"

#include "engine/services/RunContext.h"
#include "foundation/FileHelpers.h"
#include "foundation/ExpandedText.h"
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
  // The path as it is opened, and for each of its bytes whether the job wrote it.
  std::string path;
  std::vector<bool> written;
  const ExpandedText expanded = run.ExpandPieces(field);
  for (const ExpandedText::Piece& p : expanded.Pieces()) {
    const std::string& part = p.value ? p.value->text : p.text;
    path.append(part);
    written.insert(written.end(), part.size(), !p.value);
  }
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
