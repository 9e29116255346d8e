// Drawing of a panel's list lines, its page and its counters into the panel
// windows, as the command loop needs them.
#pragma once

#include "panels/w_sellst.h"
#include "shell/w_selalg.h"

namespace kx {

struct Window;

// What the loop knows about the window a list is drawn into.
struct ListFrame {
  Window* window = nullptr;
  int width = 0;                 // W
  int height = 0;                // H, the list height
  int columnWidth = 0;           // CW
  Window* infoWindow = nullptr;  // own emulation: its line shows the first entry
};

// One entry at window position (x, row); highlight draws the cursor bar.
void drawListEntry(const ListFrame& f, const Panel& panel, const ListSettings& settings, const FileNode* node,
                   int x, int row, bool highlight);
// The page beginning with `first` at (columnStart, row 1) onwards, the
// unused rest blanked; shown at once at the end.
void drawListPage(const ListFrame& f, const Panel& panel, const ListSettings& settings,
                  const FileNode* first);
// The counters of the panel into its information area.
void drawListInfo(Window* window, InfoKind kind, const Panel& panel, const ListSettings& settings,
                  const FileNode* cursor, int nesting);
// The captions and separators of an information area.
void drawInfoCaptions(Window* window, InfoKind kind);

bool isLongFormat(const Panel& panel);

}  // namespace kx
