// Sorted insertion and sorting again. The list order is the order that
// placing each entry by a walk from the start would give; it is computed
// with a stable sort so that directories of a million entries stay fast.
#include "panels/w_selbas.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>

#include "config/w_setup.h"
#include "panels/parallel_sort.h"
#include "platform/dir_scan_pool.h"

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

// Makes the nodes the whole list, in vector order; the vector becomes the
// list's index.
void linkInOrder(FileList& head, std::vector<FileNode*>& nodes) {
  FileNode* prev = nullptr;
  for (FileNode* n : nodes) {
    n->prev = prev;
    n->next = nullptr;
    if (prev) prev->next = n;
    prev = n;
  }
  head.first = nodes.empty() ? nullptr : nodes.front();
  head.index.swap(nodes);
  nodes.clear();
  head.indexed = true;
  head.run = nullptr;
  head.allInArena = false;
}

// --- sorting on a key kept beside each node ---------------------------------
//
// Each node is sorted with a 64-bit key that decides most comparisons
// without touching the entry: the primary field of the order (size, time,
// marks), or for the name orders eight bytes of the name from the first
// position where the names of the group differ. Ties fall back to the
// full comparison of the order, so the result is that of the comparison
// alone.

// An item is a node (sorting a shown list again) or an entry (a reading,
// sorted before its nodes are made).
template <typename Item>
struct Keyed {
  uint64_t key;
  Item* node;
};

const FileEntry& entryOf(const FileNode* n) {
  return *n->entry;
}
const FileEntry& entryOf(const FileEntry* e) {
  return *e;
}
uint32_t marksOf(const FileNode* n) {
  return n->marks;
}
uint32_t marksOf(const FileEntry*) {
  return 0;
}

enum class KeyKind { Name, Size, Date, Marks, Extension, ExtensionResort, None };

template <typename Item>
const char* nameOf(const Item* n) {
  const FileEntry& e = entryOf(n);
  return e.name ? e.name : "";
}

// The entries lie wherever the last sort left them: their records and
// names are asked for a few nodes ahead so that the walks over a large
// list wait for memory seldom.
constexpr size_t AHEAD = 16;

template <typename At>
void prefetchAhead(size_t i, size_t n, At nodeAt) {
  if (i + AHEAD < n) __builtin_prefetch(&entryOf(nodeAt(i + AHEAD)));
  if (i + AHEAD / 2 < n) __builtin_prefetch(entryOf(nodeAt(i + AHEAD / 2)).name);
}

// Runs work(begin, end) over parts of [0, n) on the worker pool.
template <typename Work>
void inParts(size_t n, Work work) {
  unsigned parts = n < PARALLEL_SORT_MINIMUM ? 1u : poolWidth();
  runInPool(parts, [&](unsigned p) { work(n * p / parts, n * (p + 1) / parts); });
}

// The length of the prefix all names share.
template <typename Item>
size_t commonPrefix(const std::vector<Keyed<Item>>& group) {
  if (group.empty()) return 0;
  const char* first = nameOf(group.front().node);
  const size_t full = std::strlen(first);
  std::vector<size_t> partLength(poolWidth() + 1, full);
  std::atomic<unsigned> nextPart{0};
  inParts(group.size(), [&](size_t begin, size_t end) {
    size_t length = full;
    auto at = [&](size_t i) { return group[i].node; };
    for (size_t i = begin; i < end && length > 0; ++i) {
      prefetchAhead(i, end, at);
      const char* name = nameOf(group[i].node);
      size_t c = 0;
      while (c < length && name[c] == first[c]) ++c;
      length = c;
    }
    partLength[nextPart++] = length;
  });
  return *std::min_element(partLength.begin(), partLength.end());
}

uint64_t nameKey(const char* name, size_t from) {
  uint64_t key = 0;
  size_t i = 0;
  const char* p = name + from;
  for (; i < 8 && p[i]; ++i) key = (key << 8) | static_cast<unsigned char>(p[i]);
  return i == 0 ? 0 : key << (8 * (8 - i));  // names shorter than the key end in zero bytes
}

