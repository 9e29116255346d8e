// Allocation and linking of the list records, and the packed time stamps.
#include <cassert>
#include <cstring>
#include <ctime>

#include "panels/w_sellst.h"

namespace kx {

FileEntry* newEntry() {
  return new FileEntry{};
}

char* newName(const char* text, size_t length) {
  char* name = new char[length + 1];
  std::memcpy(name, text, length);
  name[length] = 0;
  return name;
}

void setEntryName(FileEntry* entry, const std::string& name) {
  if (!(entry->store & STORE_NAME_IN_ARENA)) delete[] entry->name;
  entry->name = newName(name.data(), name.size());
  entry->store &= ~STORE_NAME_IN_ARENA;
}

// An entry of a reading's blocks goes with its blocks (and the heap name a
// rename gave it with them).
void freeEntry(FileEntry* entry) {
  if (!entry || (entry->store & STORE_IN_ARENA)) return;
  delete[] entry->name;
  delete entry;
}

FileNode* newNode() {
  FileNode* node = new FileNode{};
  node->entry = newEntry();
  return node;
}

namespace {
// Only the nodes of global lists pay for the directory.
struct NodeWithDir : FileNode {
  DirRecord* dir;
};
}  // namespace

FileNode* newNodeInDir(DirRecord* dir) {
  NodeWithDir* node = new NodeWithDir{};
  node->store = STORE_WITH_DIR;
  node->dir = dir;
  return node;
}

DirRecord* nodeDir(const FileNode* node) {
  if (!node || !(node->store & STORE_WITH_DIR)) return nullptr;
  return static_cast<const NodeWithDir*>(node)->dir;
}

void setNodeDir(FileNode* node, DirRecord* dir) {
  if (node && (node->store & STORE_WITH_DIR)) static_cast<NodeWithDir*>(node)->dir = dir;
}

void freeNode(FileNode* node) {
  if (!node) return;
  freeEntry(node->entry);
  if (node->store & STORE_IN_ARENA) return;
  if (node->store & STORE_WITH_DIR)
    delete static_cast<NodeWithDir*>(node);
  else
    delete node;
}

DirRecord* newDirRecord(const std::string& path, int depth) {
  DirRecord* record = new DirRecord{};
  record->name = newName(path.data(), path.size());
  record->nameLength = static_cast<int>(path.size()) + 1;
  record->depth = depth;
  return record;
}

void freeDirRecords(DirRecord* first) {
  while (first) {
    DirRecord* next = first->next;
    delete[] first->name;
    delete first;
    first = next;
  }
}

void linkAfter(FileList& head, FileNode* at, FileNode* node) {
  assert(!sharesNodes(head) && "a shared chain is copied before it changes");
  head.indexed = false;
  head.allInArena = false;
  if (!at) {
    node->prev = nullptr;
    node->next = head.first;
    if (head.first) head.first->prev = node;
    head.first = node;
    return;
  }
  node->prev = at;
  node->next = at->next;
  if (at->next) at->next->prev = node;
  at->next = node;
}

void linkBefore(FileList& head, FileNode* at, FileNode* node) {
  if (!at || !at->prev) {
    linkAfter(head, nullptr, node);
    return;
  }
  linkAfter(head, at->prev, node);
}

void unlinkNode(FileList& head, FileNode* node) {
  assert(!sharesNodes(head) && "a shared chain is copied before it changes");
  head.indexed = false;
  if (node->prev) node->prev->next = node->next;
  if (node->next) node->next->prev = node->prev;
  if (head.first == node) head.first = node->next;
  node->next = node->prev = nullptr;
}

namespace {

// The index holds the chain as it was last walked; a chain whose head was
// set by hand is walked again.
const std::vector<FileNode*>& indexOf(const FileList& head) {
  bool fresh =
      head.indexed && (head.index.empty() ? head.first == nullptr : head.index.front() == head.first);
  if (fresh) return head.index;
  head.index.clear();
  for (FileNode* n = head.first; n; n = n->next) head.index.push_back(n);
  head.index.shrink_to_fit();
  head.indexed = true;
  return head.index;
}

// The chain still is the block it was laid out in.
bool runHolds(const FileList& head) {
  return head.indexed && head.run && head.first == head.run;
}

void leaveRun(const FileList& head) {
  if (head.run && !runHolds(head)) head.indexed = false;
  head.run = nullptr;
}

}  // namespace

FileNode* lastNode(const FileList& head) {
  if (runHolds(head)) return head.run + head.runLength - 1;
  leaveRun(head);
  const auto& index = indexOf(head);
  return index.empty() ? nullptr : index.back();
}

size_t listLength(const FileList& head) {
  if (runHolds(head)) return head.runLength;
  leaveRun(head);
  return indexOf(head).size();
}

FileNode* nodeAt(const FileList& head, size_t position) {
  if (runHolds(head)) return position < head.runLength ? head.run + position : nullptr;
  leaveRun(head);
  const auto& index = indexOf(head);
  return position < index.size() ? index[position] : nullptr;
}

void forgetIndex(FileList& head) {
  head.indexed = false;
}

bool isDirectory(const FileEntry* entry) {
  return entry && (entry->attributes & ATTR_DIRECTORY);
}

bool isPlaceholder(const FileNode* node) {
  return node && node->marks == MARKS_PLACEHOLDER;
}

bool isDotDot(const FileNode* node) {
  return node && node->entry && node->entry->name && std::strcmp(node->entry->name, "..") == 0;
}

std::string entryFullPath(const FileNode* node) {
  std::string name = node->entry && node->entry->name ? node->entry->name : "";
  const DirRecord* record = nodeDir(node);
  if (!record || !record->name) return name;
  std::string dir = record->name;
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir + name;
}

namespace {

// The broken-down local time of the start of the last hour asked for; the
// offset from local time changes only on hour boundaries, so one
// conversion serves all files of the same hour.
struct HourCache {
  int64_t hour = INT64_MIN;
  struct tm start {};
};

}  // namespace

void packLocalTime(int64_t seconds, uint32_t& date, uint32_t& time) {
  thread_local HourCache cache;
  int64_t hour = seconds >= 0 ? seconds / 3600 : (seconds - 3599) / 3600;
  if (hour != cache.hour) {
    time_t t = static_cast<time_t>(hour * 3600);
    struct tm tmp {};
    if (!localtime_r(&t, &tmp)) tmp = {};
    cache.start = tmp;
    cache.hour = hour;
  }
  int inHour = static_cast<int>(seconds - hour * 3600);
  struct tm tm = cache.start;
  tm.tm_min += inHour / 60;
  tm.tm_sec += inHour % 60;
  if (tm.tm_sec >= 60) tm.tm_sec -= 60, ++tm.tm_min;
  if (tm.tm_min >= 60) {
    // Only with zones whose offset is not a whole number of hours.
    time_t t = static_cast<time_t>(seconds);
    localtime_r(&t, &tm);
  }
  int year = tm.tm_year + 1900;
  // The packed form holds 1980-2107; other years are clamped to its ends.
  if (year < 1980) year = 1980;
  if (year > 2107) year = 2107;
  date = (static_cast<uint32_t>(year - 1980) << 9) | (static_cast<uint32_t>(tm.tm_mon + 1) << 5) |
         static_cast<uint32_t>(tm.tm_mday);
  time = (static_cast<uint32_t>(tm.tm_hour) << 11) | (static_cast<uint32_t>(tm.tm_min) << 5) |
         static_cast<uint32_t>(tm.tm_sec / 2);
}

uint32_t searchAttributeMask(int layoutKind, int userLevel) {
  uint32_t mask = layoutKind == PANEL_TREE_FILES ? 0x25 : 0x35;
  if (userLevel != 0) mask |= ATTR_HIDDEN;
  return mask;
}

}  // namespace kx
