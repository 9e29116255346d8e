// The single-line editor every typed text goes through, the small prompt
// and input-box wrappers around it, and forms of several labelled fields.
// Texts are UTF-8; the editor works on characters: capacities count
// characters, field widths count screen cells.
#pragma once

#include <cstddef>
#include <string>

#include "platform/keycodes.h"

namespace kx {

// --- accepted characters and insert mode ---
enum CharRange : int { CHARS_TEXT = 0, CHARS_DIGITS = 1, CHARS_ANY = 2 };
// 0 text (32-255 and everything above U+00FF), 1 digits, 2 any (0-255 and
// everything above U+00FF).
void setCharRange(int preset);
int charRange();
// Whether a typed code counts as a character under the range in force.
bool isAcceptedChar(KeyCode code);

bool insertMode();
// Switches the mode and the cursor shape (insert or normal).
void setInsertMode(bool on);

// --- field flags of editLine ---
inline constexpr unsigned EDIT_START_MASK = 0x0F;
inline constexpr unsigned EDIT_START_END = 4;     // cursor after the last character
inline constexpr unsigned EDIT_START_STORED = 5;  // cursor at *cursorPos
inline constexpr unsigned EDIT_EDITOR_LINE = 0x10;
inline constexpr unsigned EDIT_END_UP = 0x20;
inline constexpr unsigned EDIT_END_TAB = 0x40;
inline constexpr unsigned EDIT_END_MOVES = 0x80;
inline constexpr unsigned EDIT_END_EDIT_KEYS = 0x100;
inline constexpr unsigned EDIT_KEEP_PRESET = 0x200;
inline constexpr unsigned EDIT_END_SHIFT = 0x400;
// The editing keys end editing while the text is empty (a command line
// whose cursor keys belong to the list below it until something is typed).
inline constexpr unsigned EDIT_END_EDIT_KEYS_WHEN_EMPTY = 0x800;
// With EDIT_EDITOR_LINE: the line of a text file, kept exactly as it is
// (TABs, trailing blanks, any length). The cursor, the view's offset and
// every column of the requests are display columns (tui/w_edit_text.h); the
// cursor may stand beyond the end, and typing there fills up with blanks.
// Every request carries the current text, and the line editor never draws:
// the caller draws the line on EDIT_REDRAW and EDIT_SCROLL.
inline constexpr unsigned EDIT_TEXT_COLUMNS = 0x1000;
// A click on a list area ends editing (a command field whose list below
// takes the clicks).
inline constexpr unsigned EDIT_END_CLICKS = 0x2000;

// Requests of editor-line mode to its callback.
enum EditRequest : int {
  EDIT_SCROLL = 0,      // scroll the view: direction -1/+1 (text columns: the change of the offset),
                        // column = new cursor index
  EDIT_STATUS = 1,      // every pass: column = cursor index
  EDIT_REDRAW = 2,      // after a change: draw the line from *text
  EDIT_CLICK = 3,       // a list click ended editing: line and column of the click
  EDIT_GET_OFFSET = 4,  // answer the view's horizontal offset
  EDIT_IN_BLOCK = 5,    // answer 1 while the line lies inside a marked block
};
struct EditEvent {
  int request = 0;
  int direction = 0;
  int column = 0;
  int line = 0;
  const std::string* text = nullptr;
};
using EditCallback = int (*)(void* context, const EditEvent& event);

// Edits text in place at window position (col,row) of the current window
// in a field visibleWidth cells wide; the text holds at most capacity - 1
// characters. Returns the key that ended editing; *cursorPos (may be null)
// receives the final cursor index (characters).
KeyCode editLine(int col, int row, std::string& text, int visibleWidth, int capacity, unsigned flags,
                 int* cursorPos, EditCallback callback = nullptr, void* context = nullptr);

// A frameless one-row window kept between calls: prompt, ">", field. kind 0
// gives flags 34, 3 gives 901, 2 gives 1157, else 130; width < 2 means the
// screen width.
KeyCode editCommandLine(std::string& text, const char* prompt, int col, int row, int width, int capacity,
                        int kind);
// The same with the field flags given directly.
KeyCode editCommandLineWithFlags(std::string& text, const char* prompt, int col, int row, int width,
                                 int capacity, unsigned flags);
// A one-row window with the prompt and the field; kind 0 gives 34, 3 gives
// 386, else 130. Closed afterwards.
KeyCode promptLine(std::string& text, const char* prompt, int col, int row, int width, int capacity,
                   int kind);
// A framed 4-row box with " < OK >   < ABBRUCH > "; flags 130 when kind is
// non-zero, else 34.
KeyCode inputBoxSmall(std::string& text, const char* prompt, int col, int row, int width, int capacity,
                      int kind);
// The standard input box: 5 rows, shadow, separator above the buttons.
KeyCode inputBox(std::string& text, const char* prompt, int col, int row, int width, int capacity);
// A box as wide as the formatted text plus width, showing the text, with
// the field at (fieldCol, fieldRow).
KeyCode inputWithText(std::string& text, int col, int row, int width, int capacity, int fieldCol,
                      int fieldRow, const char* fmt, ...) __attribute__((format(printf, 8, 9)));

// --- forms ---
enum FormFieldType : int {
  FIELD_TEXT = 1,
  FIELD_YES_NO = 2,
  FIELD_CAPTION = 3,
  FIELD_BUTTON = 4,
  FIELD_SEPARATOR = 5,
  FIELD_DIGITS = 6,
};
// What a button's routine returns besides any other value (then one more
// key is read and used as the field's result).
inline constexpr int BUTTON_CANCEL_FORM = 0;
inline constexpr int BUTTON_RESTART_FORM = 9;

struct FormField {
  const char* label;
  std::string* text;                 // FIELD_TEXT, FIELD_DIGITS
  int* flag;                         // FIELD_YES_NO: 0/1
  int (*action)(const char* label);  // FIELD_BUTTON
  int capacity;                      // FIELD_TEXT, FIELD_DIGITS
  int type;
  int helpTopic;
};

struct Form {
  int col;  // window position, 1-based
  int row;
  int minWidth;
  int valueCol;  // window column where values start
  const char* title;
  FormField** fields;  // null-terminated
};

// 13 when accepted, 27 when cancelled.
KeyCode runForm(Form* form);

// --- string helpers (UTF-8, by characters) ---
// Inserts ch before the character with index charIndex, shifting the rest
// right (texts up to 2000 characters; false when the text is full).
bool insertChar(std::string& text, size_t charIndex, char32_t ch);
// Removes the character with index charIndex, shifting the rest left;
// false when there was none.
bool deleteChar(std::string& text, size_t charIndex);
// Removes trailing blanks.
void trimRight(std::string& text);

// Closes the kept command-line window and forgets its cursor.
void resetCommandLine();
// resetCommandLine, and the text range and overwrite mode again (tests).
void resetEditState();

}  // namespace kx