template <typename Item>
uint64_t keyOf(const Keyed<Item>& k, KeyKind kind, size_t offset) {
  const FileEntry& e = entryOf(k.node);
  switch (kind) {
    case KeyKind::Name:
      return nameKey(nameOf(k.node), offset);
    case KeyKind::Size:  // largest first
      return ~(static_cast<uint64_t>(e.size) ^ (uint64_t{1} << 63));
    case KeyKind::Date:  // newest first
      return ~((static_cast<uint64_t>(e.date) << 32) | e.time);
    case KeyKind::Marks:  // highest first
      return ~static_cast<uint64_t>(marksOf(k.node));
    default:
      return 0;
  }
}

template <typename Item>
void fillKeys(std::vector<Keyed<Item>>& group, KeyKind kind, size_t& offset) {
  offset = kind == KeyKind::Name ? commonPrefix(group) : 0;
  const size_t from = offset;
  inParts(group.size(), [&](size_t begin, size_t end) {
    auto at = [&](size_t i) { return group[i].node; };
    for (size_t i = begin; i < end; ++i) {
      prefetchAhead(i, end, at);
      group[i].key = keyOf(group[i], kind, from);
    }
  });
}

template <typename Item>
void sortByName(std::vector<Keyed<Item>>& group) {
  if (group.size() < 2) return;
  size_t offset = 0;
  fillKeys(group, KeyKind::Name, offset);
  parallelStableSort(group, [offset](const Keyed<Item>& a, const Keyed<Item>& b) {
    if (a.key != b.key) return a.key < b.key;
    if ((a.key & 0xFF) == 0) return false;  // both names end inside the key
    return std::strcmp(nameOf(a.node) + offset + 8, nameOf(b.node) + offset + 8) < 0;
  });
}

// Orders whose ties go by name: sorted by name first, then stably by the
// primary key alone, which keeps the name order among equal keys.
template <typename Item>
void sortByKeyThenName(std::vector<Keyed<Item>>& group, KeyKind kind) {
  sortByName(group);
  size_t offset = 0;
  fillKeys(group, kind, offset);
  parallelStableSort(group, [](const Keyed<Item>& a, const Keyed<Item>& b) { return a.key < b.key; });
}

template <typename Item>
const char* extensionAfterDot(const Item* n) {
  const char* dot = std::strchr(nameOf(n), '.');
  return dot ? dot + 1 : nullptr;
}

// The extension order: names with an extension first, by extension and
// then by name; the names without one after them, by name when reading
// and in their order when sorting again.
template <typename Item>
void sortByExtension(std::vector<Keyed<Item>>& group, bool again) {
  std::vector<Keyed<Item>> without;
  auto eachWithPrefetch = [&group](auto work) {
    inParts(group.size(), [&](size_t begin, size_t end) {
      auto at = [&](size_t i) { return group[i].node; };
      for (size_t i = begin; i < end; ++i) {
        prefetchAhead(i, end, at);
        work(group[i]);
      }
    });
  };
  eachWithPrefetch([](Keyed<Item>& k) { k.key = extensionAfterDot(k.node) != nullptr; });
  auto split =
      std::stable_partition(group.begin(), group.end(), [](const Keyed<Item>& k) { return k.key != 0; });
  without.assign(split, group.end());
  group.erase(split, group.end());
  sortByName(group);
  eachWithPrefetch([](Keyed<Item>& k) { k.key = nameKey(extensionAfterDot(k.node), 0); });
  parallelStableSort(group, [](const Keyed<Item>& a, const Keyed<Item>& b) {
    if (a.key != b.key) return a.key < b.key;
    if ((a.key & 0xFF) == 0) return false;  // the same extension
    return std::strcmp(extensionAfterDot(a.node) + 8, extensionAfterDot(b.node) + 8) < 0;
  });
  if (!again) sortByName(without);
  group.insert(group.end(), without.begin(), without.end());
}

template <typename Item>
void sortGroup(std::vector<Keyed<Item>>& group, KeyKind kind) {
  if (group.size() < 2 || kind == KeyKind::None) return;
  switch (kind) {
    case KeyKind::Name:
      sortByName(group);
      return;
    case KeyKind::Size:
    case KeyKind::Date:
    case KeyKind::Marks:
      sortByKeyThenName(group, kind);
      return;
    case KeyKind::Extension:
      sortByExtension(group, false);
      return;
    default:
      sortByExtension(group, true);
  }
}

