/*
 * Takes a node off a panel's list; the successor is chosen and the counters are lowered first,
 * because both need the node and its entry before freeNode.
 */
#include "panels/w_sellst_unlink.h"

namespace kx {

FileNode* removeListEntry(FileList& list, Panel& panel, FileNode* node) {
  FileNode* successor = node->next ? node->next : node->prev;
  // Links were never counted in the total.
  if (!isDirectory(node->entry) && !(node->entry->attributes & ATTR_LINK))
    panel.totalSize -= node->entry->size;
  if (node->marks & MARK_SELECTED) {
    panel.selectedCount -= 1;
    panel.selectedSize -= node->entry->size;
  }
  panel.entryCount -= 1;
  unlinkNode(list, node);
  freeNode(node);
  return successor;
}

}  // namespace kx
