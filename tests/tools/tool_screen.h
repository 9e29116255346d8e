// Helpers the test programs share: writing text into the console's cell
// buffer.
#pragma once

#include <string_view>

#include "platform/console.h"
#include "platform/unicode.h"

namespace kx::tools {

// Writes UTF-8 text at (col, row) in attribute attr, clipped at the row's
// end; a wide character takes its cell and the continuation cell.
inline int putText(Console& con, int col, int row, std::string_view text, uint8_t attr = 0x07) {
  if (row < 0 || row >= con.rows()) return col;
  Cell* line = con.buffer() + row * con.cols();
  size_t pos = 0;
  while (pos < text.size() && col < con.cols()) {
    char32_t ch = decodeUtf8(text, pos);
    int width = charWidth(ch);
    if (width == 0) continue;
    if (width == 2 && col + 1 >= con.cols()) break;
    line[col] = Cell{ch, attr};
    if (width == 2) line[col + 1] = Cell{WIDE_CONTINUATION, attr};
    col += width;
  }
  return col;
}

// Blanks a whole row, then writes text at its start.
inline void putLine(Console& con, int row, std::string_view text, uint8_t attr = 0x07) {
  if (row < 0 || row >= con.rows()) return;
  Cell* line = con.buffer() + row * con.cols();
  for (int c = 0; c < con.cols(); ++c) line[c] = Cell{U' ', attr};
  putText(con, 0, row, text, attr);
}

inline void clearScreen(Console& con) {
  for (int row = 0; row < con.rows(); ++row) putLine(con, row, "");
}

}  // namespace kx::tools
