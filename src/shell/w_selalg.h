// Screen geometry of the panel layouts and key emulations: where the panel
// windows, the information area, the status line, the key bar, the drive
// bar and the emulation-1 command line go, and the list column widths.
#pragma once

#include <string>
#include <vector>

#include "config/w_setup.h"

namespace kx {

// Besides the setup's layouts: the file window of emulation 2's tree layout.
inline constexpr int LAYOUT_FILE_WINDOW = 2;

// A window rectangle in 1-based screen coordinates, as openWindow takes it.
struct WinRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const WinRect&) const = default;
};

// Where the counters of a panel are shown.
enum class InfoKind {
  Column,       // a window of its own right of the list, 15 wide
  TreeRows,     // the last four rows of the panel window, tree-layout captions
  TwoListRows,  // the last four rows of the panel window, two-list captions
};

struct LayoutRequest {
  int screenCols = 80;
  int screenRows = 25;
  int layout = LAYOUT_ONE_LIST;
  int emulation = EMULATION_OWN;
  bool commandWindow = true;
  bool halfScreen = false;  // emulation 1: panels in the upper half (Ctrl+Q)
  bool globalList = false;
};

struct PanelScreen {
  WinRect panel;       // the (first) panel window
  int listHeight = 0;  // H; rows per column are H - 2
  bool hasSecond = false;
  WinRect second;  // layout 3: the right panel window
  InfoKind info = InfoKind::Column;
  WinRect infoWindow;  // InfoKind::Column only
  bool hasTree = false;
  WinRect tree;          // the tree area beside or above the list
  int reservedRows = 5;  // K
  int statusRow = 0;     // 0: none
  int keyBarRow = 0;     // first row of the key bar, 0: none
  int keyBarRows = 0;
  int driveBarRow = 0;  // 0: none
  int commandLineRow = 0;
};

// Rows kept free of panels: 5, or half the screen in emulation 1 with the
// half-screen flag.
int reservedRows(const LayoutRequest& r);

PanelScreen computePanelScreen(const LayoutRequest& r);

// The layout that SHIFT_F3 steps to: 0 -> 1 -> 3 -> 0.
int nextLayout(int layout);
// The layout one step before `layout`, so that one SHIFT_F3 step reaches it.
int previousLayout(int layout);

// List column width when the panels start: 58 for the long formats; the
// short width of the layout, 2 more on the 132-column screen modes.
int startColumnWidth(int layout, int emulation, bool longFormat, bool wideScreen);
// List column width after the blank key changed the display format.
int formatColumnWidth(int layout, int emulation, bool longFormat, bool wideScreen, bool globalList,
                      int windowWidth);
// A width too large for the window is cut to window width - 3.
int fitColumnWidth(int columnWidth, int windowWidth);

// The 132-column screen modes (3-6) widen short list columns.
inline bool isWideScreenMode(int screenMode) {
  return screenMode >= 3 && screenMode <= 6;
}

// One caption of the information area at a 1-based window position.
struct Caption {
  int row;
  int col;
  std::string text;
};
struct InfoCaptions {
  std::vector<int> separatorRows;
  std::vector<Caption> captions;
};
// `windowHeight` is the height of the window the captions go into.
InfoCaptions infoCaptions(InfoKind kind, int windowHeight);

}  // namespace kx
