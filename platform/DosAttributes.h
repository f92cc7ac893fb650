#pragma once
// DOS file attributes on Linux.
//
// read-only: the owner has no write permission.
// hidden:    the name begins with "." or the hidden bit was stored.
// system, archive and a stored hidden bit live in the extended attribute
//            "user.karveno.dosattr"; Samba's "user.DOSATTRIB" is read when ours is absent.
// archive:   Linux never sets an archive bit. Clearing it stores the file's change
//            state (modification time, size); the bit reads as set again as soon as the
//            file has changed since, and is set for a file without stored state.
// folder:    set for folders.
// On a file system without extended attributes, system and a stored hidden bit read as
// clear and cannot be set (no error), and archive always reads as set.
#include <cstdint>
#include <string>

#include "platform/Status.h"

struct stat;

namespace kv {

constexpr int faReadOnly = 0x01;
constexpr int faHidden = 0x02;
constexpr int faSysFile = 0x04;
constexpr int faVolumeID = 0x08;
constexpr int faDirectory = 0x10;
constexpr int faArchive = 0x20;
constexpr int faNormal = 0x80;
constexpr int faAnyFile = 0x3F;

// The attribute bits of a path, or -1 when it does not exist (Status in *err).
int GetDosAttributes(const std::string& path, Status* err = nullptr);
// Sets read-only, hidden, system and archive as given; faDirectory is ignored.
Status SetDosAttributes(const std::string& path, int attrs);

// Attribute bits from what a stat call already read, without a further file access
// for files that carry no extended attribute. `name` is the last path component.
struct StatLite {
  std::uint32_t mode = 0;
  std::int64_t mtimeNs = 0;
  std::int64_t size = 0;
};
int DosAttributesFromStat(const std::string& path, const std::string& name, const StatLite& st);
// The same for an open file (fd), read through the descriptor.
int DosAttributesOfOpenFile(int fd, const std::string& name, const StatLite& st);
// The same without reading the stored bits: what a file that stores none reads as. For
// callers that need neither system, archive nor a stored hidden bit.
int DosAttributesWithoutStored(const std::string& name, const StatLite& st);
// What the attribute bits need of a stat record.
StatLite FromStat(const struct stat& st);

}  // namespace kv
