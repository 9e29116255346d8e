// A panel frees what it owns when it goes.
#include "panels/w_sellst.h"

namespace kx {

// Clears a panel's node list when the panel is destroyed, and copies the state of one panel to
// another without the nodes.
Panel::~Panel() {
  clearList(list, *this);
}

// The list is not copied, so the counters and cursor taken over may not fit the nodes in to.
// Neighbours linked to from are not redirected. A new field of Panel needs its own line here.
void copyPanelState(const Panel& from, Panel& to) {
  to.otherNext = from.otherNext;
  to.otherPrev = from.otherPrev;
  to.x = from.x;
  to.y = from.y;
  to.height = from.height;
  to.width = from.width;
  to.columnWidth = from.columnWidth;
  to.savedColumnWidth = from.savedColumnWidth;
  to.cursorIndex = from.cursorIndex;
  to.cursorRow = from.cursorRow;
  to.columnStart = from.columnStart;
  to.rowsPerColumn = from.rowsPerColumn;
  to.layoutKind = from.layoutKind;
  to.selectedCount = from.selectedCount;
  to.selectedSize = from.selectedSize;
  to.entryCount = from.entryCount;
  to.totalSize = from.totalSize;
  to.drive = from.drive;
  to.driveLabel = from.driveLabel;
  to.displayFlags = from.displayFlags;
  to.volumeLabel = from.volumeLabel;
  to.pendingState = from.pendingState;
  to.pendingKey = from.pendingKey;
  to.caseFlag = from.caseFlag;
  to.path = from.path;
  to.mask = from.mask;
  to.title = from.title;
  to.archiveKind = from.archiveKind;
  to.archiveDir = from.archiveDir;
}

}  // namespace kx
