/*
 * Works out by arithmetic alone where windows and bars go; it draws nothing and keeps no state.
 * computePanelScreen() takes the reserved rows, lets one helper place the windows of the layout,
 * then stretches them if the key bar is off and adds the rows of the bars. The other functions
 * step through the layouts and derive column widths and caption positions.
 */
#include "shell/w_selalg.h"

namespace kx {

int reservedRows(const LayoutRequest& r) {
  if (r.emulation == EMULATION_COMMANDER && r.halfScreen) return r.screenRows / 2;
  return 5;
}

namespace {

// Tree and list share the screen side by side: the list takes the left part.
void listBesideTree(const LayoutRequest& r, int k, PanelScreen& s) {
  const int S = r.screenCols, R = r.screenRows;
  bool commander = r.emulation == EMULATION_COMMANDER;
  // On 80x25 with 5 reserved rows the panel is {1, 3, 50, 20} and the tree {51, 3, 30, 20}. The
  // commander has no drive bar in row 2, so its windows start there and are 2 rows taller.
  s.panel = {1, commander ? 2 : 3, S / 2 + 10, R - k + (commander ? 2 : 0)};
  // The 4 rows taken off hold the counters at the bottom of the panel window.
  s.listHeight = s.panel.height - 4;
  s.info = InfoKind::TreeRows;
  s.hasTree = true;
  s.tree = {s.panel.x + s.panel.width, s.panel.y, S - s.panel.width, s.panel.height};
}

// Emulation 2: the tree above, the file window below, the counters right.
void fileWindowBelowTree(const LayoutRequest& r, int k, PanelScreen& s) {
  const int S = r.screenCols, R = r.screenRows;
  // On 80x25 with k = 5: tree in rows 3 to 15, file window in rows 16 to 22, both 65 wide, and the
  // counters beside them in columns 66 to 80.
  s.panel = {1, R / 2 + 4, S - 15, R / 2 - k};
  s.listHeight = s.panel.height;
  s.info = InfoKind::Column;
  s.infoWindow = {S - 14, 3, 15, R - k};
  s.hasTree = true;
  s.tree = {1, 3, S - 15, s.panel.y - 3};
}

void oneList(const LayoutRequest& r, int k, PanelScreen& s) {
  const int S = r.screenCols, R = r.screenRows;
  if (r.emulation != EMULATION_COMMANDER) {
    s.panel = {1, 3, S - 15, R - k};
    // Emulation 2 takes 4 rows off its own list even though the counters have a separate column; a
    // global list uses the full height.
    s.listHeight = (r.emulation == EMULATION_XTREE && !r.globalList) ? s.panel.height - 4 : s.panel.height;
    s.info = InfoKind::Column;
    s.infoWindow = {S - 14, 3, 15, s.panel.height};
    return;
  }
  if (r.globalList) {
    s.panel = {1, 2, S - 15, R - k + 2};
    s.listHeight = s.panel.height;
    s.info = InfoKind::Column;
    s.infoWindow = {S - 14, 2, 15, s.panel.height};
    return;
  }
  // The commander's single list stands in the right half of the screen; with
  // the half-screen flag it is widened to the left.
  s.panel = {S / 2 + 1, 2, S / 2, R - k + 2};
  // Moves the left edge only: with 80 columns {41, width 40} becomes {34, width 47}, and both end
  // in column 80.
  if (r.halfScreen) s.panel = {S / 2 - 6, 2, S / 2 + 7, R - k + 2};
  s.listHeight = s.panel.height - 4;
  s.info = InfoKind::TwoListRows;
}

void twoLists(const LayoutRequest& r, int k, PanelScreen& s) {
  const int S = r.screenCols, R = r.screenRows;
  bool commander = r.emulation == EMULATION_COMMANDER;
  int y = commander ? 2 : 3;
  int height = R - k + (commander ? 2 : 0);
  // Integer halves: on an odd screen width the last column stays free.
  s.panel = {1, y, S / 2, height};
  s.second = {S / 2 + 1, y, S / 2, height};
  s.hasSecond = true;
  s.listHeight = height - 4;
  s.info = InfoKind::TwoListRows;
}

}  // namespace

PanelScreen computePanelScreen(const LayoutRequest& r) {
  PanelScreen s;
  const int R = r.screenRows;
  int k = reservedRows(r);
  s.reservedRows = k;
  switch (r.layout) {
    case LAYOUT_LIST_AND_TREE:
    case LAYOUT_FILE_WINDOW:
      if (r.emulation == EMULATION_XTREE)
        fileWindowBelowTree(r, k, s);
      else
        listBesideTree(r, k, s);
      break;
    case LAYOUT_TWO_LISTS:
      twoLists(r, k, s);
      break;
    // Takes the single list and also every layout value not named above.
    default:
      oneList(r, k, s);
      break;
  }
  // Without the key bar the windows take its two rows; the list keeps its
  // height.
  if (!r.commandWindow) {
    s.panel.height += 2;
    if (s.hasSecond) s.second.height += 2;
    if (s.info == InfoKind::Column) s.infoWindow.height += 2;
    if (s.hasTree) s.tree.height += 2;
  }
  // With 25 rows and the key bar on, the commander has its command line in row 24 and the key bar
  // in row 25. The others have the status line in row 23 and the key bar in rows 24 and 25;
  // without the bar their status line drops to row 25.
  if (r.emulation == EMULATION_COMMANDER) {
    s.commandLineRow = R - 1;
    if (r.commandWindow) {
      s.keyBarRow = R;
      s.keyBarRows = 1;
    }
  } else {
    s.driveBarRow = 2;
    s.statusRow = r.commandWindow ? R - 2 : R;
    if (r.commandWindow) {
      s.keyBarRow = R - 1;
      s.keyBarRows = 2;
    }
  }
  return s;
}

// The tree layout, the file window and unknown values all go on to two lists, so stepping always
// leads back into the cycle.
int nextLayout(int layout) {
  if (layout == LAYOUT_ONE_LIST) return LAYOUT_LIST_AND_TREE;
  if (layout == LAYOUT_TWO_LISTS) return LAYOUT_ONE_LIST;
  return LAYOUT_TWO_LISTS;
}

// Undoes nextLayout() for the three layouts of the cycle. The file window gives the single list,
// from where the next step is the tree layout.
int previousLayout(int layout) {
  if (layout == LAYOUT_TWO_LISTS) return LAYOUT_LIST_AND_TREE;
  if (layout == LAYOUT_ONE_LIST) return LAYOUT_TWO_LISTS;
  return LAYOUT_ONE_LIST;
}

namespace {
int shortColumnWidth(int layout, int emulation) {
  if (layout == LAYOUT_TWO_LISTS) return 13;
  if (layout == LAYOUT_LIST_AND_TREE || layout == LAYOUT_FILE_WINDOW)
    return emulation == EMULATION_XTREE ? 15 : 16;
  return emulation == EMULATION_COMMANDER ? 13 : 15;
}
}  // namespace

// The result is not checked against a window width; fitColumnWidth() does that.
int startColumnWidth(int layout, int emulation, bool longFormat, bool wideScreen) {
  if (longFormat) return 58;
  return shortColumnWidth(layout, emulation) + (wideScreen ? 2 : 0);
}

int formatColumnWidth(int layout, int emulation, bool longFormat, bool wideScreen, bool globalList,
                      int windowWidth) {
  int width;
  if (longFormat) {
    // Already at most the window width - 3, so the final fit leaves it alone: window 65 gives 62,
    // or 60 on a wide screen.
    width = windowWidth - 3 - (wideScreen ? 2 : 0);
  } else if (layout == LAYOUT_TWO_LISTS && !globalList) {
    width = 13 + (wideScreen ? 2 : 0);
  } else if ((layout == LAYOUT_LIST_AND_TREE || layout == LAYOUT_FILE_WINDOW) && !globalList) {
    width = 16 + (wideScreen ? 2 : 0);
  } else {
    // A global list comes here in every layout, because it is shown as a single list.
    width = (emulation == EMULATION_COMMANDER ? 13 : 15) + (wideScreen ? 2 : 0);
  }
  return fitColumnWidth(width, windowWidth);
}

// There is an upper limit only: 16 in a window of 15 becomes 12, and a window of 3 gives 0.
int fitColumnWidth(int columnWidth, int windowWidth) {
  return columnWidth > windowWidth - 3 ? windowWidth - 3 : columnWidth;
}

// The column has fixed rows and ignores the height. The other two kinds count from the bottom:
// height 20 puts the separator in row 15 and the captions from row 16 on, with row 20 left free.
InfoCaptions infoCaptions(InfoKind kind, int windowHeight) {
  InfoCaptions c;
  const int h = windowHeight;
  switch (kind) {
    case InfoKind::Column:
      c.separatorRows = {3, 6, 9, 12, 15};
      c.captions = {{1, 1, "  DATEIEN"},    {4, 1, "GESAMTGRÖSSE"},  {7, 1, " SELEKTIERT"},
                    {10, 1, " SEL-GRÖSSE"}, {13, 1, " DATEIGRÖSSE"}, {16, 1, " FREI AUF LW"}};
      break;
    case InfoKind::TreeRows:
      c.separatorRows = {h - 5};
      // The second column starts with a bar and a blank at 23, so LABEL at 25 lines up with the
      // texts above it.
      c.captions = {{h - 4, 1, "DATEIEN    :"},  {h - 4, 23, "│ G-GRÖSSE :"}, {h - 3, 1, "SELEKTIERT :"},
                    {h - 3, 23, "│ S-GRÖSSE :"}, {h - 2, 1, "D-GRÖSSE   :"},  {h - 2, 23, "│ FREI     :"},
                    {h - 1, 25, "LABEL :"}};
      break;
    case InfoKind::TwoListRows:
      c.separatorRows = {h - 5};
      c.captions = {{h - 4, 1, "GES-AZ:"},  {h - 4, 20, "GES-GR:"}, {h - 3, 1, "SEL-AZ:"},
                    {h - 3, 20, "SEL-GR:"}, {h - 2, 1, "DAT-GR:"},  {h - 2, 20, "FREI  :"}};
      break;
  }
  return c;
}

}  // namespace kx
