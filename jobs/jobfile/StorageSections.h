#pragma once
// How a stored-property section of the job file ("job" + N, "common") holds the options,
// entry by entry (the value forms are listed in jobs/jobfile/JobFile.h), and the picture
// of a section that a save compares with the one its load took: a save writes only the
// entries whose picture changed.
#include <string>
#include <vector>

#include "jobs/options/OptionModel.h"
#include "platform/IniFile.h"
#include "platform/Status.h"

namespace kv {

// "<section>.<control>_Lines": the section of a Lines entry's lines.
std::string LinesSection(const std::string& section, const StorageEntry& e);
// The reader loses a pair of quotes around the whole value.
std::string Unquote(std::string v);

// Every spin edit of the storage read again as a whole number, 0 when missing or no number.
void RereadSpinEdits(OptionModel& m, Storage storage, const IniFile& ini, const std::string& section);

// The picture of a storage's section: FormVersion first, then one value per entry of the
// storage in its order (empty for a Lines entry, whose section is pictured apart). Equal
// pictures store equal values; secrets stand in it in clear, so it is never written.
std::vector<std::string> StoragePicture(const OptionModel& m, Storage storage);
// Whether entry i of a storage's picture (FormVersion is 0) holds a secret that the file
// should hold sealed but holds in clear (`stored`, the file's value): a file of an older
// version, which the next save seals.
// Whether the entry may hold a secret that the file keeps sealed (a password, a login in
// a text): only such entries can be StoredInClear.
bool MayHoldSecret(const OptionModel& m, const StorageEntry& e);
bool StoredInClear(const OptionModel& m, Storage storage, std::size_t i, const std::string& stored);
// The key and the stored value of entry i of a storage's picture (FormVersion is 0; a
// Lines entry has none). Fails only when a password cannot be protected.
Status StoredEntryAt(const OptionModel& m, Storage storage, std::size_t i, std::string& key, std::string& value);
// The section of a storage's Lines entry as it would be written (none for no lines).
std::optional<IniFile::Section> LinesOf(const OptionModel& m, const StorageEntry& e, const std::string& section);

}  // namespace kv
