// Reading a directory into a panel's list, refreshing one entry, clearing.
#include "panels/w_sellst.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "panels/w_selbas.h"
#include "platform/drives.h"
#include "platform/fs.h"
#include "platform/memory.h"
#include "platform/unicode.h"
#include "tui/dialogs.h"
#include "tui/w_inter.h"

namespace kx {

namespace {

constexpr int ERROR_NO_MORE_FILES = 18;
constexpr size_t PLACEHOLDER_NAME_SIZE = 256;
constexpr int64_t LARGE_READING = 50000;

}  // namespace

// Nodes from the heap (placeholders, entries linked in one by one) are
// freed one by one; the blocks of a reading go at once.
void freeList(FileList& head) {
  if (!head.allInArena) {
    FileNode* n = head.first;
    while (n) {
      FileNode* next = n->next;
      freeNode(n);
      n = next;
    }
  }
  head.first = nullptr;
  head.nodes.reset();
  head.entries.reset();
  std::vector<FileNode*>().swap(head.index);
  head.indexed = false;
  head.run = nullptr;
  head.runLength = 0;
  head.allInArena = false;
}

FileList::~FileList() {
  freeList(*this);
}

FileList& FileList::operator=(const FileList& other) {
  if (this != &other) freeList(*this);
  return *this;
}

FileList::FileList(FileList&& other) noexcept {
  *this = std::move(other);
}

FileList& FileList::operator=(FileList&& other) noexcept {
  if (this == &other) return *this;
  freeList(*this);
  first = std::exchange(other.first, nullptr);
  entries = std::move(other.entries);
  nodes = std::move(other.nodes);
  index = std::move(other.index);
  other.index.clear();
  indexed = std::exchange(other.indexed, false);
  run = std::exchange(other.run, nullptr);
  runLength = std::exchange(other.runLength, 0);
  allInArena = std::exchange(other.allInArena, false);
  return *this;
}

namespace {

void freeAllNodes(FileList& head) {
  freeList(head);
}

void writePlaceholderName(FileNode* node, int code) {
  char text[32];
  std::snprintf(text, sizeof text, "Error:%4d", code);
  delete[] node->entry->name;
  node->entry->name = new char[PLACEHOLDER_NAME_SIZE]();
  std::strncpy(node->entry->name, text, PLACEHOLDER_NAME_SIZE - 1);
  node->marks = MARKS_PLACEHOLDER;
}

bool isAccessError(int error) {
  return error == EACCES || error == EPERM;
}

bool sameAsRoot(const std::string& dir) {
  return dir == "/";
}

}  // namespace

// The attributes of an entry from what stat reports and the stored bits.
uint32_t attributesOf(const char* name, uint32_t mode, uint32_t stored) {
  uint32_t attributes = stored & (ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE);
  if (modeIsDirectory(mode)) attributes |= ATTR_DIRECTORY;
  if (modeIsRegular(mode) && (mode & MODE_OWNER_EXECUTE)) attributes |= ATTR_EXECUTABLE;
  if (mode != 0 && !(mode & MODE_OWNER_WRITE)) attributes |= ATTR_READONLY;
  bool dotDot = name[0] == '.' && name[1] == '.' && name[2] == 0;
  if (name[0] == '.' && !dotDot) attributes |= ATTR_HIDDEN;
  return attributes;
}

// Is an entry with these attributes found by a search with this mask?
// Normal files always are; hidden, system and directory entries only when
// their bits are in the mask.
bool searchFinds(uint32_t attributes, uint32_t mask) {
  uint32_t special = attributes & (ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY);
  return (special & ~mask) == 0;
}

namespace {

// The work shared by the readers: each candidate is tested and becomes a
// filled entry in the reading's blocks. The entries are put in order at
// the end, and only then are the nodes made, so that a large reading
// never holds nodes and the sort's buffers at once.
struct Reading {
  Panel& panel;
  const std::string& mask;
  uint32_t searchMask;
  std::shared_ptr<EntryArena> entries = std::make_shared<EntryArena>();
  std::vector<FileEntry*> accepted;
  bool allFiles = mask == "*.*";

