// The line editor on a line of a text file: the text stays exactly as it
// is (TABs, trailing blanks, any length) and the cursor moves in display
// columns, over a TAB in one step, and freely beyond the end of the text.
#include <algorithm>
#include <climits>

#include "platform/unicode.h"
#include "tui/w_edit.h"
#include "tui/w_edit_internal.h"
#include "tui/w_edit_text.h"
#include "tui/w_inter.h"
#include "tui/w_screen.h"

namespace kx::edit {

namespace {

// Far enough to the right for any line anyone types.
constexpr int MAX_COLUMN = INT_MAX / 4;

bool isClick(KeyCode key) {
  return key == MOUSE_LEFT || key == MOUSE_RIGHT;
}

// Edits work_, a copy of the caller's line, and hands it back in finish whichever key ends
// editing. cursor_ and first_ are display columns, not bytes, so a handler goes through
// byteAtColumn before it touches the string. Handlers leave scrolling to run.
class TextColumnEditor {
 public:
  TextColumnEditor(int col, int row, std::string& text, int width, int capacity, EditCallback callback,
                   void* context)
      : col_(col),
        row_(row),
        text_(text),
        width_(std::max(1, width)),
        maxChars_(capacity > 1 ? capacity - 1 : INT_MAX),
        callback_(callback),
        context_(context),
        work_(text),
        original_(text) {}

  KeyCode run(int* cursorPos);

 private:
  // Without a callback the answer is 0, so run starts unscrolled and a resize does not end
  // editing. The event points at work_ because text_ keeps the old line until finish.
  int ask(int request, int direction = 0, int column = 0, int line = 0) {
    if (!callback_) return 0;
    EditEvent e;
    e.request = request;
    e.direction = direction;
    e.column = column;
    e.line = line;
    e.text = &work_;
    return callback_(context_, e);
  }
  int columns() const { return textColumns(work_); }
  // The cursor on the first column of the character it stands in.
  void snapCursor() {
    // In "a" TAB "b" the TAB covers columns 1 to 7, so a cursor on 5 goes back to 1. Behind the
    // text there is no character to snap to.
    if (cursor_ >= columns()) return;
    int start = 0;
    byteAtColumn(work_, cursor_, &start);
    cursor_ = start;
  }
  void bringCursorIntoView() {
    int first = first_;
    if (cursor_ < first) first = cursor_;
    // With a width of 10, first 0 and the cursor on 12, first becomes 3 and the cursor stands in
    // the last visible column.
    if (cursor_ - first >= width_) first = cursor_ - width_ + 1;
    if (first == first_) return;
    int delta = first - first_;
    first_ = first;
    ask(EDIT_SCROLL, delta, cursor_);
  }
  void changed() { ask(EDIT_REDRAW, 0, cursor_); }
  void type(KeyCode key);
  void moveLeft(KeyCode);
  void moveRight(KeyCode);
  void toggleInsert(KeyCode) { setInsertMode(!insertMode()); }
  void deleteHere(KeyCode);
  void deleteBefore(KeyCode);
  void deleteToEnd(KeyCode);
  void toggleRange(KeyCode) { setCharRange(charRange() == CHARS_ANY ? CHARS_TEXT : CHARS_ANY); }
  void restore(KeyCode);
  void convertCase(KeyCode key);
  // Runs the key's handler; false for a key this mode does not act on.
  bool act(KeyCode key);

  // The keys this mode acts on itself; every other key that is not typed
  // text ends editing.
  struct KeyRow {
    KeyCode key;
    void (TextColumnEditor::*run)(KeyCode key);
  };
  static const KeyRow KEYS[];
  KeyCode finish(KeyCode key, int* cursorPos) {
    setCursorShape(2);
    text_ = work_;
    if (cursorPos) *cursorPos = cursor_;
    return key;
  }

