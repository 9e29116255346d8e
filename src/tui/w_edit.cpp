// The line editor. The text is edited as a sequence of characters, each
// kept with its original bytes, so a name with bytes that are not UTF-8
// comes back unchanged unless the user edits those very characters.
#include "tui/w_edit.h"

#include <algorithm>
#include <vector>

#include "platform/unicode.h"
#include "tui/w_edit_internal.h"
#include "tui/w_inter.h"
#include "tui/w_screen.h"

namespace kx {

namespace {

// Shared by all edits, not kept per field: what setCharRange or Alt-V sets stays in force for
// later editLine calls until it is set again.
int g_range = CHARS_TEXT;
bool g_insert = false;

using Chars = std::vector<std::string>;

// Relies on decodeUtf8 moving pos past the bytes it read. The unit is cut from the source text
// rather than re-encoded, so joinChars gives back the same bytes.
Chars splitChars(const std::string& text) {
  Chars out;
  for (size_t pos = 0; pos < text.size();) {
    size_t start = pos;
    decodeUtf8(text, pos);
    out.emplace_back(text.substr(start, pos - start));
  }
  return out;
}

std::string joinChars(const Chars& chars) {
  std::string out;
  for (const std::string& c : chars) out += c;
  return out;
}

char32_t glyphOf(const std::string& unit) {
  size_t pos = 0;
  return decodeUtf8(unit, pos);
}

int cellsOf(const std::string& unit) {
  return charWidth(glyphOf(unit));
}

// A unit that is a valid UTF-8 character (not a stray byte kept as it is).
bool isValidUnit(const std::string& unit) {
  std::string again;
  appendUtf8(again, glyphOf(unit));
  return again == unit;
}

// In Latin-1 a capital lies 32 below its small letter, so ä (0xE4) becomes Ä (0xC4). 0xF7 is the
// division sign, and ß (0xDF) and ÿ (0xFF) have no capital in this block, so all three stay.
char32_t toUpperLatin(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  return c;
}

// The mirror of toUpperLatin; 0xD7 is the multiplication sign and stays.
char32_t toLowerLatin(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  return c;
}

// Units are replaced one for one, so the number of characters and any cursor index stay valid.
// Units that are not valid UTF-8 are skipped, because re-encoding them would change their bytes.
void convertCase(Chars& chars, bool upper) {
  for (std::string& unit : chars) {
    if (!isValidUnit(unit)) continue;
    char32_t c = glyphOf(unit);
    char32_t converted = upper ? toUpperLatin(c) : toLowerLatin(c);
    if (converted == c) continue;
    unit.clear();
    appendUtf8(unit, converted);
  }
}

bool isListClick(KeyCode key) {
  return key == MOUSE_LEFT || key == MOUSE_RIGHT;
}

// The keys act() carries out, apart from Backspace, which endsOn() and run() test separately. A
// key added here needs a case in act() as well, or it is swallowed without effect.
bool isEditingKey(KeyCode key) {
  switch (key) {
    case LEFT:
    case RIGHT:
    case HOME:
    case END:
    case INS:
    case DEL:
    case CTRL_E:
    case ALT_D:
    case ALT_V:
    case F9:
    case CTRL_F1:
    case CTRL_F2:
      return true;
    default:
      return false;
  }
}

// The text editor handles these itself, so in its line they end editing.
bool editorHandlesKey(KeyCode key) {
  return key == HOME || key == END || key == ALT_D;
}

// One editing session. chars_ is the working copy, and changed() and finish() write it back to the
// caller's string. cursor_ and first_ index characters, not bytes or cells; after
// bringCursorIntoView() first_ is never right of cursor_.
class LineEditor {
 public:
  LineEditor(int col, int row, std::string& text, int visibleWidth, int capacity, unsigned flags,
             EditCallback callback, void* context)
      : col_(col),
        row_(row),
        text_(text),
        width_(std::max(1, visibleWidth)),
        maxChars_(std::max(0, capacity - 1)),
        flags_(flags),
        editorMode_((flags & EDIT_EDITOR_LINE) != 0),
        callback_(callback),
        context_(context),
        original_(text) {}

  KeyCode run(int* cursorPos);

