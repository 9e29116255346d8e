// Formatting the viewer's screen rows from the buffer: text rows (UTF-8
// where the bytes form it, every other byte as its CP850 glyph) and hex
// rows of 16 bytes. Rows are cells: a wide character fills its first cell
// and WIDE_CONTINUATION the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kx {

enum class ViewFilter { None, Print, Ascii };

inline constexpr int VIEW_ROW_LIMIT = 998;
inline constexpr int HEX_BYTES_PER_ROW = 16;

struct ViewRow {
  std::vector<char32_t> cells;
};

// The "%02x " text of each byte value.
const std::string& hexByteText(uint8_t byte);

// Formats one text row from bytes[pos, end) with at most limit cells and
// advances pos past what the row consumed (its line end included).
void formatTextRow(const uint8_t* bytes, size_t& pos, size_t end, int limit, ViewFilter filter, ViewRow& row);
// Formats one hex row of the bytes at pos (fewer at end); offset is pos's
// file offset. Advances pos by 16 (not past end).
void formatHexRow(const uint8_t* bytes, size_t& pos, size_t end, uint64_t offset, ViewFilter filter,
                  ViewRow& row);

struct Cell;

// Writes height rows of width cells (stride cells apart) in attr: each row
// from cell columnOffset on, blanks after its end, half a wide character
// at either edge as a blank.
void paintRows(Cell* out, int stride, int width, int height, uint8_t attr, const std::vector<ViewRow>& rows,
               int columnOffset);

}  // namespace kx
