// Reading a directory into a panel's list, refreshing one entry, clearing.
#include "panels/w_sellst.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "config/w_setup.h"
#include "panels/w_selbas.h"
#include "platform/fs.h"
#include "platform/posix/drives.h"
#include "tui/dialogs.h"

namespace kx {

namespace {

constexpr int ERROR_NO_MORE_FILES = 18;
constexpr size_t PLACEHOLDER_NAME_SIZE = 256;

void lowerAsciiInPlace(char* s, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (s[i] >= 'A' && s[i] <= 'Z') s[i] = static_cast<char>(s[i] - 'A' + 'a');
}

void freeAllNodes(FileList& head) {
  FileNode* n = head.first;
  while (n) {
    FileNode* next = n->next;
    freeNode(n);
    n = next;
  }
  head.first = nullptr;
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
  if (S_ISDIR(mode)) attributes |= ATTR_DIRECTORY;
  if (S_ISREG(mode) && (mode & S_IXUSR)) attributes |= ATTR_EXECUTABLE;
  if (mode != 0 && !(mode & S_IWUSR)) attributes |= ATTR_READONLY;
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
// filled node; the nodes are put in order at the end.
struct Reading {
  Panel& panel;
  const std::string& mask;
  uint32_t searchMask;
  std::vector<FileNode*> accepted;

  // name must be writable (it may be turned to lower case).
  void offer(uint32_t attributes, uint32_t date, uint32_t time, int64_t size, char* name, size_t length) {
    if (!searchFinds(attributes, searchMask)) return;
    if (!panel.caseFlag) lowerAsciiInPlace(name, length);
    bool directory = attributes & ATTR_DIRECTORY;
    if (directory) {
      if (std::strcmp(name, ".") == 0) return;
    } else if (!matchMaskList(mask, std::string(name, length))) {
      return;
    }
    FileNode* node = new FileNode{};
    node->entry = new FileEntry{attributes, time, date, directory ? 0 : size, newName(name, length)};
    accepted.push_back(node);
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

void finishReading(FileList& head, Panel& panel, Reading& reading, int endCode) {
  if (reading.accepted.empty()) {
    FileNode* node = newNode();
    head.first = node;
    writePlaceholderName(node, endCode);
  } else {
    addSorted(head, reading.accepted, gSetup.sortOrder);
  }
  panel.selectedCount = 0;
  panel.selectedSize = 0;
}

bool askToStop() {
  if (!activeDialogs().escapePending()) return false;
  return activeDialogs().ask(" Wollen Sie abbrechen ? ", false) == Answer::Yes;
}

}  // namespace

int readDirectory(FileList& head, const std::string& mask, Panel& panel) {
  std::unique_ptr<ProgressWindow> notice;
  if (gPanelLayout == LAYOUT_ONE_LIST && gSetup.emulation == EMULATION_OWN)
    notice = activeDialogs().openNotice(" Lese Verzeichnis  ");
  beginReading(head, panel);
  std::string dir = currentDirectory();
  readVolume(panel, dir);

  Reading reading{panel, mask, searchAttributeMask(panel.layoutKind, gSetup.userLevel), {}};
  FileSystem& fs = fileSystem();
  int fd = fs.openAt(AT_CWD, ".", O_RDONLY | O_DIRECTORY);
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
    finishReading(head, panel, reading, -rc);
    return 0;
  }
  // The scan is used up from the front, so its memory goes back while the
  // list grows.
  reading.accepted.reserve(scan.entries.size());
  while (!scan.entries.empty()) {
    const ScanEntry e = scan.entries.front();
    scan.entries.pop_front();
    scan.names.releaseBefore(e);
    if (e.statError == -ENOENT) continue;  // gone since the directory was read
    char* name = scan.names.at(e);
    uint32_t date = 0, time = 0;
    packLocalTime(e.mtimeSec, date, time);
    // A link whose target is missing was read without following it.
    uint32_t link = e.direntType == DT_LNK || S_ISLNK(e.mode) ? ATTR_LINK : 0;
    if (S_ISLNK(e.mode)) link |= ATTR_DANGLING;
    reading.offer(attributesOf(name, e.mode, e.storedAttributes) | link, date, time,
                  static_cast<int64_t>(e.size), name, e.nameLength);
  }
  scan.names.clear();
  finishReading(head, panel, reading, ERROR_NO_MORE_FILES);
  return 0;
}

int readDirectoryVia(FileList& head, const std::string& mask, Panel& panel, EntrySource source,
                     void* context) {
  beginReading(head, panel);
  readVolume(panel, currentDirectory());
  Reading reading{panel, mask, searchAttributeMask(panel.layoutKind, gSetup.userLevel), {}};
  FileEntry entry{};
  std::string name;
  int rc = source(0, entry, name, context);
  int code = rc;
  while (rc == 0) {
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back(0);
    reading.offer(entry.attributes, entry.date, entry.time, entry.size, buffer.data(), name.size());
    if (!reading.accepted.empty() && askToStop()) break;
    entry = FileEntry{};
    rc = source(1, entry, name, context);
    code = rc;
  }
  finishReading(head, panel, reading, code > 0 ? code : ERROR_NO_MORE_FILES);
  return 0;
}

int refreshEntry(FileNode* node, Panel& panel) {
  if (!node || !node->entry || !node->entry->name || std::strcmp(node->entry->name, ".") == 0) return 0;
  std::string path = node->dir ? entryFullPath(node) : std::string(node->entry->name);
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
  if (!searchFinds(attributes, searchAttributeMask(panel.layoutKind, gSetup.userLevel))) return -ENOENT;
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

FileNode* newPlaceholder(FileList& head) {
  freeAllNodes(head);
  FileNode* node = newNode();
  node->entry->name = new char[PLACEHOLDER_NAME_SIZE]();
  node->marks = MARKS_PLACEHOLDER;
  head.first = node;
  return node;
}

}  // namespace kx