 private:
  int len() const { return static_cast<int>(chars_.size()); }
  // Answers 0 outside editor-line mode or without a callback, so the other methods can ask without
  // checking first. The text handed over with EDIT_REDRAW is a local string and is gone once the
  // callback returns.
  int ask(int request, int direction = 0, int column = 0, int line = 0) {
    if (!editorMode_ || !callback_) return 0;
    EditEvent e;
    e.request = request;
    e.direction = direction;
    e.column = column;
    e.line = line;
    std::string current;
    if (request == EDIT_REDRAW) {
      current = joinChars(chars_);
      e.text = &current;
    }
    return callback_(context_, e);
  }
  // Blanks up to the full capacity let the cursor move beyond the end of the real text; finish()
  // takes them off again.
  void padEditorLine() {
    while (len() < maxChars_) chars_.emplace_back(" ");
  }
  int cellsBetween(int from, int to) const {
    int cells = 0;
    for (int i = from; i < to && i < len(); ++i) cells += cellsOf(chars_[static_cast<size_t>(i)]);
    return cells;
  }
  void scrollBy(int direction) {
    first_ += direction;
    ask(EDIT_SCROLL, direction, cursor_);
  }
  void bringCursorIntoView();
  void draw();
  KeyCode finish(KeyCode key, int* cursorPos);
  void typeChar(KeyCode key, bool firstKey);
  // The caller's string follows each change at once, so leaving with Esc does not bring the old
  // text back. F9 does, or the caller keeps its own copy.
  void changed() {
    text_ = joinChars(chars_);
    ask(EDIT_REDRAW);
  }
  // Returns true when the key ended editing.
  bool endsOn(KeyCode key) const;
  void act(KeyCode key);

