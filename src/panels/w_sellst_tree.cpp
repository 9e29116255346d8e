// Collecting the files of a directory tree into a global list.
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "panels/w_selbas.h"
#include "panels/w_sellst.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/unicode.h"
#include "tui/dialogs.h"

namespace kx {

namespace {

// Verdicts of a CollectFilter: 1 lists the file, 27 lists it and ends the walk; with any other
// value the file is dropped and the walk goes on.
constexpr int FILTER_KEEP = 1;
constexpr int FILTER_KEEP_AND_STOP = 27;

// A name below a directory of the walk; the root's empty path stands
// for "/".
std::string below(const std::string& dir, const std::string& name) {
  return joinPath(dir.empty() ? std::string("/") : dir, name);
}

// The path is padded to 40 columns but not shortened, so a longer one pushes size and date to the
// right; snprintf cuts the whole line at 599 characters.
std::string progressText(const std::string& path, const FileEntry& e, bool german) {
  char line[600];
  int yy = entryYear(e.date) % 100;
  std::snprintf(line, sizeof line,
                german ? "%-40s Bytes : %-9lld %02d.%02d.%d" : "%-40s Bytes : %-9lld %02d-%02d-%d",
                path.c_str(), static_cast<long long>(e.size), german ? entryDay(e.date) : entryMonth(e.date),
                german ? entryMonth(e.date) : entryDay(e.date), yy);
  return line;
}

// State shared by all levels of one walk. Once stop is set, each level returns at its next entry;
// found gathers the nodes unsorted until collectTree puts them into the list.
struct Collection {
  Panel& panel;
  CollectFilter filter;
  void* context;
  uint32_t searchMask;
  bool dayFirstDates;
  bool stop = false;
  std::vector<FileNode*> found;
};

// The type from the directory scan usually answers; only an unknown type costs a stat that does
// not follow the link. A failed stat counts as no link.
bool isLink(const ScanEntry& e, int dirFd, const char* name) {
  if (e.direntType == ENTRY_SYMLINK) return true;
  if (e.direntType != ENTRY_UNKNOWN) return false;
  FileStat st;
  return fileSystem().statAt(dirFd, name, st, false) == 0 && st.isSymlink();
}

// Walks depth first: a directory is scanned completely, then its entries are handled and
// subdirectories entered on the way. The directory stays open during the recursion because isLink
// still needs fd, so each level of depth holds one descriptor.
void collectLevel(Collection& c, const std::string& dirPath, const std::string& mask, DirRecord* record,
                  int depth) {
  activeDialogs().bottomLine(below(dirPath, ""));
  FileSystem& fs = fileSystem();
  int fd = fs.openAt(AT_CWD, dirPath, OPEN_READ | OPEN_DIRECTORY);
  DirScan scan;
  // Starting from fd lets a failed open and a failed scan meet in the one test below; both give
  // negative errno values.
  int rc = fd;
  UniqueFd guard(fd >= 0 ? fd : -1);
  if (fd >= 0) {
    ScanOptions options;
    options.dirPath = dirPath;
    options.keepDotDot = false;
    rc = fs.scanDir(fd, scan, options);
  }
  if (rc < 0) {
    std::string pattern = below(dirPath, "*.*");
    activeDialogs().flash((rc == -EACCES || rc == -EPERM ? "ACCESS ERROR\n" : "NOENTRY\n") + pattern, 500);
    return;
  }
  bool global = c.panel.displayFlags & DISPLAY_GLOBAL_LIST;
  for (const ScanEntry& e : scan.entries) {
    if (c.stop) return;
    // The entry vanished between reading the directory and its stat. A dangling link does not end
    // here, since the scan then stats the link itself.
    if (e.statError == -ENOENT) continue;
    std::string name(scan.name(e));
    uint32_t attributes = attributesOf(name.c_str(), e.mode, e.storedAttributes);
    if (!searchFinds(attributes, c.searchMask)) continue;
    if (!c.panel.caseFlag) name = asciiLower(name);
    if (attributes & ATTR_DIRECTORY) {
      // Links are not entered, as one pointing upwards would lead the walk in circles. isLink gets
      // the name as scanned, because name may have been lower-cased above.
      bool descend = global && name[0] != '.' && !isLink(e, fd, scan.names.at(e));
      if (!descend) continue;
      DirRecord* sub = newDirRecord(below(dirPath, name), depth + 1);
      // The new record goes directly behind its parent's, ahead of siblings met earlier: a root
      // with a and then b ends up as root, b, a.
      sub->next = record->next;
      record->next = sub;
      collectLevel(c, sub->name, mask, sub, depth + 1);
      // The deeper level left its own path on the bottom line.
      activeDialogs().bottomLine(below(dirPath, ""));
    } else if (matchMaskList(mask, name)) {
      std::string full = below(dirPath, name);
      // The filter is asked before the test for a leading dot, so a dot file can still end the
      // walk although it is not listed.
      int verdict = c.filter ? c.filter(full, c.context) : FILTER_KEEP;
      if (verdict == FILTER_KEEP_AND_STOP) c.stop = true;
      if ((verdict == FILTER_KEEP || verdict == FILTER_KEEP_AND_STOP) && name[0] != '.') {
        FileNode* node = newNodeInDir(record);
        uint32_t date = 0, time = 0;
        packLocalTime(e.mtimeSec, date, time);
        // store 0 says that neither the entry nor its name lives in an arena block; both are
        // allocated singly here.
        node->entry = new FileEntry{.attributes = static_cast<uint16_t>(attributes),
                                    .time = static_cast<uint16_t>(time),
                                    .date = static_cast<uint16_t>(date),
                                    .store = 0,
                                    .size = static_cast<int64_t>(e.size),
                                    .name = newName(name.data(), name.size())};
        c.found.push_back(node);
        c.panel.totalSize += node->entry->size;
        ++c.panel.entryCount;
        activeDialogs().progressLine(progressText(full, *node->entry, c.dayFirstDates));
      }
    }
    // A Yes takes effect at the top of the next round; entries skipped by a continue above do not
    // get here.
    if (activeDialogs().escapePending() &&
        activeDialogs().ask(" Wollen Sie abbrechen ? ", false) == Answer::Yes)
      c.stop = true;
  }
}

// When the drive query fails, the panel keeps its former drive record and caseFlag is derived from
// that one. On FAT it becomes 0, which makes collectLevel lower-case the names.
void readVolumeOf(Panel& panel, const std::string& dir) {
  DriveRecord record;
  if (driveInfoForPath(dir, record) == 0) {
    panel.drive = record;
    panel.volumeLabel = record.label;
  }
  panel.caseFlag = panel.drive.fsClass == FS_FAT ? 0 : 1;
}

}  // namespace

void collectTree(FileList& head, const std::string& pattern, Panel& panel, DirRecord* dir,
                 CollectFilter filter, void* context, const ListSettings& settings) {
  size_t slash = pattern.rfind('/');
  std::string dirPath = slash == std::string::npos ? "." : pattern.substr(0, slash == 0 ? 1 : slash);
  std::string mask = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  if (mask.empty()) mask = "*.*";
  std::unique_ptr<ProgressWindow> notice;
  // For a global list the notice and the volume data are left to the caller, as findFiles does.
  if (!(panel.displayFlags & DISPLAY_GLOBAL_LIST)) {
    notice = activeDialogs().openNotice(" Lese Verzeichnis  ");
    readVolumeOf(panel, dirPath);
  }
  if (!dir) {
    dir = newDirRecord(dirPath, 0);
    dir->next = panel.dirRecords;
    panel.dirRecords = dir;
  }
  Collection c{panel, filter, context, searchAttributeMask(PANEL_ONE_LIST, settings.userLevel),
               settings.dayFirstDates};
  collectLevel(c, dirPath, mask, dir, dir->depth);
  // Also reached after a stop, so the files found until then are listed.
  addSorted(head, c.found, settings.sortOrder);
}

int findFiles(const std::string& path, const std::string& pattern, CollectFilter filter, void* context,
              Panel& result, const ListSettings& settings) {
  clearList(result.list, result);
  result.displayFlags = DISPLAY_GLOBAL_LIST | DISPLAY_LONG;
  // Ends the root in a slash, so that collectTree can split root + pattern again: "" becomes "/",
  // "/usr" becomes "/usr/".
  std::string root = path.empty() || path.back() != '/' ? path + "/" : path;
  result.path = root;
  // Has to precede collectTree, whose walk goes by caseFlag.
  readVolumeOf(result, root);
  DirRecord* record = newDirRecord(root, 0);
  result.dirRecords = record;
  newPlaceholder(result.list);
  {
    std::unique_ptr<ProgressWindow> notice = activeDialogs().openNotice("  Dateien Suchen  ");
    collectTree(result.list, root + pattern, result, record, filter, context, settings);
  }
  int64_t count = result.entryCount;
  if (count == 0) activeDialogs().message(" Keine Dateien gefunden ! ");
  return static_cast<int>(count);
}

}  // namespace kx
