#pragma once
// A job's folders on shares and drive letters during a run: where the file system has
// them, and how the user wrote them. The passes work on the local paths; the lines the
// user reads show the share or drive as the job names it.
#include <string>
#include <vector>

namespace kv {

class FolderPlaces {
 public:
  // The local path of a job folder (ResolveUserFolder, platform/JobFolders.h; a
  // relative one below the current folder); the share or drive it lies on is
  // remembered for Shown. A share that is not mounted and a drive without link stay as
  // written (NamesShareOrDrive then says so).
  std::string Local(const std::string& text);
  // A path below a remembered share or drive as the user wrote it ("//host/share/dir/"
  // for a folder of that share's mount); any other path as it is.
  std::string Shown(const std::string& path) const;
  void Clear() { places_.clear(); }

 private:
  struct Place {
    std::string folder;  // the mount point or the drive's folder, without trailing "/"
    std::string named;   // the user's text of the share or drive
    char separator;      // the one the user wrote between its folders
  };
  std::vector<Place> places_;
};

}  // namespace kv
