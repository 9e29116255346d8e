// Line scanning inside the viewer's buffer. Lines end at LF only: a CR is
// part of a line end but never counts as one, so a file of CR-only lines is
// one long line to these scans.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kx {

struct LineScan {
  size_t pos;   // where the scan stopped
  int missing;  // lines it could not move
};

// n lines forward from pos within bytes[0, end): the byte after the n-th
// LF. Stops at end.
LineScan linesForward(const uint8_t* bytes, size_t end, size_t pos, int n);
// n lines back from pos: each step goes over the line end just before pos
// and on to the byte after the previous LF. Reaching the start of the
// buffer without finding that LF counts as a line not moved (the buffer's
// first byte need not start a line).
LineScan linesBack(const uint8_t* bytes, size_t pos, int n);
// Line feeds in bytes[pos, end), counting at most limit of them.
int countLineFeeds(const uint8_t* bytes, size_t end, size_t pos, int limit);

}  // namespace kx