  // name must be writable (it may be turned to lower case). A packed name
  // already lives in a block the entries own; others are copied.
  void offer(uint32_t attributes, uint32_t date, uint32_t time, int64_t size, char* name, size_t length,
             bool packed) {
    if (!searchFinds(attributes, searchMask)) return;
    if (!panel.caseFlag) asciiLowerInPlace(name, length);
    bool directory = attributes & ATTR_DIRECTORY;
    if (directory) {
      if (name[0] == '.' && name[1] == 0) return;
    } else if (!allFiles && !matchMaskList(mask, std::string(name, length))) {
      return;
    }
    FileEntry* e = entries->add(packed ? nullptr : name, length);
    if (packed) e->name = name;
    e->attributes = attributes;
    e->time = time;
    e->date = date;
    e->size = directory ? 0 : size;
    accepted.push_back(e);
    if (!directory && !(attributes & ATTR_LINK)) panel.totalSize += size;
    ++panel.entryCount;
  }
};

void beginReading(FileList& head, Panel& panel) {
  panel.entryCount = 0;
  panel.totalSize = 0;
  panel.archiveKind = 0;
  freeAllNodes(head);
  freeDirRecords(panel.dirRecords);
  panel.dirRecords = nullptr;
  panel.caseFlag = 0;
}

void readVolume(Panel& panel, const std::string& dir) {
  DriveRecord record;
  if (driveInfoForPath(dir, record) == 0) {
    panel.volumeLabel = record.label;
    panel.drive = record;
  } else {
    panel.volumeLabel.clear();
    panel.drive.fsClass = FS_UNKNOWN;
  }
  // Names are kept as the system gives them except on FAT.
  panel.caseFlag = panel.drive.fsClass == FS_FAT ? 0 : 1;
}

// Makes the list's n nodes in one block, linked in block order, each
// filled by fill(node) in turn: the block is the chain's index.
template <typename Fill>
void makeNodesInOrder(FileList& head, size_t n, Fill fill) {
  head.nodes = std::make_shared<NodeArena>();
  head.nodes->reserve(n);
  head.first = nullptr;
  FileNode* prev = nullptr;
  for (size_t k = 0; k < n; ++k) {
    FileNode* node = head.nodes->add(nullptr);
    fill(node);
    node->prev = prev;
    if (prev)
      prev->next = node;
    else
      head.first = node;
    prev = node;
  }
  head.run = head.first;
  head.runLength = n;
  std::vector<FileNode*>().swap(head.index);
  head.indexed = head.first != nullptr;
  head.allInArena = true;
}

// The sorted entries are put in list order in their blocks, their names
// packed anew in the same order; then the nodes are made in one block, the
// i-th node for the i-th entry. Walking the list (drawing, searching,
// counting) reads memory from front to back, and the block is the index.
void layOutInListOrder(FileList& head, std::vector<FileEntry*>& sorted,
                       std::shared_ptr<EntryArena>& entries) {
  const size_t n = sorted.size();
  entries->reorder(sorted);
  // What the sort and the old names held goes back to the system before
  // the nodes come.
  if (n >= LARGE_READING) trimHeap();
  head.entries = std::move(entries);
  size_t k = 0;
  makeNodesInOrder(head, n, [&](FileNode* node) { node->entry = head.entries->at(k++); });
}

void finishReading(FileList& head, Panel& panel, Reading& reading, int endCode, int sortOrder) {
  if (reading.accepted.empty()) {
    FileNode* node = newNode();
    head.first = node;
    writePlaceholderName(node, endCode);
  } else {
    // The scan's records went back in small pieces between the blocks of
    // the entries; a large reading gives the emptied pages back to the
    // system before the sort and the copy take more.
    if (panel.entryCount >= LARGE_READING) trimHeap();
    sortForReading(reading.accepted, sortOrder);
    layOutInListOrder(head, reading.accepted, reading.entries);
  }
  panel.selectedCount = 0;
  panel.selectedSize = 0;
}

bool askToStop() {
  if (!activeDialogs().escapePending()) return false;
  return activeDialogs().ask(" Wollen Sie abbrechen ? ", false) == Answer::Yes;
}

}  // namespace

void readDirectory(FileList& head, const std::string& mask, Panel& panel, const ListSettings& settings) {
  std::unique_ptr<ProgressWindow> notice;
  if (settings.readingNotice) notice = activeDialogs().openNotice(" Lese Verzeichnis  ");
  beginReading(head, panel);
  std::string dir = currentDirectory();
  readVolume(panel, dir);

  Reading reading{panel, mask, searchAttributeMask(panel.layoutKind, settings.userLevel)};
  FileSystem& fs = fileSystem();
  int fd = fs.openAt(AT_CWD, ".", OPEN_READ | OPEN_DIRECTORY);
  DirScan scan;
  int rc = fd;
  if (fd >= 0) {
    UniqueFd guard(fd);
    ScanOptions options;
    options.dirPath = dir;
    options.keepDotDot = !sameAsRoot(dir);
    options.fatAttributes = panel.drive.fsClass == FS_FAT || panel.drive.fsClass == FS_HPFS;
    options.stop = askToStop;
    rc = fs.scanDir(fd, scan, options);
  }
  if (rc < 0) {
    if (isAccessError(-rc)) activeDialogs().message("ACCESS ERROR");
    // A directory that may be entered but not read still has a way out.
    FileStat up;
    if (!sameAsRoot(dir) && fs.statAt(AT_CWD, "..", up, true) == 0) {
      char dotDot[] = "..";
      uint32_t date = 0, time = 0;
      packLocalTime(up.mtimeSec, date, time);
      reading.offer(attributesOf(dotDot, up.mode, 0), date, time, 0, dotDot, 2, false);
    }
    finishReading(head, panel, reading, -rc, settings.sortOrder);
    return;
  }
  // The scan is used up from the front, so its memory goes back while the
  // list grows; its names stay where they are and become the entries'.
  reading.accepted.reserve(scan.entries.size());
  std::vector<char*> nameBlocks;
  std::vector<std::unique_ptr<char[]>> blocks = scan.names.takeBlocks();
  for (auto& block : blocks) nameBlocks.push_back(block.get());
  for (auto& block : blocks) reading.entries->adoptNames(std::move(block));
  while (!scan.entries.empty()) {
    const ScanEntry e = scan.entries.front();
    scan.entries.pop_front();
    if (e.statError == -ENOENT) continue;  // gone since the directory was read
    char* name = nameBlocks[e.nameBlock] + e.nameOffset;
    uint32_t date = 0, time = 0;
    packLocalTime(e.mtimeSec, date, time);
    // A link whose target is missing was read without following it.
    uint32_t link = e.direntType == ENTRY_SYMLINK || modeIsSymlink(e.mode) ? ATTR_LINK : 0;
    if (modeIsSymlink(e.mode)) link |= ATTR_DANGLING;
    reading.offer(attributesOf(name, e.mode, e.storedAttributes) | link, date, time,
                  static_cast<int64_t>(e.size), name, e.nameLength, true);
  }
  finishReading(head, panel, reading, ERROR_NO_MORE_FILES, settings.sortOrder);
}

void readDirectoryVia(FileList& head, const std::string& mask, Panel& panel, EntrySource source,
                      void* context, const ListSettings& settings) {
  beginReading(head, panel);
  readVolume(panel, currentDirectory());
  Reading reading{panel, mask, searchAttributeMask(panel.layoutKind, settings.userLevel)};
  FileEntry entry{};
  std::string name;
  int rc = source(0, entry, name, context);
  int code = rc;
  while (rc == 0) {
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back(0);
    reading.offer(entry.attributes, entry.date, entry.time, entry.size, buffer.data(), name.size(), false);
    if (!reading.accepted.empty() && askToStop()) break;
    entry = FileEntry{};
    rc = source(1, entry, name, context);
    code = rc;
  }
  finishReading(head, panel, reading, code > 0 ? code : ERROR_NO_MORE_FILES, settings.sortOrder);
}

int refreshEntry(FileNode* node, Panel& panel, const ListSettings& settings) {
  if (!node || !node->entry || !node->entry->name || std::strcmp(node->entry->name, ".") == 0) return 0;
  std::string path = nodeDir(node) ? entryFullPath(node) : std::string(node->entry->name);
  FileSystem& fs = fileSystem();
  FileStat st;
  int rc = fs.statAt(AT_CWD, path, st, true);
  if (rc == -ENOENT || rc == -ELOOP) rc = fs.statAt(AT_CWD, path, st, false);
  if (rc != 0) return rc;
  uint32_t stored = 0;
  std::vector<uint8_t> value;
  std::string absolute = path[0] == '/' ? path : fullPath(path);
  if (fs.getXattr(absolute, "user.DOSATTRIB", value) > 0) {
    std::string text(value.begin(), value.end());
    if (text.rfind("0x", 0) == 0) stored = static_cast<uint32_t>(std::strtoul(text.c_str() + 2, nullptr, 16));
  }
  uint32_t attributes = attributesOf(node->entry->name, st.mode, stored);
  if (!searchFinds(attributes, searchAttributeMask(panel.layoutKind, settings.userLevel))) return -ENOENT;
  FileEntry& e = *node->entry;
  uint32_t link = e.attributes & (ATTR_LINK | ATTR_DANGLING);
  bool wasCounted = !isDirectory(&e) && !link;
  if (wasCounted) panel.totalSize -= e.size;
  e.attributes = attributes | link;
  e.size = (attributes & ATTR_DIRECTORY) ? ((node->marks & MARK_SIZE_KNOWN) ? e.size : 0)
                                         : static_cast<int64_t>(st.size);
  packLocalTime(st.mtimeSec, e.date, e.time);
  if (!isDirectory(&e) && !link) panel.totalSize += e.size;
  return 0;
}

void clearList(FileList& head, Panel& panel) {
  freeAllNodes(head);
  freeDirRecords(panel.dirRecords);
  panel.dirRecords = nullptr;
  panel.entryCount = 0;
  panel.totalSize = 0;
  panel.caseFlag = 0;
  panel.selectedCount = 0;
  panel.selectedSize = 0;
}

namespace {

void takeCountersOf(Panel& panel, const Panel& from) {
  panel.entryCount = from.entryCount;
  panel.totalSize = from.totalSize;
  panel.archiveKind = from.archiveKind;
  panel.caseFlag = from.caseFlag;
  panel.drive = from.drive;
  panel.volumeLabel = from.volumeLabel;
  panel.selectedCount = 0;
  panel.selectedSize = 0;
}

bool isWholeRun(const FileList& list) {
  return list.allInArena && list.entries && list.nodes && list.run && list.first == list.run && list.indexed;
}

}  // namespace

void copyReading(FileList& head, Panel& panel, const FileList& fromList, const Panel& from) {
  freeAllNodes(head);
  freeDirRecords(panel.dirRecords);
  panel.dirRecords = nullptr;
  takeCountersOf(panel, from);
  size_t length = listLength(fromList);
  if (!fromList.allInArena || !fromList.entries) {
    // A placeholder or a list built by hand: entries of its own.
    FileNode* prev = nullptr;
    for (size_t i = 0; i < length; ++i) {
      const FileNode* source = nodeAt(fromList, i);
      FileNode* n = newNode();
      *n->entry = *source->entry;
      n->entry->store = 0;
      n->entry->name = nullptr;
      size_t nameSize = source->marks == MARKS_PLACEHOLDER ? PLACEHOLDER_NAME_SIZE : 0;
      if (nameSize) {
        n->entry->name = new char[nameSize]();
        std::strncpy(n->entry->name, source->entry->name, nameSize - 1);
      } else if (source->entry->name) {
        n->entry->name = newName(source->entry->name, std::strlen(source->entry->name));
      }
      n->marks = source->marks == MARKS_PLACEHOLDER ? MARKS_PLACEHOLDER : 0;
      linkAfter(head, prev, n);
      prev = n;
    }
    return;
  }
  // The copy's nodes lie in list order in one block: that is its index.
  head.entries = fromList.entries;
  const FileNode* source = fromList.first;
  makeNodesInOrder(head, length, [&](FileNode* node) {
    node->entry = source->entry;
    source = source->next;
  });
}

void shareReading(FileList& head, Panel& panel, const FileList& fromList, const Panel& from) {
  if (!isWholeRun(fromList)) {
    copyReading(head, panel, fromList, from);
    return;
  }
  freeAllNodes(head);
  freeDirRecords(panel.dirRecords);
  panel.dirRecords = nullptr;
  takeCountersOf(panel, from);
  head.entries = fromList.entries;
  head.nodes = fromList.nodes;
  head.first = fromList.first;
  head.run = fromList.run;
  head.runLength = fromList.runLength;
  head.indexed = true;
  head.allInArena = true;
}

bool readingServesBoth(const Panel& read, const Panel& other, int userLevel) {
  return read.path == other.path && read.mask == other.mask && read.archiveKind == 0 &&
         searchAttributeMask(read.layoutKind, userLevel) == searchAttributeMask(other.layoutKind, userLevel);
}

bool sharesNodes(const FileList& head) {
  return head.nodes && head.nodes.use_count() > 1;
}

void takeOwnNodes(Panel& panel) {
  FileList& head = panel.list;
  if (!sharesNodes(head)) return;
  std::shared_ptr<NodeArena> shared = head.nodes;  // read while the new ones are made
  const FileNode* source = head.first;
  FileNode* cursor = nullptr;
  makeNodesInOrder(head, listLength(head), [&](FileNode* node) {
    node->entry = source->entry;
    node->marks = source->marks;
    if (source == panel.cursor) cursor = node;
    source = source->next;
  });
  if (panel.cursor) panel.cursor = cursor ? cursor : head.first;
}

FileNode* newPlaceholder(FileList& head) {
  freeAllNodes(head);
  FileNode* node = newNode();
  node->entry->name = new char[PLACEHOLDER_NAME_SIZE]();
  node->marks = MARKS_PLACEHOLDER;
  head.first = node;
  return node;
}

}  // namespace kx
