// Lines of the copy progress window.
#include "fileops/w_copy_progress.h"

#include <algorithm>

#include "fileops/w_copy.h"
#include "fileops/w_mdsub.h"
#include "platform/unicode.h"

namespace kx {

namespace {

constexpr char kLight = static_cast<char>(0xB0);
constexpr char kMedium = static_cast<char>(0xB1);
constexpr int kFirstColumn = 2;
// From column 2 in steps of two, 64 still advances to 66 and the position stays there, so the last
// pair fills cells 64 and 65.
constexpr int kLastPairColumn = 65;  // the position advances while below it
constexpr size_t kCells = 66;        // columns 2 to 67

void drawPair(std::string& cells, int column) {
  size_t at = static_cast<size_t>(column - kFirstColumn);
  if (at + 1 < cells.size()) {
    cells[at] = kMedium;
    cells[at + 1] = kMedium;
  }
}

}  // namespace

// Each full block counts two pairs and the remainder two more. 17 full blocks give 36 pairs and
// 70, still drawn in pairs; 18 give 38 and 74, the proportional bar.
CopyBarGeometry copyBarGeometry(uint64_t size) {
  CopyBarGeometry g;
  g.pairs = 2 * (size / COPY_BLOCK_SIZE) + 2;
  g.largeFile = 2 * g.pairs - 2 > 70;
  return g;
}

std::string copyBarCells(uint64_t size, uint64_t copied) {
  CopyBarGeometry g = copyBarGeometry(size);
  std::string cells(kCells, ' ');
  if (g.largeFile) {
    // The product is formed in 128 bits so that a huge copied cannot overflow. The scale of 68
    // exceeds the 66 cells, so the bar is full shortly before the end and the minimum below caps
    // it.
    uint64_t filled =
        size == 0 ? 0 : static_cast<uint64_t>((static_cast<unsigned __int128>(copied) * 68) / size);
    std::fill_n(cells.begin(), std::min<uint64_t>(filled, kCells), kMedium);
    return cells;
  }
  std::fill_n(cells.begin(), 2 * std::min<uint64_t>(g.pairs, 33), kLight);
  // Each block draws a pair before and one after it is written, the
  // position moving two columns each time while it is below column 65.
  uint64_t blocks = (copied + COPY_BLOCK_SIZE - 1) / COPY_BLOCK_SIZE;
  // A started block counts as a whole one. For 100000 bytes the bar has 8 light cells; 61440
  // copied turn 4 of them medium, 100000 copied all 8.
  int column = kFirstColumn;
  for (uint64_t b = 0; b < blocks; ++b) {
    drawPair(cells, column);
    if (column < kLastPairColumn) column += 2;
    drawPair(cells, column);
    if (column < kLastPairColumn) column += 2;
  }
  return cells;
}

// Each shade code is converted on its own because it takes several bytes in UTF-8; cell positions
// hold only in copyBarCells.
std::string copyBarLine(uint64_t size, uint64_t copied) {
  std::string line = " ";
  for (char c : copyBarCells(size, copied)) {
    if (c == ' ')
      line += ' ';
    else
      appendUtf8(line, cp850ToUnicode(static_cast<uint8_t>(c)));
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// Counts characters, not bytes, so names with umlauts keep the columns aligned.
std::string padToChars(const std::string& text, size_t width) {
  size_t chars = charCount(text);
  return chars >= width ? text : text + std::string(width - chars, ' ');
}

std::string copyFromLine(const std::string& source, uint64_t remaining, int retry) {
  std::string count = std::to_string(remaining);
  std::string line =
      " Von  : " + padToChars(shortenWithTilde(source, 30, 29), 30) + "  " + padToChars(count, 12) + " Bytes";
  if (retry <= 0) return line;
  std::string mark = "Retry " + std::to_string(retry);
  // The mark overwrites the line from character 49 instead of shifting it: "Retry 3" covers 49 to
  // 55 and the text from 56 on stays. The length test avoids looking for an offset beyond the end.
  size_t at = byteOffsetOfChar(line, 49);
  return line.substr(0, at) + mark +
         (charCount(line) > 49 + mark.size() ? line.substr(byteOffsetOfChar(line, 49 + mark.size())) : "");
}

std::string copyToLine(const std::string& target) {
  return " Nach : " + shortenWithTilde(target, 55, 54);
}

}  // namespace kx
