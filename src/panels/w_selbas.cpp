// Sorted insertion and sorting again. The list order is the order that
// placing each entry by a walk from the start would give; it is computed
// with a stable sort so that directories of a million entries stay fast.
#include "panels/w_selbas.h"

#include <algorithm>
#include <cstring>

#include "config/w_setup.h"
#include "panels/parallel_sort.h"

namespace kx {

namespace {

int compareNames(const char* a, const char* b) {
  return std::strcmp(a ? a : "", b ? b : "");
}

const char* extensionOf(const char* name) {
  return name ? std::strchr(name, '.') : nullptr;
}

// The file order of the reading: a goes before b.
bool filePrecedes(const FileEntry& a, const FileEntry& b, int order) {
  switch (order) {
    case SORT_SIZE:
      if (a.size != b.size) return a.size > b.size;
      return compareNames(a.name, b.name) < 0;
    case SORT_DATE:
      if (a.date != b.date) return a.date > b.date;
      if (a.time != b.time) return a.time > b.time;
      return compareNames(a.name, b.name) < 0;
    case SORT_EXTENSION: {
      const char* ea = extensionOf(a.name);
      const char* eb = extensionOf(b.name);
      if (ea && eb) {
        int c = std::strcmp(ea, eb);
        if (c != 0) return c < 0;
        return compareNames(a.name, b.name) < 0;
      }
      if (ea || eb) return ea != nullptr;  // names with an extension first
      return compareNames(a.name, b.name) < 0;
    }
    case SORT_UNSORTED:
      return false;
    default:  // SORT_NAME, SORT_MODE
      return compareNames(a.name, b.name) < 0;
  }
}

// Makes the nodes the whole list, in vector order.
void linkInOrder(FileList& head, const std::vector<FileNode*>& nodes) {
  FileNode* prev = nullptr;
  for (FileNode* n : nodes) {
    n->prev = prev;
    n->next = nullptr;
    if (prev) prev->next = n;
    prev = n;
  }
  head.first = nodes.empty() ? nullptr : nodes.front();
}

}  // namespace

namespace {
bool isParentEntry(const FileEntry& e) {
  return isDirectory(&e) && e.name && std::strcmp(e.name, "..") == 0;
}

// ".." leads in every order, before names that begin with a blank or "-":
// -1 when a is it (and b is not), 1 when b is, 0 otherwise.
int parentFirst(const FileEntry& a, const FileEntry& b) {
  bool pa = isParentEntry(a), pb = isParentEntry(b);
  return pa == pb ? 0 : pa ? -1 : 1;
}

bool directoryPrecedes(const FileEntry& a, const FileEntry& b) {
  if (int p = parentFirst(a, b)) return p < 0;
  return compareNames(a.name, b.name) < 0;
}
}  // namespace

bool readingPrecedes(const FileEntry& a, const FileEntry& b, int sortOrder) {
  bool da = isDirectory(&a), db = isDirectory(&b);
  if (da != db) return da;
  if (da) return directoryPrecedes(a, b);
  return filePrecedes(a, b, sortOrder);
}

bool resortPrecedes(const FileNode& a, const FileNode& b, int sortOrder) {
  const FileEntry& x = *a.entry;
  const FileEntry& y = *b.entry;
  bool dx = isDirectory(&x), dy = isDirectory(&y);
  if (dx != dy) return dx;
  if (int p = parentFirst(x, y)) return p < 0;
  switch (sortOrder) {
    case SORT_NAME:
      return compareNames(x.name, y.name) < 0;
    case SORT_SIZE:
    case SORT_DATE:
      return filePrecedes(x, y, sortOrder);
    case SORT_EXTENSION: {
      // Names without an extension keep their order among themselves.
      const char* ex = extensionOf(x.name);
      const char* ey = extensionOf(y.name);
      if (ex && ey) {
        int c = std::strcmp(ex, ey);
        if (c != 0) return c < 0;
        return compareNames(x.name, y.name) < 0;
      }
      return ex && !ey;
    }
    case SORT_MODE:
      if (a.marks != b.marks) return a.marks > b.marks;
      return compareNames(x.name, y.name) < 0;
    default:
      return false;
  }
}

FileNode* insertSorted(FileList& head, const FileEntry& entry) {
  FileNode* first = head.first;
  if (first && !first->next && isPlaceholder(first)) {
    // The placeholder of an empty reading takes the first entry.
    freeEntry(first->entry);
    first->entry = newEntry();
    first->marks = 0;
    return first;
  }
  FileNode* node = newNode();
  const int order = gSetup.sortOrder;
  FileNode* at = first;
  if (isDirectory(&entry)) {
    while (at && isDirectory(at->entry) && !directoryPrecedes(entry, *at->entry)) at = at->next;
  } else {
    FileNode* last = nullptr;
    while (at && isDirectory(at->entry)) {
      last = at;
      at = at->next;
    }
    if (!at && last && isPlaceholder(last)) {
      freeNode(node);
      freeEntry(last->entry);
      last->entry = newEntry();
      last->marks = 0;
      return last;
    }
    while (at && !filePrecedes(entry, *at->entry, order)) at = at->next;
  }
  if (at) {
    linkBefore(head, at, node);
  } else {
    linkAfter(head, lastNode(head), node);
  }
  return node;
}

void addSorted(FileList& head, std::vector<FileNode*>& nodes, int sortOrder) {
  if (nodes.empty()) return;
  if (head.first && !head.first->next && isPlaceholder(head.first)) {
    freeNode(head.first);
    head.first = nullptr;
  }
  auto precedes = [sortOrder](const FileNode* a, const FileNode* b) {
    return readingPrecedes(*a->entry, *b->entry, sortOrder);
  };
  parallelStableSort(nodes, precedes);
  if (!head.first) {
    linkInOrder(head, nodes);
    return;
  }

  // Merge with what the list holds: an old node goes first unless the new
  // one strictly precedes it, as a walk from the start would place it.
  std::vector<FileNode*> merged;
  merged.reserve(nodes.size() + 16);
  FileNode* old = head.first;
  size_t i = 0;
  while (old || i < nodes.size()) {
    if (old && (i == nodes.size() || !precedes(nodes[i], old))) {
      merged.push_back(old);
      old = old->next;
    } else {
      merged.push_back(nodes[i++]);
    }
  }
  linkInOrder(head, merged);
}

void resort(FileList& head, int sortOrder) {
  std::vector<FileNode*> nodes;
  for (FileNode* n = head.first; n; n = n->next) nodes.push_back(n);
  if (nodes.size() < 2) return;
  struct Contents {
    FileEntry* entry;
    uint32_t marks;
    DirRecord* dir;
  };
  std::vector<FileNode*> order = nodes;
  parallelStableSort(
      order, [sortOrder](const FileNode* a, const FileNode* b) { return resortPrecedes(*a, *b, sortOrder); });
  std::vector<Contents> contents;
  contents.reserve(order.size());
  for (const FileNode* n : order) contents.push_back(Contents{n->entry, n->marks, n->dir});
  for (size_t i = 0; i < nodes.size(); ++i) {
    nodes[i]->entry = contents[i].entry;
    nodes[i]->marks = contents[i].marks;
    nodes[i]->dir = contents[i].dir;
  }
}

void resort(FileList& head) {
  resort(head, gSetup.sortOrder);
}

}  // namespace kx
