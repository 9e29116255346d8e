// Text and hex rows of the viewer.
#include "view/v_allg_format.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "platform/console.h"
#include "platform/unicode.h"

namespace kx {

namespace {

// A byte shown on its own: its CP850 glyph; NUL is a blank.
char32_t byteGlyph(uint8_t byte) {
  return byte == 0 ? U' ' : cp850ToUnicode(byte);
}

void pushText(ViewRow& row, std::string_view text) {
  // One cell goes in per decoded character and no WIDE_CONTINUATION follows, so the text passed
  // here must be narrow.
  size_t pos = 0;
  while (pos < text.size()) row.cells.push_back(decodeUtf8(text, pos));
}

// Takes back the last character of the row (both cells of a wide one).
void takeBack(ViewRow& row) {
  if (row.cells.empty()) return;
  bool second = row.cells.back() == WIDE_CONTINUATION;
  row.cells.pop_back();
  if (second && !row.cells.empty()) row.cells.pop_back();
}

}  // namespace

const std::string& hexByteText(uint8_t byte) {
  // Built on the first call and kept until the program ends, so the returned references stay
  // valid.
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    // Just fits two digits, the blank and the closing NUL.
    char text[4];
    for (int i = 0; i < 256; ++i) {
      std::snprintf(text, sizeof text, "%02x ", i);
      t[i] = text;
    }
    return t;
  }();
  return table[byte];
}

void formatTextRow(const uint8_t* bytes, size_t& pos, size_t end, int limit, ViewFilter filter,
                   ViewRow& row) {
  row.cells.clear();
  int col = 0;
  // Ends at end, not at the row's limit, so that decoding can't run past the valid bytes.
  std::string_view all(reinterpret_cast<const char*>(bytes), end);
  while (pos < end) {
    uint8_t b = bytes[pos];
    if (b == '\n') {
      ++pos;
      return;
    }
    if (b == '\r') {
      ++pos;
      if (pos < end && bytes[pos] == '\n') ++pos;
      return;
    }
    // Tested only after the line ends: a row of exactly limit cells still consumes its own CR or
    // LF, which would otherwise show as an extra empty row.
    if (col >= limit) return;
    if (b == '\b') {
      ++pos;
      takeBack(row);
      col = static_cast<int>(row.cells.size());
      continue;
    }
    if (b == '\t') {
      ++pos;
      // Next multiple of 8: column 5 goes to 8, column 8 to 16. The cut at limit keeps the row
      // from growing too long.
      int next = (col / 8 + 1) * 8;
      if (next > limit) next = limit;
      row.cells.resize(static_cast<size_t>(next), U' ');
      col = next;
      continue;
    }
    if (filter == ViewFilter::Ascii) {
      ++pos;
      // Dropped bytes use up no cell, so the text closes up over them.
      if (b < 32 || b > 128) continue;
      row.cells.push_back(byteGlyph(b));
      ++col;
      continue;
    }
    if (b < 32) {
      ++pos;
      row.cells.push_back(filter == ViewFilter::Print ? U'.' : byteGlyph(b));
      ++col;
      continue;
    }
    size_t next = pos;
    char32_t ch = decodeUtf8(all, next);
    // DEL and the C1 controls would act on the terminal: their bytes show
    // as glyphs like any other byte that is not text.
    if (ch == 0x7F || (ch >= 0x80 && ch < 0xA0 && next - pos > 1)) {
      // Only the first byte is consumed; the rest of the sequence is looked at afresh on the next
      // turn.
      ch = byteGlyph(b);
      next = pos + 1;
    }
    int width = charWidth(ch);
    if (width == 0 && next - pos > 1) {
      pos = next;  // a combining mark joins the character before it
      continue;
    }
    if (width <= 0) width = 1;
    // pos still stands on the character, so a wide one that finds a single cell left opens the
    // next row whole.
    if (col + width > limit) return;
    pos = next;
    row.cells.push_back(ch == 0 ? U' ' : ch);
    if (width == 2) row.cells.push_back(WIDE_CONTINUATION);
    col += width;
  }
}

void formatHexRow(const uint8_t* bytes, size_t& pos, size_t end, uint64_t offset, ViewFilter filter,
                  ViewRow& row) {
  row.cells.clear();
  if (pos >= end) {
    // Nine cells, as many as an address of eight digits and its blank.
    pushText(row, "-------- ");
  } else {
    char address[24];
    std::snprintf(address, sizeof address, "%08llx ", static_cast<unsigned long long>(offset));
    pushText(row, address);
  }
  size_t count = pos < end ? std::min<size_t>(HEX_BYTES_PER_ROW, end - pos) : 0;
  for (size_t i = 0; i < HEX_BYTES_PER_ROW; ++i) {
    if (i < count) {
      const std::string& text = hexByteText(bytes[pos + i]);
      row.cells.push_back(static_cast<unsigned char>(text[0]));
      row.cells.push_back(static_cast<unsigned char>(text[1]));
      row.cells.push_back(i == 7 ? U'-' : U' ');
    } else {
      // Three blanks for each absent byte keep the bar in its column on a short last row.
      row.cells.insert(row.cells.end(), 3, U' ');
    }
  }
  pushText(row, "\u2502 ");
  for (size_t i = 0; i < count; ++i) {
    uint8_t b = bytes[pos + i];
    // One cell per byte, with no UTF-8 decoding, so that each glyph matches one hex pair.
    row.cells.push_back(filter == ViewFilter::Print && b < 32 ? U'.' : byteGlyph(b));
  }
  pos += count;
}

void paintRows(Cell* out, int stride, int width, int height, uint8_t attr, const std::vector<ViewRow>& rows,
               int columnOffset) {
  for (int r = 0; r < height; ++r) {
    Cell* line = out + static_cast<ptrdiff_t>(r) * stride;
    const std::vector<char32_t>* cells =
        r < static_cast<int>(rows.size()) ? &rows[static_cast<size_t>(r)].cells : nullptr;
    int n = cells ? static_cast<int>(cells->size()) : 0;
    for (int c = 0; c < width; ++c) {
      int i = columnOffset + c;
      char32_t ch = i < n ? (*cells)[static_cast<size_t>(i)] : U' ';
      // columnOffset may cut a wide character in two; its second half has no first cell to belong
      // to here.
      if (ch == WIDE_CONTINUATION && c == 0) ch = U' ';
      // A wide character in the last column would spill over the area's right edge.
      if (ch != WIDE_CONTINUATION && charWidth(ch) == 2 && c + 1 >= width) ch = U' ';
      line[c] = Cell{ch, attr};
    }
  }
}

}  // namespace kx
