#pragma once
// The program's own icon for its windows (the window manager's _NET_WM_ICON), so that
// task bars that do not map the window class to the menu entry still show it.
#include <string>

namespace kv {

// Sets the application's window icon from the icon file (the program's SVG,
// ProgramIconPath: installed, or beside the program in the build tree). False when the
// file is missing or cannot be drawn (no SVG plugin); the windows then keep Qt's icon.
[[nodiscard]] bool SetProgramWindowIcon(const std::string& iconFile);

}  // namespace kv
