#include "shell/w_selalg_regions.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/keycodes.h"
#include "shell/w_selalg_keybars.h"

namespace kx {

uint8_t encodeRegionColumn(int col, int screenCols) {
  if (col <= 80) return uint8_t(col < 0 ? 0 : col);
  return uint8_t(col - screenCols / 2 + 120);
}

uint8_t encodeRegionRow(int row, int screenRows) {
  if (row <= 100) return uint8_t(row < 0 ? 0 : row);
  return uint8_t(100 + (screenRows - row));
}

int altCodeOfLetter(char letter) {
  static const char* const rows[3] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static const int bases[3] = {ALT_Q, ALT_A, ALT_Z};
  char upper = char(std::toupper(static_cast<unsigned char>(letter)));
  for (int r = 0; r < 3; ++r)
    for (int i = 0; rows[r][i]; ++i)
      if (rows[r][i] == upper) return bases[r] + i;
  return 0;
}

namespace {

class TableBuilder {
 public:
  TableBuilder(int cols, int rows) : cols_(cols), rows_(rows) {}

  // A rectangle of 0-based screen cells.
  void add(int left, int top, int right, int bottom, int leftCode, int rightCode,
           uint8_t flags = REGION_NORMAL) {
    table_.push_back(MouseRegion{encodeRegionColumn(left, cols_), encodeRegionRow(top, rows_),
                                 encodeRegionColumn(right, cols_), encodeRegionRow(bottom, rows_), leftCode,
                                 rightCode, flags});
  }
  void addOff() { table_.push_back(MouseRegion{0, 0, 0, 0, 0, 0, REGION_OFF}); }
  std::vector<MouseRegion> finish() {
    table_.push_back(MouseRegion{REGION_END, REGION_END, REGION_END, REGION_END, 0, 0, REGION_NORMAL});
    return std::move(table_);
  }

