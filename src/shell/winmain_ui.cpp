// Connects the list and mask code's dialog services to the message boxes.
#include <string>

#include "platform/unicode.h"
#include "tui/ui_hooks.h"
#include "tui/w_allg.h"
#include "tui/w_inter.h"
#include "tui/w_screen.h"

namespace kx {

void installDialogHooks() {
  UiHooks& h = uiHooks();
  h.message = [](const std::string& text) { showMessage("%s", text.c_str()); };
  h.flash = [](const std::string& text, int) { flashStatus("%s", text.c_str()); };
  h.askYes = [](const std::string& text) { return askYesNo(0, "%s", text.c_str()) == ANSWER_YES; };
  h.escPending = [] { return escapePressed(); };
  h.openNotice = [](const std::string& text) -> std::function<void()> {
    Window* w = nullptr;
    if (openStatus(&w, "%s", text.c_str()) != 0) return {};
    return [w] { closeStatus(w); };
  };
  h.progressLine = [](const std::string& line) {
    // TTY output: the window scrolls up when it is full.
    if (!currentWindow) return;
    std::string text = line + "\n";
    size_t pos = 0;
    while (pos < text.size()) putChar(decodeUtf8(text, pos));
  };
  h.bottomLine = [](const std::string& text) {
    Window* w = currentWindow;
    if (!w || w->height < 3) return;
    putText(text, 1, w->height - 2, w->width - 3, PUT_PAD);
  };
}

}  // namespace kx
