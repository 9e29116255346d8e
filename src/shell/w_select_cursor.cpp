#include "shell/w_select_cursor.h"

#include <algorithm>

namespace kx {

int pageFirstIndex(const ListGeometry& g, const ListCursor& c) {
  int column = g.columnWidth > 0 ? c.columnStart / g.columnWidth : 0;
  int first = c.index - (column * g.rows() + c.row - 1);
  return first < 0 ? 0 : first;
}

ListCursor placeCursor(const ListGeometry& g, int index) {
  ListCursor c;
  int rows = g.rows();
  c.index = index;
  if (rows <= 0 || index < rows) {
    // The entry is on the first page: its column is the first one.
    c.row = index + 1;
    return c;
  }
  if (!g.longFormat) {
    int lastWholeColumn = (g.width / g.columnWidth) * g.columnWidth - g.columnWidth + 1;
    c.columnStart = index / rows * g.columnWidth + 1;
    if (c.columnStart > lastWholeColumn) c.columnStart = lastWholeColumn;
    if (c.columnStart < 1) c.columnStart = 1;
  }
  c.row = index % rows + 1;
  return c;
}

MoveEffect moveDown(const ListGeometry& g, ListCursor& c) {
  if (c.index + 1 >= g.count) return MoveEffect::None;
  ++c.index;
  ++c.row;
  if (c.row < g.height - 1) return MoveEffect::Line;
  if (!g.longFormat && 2 * g.columnWidth + c.columnStart < g.width) {
    c.row = 1;
    c.columnStart += g.columnWidth;
    return MoveEffect::Line;
  }
  c.row = g.height - 2;
  return MoveEffect::Page;
}

MoveEffect moveUp(const ListGeometry& g, ListCursor& c) {
  if (c.index <= 0) return MoveEffect::None;
  --c.index;
  --c.row;
  if (c.row > 0) return MoveEffect::Line;
  c.columnStart -= g.columnWidth;
  c.row = g.height - 2;
  if (c.columnStart > 0) return MoveEffect::Line;
  c.columnStart = 1;
  c.row = 1;
  return MoveEffect::Page;
}

MoveEffect movePageDown(const ListGeometry& g, ListCursor& c) {
  int rows = g.rows();
  if (c.index + rows < g.count) {
    c.index += rows;
    if (!g.longFormat && g.width >= 2 * g.columnWidth + c.columnStart) {
      c.columnStart += g.columnWidth;
      return MoveEffect::Line;
    }
    return MoveEffect::Page;
  }
  c = placeCursor(g, g.count > 0 ? g.count - 1 : 0);
  return MoveEffect::Page;
}

MoveEffect movePageUp(const ListGeometry& g, ListCursor& c) {
  int rows = g.rows();
  if (c.index - rows < 0) {
    c = ListCursor{};
    return MoveEffect::Page;
  }
  c.index -= rows;
  c.columnStart -= g.columnWidth;
  if (c.columnStart > 0) return MoveEffect::Line;
  c.columnStart = 1;
  c.row = 1;
  return MoveEffect::PageAtOnce;
}

MoveEffect moveHome(const ListGeometry&, ListCursor& c) {
  c = ListCursor{};
  return MoveEffect::Page;
}

MoveEffect moveEnd(const ListGeometry& g, ListCursor& c) {
  c = placeCursor(g, g.count > 0 ? g.count - 1 : 0);
  return MoveEffect::Page;
}

namespace {
// Whether every entry fits on one page: the columns the page draws (the
// first always, each further one while it fits whole) times their rows.
bool fitsOnOnePage(const ListGeometry& g) {
  if (g.rows() <= 0 || g.columnWidth <= 0) return false;
  int columns = g.longFormat ? 1 : std::max(1, (g.width - 1) / g.columnWidth);
  return g.count <= columns * g.rows();
}
}  // namespace

MoveEffect moveToFound(const ListGeometry& g, ListCursor& c, int index, bool fromFirst) {
  if (fitsOnOnePage(g)) {
    // The page shows the whole list and stays: the bar goes to the entry.
    c = placeCursor(g, index);
    return MoveEffect::Page;
  }
  c.index = index;
  if (fromFirst) {
    c.row = 1;
    c.columnStart = 1;
  }
  return MoveEffect::Page;
}

int entryAtOffset(const ListGeometry& g, const ListCursor& c, int colOffset, int rowOffset) {
  int rows = g.rows();
  if (colOffset < 0 || rowOffset < 0 || rowOffset >= rows || g.columnWidth <= 0) return -1;
  int column = colOffset / g.columnWidth;
  // Only the columns the page draws hold entries; the interior ends two
  // cells before the window width.
  if (colOffset >= g.width - 2) return -1;
  if (column > 0 && (g.longFormat || 1 + column * g.columnWidth + g.columnWidth > g.width)) return -1;
  int position = pageFirstIndex(g, c) + column * rows + rowOffset;
  return position < g.count ? position : -1;
}

}  // namespace kx
