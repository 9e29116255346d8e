// Cursor arithmetic of the panel list: moves, page scrolling, placement and
// the entry under a click.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "shell/w_select_cursor.h"

namespace kx {
namespace {

// The layout-0 list of an 80-column screen: 65 wide, 20 rows per column.
ListGeometry hundredEntries(int width = 65) {
  return ListGeometry{100, width, 22, 15, false};
}

TEST(ShellCursor, OneEntryListKeepsTheCursorOnItsEntry) {
  ListGeometry g{1, 65, 22, 15, false};
  using Move = MoveEffect (*)(const ListGeometry&, ListCursor&);
  for (Move move : {moveDown, moveUp, movePageDown, movePageUp, moveEnd, moveHome}) {
    ListCursor c;
    move(g, c);
    EXPECT_EQ(c, (ListCursor{0, 1, 1}));
  }
  ListCursor c;
  EXPECT_EQ(moveDown(g, c), MoveEffect::None);
  EXPECT_EQ(moveUp(g, c), MoveEffect::None);
}

TEST(ShellCursor, DownFillsFourColumnsThenScrollsByOneEntry) {
  ListGeometry g = hundredEntries();
  ListCursor c;
  std::set<int> starts{c.columnStart};
  for (int i = 0; i < 79; ++i) {
    EXPECT_EQ(moveDown(g, c), MoveEffect::Line) << "at entry " << i;
    starts.insert(c.columnStart);
    EXPECT_EQ(pageFirstIndex(g, c), 0);
  }
  EXPECT_EQ(starts, (std::set<int>{1, 16, 31, 46}));
  EXPECT_EQ(c, (ListCursor{79, 20, 46}));

  EXPECT_EQ(moveDown(g, c), MoveEffect::Page);
  EXPECT_EQ(c, (ListCursor{80, 20, 46}));
  EXPECT_EQ(pageFirstIndex(g, c), 1);
  moveDown(g, c);
  EXPECT_EQ(pageFirstIndex(g, c), 2);
}

TEST(ShellCursor, A78CellWindowHasRoomForAFifthColumn) {
  // 61 + 15 still fits into 78 cells, so DOWN at the bottom of the fourth
  // column moves on to a fifth instead of scrolling.
  ListGeometry g = hundredEntries(78);
  ListCursor c = placeCursor(g, 79);
  EXPECT_EQ(c, (ListCursor{79, 20, 46}));
  EXPECT_EQ(moveDown(g, c), MoveEffect::Line);
  EXPECT_EQ(c, (ListCursor{80, 1, 61}));
  c = placeCursor(g, 99);
  EXPECT_EQ(moveDown(g, c), MoveEffect::None);
}

TEST(ShellCursor, PageDownFromTheFirstEntryLandsOnEntry20InColumn2) {
  for (int width : {65, 78}) {
    ListGeometry g = hundredEntries(width);
    ListCursor c;
    EXPECT_EQ(movePageDown(g, c), MoveEffect::Line);
    EXPECT_EQ(c, (ListCursor{20, 1, 16}));
    EXPECT_EQ(pageFirstIndex(g, c), 0);
  }
}

TEST(ShellCursor, PageDownInTheLastColumnScrollsByAColumnAndStopsAtTheEnd) {
  ListGeometry g = hundredEntries();
  ListCursor c{65, 6, 46};
  EXPECT_EQ(movePageDown(g, c), MoveEffect::Page);
  EXPECT_EQ(c, (ListCursor{85, 6, 46}));
  EXPECT_EQ(pageFirstIndex(g, c), 20);
  // Fewer than 20 entries follow: the cursor goes to the last entry.
  EXPECT_EQ(movePageDown(g, c), MoveEffect::Page);
  EXPECT_EQ(c, (ListCursor{99, 20, 46}));
  EXPECT_EQ(pageFirstIndex(g, c), 20);
}

TEST(ShellCursor, UpAndPageUpReturnToEarlierColumns) {
  ListGeometry g = hundredEntries();
  ListCursor c{20, 1, 16};
  EXPECT_EQ(moveUp(g, c), MoveEffect::Line);
  EXPECT_EQ(c, (ListCursor{19, 20, 1}));

  c = ListCursor{45, 6, 31};
  EXPECT_EQ(movePageUp(g, c), MoveEffect::Line);
  EXPECT_EQ(c, (ListCursor{25, 6, 16}));

  // After a scroll the first column does not start at entry 0: going above
  // it starts the page with the cursor entry.
  c = ListCursor{30, 1, 1};
  EXPECT_EQ(moveUp(g, c), MoveEffect::Page);
  EXPECT_EQ(c, (ListCursor{29, 1, 1}));
  EXPECT_EQ(pageFirstIndex(g, c), 29);
  c = ListCursor{30, 5, 1};
  EXPECT_EQ(movePageUp(g, c), MoveEffect::PageAtOnce);
  EXPECT_EQ(c, (ListCursor{10, 1, 1}));
  EXPECT_EQ(pageFirstIndex(g, c), 10);
  c = ListCursor{12, 13, 1};
  EXPECT_EQ(movePageUp(g, c), MoveEffect::Page);
  EXPECT_EQ(c, (ListCursor{0, 1, 1}));
}

TEST(ShellCursor, PlacementKeepsTheCursorInsideTheWindow) {
  struct Case {
    int index;
    ListCursor expected;
    int pageFirst;
  };
  ListGeometry g = hundredEntries();
  for (const Case& k : {Case{0, {0, 1, 1}, 0}, Case{19, {19, 20, 1}, 0}, Case{20, {20, 1, 16}, 0},
                        Case{79, {79, 20, 46}, 0}, Case{80, {80, 1, 46}, 20}, Case{99, {99, 20, 46}, 20}}) {
    ListCursor c = placeCursor(g, k.index);
    EXPECT_EQ(c, k.expected) << "index " << k.index;
    EXPECT_EQ(pageFirstIndex(g, c), k.pageFirst) << "index " << k.index;
  }
  ListGeometry wide{100, 65, 22, 58, true};
  EXPECT_EQ(placeCursor(wide, 45), (ListCursor{45, 6, 1}));
}

TEST(ShellCursor, LongFormatUsesOneColumn) {
  ListGeometry g{50, 65, 22, 58, true};
  ListCursor c{19, 20, 1};
  EXPECT_EQ(moveDown(g, c), MoveEffect::Page);
  EXPECT_EQ(c, (ListCursor{20, 20, 1}));
  EXPECT_EQ(pageFirstIndex(g, c), 1);
  c = ListCursor{};
  EXPECT_EQ(movePageDown(g, c), MoveEffect::Page);
  EXPECT_EQ(c, (ListCursor{20, 1, 1}));
  EXPECT_EQ(pageFirstIndex(g, c), 20);
}

TEST(ShellCursor, QuickSearchMatchKeepsTheBarOrStartsThePageAtTheMatch) {
  ListGeometry g = hundredEntries();
  ListCursor c{3, 4, 1};
  moveToFound(g, c, 50, false);
  EXPECT_EQ(c, (ListCursor{50, 4, 1}));
  EXPECT_EQ(pageFirstIndex(g, c), 47);
  moveToFound(g, c, 7, true);
  EXPECT_EQ(c, (ListCursor{7, 1, 1}));
  EXPECT_EQ(pageFirstIndex(g, c), 7);
}

// A list that fits on one page stays where it is: the bar goes to the
// found entry's own row and column.
TEST(ShellCursor, QuickSearchInAListOfOnePageDoesNotMoveThePage) {
  struct Case {
    bool longFormat;
    int count, from, index;
    bool fromFirst;
    ListCursor want;
  };
  const Case cases[] = {
      {false, 30, 0, 3, false, {3, 4, 1}},
      {false, 30, 0, 25, false, {25, 6, 16}},  // second column (20 rows each)
      {false, 30, 25, 2, true, {2, 3, 1}},
      {true, 12, 1, 9, false, {9, 10, 1}},
  };
  for (const Case& k : cases) {
    ListGeometry g{k.count, 65, 22, k.longFormat ? 62 : 15, k.longFormat};
    ListCursor c = placeCursor(g, k.from);
    moveToFound(g, c, k.index, k.fromFirst);
    EXPECT_EQ(c, k.want) << k.count << " entries, found " << k.index;
    EXPECT_EQ(pageFirstIndex(g, c), 0) << k.count << " entries, found " << k.index;
  }
}

TEST(ShellCursor, ClickFindsTheEntryUnderThePointer) {
  struct Case {
    int count, colOffset, rowOffset, expected;
  };
  ListCursor top;
  for (const Case& k : {Case{100, 0, 0, 0}, Case{100, 14, 19, 19}, Case{100, 15, 0, 20}, Case{100, 50, 3, 63},
                        Case{100, 59, 0, 60}, Case{100, 60, 0, -1}, Case{100, 0, 20, -1},
                        Case{100, -1, 0, -1}, Case{5, 0, 5, -1}, Case{5, 15, 0, -1}, Case{5, 0, 4, 4}}) {
    ListGeometry g{k.count, 65, 22, 15, false};
    EXPECT_EQ(entryAtOffset(g, top, k.colOffset, k.rowOffset), k.expected)
        << k.count << " entries at " << k.colOffset << "," << k.rowOffset;
  }
  // On a scrolled page the position counts from the page's first entry.
  ListGeometry g = hundredEntries();
  EXPECT_EQ(entryAtOffset(g, ListCursor{99, 20, 46}, 0, 0), 20);
}

// Whatever keys are pressed, the cursor stays on a drawn cell and the page
// it implies holds the cursor entry.
TEST(ShellCursor, RandomWalksKeepTheCursorOnThePage) {
  using Move = MoveEffect (*)(const ListGeometry&, ListCursor&);
  const Move moves[] = {moveDown, moveUp, movePageDown, movePageUp, moveHome, moveEnd};
  const ListGeometry geometries[] = {{100, 65, 22, 15, false}, {100, 78, 22, 15, false},
                                     {7, 40, 12, 13, false},   {1000, 40, 18, 13, false},
                                     {37, 65, 22, 58, true},   {3, 117, 47, 17, false}};
  std::mt19937 random(42);
  for (const ListGeometry& g : geometries) {
    ListCursor c;
    for (int step = 0; step < 3000; ++step) {
      moves[random() % 6](g, c);
      ASSERT_GE(c.index, 0);
      ASSERT_LT(c.index, g.count);
      ASSERT_GE(c.row, 1);
      ASSERT_LE(c.row, g.rows());
      ASSERT_EQ((c.columnStart - 1) % g.columnWidth, 0);
      ASSERT_LE(c.columnStart + g.columnWidth, g.width + 1) << "column off the window";
      int first = pageFirstIndex(g, c);
      ASSERT_EQ(first + (c.columnStart / g.columnWidth) * g.rows() + c.row - 1, c.index);
    }
  }
}

}  // namespace
}  // namespace kx
