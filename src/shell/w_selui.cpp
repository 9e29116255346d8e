/*
 * Adapts the text-mode dialogs to the plain functions that the file operations receive as hooks.
 * The counters share one window slot, so texts appear only between loopOpenCounters and
 * loopCloseCounters.
 */
#include "shell/w_selui.h"

#include "tui/w_allg.h"
#include "tui/w_edit.h"
#include "tui/w_inter.h"
#include "tui/w_screen.h"

namespace kx {

// The text goes in as an argument, so a percent sign in a file name is not read as a format.
void loopMessage(const std::string& text) {
  showMessage("%s", text.c_str());
}

int loopAsk(const std::string& question, bool defaultYes) {
  return askYesNo(defaultYes ? 1 : 0, "%s", question.c_str());
}

bool loopEditBottomLine(const std::string& prompt, std::string& text, int maxChars) {
  KeyCode key = promptLine(text, prompt.c_str(), 1, screenRows, screenCols, maxChars + 1, 0);
  return key == KEY_ENTER;
}

bool loopEscPending() {
  return escapePressed();
}

namespace {
Window* g_counters = nullptr;
}  // namespace

void loopOpenCounters() {
  if (g_counters) return;
  // Centred: 80 columns and 25 rows give column 20, row 10.
  openWindow(&g_counters, (screenCols - 42) / 2 + 1, screenRows / 2 - 2, 42, 4, slotAttr(COLOR_MESSAGE),
             slotAttr(COLOR_MESSAGE), WIN_DOUBLE | WIN_CLEAR | WIN_SHADOW, nullptr);
}

void loopShowCounter(int row, const std::string& text) {
  if (!g_counters) return;
  Window* previous = currentWindow;
  selectWindow(g_counters);
  putText(text, 1, row, 39, PUT_PAD);
  if (previous) selectWindow(previous);
}

void loopCloseCounters() {
  closeWindowSlot(&g_counters);
}

}  // namespace kx
