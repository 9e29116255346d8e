// Feeds random bytes to the viewer's row formatting and line scans, with
// the column limit and the filter taken from the first bytes. Checks that
// no row reads past the data, grows beyond its limit or stalls, that the
// rows of a page together consume the data exactly, and that the line
// scans stay inside the buffer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/console.h"
#include "view/v_allg_format.h"
#include "view/v_allg_lines.h"

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "viewer format fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  int limit = 2 + data[0] % 120;  // wrap widths; 998 is the same rule further out
  kx::ViewFilter filter = static_cast<kx::ViewFilter>(data[1] % 3);
  // A copy of exactly the data, so that a read past its end is seen.
  std::vector<uint8_t> bytes(data + 2, data + size);
  const uint8_t* buf = bytes.data();
  size_t end = bytes.size();

  kx::ViewRow row;
  size_t pos = 0;
  while (pos < end) {
    size_t before = pos;
    kx::formatTextRow(buf, pos, end, limit, filter, row);
    check(pos <= end, "text row ran past the data");
    check(pos > before, "text row consumed nothing");
    check(row.cells.size() <= static_cast<size_t>(limit), "text row longer than its limit");
    if (!row.cells.empty())
      check(row.cells.front() != kx::WIDE_CONTINUATION, "row starts inside a character");
  }
  pos = 0;
  while (pos < end) {
    size_t before = pos;
    kx::formatHexRow(buf, pos, end, before, filter, row);
    check(pos <= end && pos > before && pos - before <= 16, "hex row consumed a wrong count");
  }
  kx::formatHexRow(buf, pos, end, pos, filter, row);  // the row after the data
  check(pos == end, "hex row after the data moved");

  for (size_t from = 0; from <= end; from += 1 + end / 64) {
    kx::LineScan forward = kx::linesForward(buf, end, from, 3);
    check(forward.pos <= end && forward.pos >= from, "forward scan left the buffer");
    kx::LineScan back = kx::linesBack(buf, from, 3);
    check(back.pos <= from, "backward scan moved forward");
    check(back.missing >= 0 && back.missing <= 3 && forward.missing >= 0 && forward.missing <= 3,
          "scan reported a wrong count");
  }
  return 0;
}
