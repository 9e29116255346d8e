// The copy progress window's lines: the source and target with the bytes
// that remain, and the bar, drawn pair by pair for files of up to 17
// blocks and in proportion to the bytes copied for larger ones.
#pragma once

#include <cstdint>
#include <string>

namespace kx {

// Number of bar pairs of a file and whether it takes the proportional bar.
struct CopyBarGeometry {
  uint64_t pairs = 0;
  bool largeFile = false;
};
CopyBarGeometry copyBarGeometry(uint64_t size);

// The bar line (from window column 2) after copied of size bytes, in CP850
// shade codes: 0xB0 not yet copied, 0xB1 copied, blank beyond the bar.
std::string copyBarCells(uint64_t size, uint64_t copied);
// The same as text for the window.
std::string copyBarLine(uint64_t size, uint64_t copied);

// "Von  : %-30s  %-12ld Bytes" and " Nach : %-60s" with the paths cut
// behind a "~"; retry > 0 adds "Retry %d" at column 50.
std::string copyFromLine(const std::string& source, uint64_t remaining, int retry);
std::string copyToLine(const std::string& target);

// text padded with blanks to width characters (not cut).
std::string padToChars(const std::string& text, size_t width);

}  // namespace kx
