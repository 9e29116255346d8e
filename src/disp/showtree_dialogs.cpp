/*
 * Lets long tree work be broken off with Esc and limits how often its windows are redrawn. The key
 * state is shared by all TreeWorkDialogs objects: escapePending stores a key other than Esc, and
 * takeHeldTreeKey hands it over once.
 */
#include "disp/showtree_dialogs.h"

#include "platform/system.h"
#include "tui/w_inter.h"

namespace kx {

namespace {

KeyCode g_heldKey = 0;
uint64_t g_lastKeyLook = 0;

// The terminal need not see every count: one line every 50 ms.
class ThrottledWindow final : public ProgressWindow {
 public:
  explicit ThrottledWindow(std::unique_ptr<ProgressWindow> window) : window_(std::move(window)) {}
  void setLine(int row, const std::string& text) override {
    uint64_t now = nowMs();
    // Text arriving too soon is dropped, not queued: of calls at 1000, 1030 and 1060 ms, the first
    // and third get through.
    if (now - lastShown_ < 50) return;
    lastShown_ = now;
    window_->setLine(row, text);
  }

 private:
  std::unique_ptr<ProgressWindow> window_;
  uint64_t lastShown_ = 0;
};

}  // namespace

KeyCode takeHeldTreeKey() {
  KeyCode held = g_heldKey;
  g_heldKey = 0;
  return held;
}

bool TreeWorkDialogs::escapePending() {
  uint64_t now = nowMs();
  if (now - g_lastKeyLook < 20) return false;
  g_lastKeyLook = now;
  // While a key is held no other is polled, so typed-ahead input keeps its order.
  if (g_heldKey != 0) return false;
  KeyCode key = pollKey();
  if (key == KEY_ESC) return true;
  g_heldKey = key;  // typed ahead: the tree window reads it next
  return false;
}

std::unique_ptr<ProgressWindow> TreeWorkDialogs::openProgress(const std::string& title, int width,
                                                              int lines) {
  return std::make_unique<ThrottledWindow>(base_.openProgress(title, width, lines));
}

std::unique_ptr<ProgressWindow> TreeWorkDialogs::openNotice(const std::string& text) {
  return std::make_unique<ThrottledWindow>(base_.openNotice(text));
}

}  // namespace kx
