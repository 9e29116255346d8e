// Cursor arithmetic of a panel list, on an abstract list of `count` entries
// laid out in columns: R rows per column, columns CW cells wide starting at
// window positions 1, 1 + CW, 1 + 2 CW, ... The command loop applies the
// results to the real list nodes; nothing here touches the screen.
#pragma once

namespace kx {

struct ListGeometry {
  int count = 0;        // entries in the list
  int width = 0;        // W: panel window width
  int height = 0;       // H: list height; rows per column R = H - 2
  int columnWidth = 0;  // CW
  bool longFormat = false;

  int rows() const { return height - 2; }
};

struct ListCursor {
  int index = 0;        // position of the cursor entry, from 0
  int row = 1;          // row within its column, 1 .. R
  int columnStart = 1;  // window position of the cursor's column, 1 + k * CW
  bool operator==(const ListCursor&) const = default;
};

// What a move asks the loop to do besides drawing the bar on the new entry.
enum class MoveEffect {
  None,        // no other entry: nothing moved
  Line,        // the old cursor line is redrawn without the bar
  Page,        // the page is redrawn (refresh state 6)
  PageAtOnce,  // the page is redrawn at once, beginning with the cursor entry
};

// The index of the first entry of the page that shows the cursor.
int pageFirstIndex(const ListGeometry& g, const ListCursor& c);

// Places the cursor on entry `index` after a reading or a jump: the column
// that holds it, at most the last whole column of the window.
ListCursor placeCursor(const ListGeometry& g, int index);

MoveEffect moveDown(const ListGeometry& g, ListCursor& c);
MoveEffect moveUp(const ListGeometry& g, ListCursor& c);
MoveEffect movePageDown(const ListGeometry& g, ListCursor& c);  // also RIGHT
MoveEffect movePageUp(const ListGeometry& g, ListCursor& c);    // also LEFT
MoveEffect moveHome(const ListGeometry& g, ListCursor& c);
MoveEffect moveEnd(const ListGeometry& g, ListCursor& c);

// Moves to `index` as the quick search does: the cursor keeps its row and
// column and the page follows it; when the search wrapped to the first entry
// the page begins with the found entry.
MoveEffect moveToFound(const ListGeometry& g, ListCursor& c, int index, bool fromFirst);

// The list position under a click at (colOffset, rowOffset) cells from the
// first cell of the list interior, or -1 when no entry is there.
int entryAtOffset(const ListGeometry& g, const ListCursor& c, int colOffset, int rowOffset);

}  // namespace kx
