/*
 * Keeps one unowned pointer to the registered window host and works out the answer of a message
 * dialog that no window shows. The base ShowMsgDlg drops the text, type and help context and lets
 * SilentMsgDlgResult decide from the button bits.
 */
#include "foundation/UiHost.h"

namespace kv {

namespace {
UiHost* g_host = nullptr;
}  // namespace

void SetUiHost(UiHost* host) { g_host = host; }
UiHost* GetUiHost() { return g_host; }

int SilentMsgDlgResult(int buttons) {
  // Tested ahead of the scan, so No with OK (bits 1 and 2, value 6) gives kMrOk although bit 1 is
  // lower.
  if (buttons & (1 << 0)) return kMrYes;
  if (buttons & (1 << 2)) return kMrOk;
  // The result of bit 0 to 7 (bit 8, help, closes nothing).
  static constexpr int kResults[] = {kMrYes, kMrNo, kMrOk, kMrCancel, kMrAbort,
                                     kMrRetry, kMrIgnore, kMrAll};
  for (int bit = 0; bit < 8; ++bit)
    if (buttons & (1 << bit)) return kResults[bit];
  return kMrNone;
}

int UiHost::ShowMsgDlg(const std::string& text, int type, int buttons, int helpContext) {
  (void)text; (void)type; (void)helpContext;
  return SilentMsgDlgResult(buttons);
}

}  // namespace kv
