/*
 * Keeps the screen as two equally large cell arrays: callers write through the pointer from
 * buffer(), and show() copies a range of it to shown_, so a test can tell what was drawn from what
 * was put out. Input is a queue that the push functions fill at the back and pollEvent() empties
 * from the front. A resize takes two steps: resizeTerminal() only records the new size, and
 * updateSize() applies it and blanks both arrays.
 */
#include "platform/testing/memory_console.h"

#include <algorithm>

#include "platform/unicode.h"

namespace kx {

MemoryConsole::MemoryConsole(int cols, int rows)
    : cols_(cols),
      rows_(rows),
      pendingCols_(cols),
      pendingRows_(rows),
      buffer_(static_cast<size_t>(cols * rows)),
      shown_(static_cast<size_t>(cols * rows)) {}

bool MemoryConsole::requestSize(int cols, int rows) {
  resizeTerminal(cols, rows);
  return updateSize();
}

// Returns true only if the size changed. The old cells are dropped, and a pointer taken from
// buffer() before the change must be fetched again, since assign() may move the storage.
bool MemoryConsole::updateSize() {
  if (pendingCols_ == cols_ && pendingRows_ == rows_) return false;
  cols_ = pendingCols_;
  rows_ = pendingRows_;
  buffer_.assign(static_cast<size_t>(cols_ * rows_), Cell{});
  shown_.assign(static_cast<size_t>(cols_ * rows_), Cell{});
  // Going from 80 to 40 columns moves a cursor in column 60 to column 39, the last one.
  cursorCol_ = std::min(cursorCol_, cols_ - 1);
  cursorRow_ = std::min(cursorRow_, rows_ - 1);
  return true;
}

// Reading clears the flag; updateSize() leaves it alone.
bool MemoryConsole::takeResizePending() {
  bool pending = resizePending_;
  resizePending_ = false;
  return pending;
}

void MemoryConsole::resizeTerminal(int cols, int rows) {
  pendingCols_ = cols;
  pendingRows_ = rows;
  resizePending_ = true;
}

// Clips the range to the screen: offset -3 with count 10 becomes offset 0 with count 7. showCalls
// also counts calls that copy nothing, shownCells only the cells copied.
void MemoryConsole::show(int offset, int count) {
  ++showCalls;
  int total = cols_ * rows_;
  if (offset < 0) {
    count += offset;
    offset = 0;
  }
  if (offset >= total || count <= 0) return;
  count = std::min(count, total - offset);
  std::copy_n(buffer_.begin() + offset, count, shown_.begin() + offset);
  shownCells += count;
}

void MemoryConsole::setCursorPos(int col, int row) {
  cursorCol_ = col;
  cursorRow_ = row;
}

void MemoryConsole::cursorPos(int& col, int& row) const {
  col = cursorCol_;
  row = cursorRow_;
}

void MemoryConsole::beep(int frequencyHz, int durationMs) { beeps.push_back({frequencyHz, durationMs}); }

bool MemoryConsole::pollEvent(InputEvent& event) {
  if (input_.empty()) return false;
  event = input_.front();
  input_.pop_front();
  // The modifier state changes when the event is taken, not when it is pushed, so shiftState()
  // follows the order of the script.
  if (event.type == InputEvent::Type::Modifiers) {
    ctrlDown = event.ctrl;
    altDown = event.alt;
  }
  return true;
}

// Does not wait: an empty queue gives false at once.
bool MemoryConsole::waitEvent(InputEvent& event, int /*timeoutMs*/) { return pollEvent(event); }

bool MemoryConsole::shiftState(bool& ctrl, bool& alt) {
  ctrl = ctrlDown;
  alt = altDown;
  return reportsShiftState;
}

static std::string rowText(const std::vector<Cell>& cells, int cols, int row) {
  std::string out;
  for (int c = 0; c < cols; ++c) {
    char32_t ch = cells[static_cast<size_t>(row * cols + c)].ch;
    if (ch == 0) ch = U' ';
    appendUtf8(out, ch);
  }
  return out;
}

std::string MemoryConsole::shownRow(int row) const { return rowText(shown_, cols_, row); }
std::string MemoryConsole::bufferRow(int row) const { return rowText(buffer_, cols_, row); }

void MemoryConsole::pushKey(KeyCode key) {
  InputEvent e;
  e.type = InputEvent::Type::Key;
  e.key = key;
  input_.push_back(e);
}

void MemoryConsole::pushKeys(std::initializer_list<KeyCode> keys) {
  for (KeyCode k : keys) pushKey(k);
}

// Euro sign, bytes E2 82 AC: 0x02, then 0x82, then 0x20AC. That is above 0xFF, so KEY_UNICODE_BASE
// is added; é (0xE9) stays a plain key code.
void MemoryConsole::pushText(const std::string& utf8) {
  size_t i = 0;
  while (i < utf8.size()) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    char32_t ch = b;
    size_t len = 1;
    if (b >= 0xF0) {
      ch = b & 0x07;
      len = 4;
    } else if (b >= 0xE0) {
      ch = b & 0x0F;
      len = 3;
    } else if (b >= 0xC0) {
      ch = b & 0x1F;
      len = 2;
    }
    // A sequence cut off by the end of the text is built from the bytes present.
    for (size_t k = 1; k < len && i + k < utf8.size(); ++k)
      ch = (ch << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += len;
    pushKey(ch <= 0xFF ? static_cast<KeyCode>(ch) : KEY_UNICODE_BASE + static_cast<KeyCode>(ch));
  }
}

void MemoryConsole::pushMouse(int col, int row, unsigned buttons) {
  InputEvent e;
  e.type = InputEvent::Type::Mouse;
  e.mouse.col = col;
  e.mouse.row = row;
  e.mouse.buttons = buttons;
  input_.push_back(e);
}

void MemoryConsole::pushModifiers(bool ctrl, bool alt) {
  InputEvent e;
  e.type = InputEvent::Type::Modifiers;
  e.ctrl = ctrl;
  e.alt = alt;
  input_.push_back(e);
}

}  // namespace kx
