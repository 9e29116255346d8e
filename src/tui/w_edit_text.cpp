// Display columns of editor text.
#include "tui/w_edit_text.h"

#include <algorithm>

#include "platform/unicode.h"

namespace kx {

int textUnitCells(char32_t ch, int column) {
  // A TAB at column 3 takes 5 cells, one at column 8 takes 8.
  if (ch == U'\t') return TAB_STOP - column % TAB_STOP;
  return std::max(1, charWidth(ch));
}

int textColumns(std::string_view text) {
  return columnOfByte(text, text.size());
}

// A byte inside a character counts that character whole, since the loop tests only where each one
// starts.
int columnOfByte(std::string_view text, size_t byte) {
  int column = 0;
  for (size_t pos = 0; pos < text.size() && pos < byte;)
    column += textUnitCells(decodeUtf8(text, pos), column);
  return column;
}

size_t byteAtColumn(std::string_view text, int column, int* start) {
  int at = 0;
  for (size_t pos = 0; pos < text.size();) {
    size_t unit = pos;
    int cells = textUnitCells(decodeUtf8(text, pos), at);
    // In "a" TAB "b", column 5 gives byte 1 and *start 1.
    if (column < at + cells) {
      if (start) *start = at;
      return unit;
    }
    at += cells;
  }
  if (start) *start = std::max(column, at);
  return text.size();
}

}  // namespace kx
