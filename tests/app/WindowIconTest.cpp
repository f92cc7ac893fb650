// The windows carry the program's own icon, drawn from its SVG: the SVG plugin is there,
// and a missing or unreadable icon file leaves Qt's icon and says so.
#include "app/WindowIcon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "platform/FileIo.h"
#include "platform/TempDir.h"

namespace kv {
namespace {

TEST(WindowIcon, TheProgramsSvgBecomesTheIconOfEveryWindow) {
  test::TempDir tmp;
  ASSERT_TRUE(WriteFileAtomic(tmp.Path("kaputt.svg"), "<svg nicht"));
  const struct {
    const char* name;
    std::string file;
    bool set;
  } rows[] = {
      {"the program's icon", std::string(std::getenv("KV_SOURCE_DIR")) + "/dist/karveno.svg", true},
      {"a missing file", tmp.Path("fehlt.svg"), false},
      {"a file that is no picture", tmp.Path("kaputt.svg"), false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    QApplication::setWindowIcon(QIcon());
    EXPECT_EQ(SetProgramWindowIcon(r.file), r.set);
    QWidget window;
    EXPECT_EQ(!window.windowIcon().pixmap(32, 32).isNull(), r.set);
  }
  QApplication::setWindowIcon(QIcon());
}

}  // namespace
}  // namespace kv
