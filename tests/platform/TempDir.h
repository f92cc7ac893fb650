#pragma once
// A temporary folder for one test, removed with everything in it afterwards.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kv::test {

class TempDir {
 public:
  // Below the temp folder, or below another folder (a second file system, say).
  explicit TempDir(const std::string& parent = std::filesystem::temp_directory_path().string()) {
    std::string tmpl = parent + "/kvtest-XXXXXX";
    char* p = ::mkdtemp(tmpl.data());
    root_ = p ? p : "";
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(root_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Root() const { return root_; }
  std::string Path(const std::string& rel) const { return rel.empty() ? root_ : root_ + "/" + rel; }
  bool MakeDir(const std::string& rel) const { return ::mkdir(Path(rel).c_str(), 0700) == 0; }
  void ChmodDir(const std::string& rel, mode_t mode) const { ::chmod(Path(rel).c_str(), mode); }

 private:
  std::string root_;
};

}  // namespace kv::test
