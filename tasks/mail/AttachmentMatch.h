#pragma once
// The file an attachment slot of the protocol mail stands for. A slot's text is a path
// whose last part may be a mask ("%ziel%/logs/*.log"). Whoever may write into a source or
// target folder can plant a symbolic link there, for a file or for a folder on the way to
// it. So the mask's folder is opened below its root one folder at a time, never through a
// link, and only a regular file that is itself an entry of that folder is taken; every
// matching link is named so that the protocol can say why it was left out.
//
// The root is the longest of the job's own folders (as the user set them) that holds the
// mask's folder; a mask outside all of them has the file system's root, so that no folder
// of its path may be a link. A folder on a share or a drive letter lies where the
// resolver of job folders puts it (the mount of the share's login, the drive's folder),
// and that place is a root as the user named it; one that is not connected is not opened.
#include <string>
#include <vector>

namespace kv {

struct AttachmentMatch {
  // The folder of the mask joined with the first matching regular file (one name, any
  // byte in it), where it lies; the slot's path unchanged when there is none.
  std::string path;
  // The same as the slot names it, for the protocol (a share as the user wrote it).
  std::string shown;
  bool found = false;
  // The matching entries (folder as named joined with name) that are symbolic links.
  std::vector<std::string> skippedLinks;
  // Why the mask's folder was not opened, for the protocol: a link on the way to it, or
  // a way out of its root, a share or drive not connected; empty when it was opened or
  // simply is not there.
  std::string folderRefused;
};

AttachmentMatch MatchAttachment(const std::string& pathWithMask, const std::vector<std::string>& roots);

}  // namespace kv
