#pragma once
// The writes of the pass's copier as the engine's steps ask for them. A step names the
// write and hands it to Engine::Write, which alone reaches the copier's writes: it
// carries the write out with the job's attribute rule, keeps its failure and reports
// it (CopyWrite.cpp).
#include <string>
#include <variant>

#include "engine/walk/FindRecord.h"

namespace kv::copier {

// A copy of a file (Copier::FastFileCopy); walked: the walk's record of the source,
// where it holds the stored attribute bits.
struct Copy {
  const std::string& from;
  const std::string& to;
  const FindRecord* walked = nullptr;
};
// A copy to two targets, reading the source once; first takes its name first.
struct CopyTwice {
  const std::string& from;
  const std::string& first;
  const std::string& second;
};
struct Move {
  const std::string& from;
  const std::string& to;
};
// The end of a move cut short: the source goes when the target holds its bytes.
struct SettleMove {
  const std::string& source;
  const std::string& target;
};
// A folder with its missing parents (made: how many were new, where asked); like: the
// source folder whose look a made folder takes.
struct MakeFolder {
  const std::string& folder;
  int* made;
  const std::string& like;
};
struct DeleteFile {
  const std::string& file;
};
struct RemoveFolder {
  const std::string& folder;
};

}  // namespace kv::copier

namespace kv {

using CopierWrite = std::variant<copier::Copy, copier::CopyTwice, copier::Move, copier::SettleMove,
                                 copier::MakeFolder, copier::DeleteFile, copier::RemoveFolder>;

}  // namespace kv
