// The line editor. The text is edited as a sequence of characters, each
// kept with its original bytes, so a name with bytes that are not UTF-8
// comes back unchanged unless the user edits those very characters.
#include "tui/w_edit.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/unicode.h"
#include "tui/w_allg.h"
#include "tui/w_inter.h"
#include "tui/w_rahmen.h"
#include "tui/w_screen.h"

namespace kx {

namespace {

int g_range = CHARS_TEXT;
bool g_insert = false;

using Chars = std::vector<std::string>;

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

std::string unitForKey(KeyCode code) {
  char32_t ch =
      code >= KEY_UNICODE_BASE ? static_cast<char32_t>(code - KEY_UNICODE_BASE) : static_cast<char32_t>(code);
  std::string out;
  appendUtf8(out, ch);
  return out;
}

// A unit that is a valid UTF-8 character (not a stray byte kept as it is).
bool isValidUnit(const std::string& unit) {
  std::string again;
  appendUtf8(again, glyphOf(unit));
  return again == unit;
}

char32_t toUpperLatin(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  return c;
}

char32_t toLowerLatin(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  return c;
}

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

void LineEditor::bringCursorIntoView() {
  while (cursor_ < first_) scrollBy(-1);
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
    if (cells + w > width_) break;
    slice += unit;
    cells += w;
  }
  slice.append(static_cast<size_t>(width_ - cells), ' ');
  Window* w = currentWindow;
  uint8_t saved = w ? w->textAttr : 0;
  if (w && inBlock) w->textAttr = colorSlots[COLOR_CURRENT];
  putText(slice, col_, row_, width_ - 1, PUT_PAD);
  if (w) w->textAttr = saved;
}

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
  if (firstKey && !(flags_ & EDIT_KEEP_PRESET) && !editorMode_) {
    chars_.clear();
    cursor_ = 0;
    first_ = 0;
  }
  std::string unit = unitForKey(key);
  if (g_insert) {
    if (editorMode_ && len() >= maxChars_ && !chars_.empty() && chars_.back() == " ") chars_.pop_back();
    if (len() >= maxChars_) return;
    chars_.insert(chars_.begin() + cursor_, unit);
    ++cursor_;
  } else {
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

bool LineEditor::endsOn(KeyCode key) const {
  if (key == KEY_ENTER || key == KEY_ESC) return true;
  if (isListClick(key)) return editorMode_ || (flags_ & EDIT_END_EDIT_KEYS);
  if (isEditingKey(key)) {
    if (flags_ & EDIT_END_EDIT_KEYS) return true;
    if ((key == F9 || key == CTRL_F1 || key == CTRL_F2) && (flags_ & EDIT_END_SHIFT)) return true;
    return editorMode_ && editorHandlesKey(key);
  }
  if (key == KEY_BACKSPACE) return false;
  if (key == UP && (flags_ & EDIT_END_UP)) return true;
  if (key == KEY_TAB || key == SHIFT_TAB || key >= 256 || key <= 31) {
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
      g_range = g_range == CHARS_ANY ? CHARS_TEXT : CHARS_ANY;
      return;
    case F9:
      chars_ = splitChars(original_);
      if (editorMode_) padEditorLine();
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
  unsigned start = flags_ & EDIT_START_MASK;
  if (start == EDIT_START_END) {
    cursor_ = len();
  } else if (start == EDIT_START_STORED && cursorPos) {
    cursor_ = std::clamp(*cursorPos, 0, len());
  }
  if (editorMode_) first_ = std::clamp(ask(EDIT_GET_OFFSET), 0, cursor_);
  setCursorShape(g_insert ? 1 : 0);
  bool firstKey = true;
  for (;;) {
    bringCursorIntoView();
    draw();
    setCursor(col_ + cellsBetween(first_, cursor_), row_);
    ask(EDIT_STATUS, 0, cursor_);
    KeyCode key = readKey();
    if (key == KEY_SHIFT_CHANGE) {
      if (flags_ & (EDIT_END_EDIT_KEYS | EDIT_END_SHIFT)) return finish(key, cursorPos);
      continue;
    }
    bool refusedChar = ((key >= 1 && key <= 255) || key >= KEY_UNICODE_BASE) && key != KEY_ENTER &&
                       key != KEY_ESC && key != KEY_TAB && key != KEY_BACKSPACE && !isAcceptedChar(key);
    if (refusedChar) continue;  // not typed into the text: the next key is still the first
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
  g_range = preset == CHARS_DIGITS || preset == CHARS_ANY ? preset : CHARS_TEXT;
}
int charRange() {
  return g_range;
}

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
  size_t end = at;
  decodeUtf8(text, end);
  text.erase(at, end - at);
  return true;
}

void trimRight(std::string& text) {
  size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
}

// ---------------------------------------------------------------------------
// Prompts and input boxes

namespace {

Window* g_commandWindow = nullptr;
int g_commandCursor = 0;

unsigned commandLineFlags(int kind) {
  switch (kind) {
    case 0:
      return 34;
    case 3:
      return 901;
    case 2:
      return 1157;
    default:
      return 130;
  }
}

// The field starts right after a prompt that ends in a blank, else one
// cell later.
int fieldAfter(const char* prompt) {
  std::string p = prompt ? prompt : "";
  int cells = textWidth(p);
  return cells + (p.empty() || p.back() == ' ' ? 1 : 2);
}

// Runs one field with insert mode on, then back to overwrite and a hidden
// cursor, as every wrapper leaves it.
KeyCode editInInsertMode(int col, int row, std::string& text, int visibleWidth, int capacity, unsigned flags,
                         int* cursorPos) {
  setInsertMode(true);
  KeyCode key = editLine(col, row, text, visibleWidth, capacity, flags, cursorPos);
  setInsertMode(false);
  setCursorShape(2);
  return key;
}

// Keeps the caller's mouse table and puts it back when the box is gone.
class MouseTableScope {
 public:
  MouseTableScope() : saved_(activeMouseRegions()) {}
  ~MouseTableScope() { setMouseRegions(saved_); }
  MouseTableScope(const MouseTableScope&) = delete;
  MouseTableScope& operator=(const MouseTableScope&) = delete;

 private:
  MouseRegion* saved_;
};

constexpr const char* kBoxButtons = " < OK >   < ABBRUCH > ";

// The field line gives UP, " < OK >" Enter and "< ABBRUCH >" Esc.
void registerBoxRegions(MouseRegion (&table)[4], const Window* w, int buttonRow) {
  int left = w->col + 1;
  int right = w->col + w->width - 2;
  int buttons = w->row + buttonRow;
  table[0] = screenRegion(left, w->row + 1, right, w->row + 1, UP);
  table[1] = screenRegion(left, buttons, left + 6, buttons, KEY_ENTER);
  table[2] = screenRegion(left + 10, buttons, left + 20, buttons, KEY_ESC);
  table[3] = REGION_TERMINATOR;
  setMouseRegions(table);
}

KeyCode runBox(std::string& text, const char* prompt, int col, int row, int width, int capacity, int height,
               unsigned flags) {
  width = std::max(width, 27);
  if (row + height - 1 > screenRows) row = std::max(1, screenRows - height + 1);
  bool standard = height == 5;
  if (standard && col + width - 1 > screenCols) col = std::max(1, screenCols - width + 1);
  uint8_t attr = colorSlots[COLOR_EDITOR];
  uint32_t winFlags = WIN_SINGLE | WIN_CLEAR | (standard ? WIN_SHADOW : 0);
  Window* box = nullptr;
  if (openWindow(&box, col, row, width, height, attr, attr, winFlags, nullptr) != 0) return 0;
  MouseTableScope keepTable;
  printText(1, 1, prompt, box->width - 2, PRINT_NO_WRAP);
  if (standard) drawSeparator(box, 1, 2);
  printText(1, height - 2, kBoxButtons, box->width - 2, PRINT_NO_WRAP);
  MouseRegion regions[4];
  registerBoxRegions(regions, box, height - 2);
  int fieldCol = fieldAfter(prompt);
  int visible = std::max(1, box->width - 1 - fieldCol);
  KeyCode key = editInInsertMode(fieldCol, 1, text, visible, capacity, flags, nullptr);
  closeWindow(box);
  return key;
}

}  // namespace

KeyCode editCommandLine(std::string& text, const char* prompt, int col, int row, int width, int capacity,
                        int kind) {
  if (width < 2) width = screenCols;
  Window* caller = currentWindow;
  if (!g_commandWindow) {
    uint8_t attr = colorSlots[COLOR_EDITOR];
    if (openWindow(&g_commandWindow, col, row, width, 1, attr, attr, 0, nullptr) != 0) return 0;
  } else {
    selectWindow(g_commandWindow);
  }
  std::string head = std::string(prompt ? prompt : "") + ">";
  int headCells = textWidth(head);
  putText(head, 1, 1, headCells - 1, 0);
  int visible = std::max(1, g_commandWindow->width - headCells);
  KeyCode key =
      editInInsertMode(headCells + 1, 1, text, visible, capacity, commandLineFlags(kind), &g_commandCursor);
  if (caller && caller != g_commandWindow) selectWindow(caller);
  return key;
}

KeyCode promptLine(std::string& text, const char* prompt, int col, int row, int width, int capacity,
                   int kind) {
  uint8_t attr = colorSlots[COLOR_EDITOR];
  Window* line = nullptr;
  if (openWindow(&line, col, row, width, 1, attr, attr, WIN_CLEAR, nullptr) != 0) return 0;
  int promptCells = textWidth(prompt);
  printText(1, 1, prompt, line->width, PRINT_NO_WRAP);
  unsigned flags = kind == 0 ? 34 : kind == 3 ? 386 : 130;
  int visible = std::max(1, std::min(width - promptCells - 3, line->width - fieldAfter(prompt) + 1));
  KeyCode key = editInInsertMode(fieldAfter(prompt), 1, text, visible, capacity, flags, nullptr);
  closeWindow(line);
  return key;
}

KeyCode inputBoxSmall(std::string& text, const char* prompt, int col, int row, int width, int capacity,
                      int kind) {
  return runBox(text, prompt, col, row, width, capacity, 4, kind != 0 ? 130 : 34);
}

KeyCode inputBox(std::string& text, const char* prompt, int col, int row, int width, int capacity) {
  return runBox(text, prompt, col, row, width, capacity, 5, 34);
}

KeyCode inputWithText(std::string& text, int col, int row, int width, int capacity, int fieldCol,
                      int fieldRow, const char* fmt, ...) {
  char buffer[2000];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  TextMeasure m = measureText(buffer);
  int boxWidth = std::min(m.width + width, screenCols);
  uint8_t attr = colorSlots[COLOR_EDITOR];
  Window* box = nullptr;
  if (openWindow(&box, col, row, boxWidth, m.lines + 3, attr, attr, WIN_SINGLE | WIN_SHADOW | WIN_CLEAR,
                 nullptr) != 0) {
    return 0;
  }
  printText(1, 1, buffer, box->width - 2, 0);
  int visible = std::max(1, box->width - 2 - fieldCol);
  KeyCode key = editInInsertMode(fieldCol, fieldRow, text, visible, capacity, 34, nullptr);
  closeWindow(box);
  return key;
}

// ---------------------------------------------------------------------------
// Forms

namespace {

int visibleLength(const char* label) {
  int cells = 0;
  std::string text = label ? label : "";
  for (size_t pos = 0; pos < text.size();) {
    char32_t ch = decodeUtf8(text, pos);
    if (ch == U'^' && pos < text.size()) continue;
    cells += charWidth(ch);
  }
  return cells;
}

bool isInputField(const FormField* f) {
  return f->type != FIELD_CAPTION && f->type != FIELD_SEPARATOR;
}

struct FormLayout {
  int count = 0;
  int valueCol = 0;
  int width = 0;  // window width, frame included
};

FormLayout measureForm(const Form& form) {
  FormLayout lay;
  lay.valueCol = form.valueCol;
  int formWidth = form.minWidth;
  for (FormField** f = form.fields; *f; ++f) {
    ++lay.count;
    int label = visibleLength((*f)->label);
    if (((*f)->type == FIELD_TEXT || (*f)->type == FIELD_DIGITS || (*f)->type == FIELD_YES_NO) &&
        label + 1 > lay.valueCol) {
      lay.valueCol = label + 3;
    }
  }
  for (FormField** f = form.fields; *f; ++f) {
    int need = visibleLength((*f)->label) + lay.valueCol;
    if ((*f)->type == FIELD_TEXT && (*f)->text) need += textWidth(*(*f)->text);
    formWidth = std::max(formWidth, need);
  }
  formWidth = std::min(formWidth, screenCols - 4);
  lay.width = formWidth + 3;
  return lay;
}

std::string yesNoText(const FormField* f) {
  return std::string("[") + (f->flag && *f->flag ? " JA " : "NEIN") + "]";
}

class FormRunner {
 public:
  FormRunner(Form& form, FormLayout lay) : form_(form), lay_(lay) {}
  KeyCode run();

 private:
  FormField* field(int i) const { return form_.fields[i]; }
  int textWidthOfField() const { return std::max(1, window_->width - lay_.valueCol - 2); }
  void drawField(int i);
  void drawAll() {
    for (int i = 0; i < lay_.count; ++i) drawField(i);
  }
  void registerRegions();
  // The key that left field i.
  KeyCode editField(int i);
  int step(int from, int direction) const;

  Form& form_;
  FormLayout lay_;
  Window* window_ = nullptr;
  MouseRegion regions_[40];
};

void FormRunner::drawField(int i) {
  FormField* f = field(i);
  int row = i + 1;
  switch (f->type) {
    case FIELD_TEXT:
    case FIELD_DIGITS:
      printText(1, row, f->label, window_->width - 2, PRINT_NO_WRAP);
      putText(f->text ? *f->text : std::string(), lay_.valueCol, row, textWidthOfField() - 1, PUT_PAD);
      break;
    case FIELD_YES_NO:
      printText(1, row, f->label, window_->width - 2, PRINT_NO_WRAP);
      putText(yesNoText(f), lay_.valueCol, row, 5, 0);
      break;
    case FIELD_CAPTION:
      printText(1, row, f->label, window_->width - 2, PRINT_NO_WRAP);
      break;
    case FIELD_BUTTON:
      printText(1, row, std::string("<") + (f->label ? f->label : "") + ">", window_->width - 2,
                PRINT_NO_WRAP);
      break;
    case FIELD_SEPARATOR:
      drawSeparator(window_, 1, row);
      break;
    default:
      break;
  }
}

void FormRunner::registerRegions() {
  int n = 0;
  int left = window_->col + 1;
  int right = window_->col + window_->width - 2;
  for (int i = 0; i < lay_.count && n < 34; ++i) {
    if (!isInputField(field(i))) continue;
    int row = window_->row + 1 + i;
    regions_[n++] = screenRegion(left, row, right, row, KEY_MENU_CLICK + i);
  }
  // The button line at the bottom: Enter, TAB, SHIFT_TAB, Esc.
  int last = window_->row + window_->height - 2;
  int frame = window_->col;
  regions_[n++] = screenRegion(frame + 1, last, frame + 11, last, KEY_ENTER);
  regions_[n++] = screenRegion(frame + 12, last, frame + 18, last, KEY_TAB);
  regions_[n++] = screenRegion(frame + 22, last, frame + 35, last, SHIFT_TAB);
  regions_[n++] = screenRegion(frame + 35, last, frame + 41, last, KEY_ESC);
  regions_[n] = REGION_TERMINATOR;
  setMouseRegions(regions_);
}

KeyCode FormRunner::editField(int i) {
  FormField* f = field(i);
  window_->helpTopic = f->helpTopic;
  int row = i + 1;
  switch (f->type) {
    case FIELD_TEXT:
    case FIELD_DIGITS: {
      if (!f->text) return KEY_TAB;
      if (f->type == FIELD_DIGITS) setCharRange(CHARS_DIGITS);
      KeyCode key =
          editInInsertMode(lay_.valueCol, row, *f->text, textWidthOfField(), f->capacity, 98, nullptr);
      if (f->type == FIELD_DIGITS) setCharRange(CHARS_TEXT);
      drawField(i);
      return key;
    }
    case FIELD_YES_NO:
      for (;;) {
        setCursorShape(0);
        setCursor(lay_.valueCol + 1, row);
        KeyCode key = readKey();
        if (key == KEY_SHIFT_CHANGE) continue;
        if (key != KEY_SPACE) {
          setCursorShape(2);
          return key;
        }
        if (f->flag) *f->flag = !*f->flag;
        drawField(i);
      }
    case FIELD_BUTTON: {
      setCursorShape(2);
      KeyCode key;
      do {
        key = readKey();
      } while (key == KEY_SHIFT_CHANGE);
      if (key != KEY_ENTER) return key;
      int result = f->action ? f->action(f->label) : BUTTON_CANCEL_FORM;
      if (result == BUTTON_CANCEL_FORM) return KEY_ESC;
      if (result == BUTTON_RESTART_FORM) return 0;
      do {
        key = readKey();
      } while (key == KEY_SHIFT_CHANGE);
      return key;
    }
    default:
      return KEY_TAB;
  }
}

int FormRunner::step(int from, int direction) const {
  int i = from;
  for (int tries = 0; tries < lay_.count; ++tries) {
    i = (i + direction + lay_.count) % lay_.count;
    if (isInputField(field(i))) return i;
  }
  return from;
}

KeyCode FormRunner::run() {
  int col = std::max(1, std::min(form_.col, screenCols - lay_.width + 1));
  uint8_t attr = colorSlots[COLOR_EDITOR];
  if (openWindow(&window_, col, form_.row, lay_.width, lay_.count + 2, attr, attr,
                 WIN_SINGLE | WIN_SHADOW | WIN_CLEAR, form_.title) != 0) {
    return KEY_ESC;
  }
  MouseTableScope keepTable;
  drawAll();
  bool anyInput = false;
  for (int i = 0; i < lay_.count; ++i) anyInput = anyInput || isInputField(field(i));
  int current = anyInput ? (isInputField(field(0)) ? 0 : step(0, +1)) : -1;
  KeyCode result = KEY_ESC;
  for (;;) {
    registerRegions();
    KeyCode key;
    if (current < 0) {
      key = readKey();
    } else {
      key = editField(current);
      if (field(current)->type == FIELD_BUTTON) {
        if (key == 0) {
          clearCurrentWindow();
          drawAll();
          current = isInputField(field(0)) ? 0 : step(0, +1);
          continue;
        }
        drawAll();
      }
    }
    if (key == KEY_ENTER || key == KEY_ESC) {
      result = key;
      break;
    }
    if (current < 0) continue;
    if (key == KEY_TAB) {
      current = step(current, +1);
    } else if (key == SHIFT_TAB) {
      current = step(current, -1);
    } else if (key >= KEY_MENU_CLICK && key < KEY_MENU_CLICK + lay_.count &&
               isInputField(field(key - KEY_MENU_CLICK))) {
      current = key - KEY_MENU_CLICK;
      FormField* f = field(current);
      if (f->type == FIELD_YES_NO && f->flag) {
        *f->flag = !*f->flag;
        drawField(current);
      }
    }
  }
  closeWindow(window_);
  return result;
}

}  // namespace

KeyCode runForm(Form* form) {
  if (!form || !form->fields || !form->fields[0]) return KEY_ESC;
  FormRunner runner(*form, measureForm(*form));
  return runner.run();
}

void resetEditState() {
  if (g_commandWindow) {
    Window* caller = currentWindow == g_commandWindow ? nullptr : currentWindow;
    closeWindow(g_commandWindow);
    if (caller) selectWindow(caller);
  }
  g_commandWindow = nullptr;
  g_commandCursor = 0;
  g_range = CHARS_TEXT;
  g_insert = false;
}

}  // namespace kx
