#pragma once
// The file an attachment slot of the protocol mail stands for. A slot's text is a path
// whose last part may be a mask ("%ziel%/*.log"). Whoever may write into a source or
// target folder can plant a symbolic link there, so only a regular file that is itself an
// entry of the mask's folder is taken; a link is never followed, and every matching link
// is named so that the protocol can say why it was left out.
#include <string>
#include <vector>

namespace kv {

struct AttachmentMatch {
  // The folder of the mask joined with the first matching regular file; the slot's path
  // unchanged when there is none.
  std::string path;
  bool found = false;
  // The matching entries (folder joined with name) that are symbolic links.
  std::vector<std::string> skippedLinks;
};

AttachmentMatch MatchAttachment(const std::string& pathWithMask);

}  // namespace kv
