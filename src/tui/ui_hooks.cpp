/*
 * Passes each request to the function installed in one shared UiHooks object, or falls back when
 * there is none. UiNotice keeps the closing function it gets and calls it on destruction.
 */
#include "tui/ui_hooks.h"

namespace kx {

UiHooks& uiHooks() {
  static UiHooks hooks;
  return hooks;
}

void uiMessage(const std::string& text) {
  if (uiHooks().message) uiHooks().message(text);
}

void uiFlash(const std::string& text, int ms) {
  if (uiHooks().flash) {
    uiHooks().flash(text, ms);
    return;
  }
  // Without a flash service the text goes to the message service, which waits for a key.
  uiMessage(text);
}

bool uiAskYes(const std::string& text) {
  return uiHooks().askYes ? uiHooks().askYes(text) : false;
}

bool uiEscPending() {
  return uiHooks().escPending ? uiHooks().escPending() : false;
}

void uiProgressLine(const std::string& line) {
  if (uiHooks().progressLine) uiHooks().progressLine(line);
}

void uiBottomLine(const std::string& text) {
  if (uiHooks().bottomLine) uiHooks().bottomLine(text);
}

UiNotice::UiNotice(const std::string& text) {
  if (uiHooks().openNotice) close_ = uiHooks().openNotice(text);
}

UiNotice::~UiNotice() {
  if (close_) close_();
}

}  // namespace kx
