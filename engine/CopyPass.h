#pragma once
// Shared pieces of the per-file passes (CopyPass.cpp, CopyActions.cpp, DeletePass.cpp).
#include <string>

#include "engine/Engine.h"

namespace kv {

// A per-file protocol line: tag, TAB, path, TAB, AktDatum, TAB, AktSize in KB; with
// withTarget also TAB, ZielDatum, TAB, ZielSize in KB (the overwrite lines).
std::string FileProtocolLine(const Engine& engine, const std::string& tag, const std::string& path,
                             bool withTarget);

// The name prefix of a flat target made from a source folder: the first "//" removed,
// then every ":/" and every "/" replaced by "_" ("//srv/share/dir/" gives
// "srv_share_dir_", "/data/sub/" gives "_data_sub_").
std::string FlatTargetPrefix(const std::string& folder);


}  // namespace kv
