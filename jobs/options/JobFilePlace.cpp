/*
 * Chooses the protocol folder by whether the job file's folder is the private temporary one.
 */
#include "jobs/options/JobFilePlace.h"

#include "platform/FileIo.h"
#include "platform/Folders.h"

namespace kv {

// Compares whole folders as text: a job file in a subfolder gives false, as does a failed lookup.
bool IsTempJobFile(const std::string& jobFile) {
  const std::string folder = ExtractFileDir(jobFile);
  std::string temp;
  return !folder.empty() && UserPrivateTempDir(temp) && ExcludeTrailingPathDelimiter(temp) == folder;
}

// "%logbuch%" appends "/log/", year and month to this.
std::string ProtocolBaseFolder(const std::string& jobFile) {
  if (IsTempJobFile(jobFile)) return JoinPath(UserStateHome(), "karveno");
  return ExtractFileDir(jobFile);
}

}  // namespace kv
