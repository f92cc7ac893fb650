#pragma once
// The protocol mail's attachment slots "Datei-0" .. "Datei-5", in their order on the
// page: the files the mail carries. The data export and the HTML part put their files
// into them, and the placeholders %xMAD% .. %XMAD5% give their file names.
#include <array>

namespace kv {

inline constexpr std::array<const char*, 6> kAttachmentSlots = {"XMAD", "XMAD1", "XMAD2", "XMAD3", "XMAD4", "XMAD5"};

}  // namespace kv
