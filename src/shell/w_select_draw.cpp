/*
 * Puts list lines, whole pages and information captions into a given window, selecting it first
 * and giving the selection back to the previous window afterwards. The helper for this also shows
 * the result unless refreshing is deferred; the counters follow the same refresh rule without that
 * selection. Without a window, each drawing call does nothing.
 */
#include "shell/w_select_draw.h"

#include "panels/w_sellst_display.h"
#include "tui/w_rahmen.h"
#include "tui/w_screen.h"

namespace kx {

// Whatever is not DISPLAY_SHORT counts as long, so the format without a date does too.
bool isLongFormat(const Panel& panel) {
  return (panel.displayFlags & DISPLAY_FORMAT_MASK) != DISPLAY_SHORT;
}

namespace {
// Draws into w and shows it, leaving the current window as it was.
template <typename Draw>
void inWindow(Window* w, Draw&& draw) {
  if (!w) return;
  Window* previous = currentWindow;
  selectWindow(w);
  draw();
  if (!isRefreshDeferred()) refreshWindow(w);
  if (previous) selectWindow(previous);
}
}  // namespace

void drawListEntry(const ListFrame& f, const Panel& panel, const ListSettings& settings, const FileNode* node,
                   int x, int row, bool highlight) {
  if (!node || isPlaceholder(node)) return;
  inWindow(f.window, [&] {
    // A column that would pass the window width loses one cell: x 66 with 13 cells in a width of
    // 78 gives 79, so 12 cells are drawn.
    int width = x + f.columnWidth > f.width ? f.columnWidth - 1 : f.columnWidth;
    drawEntry(node, x, row, width, f.window->textAttr, highlight ? 1 : 0, panel, settings);
  });
}

void drawListPage(const ListFrame& f, const Panel& panel, const ListSettings& settings,
                  const FileNode* first) {
  inWindow(f.window, [&] {
    drawPage(first, 1, 1, f.columnWidth, panel.x, f.width, f.height, f.infoWindow, panel.mask, panel,
             settings);
  });
}

void drawListInfo(Window* window, InfoKind, const Panel& panel, const ListSettings& settings,
                  const FileNode* cursor, int nesting) {
  if (!window) return;
  drawInfo(window, cursor, panel, settings, nesting);
  if (!isRefreshDeferred()) refreshWindow(window);
}

void drawInfoCaptions(Window* window, InfoKind kind) {
  inWindow(window, [&] {
    InfoCaptions c = infoCaptions(kind, window->height);
    // A window lower than its captions (a small terminal) keeps its frame.
    for (int row : c.separatorRows)
      if (row > 0 && row < window->height - 1) drawSeparator(window, 1, row);
    for (const Caption& caption : c.captions)
      putTextUnlocked(caption.text, caption.col, caption.row, int(caption.text.size()), 0, -1);
  });
}

}  // namespace kx
