#pragma once
// Log off, restart and shut down (the end-of-run system command): through loginctl and
// systemctl. True when the request was accepted (the tool ended with status 0).
namespace kv {

// 0 log off, 1 shut down, 2 restart.
bool ExitWindowsMode(int mode);
bool WinLogoff();
bool WinShutdown();
bool WinReboot();

}  // namespace kv
