// A small panel run until the command loop takes its place: the start
// directories in the layout and display format of the setup, the cursor
// keys, Enter into a directory, Tab to the other panel, Esc to end.
#include <algorithm>
#include <string>
#include <vector>

#include "config/w_setup.h"
#include "panels/w_seldsp.h"
#include "panels/w_sellst.h"
#include "platform/posix/drives.h"
#include "shell/winmain.h"
#include "tui/w_allg.h"
#include "tui/w_inter.h"
#include "tui/w_rahmen.h"
#include "tui/w_screen.h"

namespace kx {

namespace {

// Keeps one or two directory lists on screen and steers them from a key loop. read fills a panel
// from the process's current directory and collects the drawable nodes in shown; cursor and top
// are indexes into that vector, which drawing turns into a column and row. runPanels must
// therefore change the directory before it reads a panel. Movement keys become a wanted index,
// which moveCursor limits, stores and draws.
struct MiniPanel {
  Panel panel;
  Window* window = nullptr;
  Window* info = nullptr;
  std::vector<FileNode*> shown;  // the drawable nodes in list order
  int top = 0;
  int cursor = 0;
};

uint32_t displayFormat() {
  switch (gSetup.fileDisplay) {
    case DISPLAY_SETUP_LONG:
      return DISPLAY_LONG;
    case DISPLAY_SETUP_LONG_NO_ATTRIBUTES:
      return DISPLAY_LONG_NO_DATE;
    default:
      return DISPLAY_SHORT;
  }
}

int columnsOnPage(const MiniPanel& m) {
  int W = m.panel.width, width = m.panel.columnWidth;
  int columns = 1;
  // The first column counts even when it does not fit, so there is at least one. With a width of
  // 66 and columns of 15, further ones start at 16, 31 and 46, while 61 + 15 is past 66: four
  // columns.
  for (int col = 1 + width; col + width <= W; col += width) ++columns;
  return columns;
}

int pageSize(const MiniPanel& m) {
  return columnsOnPage(m) * m.panel.rowsPerColumn;
}

void read(MiniPanel& m) {
  readDirectory(m.panel.list, m.panel.mask, m.panel);
  m.panel.path = currentDirectory();
  m.panel.title = m.panel.path + (m.panel.path.back() == '/' ? "" : "/") + m.panel.mask;
  // shown points to the list's own nodes, so it has to be rebuilt whenever the list is read.
  m.shown.clear();
  for (FileNode* n = m.panel.list.first; n; n = n->next)
    if (!isPlaceholder(n)) m.shown.push_back(n);
  m.top = m.cursor = 0;
}

void drawCursor(MiniPanel& m, bool on) {
  if (m.shown.empty()) return;
  int rel = m.cursor - m.top;
  // Entries run down a column before they go on in the next. With 20 rows and columns of 15, the
  // entry 45 places after top lands in column 45 / 20 = 2, so x is 31, and in row 45 % 20 + 1 = 6.
  int x = 1 + rel / m.panel.rowsPerColumn * m.panel.columnWidth;
  int row = rel % m.panel.rowsPerColumn + 1;
  int width = x + m.panel.columnWidth > m.panel.width ? m.panel.columnWidth - 1 : m.panel.columnWidth;
  selectWindow(m.window);
  drawEntry(m.shown[static_cast<size_t>(m.cursor)], x, row, width, m.window->textAttr, on ? 1 : 0, m.panel);
  m.panel.cursor = m.shown[static_cast<size_t>(m.cursor)];
}

void drawAll(MiniPanel& m, bool active) {
  selectWindow(m.window);
  m.window->title = m.panel.title.c_str();
  drawFrame(m.window);
  const FileNode* first = m.shown.empty() ? nullptr : m.shown[static_cast<size_t>(m.top)];
  if (!first) first = m.panel.list.first;
  drawPage(first, 1, 1, m.panel.columnWidth, m.panel.x, m.panel.width, m.panel.height, nullptr, m.panel.mask,
           m.panel);
  if (active) drawCursor(m, true);
  drawInfo(m.info, m.shown.empty() ? nullptr : m.shown[static_cast<size_t>(m.cursor)], m.panel);
}

void moveCursor(MiniPanel& m, int to) {
  if (m.shown.empty()) return;
  to = std::clamp(to, 0, static_cast<int>(m.shown.size()) - 1);
  int page = pageSize(m);
  // The old entry must be redrawn while cursor still points to it.
  drawCursor(m, false);
  m.cursor = to;
  if (m.cursor < m.top || m.cursor >= m.top + page) {
    // top stays a multiple of the page size, so the list turns by whole pages: with 40 entries on
    // a page, cursor 85 gives top 80.
    m.top = m.cursor / page * page;
    drawAll(m, true);
    return;
  }
  drawCursor(m, true);
  drawInfo(m.info, m.shown[static_cast<size_t>(m.cursor)], m.panel);
}

void place(MiniPanel& m, int x, int width, int layout, int index, int columnWidth) {
  Panel& p = m.panel;
  const bool infoColumn = layout == LAYOUT_ONE_LIST;
  p.x = x;
  p.y = 3;
  p.width = infoColumn ? width - 14 : width;
  // With 25 screen rows the single list takes 22, from row 3 to 24; otherwise the list takes 17,
  // and the info window's five rows start at 20. Either way the bottom row stays free.
  p.height = screenRows - (infoColumn ? 3 : 8);
  p.rowsPerColumn = p.height - 2;
  p.layoutKind = layout == LAYOUT_TWO_LISTS  ? PANEL_ONE_OF_TWO
                 : layout == LAYOUT_ONE_LIST ? PANEL_ONE_LIST
                                             : PANEL_LIST_AND_TREE;
  p.displayFlags = displayFormat();
  // In the long formats a panel 40 wide gets columns of 37, one 66 wide columns of 58.
  p.columnWidth = p.displayFlags == DISPLAY_SHORT ? columnWidth : std::min(58, p.width - 3);
  p.savedColumnWidth = p.columnWidth;
  (void)index;
  openWindow(&m.window, p.x, p.y, p.width, p.height, slotAttr(COLOR_MAIN), slotAttr(COLOR_MAIN_FRAME),
             WIN_DOUBLE | WIN_CLEAR, m.panel.title.c_str());
  if (infoColumn) {
    openWindow(&m.info, p.x + p.width, p.y, 14, std::min(20, p.height), slotAttr(COLOR_INFO),
               slotAttr(COLOR_INFO), WIN_CLEAR, nullptr);
  } else {
    openWindow(&m.info, p.x, p.y + p.height, p.width, 5, slotAttr(COLOR_INFO), slotAttr(COLOR_INFO),
               WIN_CLEAR, nullptr);
  }
}

}  // namespace

int runPanels(int columnWidth, int, int layout, const std::string& firstPath, const std::string& secondPath) {
  const int count = layout == LAYOUT_TWO_LISTS ? 2 : 1;
  const std::string start = currentDirectory();
  MiniPanel panels[2];
  for (int i = 0; i < count; ++i) {
    const std::string& wanted = i == 0 ? firstPath : secondPath;
    // start was saved before the loop, because the first panel's change of directory would
    // otherwise decide where a second one with an empty path opens.
    changeDirectory(wanted.empty() ? start : fullPath(wanted));
    int width = screenCols / count;
    place(panels[i], 1 + i * width, width, layout, i, columnWidth > 0 ? columnWidth : 15);
    read(panels[i]);
  }
  if (count == 2) {
    panels[0].panel.otherNext = &panels[1].panel;
    panels[1].panel.otherPrev = &panels[0].panel;
  }
  for (int i = count - 1; i >= 0; --i) drawAll(panels[i], i == 0);

  int active = 0;
  int result = 27;
  for (;;) {
    MiniPanel& m = panels[active];
    // Enter passes a bare name to changeDirectory, so the process must stand in the active panel's
    // directory, also after Tab.
    changeDirectory(m.panel.path);
    KeyCode key = readKey();
    int rows = m.panel.rowsPerColumn;
    if (key == UP)
      moveCursor(m, m.cursor - 1);
    else if (key == DOWN)
      moveCursor(m, m.cursor + 1);
    else if (key == LEFT)
      moveCursor(m, m.cursor - rows);
    else if (key == RIGHT)
      moveCursor(m, m.cursor + rows);
    else if (key == PGUP)
      moveCursor(m, m.cursor - pageSize(m));
    else if (key == PGDN)
      moveCursor(m, m.cursor + pageSize(m));
    else if (key == HOME)
      moveCursor(m, 0);
    else if (key == END)
      moveCursor(m, static_cast<int>(m.shown.size()) - 1);
    else if (key == KEY_TAB && count == 2) {
      drawCursor(m, false);
      active = 1 - active;
      drawCursor(panels[active], true);
    } else if (key == KEY_ENTER && !m.shown.empty() &&
               isDirectory(m.shown[static_cast<size_t>(m.cursor)]->entry)) {
      // A directory that cannot be entered leaves list and cursor as they are.
      if (changeDirectory(m.shown[static_cast<size_t>(m.cursor)]->entry->name) == 0) {
        read(m);
        drawAll(m, true);
      }
    } else if (key == KEY_ESC) {
      if (gSetup.userLevel == LEVEL_PROFESSIONAL) break;
      if (askYesNo(0, " Wollen Sie das Programm beenden ? ") == ANSWER_YES) break;
    }
  }
  changeDirectory(panels[active].panel.path);
  for (int i = count - 1; i >= 0; --i) {
    closeWindowSlot(&panels[i].info);
    closeWindowSlot(&panels[i].window);
    clearList(panels[i].panel.list, panels[i].panel);
  }
  return result;
}

}  // namespace kx