  int col_;
  int row_;
  std::string& text_;
  int width_;
  int maxChars_;
  EditCallback callback_;
  void* context_;
  std::string work_;
  std::string original_;
  int cursor_ = 0;  // display column
  int first_ = 0;   // first column shown
};

void TextColumnEditor::type(KeyCode key) {
  const std::string unit = unitForKey(key);
  const int cols = columns();
  const bool full = static_cast<int>(charCount(work_)) >= maxChars_;
  if (cursor_ >= cols) {
    if (full) return;
    // Typing behind the text fills the gap with blanks: text of 3 columns and a cursor on 6 get
    // three blanks, then the character.
    work_.append(static_cast<size_t>(cursor_ - cols), ' ');
    work_ += unit;
  } else {
    size_t at = byteAtColumn(work_, cursor_);
    if (insertMode()) {
      if (full) return;
      work_.insert(at, unit);
    } else {
      // Overwriting replaces one whole character whatever its byte length, so the character count
      // stays the same and the limit is not tested here.
      size_t end = at;
      decodeUtf8(work_, end);
      work_.replace(at, end - at, unit);
    }
  }
  // The new character starts at cursor_, so the column of the byte behind it is the next position;
  // a character two cells wide moves the cursor by two.
  cursor_ = columnOfByte(work_, byteAtColumn(work_, cursor_) + unit.size());
  changed();
}

void TextColumnEditor::moveLeft(KeyCode) {
  if (cursor_ > columns()) {
    --cursor_;
  } else if (cursor_ > 0) {
    int start = 0;
    // cursor_ - 1 lies inside the character before: with a TAB covering 1 to 7, a cursor on 8
    // looks at column 7 and lands on 1.
    byteAtColumn(work_, cursor_ - 1, &start);
    cursor_ = start;
  }
}

void TextColumnEditor::moveRight(KeyCode) {
  if (cursor_ >= columns()) {
    cursor_ = std::min(cursor_ + 1, MAX_COLUMN);
    return;
  }
  int start = 0;
  // decodeUtf8 moves end behind the character, and its cells count from start: a TAB at column 3
  // takes 5 and leads to 8.
  size_t end = byteAtColumn(work_, cursor_, &start);
  cursor_ = start + textUnitCells(decodeUtf8(work_, end), start);
}

void TextColumnEditor::deleteHere(KeyCode) {
  if (cursor_ >= columns()) return;
  size_t at = byteAtColumn(work_, cursor_);
  size_t end = at;
  decodeUtf8(work_, end);
  work_.erase(at, end - at);
  changed();
}

void TextColumnEditor::deleteBefore(KeyCode) {
  if (cursor_ > columns()) {
    --cursor_;
    return;
  }
  if (cursor_ == 0) return;
  int start = 0;
  size_t at = byteAtColumn(work_, cursor_ - 1, &start);
  size_t end = at;
  decodeUtf8(work_, end);
  work_.erase(at, end - at);
  // Erasing leaves the columns in front untouched, so start is still right even if a TAB further
  // on now has another width.
  cursor_ = start;
  changed();
}

void TextColumnEditor::deleteToEnd(KeyCode) {
  if (cursor_ >= columns()) return;
  work_.erase(byteAtColumn(work_, cursor_));
  changed();
}

void TextColumnEditor::restore(KeyCode) {
  work_ = original_;
  // The old column may fall inside a character of the restored text.
  snapCursor();
  changed();
}

void TextColumnEditor::convertCase(KeyCode key) {
  convertTextCase(work_, key == CTRL_F1);
  changed();
}

const TextColumnEditor::KeyRow TextColumnEditor::KEYS[] = {
    {LEFT, &TextColumnEditor::moveLeft},
    {RIGHT, &TextColumnEditor::moveRight},
    {INS, &TextColumnEditor::toggleInsert},
    {DEL, &TextColumnEditor::deleteHere},
    {KEY_BACKSPACE, &TextColumnEditor::deleteBefore},
    {CTRL_E, &TextColumnEditor::deleteToEnd},
    {ALT_V, &TextColumnEditor::toggleRange},
    {F9, &TextColumnEditor::restore},
    {CTRL_F1, &TextColumnEditor::convertCase},
    {CTRL_F2, &TextColumnEditor::convertCase},
};

bool TextColumnEditor::act(KeyCode key) {
  for (const KeyRow& row : KEYS) {
    if (row.key != key) continue;
    (this->*row.run)(key);
    return true;
  }
  return false;
}

KeyCode TextColumnEditor::run(int* cursorPos) {
  cursor_ = cursorPos ? std::clamp(*cursorPos, 0, MAX_COLUMN) : 0;
  snapCursor();
  first_ = std::max(0, ask(EDIT_GET_OFFSET));
  setCursorShape(insertMode() ? 1 : 0);
  for (;;) {
    bringCursorIntoView();
    setCursor(col_ + cursor_ - first_, row_);
    ask(EDIT_STATUS, 0, cursor_);
    KeyCode key = readKey();
    // A changed console size arrives as KEY_SHIFT_CHANGE as well, so the callback is asked; a
    // nonzero answer ends editing with this key.
    if (key == KEY_SHIFT_CHANGE) {
      if (ask(EDIT_RESIZED) != 0) return finish(key, cursorPos);
      continue;
    }
    if (keyEmulation == 1 && key == CTRL_S) key = LEFT;
    if (keyEmulation == 1 && key == CTRL_D) key = RIGHT;
    const bool character = ((key >= 1 && key <= 255) || key >= KEY_UNICODE_BASE) && key != KEY_ENTER &&
                           key != KEY_ESC && key != KEY_TAB && key != KEY_BACKSPACE;
    if (character && isAcceptedChar(key)) {
      type(key);
      continue;
    }
    if (character && key >= 32) continue;  // outside the range in force: not typed
    if (act(key)) continue;
    // The column counts from the window's left edge, the line is one more than the distance from
    // its top: window row 4 and mouse row 6 give 3. The click then ends editing.
    if (isClick(key) && currentWindow) {
      ask(EDIT_CLICK, 0, mouseCol - currentWindow->col, mouseRow - currentWindow->row + 1);
    }
    return finish(key, cursorPos);
  }
}

}  // namespace

KeyCode editTextColumns(int col, int row, std::string& text, int visibleWidth, int capacity, unsigned,
                        int* cursorPos, EditCallback callback, void* context) {
  TextColumnEditor editor(col, row, text, visibleWidth, capacity, callback, context);
  return editor.run(cursorPos);
}

}  // namespace kx::edit
