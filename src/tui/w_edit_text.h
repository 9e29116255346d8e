// Display columns of a text editor's line: a TAB runs to the next multiple
// of 8, every other character takes its cells (at least one). The line
// editor's text-column mode and the text editor's drawing both measure
// lines with these, so the cursor stands where the text is drawn.
#pragma once

#include <cstddef>
#include <string_view>

namespace kx {

inline constexpr int TAB_STOP = 8;

// Cells the character ch takes when it starts at column.
int textUnitCells(char32_t ch, int column);
// Columns of the whole text.
int textColumns(std::string_view text);
// The display column at which the character starting at byte offset byte
// begins (the text's columns when byte is at or past its end).
int columnOfByte(std::string_view text, size_t byte);
// The byte offset of the character that covers column, and in *start the
// column it begins at; past the end: text.size() and *start = column.
size_t byteAtColumn(std::string_view text, int column, int* start = nullptr);

}  // namespace kx
