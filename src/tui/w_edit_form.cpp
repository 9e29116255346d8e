// Forms: a framed window of labelled fields (text, digits, JA/NEIN,
// buttons, captions, separators) edited one after the other.
#include <algorithm>
#include <string>

#include "platform/unicode.h"
#include "tui/w_edit.h"
#include "tui/w_edit_internal.h"
#include "tui/w_inter.h"
#include "tui/w_rahmen.h"
#include "tui/w_screen.h"

namespace kx {

using edit::editInInsertMode;
using edit::MouseTableScope;

namespace {

// A '^' takes no cell unless it ends the label: "^Name" gives 4 cells, "a^" gives 2. A null label
// gives 0.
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
      // One valueCol serves the whole form; with 10, a label of 9 cells leaves it alone and one of
      // 10 moves it to 13.
      lay.valueCol = label + 3;
    }
  }
  // A second pass, because valueCol is final only after all labels are measured. A label of 8,
  // valueCol 12 and a text of 20 cells need 40, which makes the window 43 wide; a screen of 80
  // columns caps it at 79.
  for (FormField** f = form.fields; *f; ++f) {
    int need = visibleLength((*f)->label) + lay.valueCol;
    if ((*f)->type == FIELD_TEXT && (*f)->text) need += textWidth(*(*f)->text);
    formWidth = std::max(formWidth, need);
  }
  formWidth = std::min(formWidth, screenCols - 4);
  lay.width = formWidth + 3;
  return lay;
}

// Both words fill four cells, so a toggle overwrites the old one completely. A null flag reads as
// NEIN.
std::string yesNoText(const FormField* f) {
  return std::string("[") + (f->flag && *f->flag ? " JA " : "NEIN") + "]";
}

// Field i is drawn in window row i + 1 and its click arrives as KEY_MENU_CLICK + i, so the index
// ties drawing, mouse regions and focus together. Flags are toggled directly in the caller's
// variables, and a toggle stays even when the form ends with KEY_ESC.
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
  // At most 39 entries are used: 34 fields, 4 buttons and the terminator. A higher field limit in
  // registerRegions needs a larger array.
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
  // Input fields past the 34th get no region and are reached with TAB.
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

// Gives run the key to act on. KEY_TAB also stands for a field with nothing to edit, and 0 from a
// button tells run to start the form over.
KeyCode FormRunner::editField(int i) {
  FormField* f = field(i);
  window_->helpTopic = f->helpTopic;
  int row = i + 1;
  switch (f->type) {
    case FIELD_TEXT:
    case FIELD_DIGITS: {
      if (!f->text) return KEY_TAB;
      // The digit range holds for this field alone; CHARS_TEXT is set again before another field
      // is edited.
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
      // After an action that lets the form go on, the next key goes straight to run, so Enter here
      // ends the form instead of firing the button again.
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
    // lay_.count is added because % keeps the sign: one step back from 0 among 5 fields gives 4.
    // The last try lands on from itself, so a lone input field keeps the focus.
    i = (i + direction + lay_.count) % lay_.count;
    if (isInputField(field(i))) return i;
  }
  return from;
}

KeyCode FormRunner::run() {
  // On 80 columns a form 43 wide starts at column 38 at the latest.
  int col = std::max(1, std::min(form_.col, screenCols - lay_.width + 1));
  uint8_t attr = colorSlots[COLOR_EDITOR];
  if (openWindow(&window_, col, form_.row, lay_.width, lay_.count + 2, attr, attr,
                 WIN_SINGLE | WIN_SHADOW | WIN_CLEAR, form_.title) != 0) {
    return KEY_ESC;
  }
  // regions_ belongs to this runner, so the caller's table must be active again when run returns.
  MouseTableScope keepTable;
  drawAll();
  bool anyInput = false;
  for (int i = 0; i < lay_.count; ++i) anyInput = anyInput || isInputField(field(i));
  // -1 means that no field can take the focus; the loop then waits for Enter or Esc.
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
        // The button's action may have changed values shown in other fields.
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
      // One click both moves to a JA/NEIN field and toggles it.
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
  // An empty list ends here, so FormRunner has at least one field and step never divides by zero.
  if (!form || !form->fields || !form->fields[0]) return KEY_ESC;
  FormRunner runner(*form, measureForm(*form));
  return runner.run();
}

}  // namespace kx
