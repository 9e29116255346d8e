// Taking one entry off a panel's list when the file it stands for is gone
// (deleted or moved away): the node is unlinked and freed and the panel's
// counters follow.
#pragma once

#include "panels/w_sellst.h"

namespace kx {

// Unlinks node from list and frees it; the entry count, the total size of
// the files and, for a selected entry, the selection's count and size go
// down with it. Returns the node that takes its place under a cursor: the
// next one, or the previous one when node was the last (null when the list
// is empty afterwards).
FileNode* removeListEntry(FileList& list, Panel& panel, FileNode* node);

}  // namespace kx
