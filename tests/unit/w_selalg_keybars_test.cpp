// Key bars and mouse region tables of the panel screen.
#include <gtest/gtest.h>

#include <string>

#include "platform/keycodes.h"
#include "shell/w_selalg.h"
#include "shell/w_selalg_keybars.h"
#include "shell/w_selalg_regions.h"

namespace kx {
namespace {

std::string hotLetters(const BarLine& line) {
  std::string out;
  for (size_t i = 0; i < line.cells.size(); ++i)
    if (line.hot[i]) out += char(line.cells[i]);
  return out;
}

TEST(ShellKeyBar, OwnBarShowsItsHotLetters) {
  BarLine top = renderHotText(ownKeyBarText()[0]);
  BarLine bottom = renderHotText(ownKeyBarText()[1]);
  EXPECT_EQ(top.text(), " F1=HILFE ESC=Beenden       *, LEER, SH_F3, Maske, Print ,#,.,CTRL-,   Insert ");
  EXPECT_EQ(hotLetters(top), "kPL");
  EXPECT_EQ(bottom.text(), "Att Cop Del Ed Fed Go fInd Move Inv cOm Qck Ren Sel Tree Unsel View Word eXe");
  EXPECT_EQ(hotLetters(bottom), "ACDEFGIMnOQRSTUVWX");
}

TEST(ShellKeyBar, CommanderBarFollowsTheShiftKey) {
  EXPECT_EQ(renderHotText(commanderKeyBarText(ShiftState::None)).text(),
            " 1HILFE  2Menue  3View  4Edit  5Copy  6RenMov  7MkDir  8Delete  9PullDn  10Quit");
  EXPECT_EQ(renderHotText(commanderKeyBarText(ShiftState::Ctrl)).text(),
            " 1Links  2Autovw 3Name  4Exten 5Zeit  6Größe   7Unsort 8Anzeige 9Druck   10FTas");
  EXPECT_EQ(renderHotText(commanderKeyBarText(ShiftState::Alt)).text(),
            " 1DAnzeig2Laufwer3Betrac4Bearbe5Kompri6Dekompri7Suchen 8Stapel  9Verzeich10Baum");
  EXPECT_EQ(hotLetters(commanderKeyBar(ShiftState::Alt, nullptr)), "12345678910");
}

TEST(ShellKeyBar, FunctionKeyLabelsReplaceF5ToF10) {
  std::array<std::string, 6> labels = {"Pack", "Make", "Test", "Grep", "Diff", "Über"};
  BarLine bar = commanderKeyBar(ShiftState::None, &labels);
  EXPECT_EQ(bar.text(),
            " 1HILFE  2Menue  3View  4Edit  5Pack  6Make    7Test   8Grep    9Diff    10Über     ");
  EXPECT_TRUE(bar.hot[31]);   // the "5" at column 32
  EXPECT_FALSE(bar.hot[32]);  // the label itself is plain
  EXPECT_TRUE(bar.hot[73] && bar.hot[74]);
}

// Finds the codes of a 0-based cell in a table the way the input layer
// converts and searches it.
struct Hit {
  int left = 0;
  int right = 0;
  int flags = -1;
};
Hit hitAt(const std::vector<MouseRegion>& table, int cols, int rows, int col, int row) {
  auto column = [&](int v) { return v > 80 && v != 255 ? v + cols / 2 - 120 : v; };
  auto line = [&](int v) { return v > 100 && v != 255 ? rows - (v - 100) : v; };
  for (const MouseRegion& r : table) {
    if (r.left == REGION_END) break;
    if (r.flags == REGION_OFF) continue;
    if (col >= column(r.left) && col <= column(r.right) && row >= line(r.top) && row <= line(r.bottom))
      return Hit{r.leftCode, r.rightCode, r.flags};
  }
  return Hit{};
}

TEST(ShellMouseRegions, OwnEmulationOneList) {
  LayoutRequest request{80, 25, 0, 0, true};
  PanelScreen screen = computePanelScreen(request);
  auto table = panelMouseRegions(request, screen, "ABCDE");
  ASSERT_FALSE(table.empty());
  EXPECT_EQ(table.back().left, REGION_END);
  struct Case {
    int col, row, left, right, flags;
  };
  const Case cases[] = {
      {1, 3, MOUSE_LEFT, MOUSE_RIGHT, REGION_NORMAL},    // first list cell
      {63, 20, MOUSE_LEFT, MOUSE_RIGHT, REGION_NORMAL},  // last list cell
      {64, 3, PGUP, UP, REGION_REPEAT},                  // up arrow on the right frame
      {64, 4, HOME, 0, REGION_NORMAL},
      {64, 19, END, 0, REGION_NORMAL},
      {64, 20, PGDN, DOWN, REGION_REPEAT},
      {1, 21, LEFT, 0, REGION_REPEAT},  // arrows on the bottom frame
      {63, 21, RIGHT, 0, REGION_REPEAT},
      {0, 0, 0, 0, -1},
      {3, 0, ALT_A, 0, REGION_NORMAL},
      {19, 0, ALT_R, 0, REGION_NORMAL},
      {22, 0, ALT_S, 0, REGION_NORMAL},
      {35, 0, ALT_T, 0, REGION_NORMAL},
      {0, 1, '?', 0, REGION_NORMAL},
      {2, 1, CTRL_A, 0, REGION_NORMAL},
      {10, 1, CTRL_A + 4, 0, REGION_NORMAL},
      {12, 1, 0, 0, -1},
      {70, 5, 0, 0, -1},  // the counters: nothing
      {1, 23, F1, 0, REGION_NORMAL},
      {12, 23, KEY_ESC, 0, REGION_NORMAL},
      {37, 23, SHIFT_F3, 0, REGION_NORMAL},
      {45, 23, 'k', 0, REGION_NORMAL},
      {52, 23, 'p', 0, REGION_NORMAL},
      {58, 23, '#', 0, REGION_NORMAL},
      {60, 23, '.', 0, REGION_NORMAL},
      {62, 23, 'L', 0, REGION_NORMAL},
      {75, 23, INS, 0, REGION_NORMAL},
      {0, 24, 'a', ALT_A, REGION_NORMAL},
      {5, 24, 'c', ALT_C, REGION_NORMAL},
      {24, 24, 'i', ALT_I, REGION_NORMAL},
      {75, 24, 'x', ALT_X, REGION_NORMAL},
      {3, 24, 0, 0, -1},  // the blank between words
  };
  for (const Case& c : cases) {
    Hit h = hitAt(table, 80, 25, c.col, c.row);
    EXPECT_EQ(h.left, c.left) << c.col << "," << c.row;
    EXPECT_EQ(h.right, c.right) << c.col << "," << c.row;
    EXPECT_EQ(h.flags, c.flags) << c.col << "," << c.row;
  }
}

// Every key the own bar shows comes from one row: its label stands in
// the bar row the row names, and a click on any cell of the label gives the
// row's key (the letters of the second row give their Alt form on the
// right button).
TEST(ShellMouseRegions, EachBarLabelGivesTheKeyOfItsRow) {
  LayoutRequest request{80, 25, 0, 0, true};
  PanelScreen screen = computePanelScreen(request);
  auto table = panelMouseRegions(request, screen, "C");
  std::vector<BarKey> keys = ownBarKeys();
  ASSERT_EQ(keys.size(), 29u);  // 11 labels in the first row, 18 words in the second
  for (const BarKey& k : keys) {
    SCOPED_TRACE(k.label);
    BarLine bar = renderHotText(ownKeyBarText()[size_t(k.row - 1)]);
    std::u32string label = renderHotText(k.label).cells;
    size_t at = bar.cells.find(label);
    ASSERT_NE(at, std::u32string::npos);
    int screenRow = screen.keyBarRow - 1 + (k.row - 1);
    for (size_t cell = at; cell < at + label.size(); ++cell) {
      Hit h = hitAt(table, 80, 25, int(cell), screenRow);
      EXPECT_EQ(h.left, k.key);
      EXPECT_EQ(h.right, k.row == 2 ? altCodeOfLetter(char(k.key)) : 0);
    }
  }
}

TEST(ShellMouseRegions, TwoListsOnAWideScreen) {
  LayoutRequest request{100, 40, 3, 0, true};
  PanelScreen screen = computePanelScreen(request);
  auto table = panelMouseRegions(request, screen, "C");
  // Both lists answer; columns right of 80 are encoded from the centre.
  EXPECT_EQ(hitAt(table, 100, 40, 5, 10).left, MOUSE_LEFT);
  EXPECT_EQ(hitAt(table, 100, 40, 97, 10).left, MOUSE_LEFT);
  EXPECT_EQ(hitAt(table, 100, 40, 99, 3).left, PGUP);
  EXPECT_EQ(hitAt(table, 100, 40, 49, 3).left, PGUP);
  // The counter rows below the lists are no list area.
  EXPECT_EQ(hitAt(table, 100, 40, 5, screen.panel.y + screen.listHeight - 2).left, 0);
  EXPECT_EQ(hitAt(table, 100, 40, 5, screen.panel.y + screen.listHeight - 3).left, MOUSE_LEFT);
}

TEST(ShellMouseRegions, CommanderHasFunctionKeysAndNoDriveBar) {
  LayoutRequest request{80, 25, 0, 1, true};
  PanelScreen screen = computePanelScreen(request);
  auto table = panelMouseRegions(request, screen, "ABC");
  struct Case {
    int col, code;
  };
  for (Case c : {Case{1, F1}, Case{8, F1}, Case{9, F2}, Case{31, F5}, Case{73, F10}, Case{79, F10}})
    EXPECT_EQ(hitAt(table, 80, 25, c.col, 24).left, c.code) << c.col;
  EXPECT_EQ(hitAt(table, 80, 25, 0, 1).left, 0);
  EXPECT_EQ(hitAt(table, 80, 25, 2, 1).left, 0);
  // The list in the right half; the left half holds nothing.
  EXPECT_EQ(hitAt(table, 80, 25, 41, 2).left, MOUSE_LEFT);
  EXPECT_EQ(hitAt(table, 80, 25, 10, 5).left, 0);
  EXPECT_EQ(hitAt(table, 80, 25, 4, 0).left, ALT_A);
}

TEST(ShellMouseRegions, NoKeyBarWithoutTheCommandWindow) {
  LayoutRequest request{80, 25, 0, 0, false};
  PanelScreen screen = computePanelScreen(request);
  auto table = panelMouseRegions(request, screen, "C");
  EXPECT_EQ(hitAt(table, 80, 25, 0, 24).left, 0);
  EXPECT_EQ(hitAt(table, 80, 25, 5, 23).left, 0);
  // The frame grew by two rows: the down arrow moved with it.
  EXPECT_EQ(hitAt(table, 80, 25, 64, 22).left, PGDN);
}

TEST(ShellMouseRegions, AltCodesOfLetters) {
  EXPECT_EQ(altCodeOfLetter('q'), ALT_Q);
  EXPECT_EQ(altCodeOfLetter('P'), ALT_P);
  EXPECT_EQ(altCodeOfLetter('a'), ALT_A);
  EXPECT_EQ(altCodeOfLetter('l'), ALT_L);
  EXPECT_EQ(altCodeOfLetter('z'), ALT_Z);
  EXPECT_EQ(altCodeOfLetter('m'), ALT_M);
  EXPECT_EQ(altCodeOfLetter('1'), 0);
}

}  // namespace
}  // namespace kx
