// Geometry of the panel screen for every layout and emulation.
#include <gtest/gtest.h>

#include "shell/w_selalg.h"

namespace kx {
namespace {

// One row of the table: a request and the screen expected for it. Rectangles read x, y, width,
// height, and cells count from 1, so {1, 3, 65, 20} covers columns 1-65 and rows 3-22.
struct GeometryCase {
  const char* name;
  LayoutRequest request;
  WinRect panel;
  int listHeight;
  InfoKind info;
};

TEST(ShellLayout, PanelWindowsOfEveryLayoutAndEmulation) {
  // Requests read columns, rows, layout, emulation and key bar, then half screen and global list,
  // which most rows leave out. Layout 0 is one list, 1 list and tree, 2 the file window, 3 two
  // lists; emulation 0 is own, 1 commander, 2 xtree. With one list and a key bar, the own
  // emulation keeps 15 columns and 5 rows free: 80x25 gives 65x20 and 100x40 gives 85x35.
  const GeometryCase cases[] = {
      {"own one list", {80, 25, 0, 0, true}, {1, 3, 65, 20}, 20, InfoKind::Column},
      {"own one list, no key bar", {80, 25, 0, 0, false}, {1, 3, 65, 22}, 20, InfoKind::Column},
      {"own one list 100x40", {100, 40, 0, 0, true}, {1, 3, 85, 35}, 35, InfoKind::Column},
      {"xtree one list", {80, 25, 0, 2, true}, {1, 3, 65, 20}, 16, InfoKind::Column},
      {"xtree global list", {80, 25, 0, 2, true, false, true}, {1, 3, 65, 20}, 20, InfoKind::Column},
      {"commander one list", {80, 25, 0, 1, true}, {41, 2, 40, 22}, 18, InfoKind::TwoListRows},
      {"commander half screen", {80, 25, 0, 1, true, true}, {34, 2, 47, 15}, 11, InfoKind::TwoListRows},
      {"commander global list", {80, 25, 0, 1, true, false, true}, {1, 2, 65, 22}, 22, InfoKind::Column},
      {"own list and tree", {80, 25, 1, 0, true}, {1, 3, 50, 20}, 16, InfoKind::TreeRows},
      {"own file window", {80, 25, 2, 0, true}, {1, 3, 50, 20}, 16, InfoKind::TreeRows},
      {"commander list and tree", {80, 25, 1, 1, true}, {1, 2, 50, 22}, 18, InfoKind::TreeRows},
      {"xtree list and tree", {80, 25, 2, 2, true}, {1, 16, 65, 7}, 7, InfoKind::Column},
      {"own two lists", {80, 25, 3, 0, true}, {1, 3, 40, 20}, 16, InfoKind::TwoListRows},
      {"own two lists, no key bar", {80, 25, 3, 0, false}, {1, 3, 40, 22}, 16, InfoKind::TwoListRows},
      {"xtree two lists", {80, 25, 3, 2, true}, {1, 3, 40, 20}, 16, InfoKind::TwoListRows},
      {"commander two lists", {80, 25, 3, 1, true}, {1, 2, 40, 22}, 18, InfoKind::TwoListRows},
  };
  // The list height is checked apart from the panel because information rows can lie inside it:
  // the commander's two lists have panels of 22 rows but show 18 entries, which leaves four rows
  // for a separator and three lines of captions.
  for (const GeometryCase& c : cases) {
    PanelScreen s = computePanelScreen(c.request);
    EXPECT_EQ(s.panel, c.panel) << c.name;
    EXPECT_EQ(s.listHeight, c.listHeight) << c.name;
    EXPECT_EQ(s.info, c.info) << c.name;
    EXPECT_EQ(s.hasSecond, c.request.layout == LAYOUT_TWO_LISTS) << c.name;
    if (s.hasSecond) {
      // On 80 columns this is 41, the column right after the first panel's 40.
      EXPECT_EQ(s.second.x, c.request.screenCols / 2 + 1) << c.name;
      EXPECT_EQ(s.second.y, s.panel.y) << c.name;
      EXPECT_EQ(s.second.width, s.panel.width) << c.name;
      EXPECT_EQ(s.second.height, s.panel.height) << c.name;
    }
  }
}

TEST(ShellLayout, OwnEmulationOn80x25) {
  PanelScreen s = computePanelScreen({80, 25, 0, 0, true});
  // List columns 1-65 at rows 3-22, counters from column 66.
  EXPECT_EQ(s.panel.y + s.panel.height - 1, 22);
  // The extra parentheses are needed: the macro would otherwise split its arguments at the commas
  // inside the braces.
  EXPECT_EQ(s.infoWindow, (WinRect{66, 3, 15, 20}));
  // The rows stack without a gap: the list ends at 22, the status line takes 23 and the key bar 24
  // and 25.
  EXPECT_EQ(s.statusRow, 23);
  EXPECT_EQ(s.keyBarRow, 24);
  EXPECT_EQ(s.keyBarRows, 2);
  EXPECT_EQ(s.driveBarRow, 2);
  // Row 0 means that the element is not on the screen, since real rows count from 1.
  EXPECT_EQ(s.commandLineRow, 0);

  PanelScreen bare = computePanelScreen({80, 25, 0, 0, false});
  // Without the key bar the status line moves to the last row and the panel gains the two freed
  // rows, now covering rows 3-24.
  EXPECT_EQ(bare.statusRow, 25);
  EXPECT_EQ(bare.keyBarRows, 0);
  EXPECT_EQ(bare.keyBarRow, 0);
  EXPECT_EQ(bare.infoWindow, (WinRect{66, 3, 15, 22}));
}

TEST(ShellLayout, CommanderHasItsCommandLineAboveAOneRowKeyBar) {
  PanelScreen s = computePanelScreen({80, 25, 3, 1, true});
  // The commander has no status line or drive bar, so its panels start one row higher, at row 2.
  EXPECT_EQ(s.commandLineRow, 24);
  EXPECT_EQ(s.keyBarRow, 25);
  EXPECT_EQ(s.keyBarRows, 1);
  EXPECT_EQ(s.statusRow, 0);
  EXPECT_EQ(s.driveBarRow, 0);
  // The panels end right above the command line.
  EXPECT_EQ(s.panel.y + s.panel.height - 1, 23);
}

TEST(ShellLayout, HalfScreenReservesHalfTheRowsInTheCommanderOnly) {
  // Half of an odd number of rows is rounded down: 25 gives 12. Without the flag, or in the own
  // emulation even with it, the fixed 5 rows apply.
  EXPECT_EQ(reservedRows({80, 25, 0, 1, true, true}), 12);
  EXPECT_EQ(reservedRows({80, 50, 3, 1, true, true}), 25);
  EXPECT_EQ(reservedRows({80, 25, 0, 1, true, false}), 5);
  EXPECT_EQ(reservedRows({80, 25, 0, 0, true, true}), 5);
  PanelScreen s = computePanelScreen({80, 50, 3, 1, true, true});
  // The panel is two rows taller than the 25 unreserved rows; from row 2 it therefore ends at row
  // 28. The 25-row case in the table follows the same sum: 25 - 12 + 2 = 15.
  EXPECT_EQ(s.panel.height, 27);
  EXPECT_EQ(s.panel.y + s.panel.height - 1, 28);
}

TEST(ShellLayout, TreeTakesTheRestOfTheScreen) {
  PanelScreen beside = computePanelScreen({80, 25, 1, 0, true});
  ASSERT_TRUE(beside.hasTree);
  // Beside the list the tree gets the columns the panel leaves: 51 to 80.
  EXPECT_EQ(beside.tree, (WinRect{51, 3, 30, 20}));
  PanelScreen above = computePanelScreen({80, 25, 1, 2, true});
  ASSERT_TRUE(above.hasTree);
  // In the xtree emulation the tree lies above the list instead. It fills rows 3-15, the list
  // follows at row 16, and the information column still spans all 20 rows.
  EXPECT_EQ(above.tree, (WinRect{1, 3, 65, 13}));
  EXPECT_EQ(above.infoWindow, (WinRect{66, 3, 15, 20}));
}

TEST(ShellLayout, LayoutStepsAndItsInverse) {
  EXPECT_EQ(nextLayout(0), 1);
  EXPECT_EQ(nextLayout(1), 3);
  EXPECT_EQ(nextLayout(3), 0);
  // Layout 2 is not part of the cycle 0, 1, 3, so the round trip is checked for these three only.
  for (int layout : {0, 1, 3}) EXPECT_EQ(nextLayout(previousLayout(layout)), layout);
}

TEST(ShellLayout, ColumnWidthsAtStart) {
  struct Case {
    int layout, emulation;
    bool longFormat, wide;
    int expected;
  };
  // The wide flag adds two columns to the short format (15 becomes 17, 13 becomes 15) but changes
  // nothing in the long format, which starts at 58 either way.
  for (const Case& c :
       {Case{3, 0, false, false, 13}, Case{3, 1, false, false, 13}, Case{1, 0, false, false, 16},
        Case{2, 0, false, false, 16}, Case{1, 2, false, false, 15}, Case{0, 0, false, false, 15},
        Case{0, 2, false, false, 15}, Case{0, 1, false, false, 13}, Case{0, 0, false, true, 17},
        Case{3, 0, false, true, 15}, Case{0, 0, true, false, 58}, Case{3, 1, true, true, 58}}) {
    EXPECT_EQ(startColumnWidth(c.layout, c.emulation, c.longFormat, c.wide), c.expected)
        << c.layout << "/" << c.emulation << " long " << c.longFormat << " wide " << c.wide;
  }
}

TEST(ShellLayout, ColumnWidthsAfterAFormatChange) {
  struct Case {
    int layout, emulation;
    bool longFormat, wide, global;
    int windowWidth, expected;
  };
  // After a format change the window limits the width to three columns less than its own: 65 gives
  // 62, 40 gives 37, and even the short format shrinks to 9 in a window of 12. The wide long
  // format stays at 112 in 117 columns, below the limit of 114. A global list widens the two-list
  // column from 13 to 15.
  for (const Case& c : {Case{3, 0, false, false, false, 40, 13}, Case{3, 0, false, true, false, 40, 15},
                        Case{3, 0, false, false, true, 40, 15}, Case{1, 0, false, false, false, 50, 16},
                        Case{1, 2, false, true, false, 50, 18}, Case{0, 1, false, false, false, 40, 13},
                        Case{0, 0, false, true, false, 117, 17}, Case{0, 0, true, false, false, 65, 62},
                        Case{3, 0, true, false, false, 40, 37}, Case{0, 0, true, true, false, 117, 112},
                        Case{0, 0, false, false, false, 12, 9}}) {
    EXPECT_EQ(formatColumnWidth(c.layout, c.emulation, c.longFormat, c.wide, c.global, c.windowWidth),
              c.expected)
        << c.layout << "/" << c.emulation << " long " << c.longFormat << " width " << c.windowWidth;
  }
  // Only a width above the limit is cut, so 13 passes through unchanged.
  EXPECT_EQ(fitColumnWidth(58, 40), 37);
  EXPECT_EQ(fitColumnWidth(13, 40), 13);
}

TEST(ShellLayout, InformationCaptions) {
  InfoCaptions column = infoCaptions(InfoKind::Column, 20);
  EXPECT_EQ(column.separatorRows, (std::vector<int>{3, 6, 9, 12, 15}));
  // Stops the test here on a wrong count, because the checks below index up to the sixth caption.
  ASSERT_EQ(column.captions.size(), 6u);
  EXPECT_EQ(column.captions[1].text, "GESAMTGRÖSSE");
  EXPECT_EQ(column.captions[5].row, 16);
  EXPECT_EQ(column.captions[5].text, " FREI AUF LW");

  InfoCaptions two = infoCaptions(InfoKind::TwoListRows, 20);
  EXPECT_EQ(two.separatorRows, (std::vector<int>{15}));
  // Tuples let one comparison cover row, column, text and the order of the captions.
  std::vector<std::tuple<int, int, std::string>> got;
  for (const Caption& c : two.captions) got.emplace_back(c.row, c.col, c.text);
  EXPECT_EQ(got, (std::vector<std::tuple<int, int, std::string>>{{16, 1, "GES-AZ:"},
                                                                 {16, 20, "GES-GR:"},
                                                                 {17, 1, "SEL-AZ:"},
                                                                 {17, 20, "SEL-GR:"},
                                                                 {18, 1, "DAT-GR:"},
                                                                 {18, 20, "FREI  :"}}));

  InfoCaptions tree = infoCaptions(InfoKind::TreeRows, 20);
  EXPECT_EQ(tree.separatorRows, (std::vector<int>{15}));
  EXPECT_EQ(tree.captions.front().row, 16);
  EXPECT_EQ(tree.captions.back().text, "LABEL :");
}

}  // namespace
}  // namespace kx