// The key of an order: sorting again knows orders 0-4 (any other keeps
// the order), the reading treats every unknown order as the name order.
KeyKind fileKind(int order, bool again) {
  switch (order) {
    case SORT_SIZE:
      return KeyKind::Size;
    case SORT_DATE:
      return KeyKind::Date;
    case SORT_EXTENSION:
      return again ? KeyKind::ExtensionResort : KeyKind::Extension;
    case SORT_MODE:
      return again ? KeyKind::Marks : KeyKind::Name;
    case SORT_NAME:
      return KeyKind::Name;
    default:
      return again || order == SORT_UNSORTED ? KeyKind::None : KeyKind::Name;
  }
}

bool isParentEntry(const FileEntry& e) {
  return isDirectory(&e) && e.name && std::strcmp(e.name, "..") == 0;
}

// Puts the nodes in the order of the reading (again = false) or of sorting
// again: ".." first in every order, then the directories, then the files,
// each group by its order.
template <typename Item>
void sortNodes(std::vector<Item*>& nodes, int order, bool again) {
  std::vector<Keyed<Item>> parents, dirs, files;
  files.reserve(nodes.size());
  const size_t n = nodes.size();
  for (size_t i = 0; i < n; ++i) {
    if (i + AHEAD < n) __builtin_prefetch(&entryOf(nodes[i + AHEAD]));
    const FileEntry& e = entryOf(nodes[i]);
    (isParentEntry(e) ? parents : isDirectory(&e) ? dirs : files).push_back(Keyed<Item>{0, nodes[i]});
  }
  // The keyed copies are all the sort needs: the list's own vector goes
  // back while the sort's buffers are held, and is made again after.
  std::vector<Item*>().swap(nodes);
  sortGroup(dirs, again ? fileKind(order, true) : KeyKind::Name);
  sortGroup(files, fileKind(order, again));
  nodes.resize(n);
  size_t i = 0;
  for (const Keyed<Item>& k : parents) nodes[i++] = k.node;
  for (const Keyed<Item>& k : dirs) nodes[i++] = k.node;
  for (const Keyed<Item>& k : files) nodes[i++] = k.node;
}

}  // namespace

namespace {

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

FileNode* insertSorted(FileList& head, const FileEntry& entry, int sortOrder) {
  FileNode* first = head.first;
  if (first && !first->next && isPlaceholder(first)) {
    // The placeholder of an empty reading takes the first entry.
    freeEntry(first->entry);
    first->entry = newEntry();
    first->marks = 0;
    return first;
  }
  FileNode* node = newNode();
  const int order = sortOrder;
  FileNode* at = first;
  FileNode* tail = nullptr;  // the last node walked over
  if (isDirectory(&entry)) {
    while (at && isDirectory(at->entry) && !directoryPrecedes(entry, *at->entry)) {
      tail = at;
      at = at->next;
    }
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
    while (at && !filePrecedes(entry, *at->entry, order)) {
      last = at;
      at = at->next;
    }
    tail = last;
  }
  if (at) {
    linkBefore(head, at, node);
  } else {
    linkAfter(head, tail, node);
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
  sortNodes(nodes, sortOrder, false);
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

void sortForReading(std::vector<FileEntry*>& entries, int sortOrder) {
  sortNodes(entries, sortOrder, false);
}

void resort(FileList& head, int sortOrder) {
  assert(!sharesNodes(head) && "a shared chain is copied before it changes");
  size_t length = listLength(head);
  if (length < 2) return;
  std::vector<FileNode*> nodes(length);
  for (size_t i = 0; i < length; ++i) nodes[i] = nodeAt(head, i);
  struct Contents {
    FileEntry* entry;
    uint32_t marks;
    DirRecord* dir;
  };
  std::vector<FileNode*> order = nodes;
  sortNodes(order, sortOrder, true);
  std::vector<Contents> contents(order.size());
  inParts(order.size(), [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      if (i + AHEAD < end) __builtin_prefetch(order[i + AHEAD]);
      const FileNode* n = order[i];
      contents[i] = Contents{n->entry, n->marks, nodeDir(n)};
    }
  });
  for (size_t i = 0; i < nodes.size(); ++i) {
    nodes[i]->entry = contents[i].entry;
    nodes[i]->marks = contents[i].marks;
    setNodeDir(nodes[i], contents[i].dir);
  }
}

}  // namespace kx
