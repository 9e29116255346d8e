// Forward and backward line scans over the viewer's buffer.
#include "view/v_allg_lines.h"

#include <cstring>

namespace kx {

LineScan linesForward(const uint8_t* bytes, size_t end, size_t pos, int n) {
  for (int i = 0; i < n; ++i) {
    if (pos >= end) return {end, n - i};
    const void* lf = std::memchr(bytes + pos, '\n', end - pos);
    if (!lf) return {end, n - i};
    pos = static_cast<size_t>(static_cast<const uint8_t*>(lf) - bytes) + 1;
  }
  return {pos, 0};
}

LineScan linesBack(const uint8_t* bytes, size_t pos, int n) {
  for (int i = 0; i < n; ++i) {
    if (pos == 0) return {0, n - i};
    // Over the line end just before pos: an LF and the byte before it.
    size_t back = bytes[pos - 1] == '\n' ? 2 : 1;
    if (pos < back) return {0, n - i};
    size_t p = pos - back;
    for (;;) {
      if (bytes[p] == '\n') {
        pos = p + 1;
        break;
      }
      if (p == 0) return {0, n - i};
      --p;
    }
  }
  return {pos, 0};
}

int countLineFeeds(const uint8_t* bytes, size_t end, size_t pos, int limit) {
  int count = 0;
  while (count < limit && pos < end) {
    const void* lf = std::memchr(bytes + pos, '\n', end - pos);
    if (!lf) break;
    ++count;
    pos = static_cast<size_t>(static_cast<const uint8_t*>(lf) - bytes) + 1;
  }
  return count;
}

}  // namespace kx
