// Message boxes and prompts: a centred box that waits for a key, a one-line
// hint, status boxes, the yes/no prompt and the ERROR window.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "platform/keycodes.h"

namespace kx {

struct Window;
struct MouseRegion;

#define KX_PRINTF(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))

// Answers of askYesNo: "JjNnA"[0] yes, [2] no.
inline constexpr const char* ANSWER_LETTERS = "JjNnA";
inline constexpr char ANSWER_YES = 'J';
inline constexpr char ANSWER_NO = 'N';

// The measure of a formatted text: lines = its line feeds, width = 1 + its
// longest line in cells (a line's closing line feed counts as a cell).
struct TextMeasure {
  int lines = 0;
  int width = 1;
};
TextMeasure measureText(std::string_view text);

struct BoxGeometry {
  int col = 1;  // 1-based
  int row = 1;
  int width = 30;
  int height = 4;
};
enum class BoxKind { Message, Question, Status };
BoxGeometry boxGeometry(BoxKind kind, const TextMeasure& m);

// Waits for a key (not the shift-change code 256), closes, returns it; 0
// when the box could not open.
KeyCode showMessage(const char* fmt, ...) KX_PRINTF(1, 2);
KeyCode showMessageV(const char* fmt, va_list args);
// where = 1: bottom right of the screen, else of the current window.
KeyCode showHint(int where, const char* fmt, ...) KX_PRINTF(2, 3);
// 'J', 'N' or 0 (Esc, or the box could not open).
int askYesNo(int defaultYes, const char* fmt, ...) KX_PRINTF(2, 3);
// askYesNo with a title in the box's top frame line (not copied: the
// caller keeps it alive); the box is the same.
int askYesNoTitled(const char* title, int defaultYes, const char* fmt, ...) KX_PRINTF(3, 4);
// The mouse regions of the two buttons (Nein, Ja, terminator) of the last
// prompt, in the encoded form of region tables.
const MouseRegion* yesNoRegions();
// Opens the status box and returns at once: 0, or -1.
int openStatus(Window** slot, const char* fmt, ...) KX_PRINTF(2, 3);
void closeStatus(Window* w);
void flashStatus(const char* fmt, ...) KX_PRINTF(1, 2);

// The ERROR window: built once at screen start, afterwards only re-shown.
extern Window* errorWindow;
int buildErrorWindow();
void openErrorWindow();
void hideErrorWindow();
void releaseErrorWindowForTesting();

inline constexpr const char* ANY_KEY_TEXT = "Beliebige Taste betätigen !";

}  // namespace kx
