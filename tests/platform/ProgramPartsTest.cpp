#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TempDir.h"
#include "platform/ProgramParts.h"

namespace kv {
namespace {

// The parts of an installed program come from lib/karveno of its prefix and its
// documents from share/doc/karveno, its icon from share/icons; a program without lib/karveno (the build tree, a
// portable copy) has both beside it.
TEST(ProgramParts, InstalledPrefixOrTheProgramsOwnFolder) {
  test::TempDir dir;
  const std::string prefix = dir.Path("usr");
  std::filesystem::create_directories(prefix + "/bin");
  std::filesystem::create_directories(prefix + "/lib/karveno");
  std::filesystem::create_directories(dir.Path("build/app"));
  std::filesystem::create_directories(dir.Path("portable"));
  const struct {
    const char* name;
    std::string program;
    std::string parts;
    std::string documents;
    std::string icon;
  } cases[] = {
      {"installed", prefix + "/bin/karveno", prefix + "/lib/karveno", prefix + "/share/doc/karveno",
       prefix + "/share/icons/hicolor/scalable/apps/karveno.svg"},
      {"build tree", dir.Path("build/app/karveno"), dir.Path("build/app"), dir.Path("build/app"),
       dir.Path("build/app/karveno.svg")},
      {"portable copy", dir.Path("portable/karveno"), dir.Path("portable"), dir.Path("portable"),
       dir.Path("portable/karveno.svg")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProgramPartsDirFor(c.program), c.parts) << c.name;
    EXPECT_EQ(ProgramDocumentsDirFor(c.program), c.documents) << c.name;
    EXPECT_EQ(ProgramIconPathFor(c.program), c.icon) << c.name;
  }
}

TEST(ProgramParts, ARunningProgramWithoutAnInstallHasThemBesideIt) {
  EXPECT_EQ(ProgramPartPath("karveno-window.so"),
            std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/karveno-window.so");
}

}  // namespace
}  // namespace kv
