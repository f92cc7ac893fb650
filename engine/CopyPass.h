#pragma once
// Shared pieces of the per-file passes (DoCopyFile, DoDelFile in CopyPass.cpp).
#include <string>

#include "engine/Runner.h"

namespace kv {

// A per-file protocol line: tag, TAB, path, TAB, AktDatum, TAB, AktSize in KB; with
// withTarget also TAB, ZielDatum, TAB, ZielSize in KB (the overwrite lines).
std::string FileProtocolLine(const Engine& engine, const std::string& tag, const std::string& path,
                             bool withTarget);

// The verdict line the passes write until the copy and delete actions take over:
// "Urteil " + verdict, TAB, the walked file, TAB, its counterpart.
std::string VerdictLine(int verdict, const std::string& walked, const std::string& counterpart);

}  // namespace kv