  int col_;
  int row_;
  std::string& text_;
  int width_;
  int maxChars_;
  unsigned flags_;
  bool editorMode_;
  EditCallback callback_;
  void* context_;
  std::string original_;
  Chars chars_;
  int cursor_ = 0;
  int first_ = 0;
};

// Scrolls one character at a time, so the callback hears of each step. With a field of 10 cells,
// ten narrow characters and the cursor behind the last, 10 + 1 exceeds 10 and first_ moves from 0
// to 1. The test first_ < cursor_ ends the loop even if a single character is wider than the
// field.
void LineEditor::bringCursorIntoView() {
  while (cursor_ < first_) scrollBy(-1);
  // Behind the last character the cursor still needs a cell of its own.
  int cursorCells = cursor_ < len() ? std::max(1, cellsOf(chars_[static_cast<size_t>(cursor_)])) : 1;
  while (first_ < cursor_ && cellsBetween(first_, cursor_) + cursorCells > width_) scrollBy(+1);
}

void LineEditor::draw() {
  bool inBlock = editorMode_ && ask(EDIT_IN_BLOCK) != 0;
  if (editorMode_ && !inBlock && callback_) return;  // the editor draws its own line
  std::string slice;
  int cells = 0;
  for (int i = first_; i < len(); ++i) {
    const std::string& unit = chars_[static_cast<size_t>(i)];
    int w = cellsOf(unit);
    // A wide character that would cross the right edge is left out whole: with 4 of 5 cells used,
    // a two-cell character is dropped and one blank fills the field.
    if (cells + w > width_) break;
    slice += unit;
    cells += w;
  }
  slice.append(static_cast<size_t>(width_ - cells), ' ');
  Window* w = currentWindow;
  // The block colour is set on the window only for this one output, so the old attribute has to
  // come back afterwards.
  uint8_t saved = w ? w->textAttr : 0;
  if (w && inBlock) w->textAttr = colorSlots[COLOR_CURRENT];
  putText(slice, col_, row_, width_ - 1, PUT_PAD);
  if (w) w->textAttr = saved;
}

// In editor-line mode this removes typed trailing blanks along with the padding. The cursor is
// reported unclamped: for "ab" padded to 10 characters it can be 7 although the text has 2.
KeyCode LineEditor::finish(KeyCode key, int* cursorPos) {
  setCursorShape(2);
  if (editorMode_) {
    while (!chars_.empty() && chars_.back() == " ") chars_.pop_back();
  }
  text_ = joinChars(chars_);
  if (cursorPos) *cursorPos = cursor_;
  return key;
}

void LineEditor::typeChar(KeyCode key, bool firstKey) {
  // The first key typed replaces a preset text, as in a form field. Editor lines and
  // EDIT_KEEP_PRESET fields are edited in place.
  if (firstKey && !(flags_ & EDIT_KEEP_PRESET) && !editorMode_) {
    chars_.clear();
    cursor_ = 0;
    first_ = 0;
  }
  std::string unit = edit::unitForKey(key);
  if (g_insert) {
    if (editorMode_ && len() >= maxChars_ && !chars_.empty() && chars_.back() == " ") chars_.pop_back();
    if (len() >= maxChars_) return;
    chars_.insert(chars_.begin() + cursor_, unit);
    ++cursor_;
  } else {
    // Overwriting stops at the capacity too, even where a preset text is longer than that.
    if (cursor_ >= maxChars_) return;
    if (cursor_ < len()) {
      chars_[static_cast<size_t>(cursor_)] = unit;
    } else {
      chars_.push_back(unit);
    }
    ++cursor_;
  }
  changed();
}

// The order matters: editing keys and Backspace are decided before the general test for control
// and function codes, which would otherwise let the movement flags end editing on them.
bool LineEditor::endsOn(KeyCode key) const {
  if (key == KEY_ENTER || key == KEY_ESC) return true;
  if (isListClick(key)) return editorMode_ || (flags_ & (EDIT_END_EDIT_KEYS | EDIT_END_CLICKS));
  if (isEditingKey(key)) {
    if (flags_ & EDIT_END_EDIT_KEYS) return true;
    if ((flags_ & EDIT_END_EDIT_KEYS_WHEN_EMPTY) && chars_.empty()) return true;
    if ((key == F9 || key == CTRL_F1 || key == CTRL_F2) && (flags_ & EDIT_END_SHIFT)) return true;
    return editorMode_ && editorHandlesKey(key);
  }
  if (key == KEY_BACKSPACE) return false;
  if (key == UP && (flags_ & EDIT_END_UP)) return true;
  if (key == KEY_TAB || key == SHIFT_TAB || key >= 256 || key <= 31) {
    // Typed characters above U+00FF also have codes above 255; the isAcceptedChar test keeps them
    // from being taken for function keys.
    return (flags_ & (EDIT_EDITOR_LINE | EDIT_END_TAB | EDIT_END_MOVES)) != 0 && !isAcceptedChar(key);
  }
  return false;
}

void LineEditor::act(KeyCode key) {
  switch (key) {
    case LEFT:
      if (cursor_ > 0) --cursor_;
      return;
    case RIGHT:
      if (cursor_ < len()) ++cursor_;
      return;
    case HOME:
      cursor_ = 0;
      return;
    case END:
      cursor_ = len();
      return;
    case INS:
      setInsertMode(!g_insert);
      return;
    case DEL:
      if (cursor_ < len()) {
        chars_.erase(chars_.begin() + cursor_);
        changed();
      }
      return;
    case KEY_BACKSPACE:
      if (cursor_ > 0) {
        chars_.erase(chars_.begin() + cursor_ - 1);
        --cursor_;
        changed();
      }
      return;
    case CTRL_E:
      chars_.erase(chars_.begin() + cursor_, chars_.end());
      changed();
      return;
    case ALT_D:
      chars_.clear();
      cursor_ = 0;
      changed();
      return;
    case ALT_V:
      // From digits this goes to any, and the next press then goes to text.
      g_range = g_range == CHARS_ANY ? CHARS_TEXT : CHARS_ANY;
      return;
    case F9:
      chars_ = splitChars(original_);
      if (editorMode_) padEditorLine();
      // The restored text may be shorter than the edited one, so the cursor is pulled back to its
      // end.
      cursor_ = std::min(cursor_, len());
      changed();
      return;
    case CTRL_F1:
    case CTRL_F2:
      convertCase(chars_, key == CTRL_F1);
      changed();
      return;
    default:
      return;
  }
}

KeyCode LineEditor::run(int* cursorPos) {
  chars_ = splitChars(text_);
  if (editorMode_) padEditorLine();
  // The start values are numbers, not single bits: 5 contains the bit of 4, so the masked value is
  // compared as a whole. Any other value, such as the 2 in flags 34, leaves the cursor at 0.
  unsigned start = flags_ & EDIT_START_MASK;
  if (start == EDIT_START_END) {
    cursor_ = len();
  } else if (start == EDIT_START_STORED && cursorPos) {
    cursor_ = std::clamp(*cursorPos, 0, len());
  }
  // The view's own offset is taken over, but limited so that the line never starts right of the
  // cursor.
  if (editorMode_) first_ = std::clamp(ask(EDIT_GET_OFFSET), 0, cursor_);
  setCursorShape(g_insert ? 1 : 0);
  bool firstKey = true;
  for (;;) {
    // Scrolling comes first because both the drawing and the cursor column depend on first_. The
    // column is counted in cells, since wide characters make it differ from the index.
    bringCursorIntoView();
    draw();
    setCursor(col_ + cellsBetween(first_, cursor_), row_);
    ask(EDIT_STATUS, 0, cursor_);
    KeyCode key = readKey();
    // A change of the shift keys is no typed key: it either ends editing by flag or is dropped
    // without using up the first-key state.
    if (key == KEY_SHIFT_CHANGE) {
      if (flags_ & (EDIT_END_EDIT_KEYS | EDIT_END_SHIFT)) return finish(key, cursorPos);
      continue;
    }
    // Under CHARS_DIGITS an 'a' is dropped here, and a following '5' still replaces the preset
    // text.
    bool refusedChar = ((key >= 1 && key <= 255) || key >= KEY_UNICODE_BASE) && key != KEY_ENTER &&
                       key != KEY_ESC && key != KEY_TAB && key != KEY_BACKSPACE && !isAcceptedChar(key);
    if (refusedChar) continue;  // not typed into the text: the next key is still the first
    // A cursor or editing key uses up the first-key state as well, so Left followed by a letter
    // edits the preset instead of clearing it.
    bool wasFirst = firstKey;
    firstKey = false;
    if (keyEmulation == 1 && key == CTRL_S) key = LEFT;
    if (keyEmulation == 1 && key == CTRL_D) key = RIGHT;
    if (endsOn(key)) {
      if (isListClick(key) && currentWindow) {
        ask(EDIT_CLICK, 0, mouseCol - currentWindow->col, mouseRow - currentWindow->row + 1);
      }
      return finish(key, cursorPos);
    }
    if (isEditingKey(key) || key == KEY_BACKSPACE) {
      act(key);
      continue;
    }
    if (key != KEY_TAB && key != KEY_ENTER && key != KEY_ESC && isAcceptedChar(key)) typeChar(key, wasFirst);
  }
}

}  // namespace

void setCharRange(int preset) {
  // Unknown presets fall back to text, so g_range holds one of the three known values.
  g_range = preset == CHARS_DIGITS || preset == CHARS_ANY ? preset : CHARS_TEXT;
}
int charRange() {
  return g_range;
}

// Characters up to U+00FF are accepted only as plain codes 1 to 255, higher ones only with
// KEY_UNICODE_BASE added. Code 0 is refused in each range.
bool isAcceptedChar(KeyCode code) {
  if (code >= KEY_UNICODE_BASE + 0x100 && code < KEY_UNICODE_BASE + 0x110000) return g_range != CHARS_DIGITS;
  if (code < 1 || code > 255) return false;
  switch (g_range) {
    case CHARS_DIGITS:
      return code >= '0' && code <= '9';
    case CHARS_ANY:
      return true;
    default:
      return code >= 32;
  }
}

bool insertMode() {
  return g_insert;
}

void setInsertMode(bool on) {
  g_insert = on;
  setCursorShape(on ? 1 : 0);
}

KeyCode editLine(int col, int row, std::string& text, int visibleWidth, int capacity, unsigned flags,
                 int* cursorPos, EditCallback callback, void* context) {
  // EDIT_TEXT_COLUMNS has no effect without EDIT_EDITOR_LINE.
  if ((flags & EDIT_EDITOR_LINE) && (flags & EDIT_TEXT_COLUMNS))
    return edit::editTextColumns(col, row, text, visibleWidth, capacity, flags, cursorPos, callback, context);
  LineEditor editor(col, row, text, visibleWidth, capacity, flags, callback, context);
  return editor.run(cursorPos);
}

bool insertChar(std::string& text, size_t charIndex, char32_t ch) {
  if (charCount(text) >= 2000) return false;
  size_t at = byteOffsetOfChar(text, charIndex);
  std::string unit;
  appendUtf8(unit, ch);
  text.insert(at, unit);
  return true;
}

bool deleteChar(std::string& text, size_t charIndex) {
  size_t at = byteOffsetOfChar(text, charIndex);
  if (at >= text.size()) return false;
  // Decoding moves end past the whole character, so for "ä" both bytes go.
  size_t end = at;
  decodeUtf8(text, end);
  text.erase(at, end - at);
  return true;
}

void trimRight(std::string& text) {
  size_t end = text.find_last_not_of(' ');
  // A text of blanks only, or an empty one, finds no other character and ends up empty.
  text.erase(end == std::string::npos ? 0 : end + 1);
}

namespace edit {

// Codes below KEY_UNICODE_BASE are taken as code points directly: 228 gives the two bytes of "ä".
std::string unitForKey(KeyCode code) {
  char32_t ch =
      code >= KEY_UNICODE_BASE ? static_cast<char32_t>(code - KEY_UNICODE_BASE) : static_cast<char32_t>(code);
  std::string out;
  appendUtf8(out, ch);
  return out;
}

void convertTextCase(std::string& text, bool upper) {
  Chars chars = splitChars(text);
  convertCase(chars, upper);
  text = joinChars(chars);
}

// Leaves overwrite mode on return, whatever mode was in force before the call.
KeyCode editInInsertMode(int col, int row, std::string& text, int visibleWidth, int capacity, unsigned flags,
                         int* cursorPos) {
  setInsertMode(true);
  KeyCode key = editLine(col, row, text, visibleWidth, capacity, flags, cursorPos);
  setInsertMode(false);
  // Has to follow setInsertMode, which sets a shape of its own.
  setCursorShape(2);
  return key;
}

}  // namespace edit

void resetEditState() {
  resetCommandLine();
  g_range = CHARS_TEXT;
  g_insert = false;
}

}  // namespace kx
