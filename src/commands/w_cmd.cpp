/*
 * Keeps typed commands in a deque and lets the user pick one in a window. The selection loop draws
 * the entries, reads a key and moves an index or changes the history until a key ends it. The
 * window is then closed and the picked entry is edited in place, so the history itself holds the
 * edited text.
 */
#include "commands/w_cmd.h"

#include "tui/w_edit.h"
#include "tui/w_inter.h"
#include "tui/w_screen.h"

namespace kx {

void CommandHistory::create() {
  if (created_) return;
  created_ = true;
  entries_.assign(1, std::string());
}

void CommandHistory::add(const std::string& command) {
  std::string text = command.substr(0, COMMAND_TYPED_LIMIT);
  // Without an earlier create(), the first add overwrites the blank entry, so one command gives
  // one entry. clear() leaves the flag set, so later texts are simply appended.
  if (!created_) {
    create();
    entries_.back() = text;
  } else {
    if (entries_.size() >= HISTORY_ENTRIES) entries_.pop_front();
    entries_.push_back(text);
  }
  ++count_;
}

void CommandHistory::clear() {
  entries_.clear();
  count_ = 0;
}

CommandHistory& commandHistory() {
  static CommandHistory history;
  return history;
}

namespace {

void drawEntries(const CommandHistory& history, size_t current, int visibleRows) {
  const size_t n = history.entries().size();
  // The current entry stays on the page: the page ends with it when the
  // history is longer than the window.
  size_t first = current + 1 > static_cast<size_t>(visibleRows) ? current + 1 - visibleRows : 0;
  for (int row = 1; row <= visibleRows; ++row) {
    // With 10 rows and current 14, first is 5 and row 10 shows index 14.
    size_t index = first + static_cast<size_t>(row - 1);
    std::string text = index < n ? history.entries()[index] : std::string();
    // The current entry in the colour of the current file.
    currentWindow->textAttr = index == current ? slotAttr(COLOR_CURRENT) : slotAttr(COLOR_NORMAL);
    putText(text, 1, row, COMMAND_TYPED_LIMIT - 1, PUT_PAD);
  }
  currentWindow->textAttr = slotAttr(COLOR_NORMAL);
}

}  // namespace

std::optional<std::string> selectFromHistory(CommandHistory& history) {
  history.create();
  // Tests the number of adds, because create() leaves a blank entry even when nothing was typed.
  if (history.count() < 1) return std::nullopt;
  Window* window = nullptr;
  if (openWindow(&window, 2, 3, screenCols - 2, screenRows - 3, slotAttr(COLOR_NORMAL),
                 slotAttr(COLOR_NORMAL), WIN_SINGLE | WIN_CLEAR, " Kommando selektieren ") != 0)
    return std::nullopt;
  const int visibleRows = screenRows - 5;
  size_t current = history.entries().empty() ? 0 : history.entries().size() - 1;
  bool taken = false;
  for (;;) {
    drawEntries(history, current, visibleRows);
    refreshScreen();
    KeyCode key = readKey();
    if (key == KEY_ESC) break;
    // After Del the list is empty: only Down and Esc act here, and the steps below can rely on at
    // least one entry.
    if (history.entries().empty()) {
      if (key == DOWN) {
        history.add();
        current = 0;
        taken = true;
        break;
      }
      continue;
    }
    if (key == KEY_ENTER) {
      taken = true;
      break;
    }
    if (key == UP && current > 0) --current;
    if (key == DOWN) {
      if (current + 1 < history.entries().size()) {
        ++current;
      } else {
        history.add();
        // Taken from the size after the add: with twenty held the oldest went, so the new entry is
        // at 19.
        current = history.entries().size() - 1;
        taken = true;
        break;
      }
    }
    if (key == DEL) {
      history.clear();
      current = 0;
    }
  }
  closeWindowSlot(&window);
  if (!taken || current >= history.entries().size()) return std::nullopt;
  std::string& entry = history.entries()[current];
  KeyCode key = promptLine(entry, "Befehl :", 1, screenRows, screenCols, COMMAND_TYPED_LIMIT + 1, 0);
  if (key != KEY_ENTER) return std::nullopt;
  return entry;
}

}  // namespace kx