 private:
  int cols_;
  int rows_;
  std::vector<MouseRegion> table_;
};

ListArea currentListArea(const LayoutRequest& r) {
  if (r.layout == LAYOUT_LIST_AND_TREE || r.layout == LAYOUT_FILE_WINDOW) return ListArea::TreeLayoutList;
  if (r.layout == LAYOUT_ONE_LIST && r.emulation == EMULATION_COMMANDER && !r.globalList)
    return ListArea::RightHalf;
  return ListArea::OneList;
}

// The list rows of a panel window (inside the frame, above the counters).
void addListArea(TableBuilder& t, const WinRect& w, int listHeight) {
  int left = w.x, top = w.y;  // 1-based frame corner = 0-based interior start
  t.add(left, top, left + w.width - 3, top + listHeight - 3, MOUSE_LEFT, MOUSE_RIGHT);
}

void addListAreas(TableBuilder& t, const LayoutRequest& r, const PanelScreen& s) {
  ListArea current = currentListArea(r);
  for (int i = 0; i < LIST_AREA_COUNT; ++i) {
    ListArea area = ListArea(i);
    if (r.layout == LAYOUT_TWO_LISTS) {
      if (area == ListArea::LeftOfTwo) {
        addListArea(t, s.panel, s.listHeight);
        continue;
      }
      if (area == ListArea::RightOfTwo) {
        addListArea(t, s.second, s.listHeight);
        continue;
      }
    } else if (area == current) {
      addListArea(t, s.panel, s.listHeight);
      continue;
    }
    t.addOff();
  }
}

// The vertical scroll bar in the right frame column: arrows that repeat
// while held, HOME and END in the cells next to them.
void addScrollCells(TableBuilder& t, const WinRect& w, bool horizontal) {
  int right = w.x + w.width - 2;
  int top = w.y, bottom = w.y + w.height - 3;
  t.add(right, top, right, top, PGUP, UP, REGION_REPEAT);
  t.add(right, bottom, right, bottom, PGDN, DOWN, REGION_REPEAT);
  t.add(right, top + 1, right, top + 1, HOME, 0);
  t.add(right, bottom - 1, right, bottom - 1, END, 0);
  if (!horizontal) return;
  int frameRow = w.y + w.height - 2;
  t.add(w.x, frameRow, w.x, frameRow, LEFT, 0, REGION_REPEAT);
  t.add(w.x + w.width - 3, frameRow, w.x + w.width - 3, frameRow, RIGHT, 0, REGION_REPEAT);
}

void addMenuTitles(TableBuilder& t) {
  t.add(2, 0, 6, 0, ALT_A, 0);
  t.add(9, 0, 19, 0, ALT_R, 0);
  t.add(22, 0, 27, 0, ALT_S, 0);
  t.add(31, 0, 35, 0, ALT_T, 0);
}

void addDriveBar(TableBuilder& t, int row, const std::string& letters) {
  t.add(0, row, 0, row, '?', 0);
  for (size_t i = 0; i < letters.size(); ++i) {
    int col = int(2 * (i + 1));
    int code = KEY_CTRL_BASE + (std::toupper(static_cast<unsigned char>(letters[i])) - 'A' + 1);
    t.add(col, row, col, row, code, 0);
  }
}

// The labels of one bar row with the keys they give, left to right.
struct PlacedKey {
  size_t at;
  size_t length;
  int key;
};
std::vector<PlacedKey> placeBarKeys(int barRow) {
  BarLine bar = renderHotText(ownKeyBarText()[size_t(barRow - 1)]);
  std::vector<PlacedKey> placed;
  for (const BarKey& k : ownBarKeys()) {
    if (k.row != barRow) continue;
    std::u32string label = renderHotText(k.label).cells;
    size_t at = bar.cells.find(label);
    if (at != std::u32string::npos) placed.push_back(PlacedKey{at, label.size(), k.key});
  }
  std::sort(placed.begin(), placed.end(), [](const PlacedKey& a, const PlacedKey& b) { return a.at < b.at; });
  return placed;
}

// The places are the same for every table (the labels and the bar are
// fixed): they are found once.
const std::vector<PlacedKey>& placedBarKeys(int barRow) {
  static const std::array<std::vector<PlacedKey>, 2> placed = {placeBarKeys(1), placeBarKeys(2)};
  return placed[size_t(barRow - 1)];
}

// The first key-bar row: each label gives its key.
void addOwnBarFirstRow(TableBuilder& t, int row) {
  for (const PlacedKey& p : placedBarKeys(1)) t.add(int(p.at), row, int(p.at + p.length - 1), row, p.key, 0);
}

// The second row: each word gives the command on the cursor entry (left
// button) and its Alt form (right button).
void addOwnBarSecondRow(TableBuilder& t, int row) {
  for (const PlacedKey& p : placedBarKeys(2))
    t.add(int(p.at), row, int(p.at + p.length - 1), row, p.key, altCodeOfLetter(char(p.key)));
}

// F1-F10 of the commander's bar: each label from its digit to the next.
void addCommanderFunctionKeys(TableBuilder& t, int row, int screenCols) {
  BarLine bar = renderHotText(commanderKeyBarText(ShiftState::None));
  std::vector<int> starts;
  for (size_t i = 0; i < bar.cells.size(); ++i)
    if (bar.hot[i] && (i == 0 || !bar.hot[i - 1])) starts.push_back(int(i));
  for (size_t k = 0; k < starts.size(); ++k) {
    int end = k + 1 < starts.size() ? starts[k + 1] - 1 : screenCols - 1;
    t.add(starts[k], row, end, row, F1 + int(k), 0);
  }
}

}  // namespace

std::vector<MouseRegion> panelMouseRegions(const LayoutRequest& r, const PanelScreen& s,
                                           const std::string& driveLetters) {
  TableBuilder t(r.screenCols, r.screenRows);
  bool own = r.emulation != EMULATION_COMMANDER;
  addScrollCells(t, s.panel, own);
  if (s.hasSecond) addScrollCells(t, s.second, own);
  addListAreas(t, r, s);
  addMenuTitles(t);
  if (own) {
    if (s.driveBarRow) addDriveBar(t, s.driveBarRow - 1, driveLetters);
    if (s.keyBarRows == 2) {
      addOwnBarFirstRow(t, s.keyBarRow - 1);
      addOwnBarSecondRow(t, s.keyBarRow);
    }
  } else if (s.keyBarRow) {
    addCommanderFunctionKeys(t, s.keyBarRow - 1, r.screenCols);
  }
  return t.finish();
}

}  // namespace kx
