// Removing directory trees through directory descriptors.
//
// Every directory is opened relative to its parent's descriptor with
// OPEN_NO_FOLLOW | OPEN_DIRECTORY and must be the very directory that was listed
// (device and inode) on the mount the removal started on; every removal is
// an unlinkat on the parent's descriptor. A directory that is replaced by a
// symbolic link or by another directory while the removal runs cannot lead
// it outside the tree, a mount below it is left alone, and neither
// PATH_MAX nor the descriptor limit bounds the depth.
#include "fileops/w_rdsub.h"

#include <cerrno>
#include <memory>
#include <vector>

#include "fileops/w_mdsub.h"
#include "platform/drives.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/unicode.h"

namespace kx {

namespace {

// " <n><text>" (built step by step: GCC 12 warns wrongly about " " + s).
std::string counterLine(int n, const char* text) {
  std::string line(1, ' ');
  line += std::to_string(n);
  line += text;
  return line;
}

// Descriptors kept open on the way down; the levels above them are opened
// again through ".." on the way up, so a tree of any depth needs no more
// than this many.
constexpr size_t kOpenLevels = 16;

bool isDotOrDotDot(const std::string& name) {
  return name == "." || name == "..";
}

class TreeRemover {
 public:
  // boundary: the directory whose mount the removal stays on.
  TreeRemover(Dialogs& dialogs, DialogPolicy policy, ProgressWindow& counterWindow, DeleteCounters& counters,
              const FileStat& boundary)
      : dialogs_(dialogs),
        counterWindow_(counterWindow),
        counters_(counters),
        boundary_(boundary),
        fs_(fileSystem()) {
    beginner_ = policy.userLevel == LEVEL_BEGINNER;
  }

  // Removes the directory `name` of parentFd (shown as path) with
  // everything below it; parentFd itself is not part of the tree. listed:
  // what lstat said of the name when it was chosen; the directory opened
  // must be that one. 1 when all of it went, else 0.
  int removeTree(int parentFd, const std::string& name, const FileStat& listed, const std::string& path) {
    topParentFd_ = parentFd;
    topPath_ = path;
    levels_.clear();
    lowestOpen_ = 0;
    if (!enter(parentFd, name, listed)) return 0;
    int result = 1;
    while (!levels_.empty()) {
      if (counters_.abort) return 0;  // nothing on the way up is removed
      Level& level = levels_.back();
      if (level.next < level.entries.size()) {
        step(level);
      } else {
        result = leave();
      }
    }
    return result;
  }

  // The subdirectories of an open directory (its files stay).
  int removeSubdirectories(int fd, const std::string& path) {
    int result = 1;
    std::vector<DirEntry> entries;
    if (fs_.readDir(fd, entries) != 0) return 0;
    for (const DirEntry& e : entries) {
      if (counters_.abort) break;
      FileStat st;
      if (e.name[0] == '.' || !listedDirectory(fd, e, st)) continue;
      if (userWantsToStop()) break;
      result = removeTree(fd, e.name, st, joinPath(path, e.name));
    }
    return result;
  }

 private:
  struct Level {
    std::string name;  // in the parent
    FileStat identity;
    UniqueFd fd;  // closed while far above the deepest level
    std::vector<DirEntry> entries;
    size_t next = 0;
    int result = 1;
    bool subdirectoryStayed = false;  // a subdirectory could not be removed (and was reported)
    int modeBefore = -1;              // the permissions before it was made writable
  };

  // Opens the directory `name` of parentFd as the new deepest level. False
  // (reported) when it cannot be opened, is not the directory listed, or
  // lies on another mount.
  bool enter(int parentFd, const std::string& name, const FileStat& listed) {
    int fd = fs_.openAt(parentFd, name, OPEN_READ | OPEN_DIRECTORY | OPEN_NO_FOLLOW);
    FileStat st;
    bool ok = fd >= 0 && fs_.fstat(fd, st) == 0 && st.isDirectory() && st.sameObject(listed) &&
              st.sameMount(boundary_);
    if (!ok) {
      if (fd >= 0) (void)fs_.close(fd);
      message(std::string("\nFehler : Dir ") + pathBelow(name) + " nicht gelöscht !");
      return false;
    }
    Level level;
    level.name = name;
    level.identity = st;
    level.fd = UniqueFd(fd);
    if (fs_.readDir(fd, level.entries) != 0) level.result = 0;
    levels_.push_back(std::move(level));
    if (levels_.size() - lowestOpen_ > kOpenLevels) levels_[lowestOpen_++].fd.reset();
    return true;
  }

  // One entry of the deepest level: a subdirectory is entered, a file
  // removed.
  void step(Level& level) {
    const DirEntry& e = level.entries[level.next++];
    FileStat st;
    if (listedDirectory(level.fd.get(), e, st)) {
      // Names beginning with "." are neither entered nor removed.
      if (e.name[0] == '.' || userWantsToStop()) return;
      std::string name = e.name;  // entering moves the levels
      if (!enter(level.fd.get(), name, st)) {
        levels_.back().result = 0;
        levels_.back().subdirectoryStayed = true;
      }
      return;
    }
    // Hidden files are not seen by beginners.
    if (beginner_ && e.name[0] == '.') return;
    if (userWantsToStop()) return;
    ++counters_.files;
    if (!removeFile(level, e.name)) {
      message(std::string("\nFehler : Datei ") + pathBelow(e.name) + " nicht gelöscht !");
      level.result = 0;
    }
    show(2, counterLine(counters_.files, " Dateien gelöscht "));
  }

  // The deepest level is read through: it goes, and its parent takes its
  // result, which is returned.
  int leave() {
    size_t index = levels_.size() - 1;
    int parentFd = index == 0 ? topParentFd_ : levels_[index - 1].fd.get();
    if (parentFd < 0) parentFd = reopenParent(index);
    if (parentFd < 0) {
      counters_.abort = true;
      return 0;
    }
    Level& level = levels_[index];
    int result = level.result;
    if (removeDirectoryEntry(parentFd, level.name, index)) {
      ++counters_.directories;
    } else {
      result = 0;
      if (level.modeBefore >= 0)
        (void)fs_.chmodAt(level.fd.get(), ".", static_cast<uint32_t>(level.modeBefore));
      // A directory kept by a subdirectory that stayed was reported
      // through that one: one message, not one per level above it.
      if (!level.subdirectoryStayed)
        message(std::string("\nFehler : Dir ") + pathOf(index) + " nicht gelöscht !");
    }
    show(1, counterLine(counters_.directories, " Verzeichnisse gelöscht ! "));
    levels_.pop_back();
    if (lowestOpen_ > levels_.size()) lowestOpen_ = levels_.size();
    if (!levels_.empty()) {
      levels_.back().result = result;
      if (result == 0) levels_.back().subdirectoryStayed = true;
    }
    return result;
  }

  // Opens the parent of level index again through ".." of the level's own
  // descriptor; it must be the directory that was left there.
  int reopenParent(size_t index) {
    Level& parent = levels_[index - 1];
    int fd = fs_.openAt(levels_[index].fd.get(), "..", OPEN_READ | OPEN_DIRECTORY | OPEN_NO_FOLLOW);
    FileStat st;
    if (fd >= 0 && fs_.fstat(fd, st) == 0 && st.sameObject(parent.identity)) {
      parent.fd = UniqueFd(fd);
      lowestOpen_ = index - 1;
      return fd;
    }
    if (fd >= 0) (void)fs_.close(fd);
    // After a failure below, the same cause usually keeps the parent out
    // of reach too: it has been reported.
    if (!reported_) message(std::string("\nFehler : Dir ") + pathOf(index - 1) + " nicht gelöscht !");
    return -1;
  }

  // A directory (not a link) as listed; st gets what lstat says of it.
  bool listedDirectory(int fd, const DirEntry& e, FileStat& st) {
    if (e.type != ENTRY_DIRECTORY && e.type != ENTRY_UNKNOWN) return false;
    return fs_.statAt(fd, e.name, st, false) == 0 && st.isDirectory();
  }

  // A file (or link) goes; when the directory refuses, the directory (part
  // of the tree, reached through its own descriptor) is given owner write
  // permission and the removal is tried once more.
  bool removeFile(Level& level, const std::string& name) {
    int fd = level.fd.get();
    if (fs_.unlinkAt(fd, name, false) == 0) return true;
    if (level.modeBefore < 0) level.modeBefore = makeWritable(fd);
    return level.modeBefore >= 0 && fs_.unlinkAt(fd, name, false) == 0;
  }

  // The directory of level index goes from its parent; the parent, when
  // it is part of the tree, may be made writable for it.
  bool removeDirectoryEntry(int parentFd, const std::string& name, size_t index) {
    if (fs_.unlinkAt(parentFd, name, true) == 0) return true;
    if (index == 0) return false;
    Level& parent = levels_[index - 1];
    if (parent.modeBefore < 0) parent.modeBefore = makeWritable(parentFd);
    return parent.modeBefore >= 0 && fs_.unlinkAt(parentFd, name, true) == 0;
  }

  // Gives the directory owner permissions; the permissions before, or -1
  // when nothing was changed.
  int makeWritable(int dirFd) {
    FileStat st;
    if (fs_.fstat(dirFd, st) != 0) return -1;
    uint32_t before = static_cast<uint32_t>(st.mode & 07777);
    uint32_t wanted = before | MODE_OWNER_ALL;
    if (wanted == before) return -1;  // nothing a permission change can mend
    if (fs_.chmodAt(dirFd, ".", wanted) != 0) return -1;
    return static_cast<int>(before);
  }

  bool userWantsToStop() {
    if (!dialogs_.escapePending()) return false;
    if (dialogs_.ask(" Wollen Sie abbrechen ? ", true) != Answer::Yes) return false;
    counters_.abort = true;
    return true;
  }

  // The shown path of level index, made from the names only when a
  // message needs it: a deep tree keeps one name per level, not one path.
  std::string pathOf(size_t index) const {
    std::string path = topPath_;
    for (size_t i = 1; i <= index && i < levels_.size(); ++i) {
      path = withTrailingSlash(path);
      path += levels_[i].name;
    }
    return path;
  }
  std::string pathBelow(const std::string& name) const {
    return levels_.empty() ? topPath_ : joinPath(pathOf(levels_.size() - 1), name);
  }

  void message(const std::string& text) {
    reported_ = true;
    dialogs_.message(text);
  }
  void show(int row, const std::string& text) { counterWindow_.setLine(row, text); }
  bool reported_ = false;
  Dialogs& dialogs_;
  ProgressWindow& counterWindow_;
  DeleteCounters& counters_;
  FileStat boundary_;
  FileSystem& fs_;
  bool beginner_ = false;
  int topParentFd_ = -1;
  std::string topPath_;
  std::vector<Level> levels_;
  size_t lowestOpen_ = 0;  // the levels below it have their descriptor closed
};

void showFinalCount(Dialogs& dialogs, const DeleteCounters& c) {
  dialogs.message(std::to_string(c.files) + " Dateien und " + std::to_string(c.directories) +
                  " Verzeichnisse gelöscht !");
}

// The counters window of one removal: two lines of 40 characters.
std::unique_ptr<ProgressWindow> openCounters(Dialogs& dialogs) {
  const std::string blank(40, ' ');
  return dialogs.openNotice(blank + "\n" + blank);
}

bool confirmed(Dialogs& dialogs, const std::string& question) {
  return dialogs.ask(question, false) == Answer::Yes;
}

void directoryNotDeleted(Dialogs& dialogs, const std::string& path) {
  dialogs.message(std::string("\nFehler : Dir ") + path + " nicht gelöscht !");
}

// True when the directory st is "/" or the root of a drive: removing it,
// or everything below it, would empty a whole file system.
bool isRootDirectory(const FileStat& st) {
  FileSystem& fs = fileSystem();
  FileStat root;
  if (fs.statAt(AT_CWD, "/", root, true) == 0 && root.sameObject(st)) return true;
  for (const DriveMapping& drive : driveTable()) {
    FileStat d;
    if (!drive.root.empty() && fs.statAt(AT_CWD, drive.root, d, true) == 0 && d.sameObject(st)) return true;
  }
  return false;
}

// True when the directory st is dir or one of its ancestors (found by
// going up through ".." until the top, whose ".." is itself).
bool isDirectoryOrAncestor(const FileStat& st, const std::string& dir) {
  FileSystem& fs = fileSystem();
  int fd = fs.openAt(AT_CWD, dir, OPEN_READ | OPEN_DIRECTORY);
  if (fd < 0) return false;
  UniqueFd current(fd);
  FileStat here;
  if (fs.fstat(current.get(), here) != 0) return false;
  for (;;) {
    if (here.sameObject(st)) return true;
    int up = fs.openAt(current.get(), "..", OPEN_READ | OPEN_DIRECTORY);
    FileStat above;
    if (up < 0 || fs.fstat(up, above) != 0) {
      if (up >= 0) (void)fs.close(up);
      return false;
    }
    current = UniqueFd(up);
    if (above.sameObject(here)) return false;  // "/" is its own parent
    here = above;
  }
}

// Splits a path without trailing "/" into its parent and last name.
void splitPath(const std::string& dir, std::string& parent, std::string& name) {
  size_t slash = dir.rfind('/');
  name = slash == std::string::npos ? dir : dir.substr(slash + 1);
  parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : dir.substr(0, slash));
}

// Removes the tree dir (already split into parent and name) and returns
// 1 when all of it went. Refused (reported, 0): "." and "..", "/", a
// drive root, the panel's directory or one of its ancestors, and a mount
// point (its file system is not emptied through the mount).
int removeWholeTree(const std::string& dir, Dialogs& dialogs, DialogPolicy policy, ProgressWindow& window,
                    DeleteCounters& c, const std::string& panelDir) {
  FileSystem& fs = fileSystem();
  std::string parent, name;
  splitPath(dir, parent, name);
  if (name.empty() || isDotOrDotDot(name)) {
    directoryNotDeleted(dialogs, dir);
    return 0;
  }
  int parentFd = fs.openAt(AT_CWD, parent, OPEN_READ | OPEN_DIRECTORY);
  if (parentFd < 0) {
    directoryNotDeleted(dialogs, dir);
    return 0;
  }
  UniqueFd guard(parentFd);
  FileStat st, parentSt;
  if (fs.statAt(parentFd, name, st, false) != 0 || fs.fstat(parentFd, parentSt) != 0) {
    directoryNotDeleted(dialogs, dir);
    return 0;
  }
  if (st.isSymlink()) {
    // A link to a directory is listed as a directory; it goes as a link.
    ++c.files;
    if (fs.unlinkAt(parentFd, name, false) == 0) return 1;
    dialogs.message(std::string("\nFehler : Datei ") + dir + " nicht gelöscht !");
    return 0;
  }
  bool mountPoint = st.isDirectory() && !st.sameMount(parentSt);
  if (!mountPoint && st.isDirectory()) {
    // The mount identity of a path may be unknown; the opened one tells.
    int fd = fs.openAt(parentFd, name, OPEN_READ | OPEN_DIRECTORY | OPEN_NO_FOLLOW);
    FileStat opened;
    if (fd >= 0 && fs.fstat(fd, opened) == 0 && opened.sameObject(st))
      mountPoint = !opened.sameMount(parentSt);
    if (fd >= 0) (void)fs.close(fd);
  }
  if (mountPoint || isRootDirectory(st) || isDirectoryOrAncestor(st, panelDir)) {
    directoryNotDeleted(dialogs, dir);
    return 0;
  }
  return TreeRemover(dialogs, policy, window, c, parentSt).removeTree(parentFd, name, st, dir);
}

}  // namespace

namespace {

// deleteTree for a panel showing panelDir.
int deleteTreeFrom(const std::string& path, bool showCount, Dialogs& dialogs, DialogPolicy policy,
                   DeleteCounters* counters, const std::string& panelDir) {
  DeleteCounters local;
  DeleteCounters& c = counters ? *counters : local;
  c = DeleteCounters{};
  int result = 0;
  {
    std::unique_ptr<ProgressWindow> window = openCounters(dialogs);
    result = removeWholeTree(withoutTrailingSlash(path), dialogs, policy, *window, c, panelDir);
  }
  if (showCount) showFinalCount(dialogs, c);
  return result;
}

// Opens the directory path for removing below it: the root of its drive as
// it is named, every directory below it with OPEN_NO_FOLLOW (the tree holds no
// links, so a link on the way means the tree is out of date).
int openBelowDriveRoot(const std::string& path) {
  FileSystem& fs = fileSystem();
  const DriveMapping* drive = findDrive(driveOfPath(path));
  std::string root = drive ? drive->root : std::string("/");
  bool onRoot = path.compare(0, root.size(), root) == 0 &&
                (path.size() == root.size() || root.back() == '/' || path[root.size()] == '/');
  if (!onRoot) root = "/";
  int fd = fs.openAt(AT_CWD, root, OPEN_READ | OPEN_DIRECTORY);
  if (fd < 0) return fd;
  UniqueFd current(fd);
  size_t pos = root.size();
  while (pos < path.size()) {
    size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    std::string name = path.substr(pos, slash - pos);
    if (isDotOrDotDot(name)) return -EINVAL;
    if (!name.empty()) {
      int child = fs.openAt(current.get(), name, OPEN_READ | OPEN_DIRECTORY | OPEN_NO_FOLLOW);
      if (child < 0) return child;
      current = UniqueFd(child);
    }
    pos = slash + 1;
  }
  return current.release();
}

}  // namespace

int deleteTree(const std::string& path, bool showCount, Dialogs& dialogs, DialogPolicy policy,
               DeleteCounters* counters) {
  return deleteTreeFrom(path, showCount, dialogs, policy, counters, ".");
}

int deleteSubtrees(const std::string& path, Dialogs& dialogs, DialogPolicy policy, DeleteCounters* counters) {
  DeleteCounters local;
  DeleteCounters& c = counters ? *counters : local;
  c = DeleteCounters{};
  std::string dir = withoutTrailingSlash(path);
  std::string parent, name;
  splitPath(dir, parent, name);
  int result = 0;
  {
    std::unique_ptr<ProgressWindow> window = openCounters(dialogs);
    int fd = name.empty() || isDotOrDotDot(name) ? -EINVAL : openBelowDriveRoot(dir);
    UniqueFd guard(fd);
    FileStat st;
    // Everything below "/" or a drive root would be a whole file system.
    if (fd < 0 || fileSystem().fstat(fd, st) != 0 || isRootDirectory(st)) {
      directoryNotDeleted(dialogs, dir);
    } else {
      result = TreeRemover(dialogs, policy, *window, c, st).removeSubdirectories(fd, dir);
    }
  }
  showFinalCount(dialogs, c);
  return result;
}

DeleteEntryResult deleteEntry(const DeleteTarget& target, Dialogs& dialogs, DialogPolicy policy) {
  DeleteEntryResult out;
  const int level = policy.userLevel;
  std::string shown = target.selection ? "alle selektierten Dateien" : nameInDialog(target.name);
  std::string full = joinPath(target.directory, target.name);

  if (!target.selection && target.isDirectory) {
    if (target.inArchive || target.name.empty() || isDotOrDotDot(target.name)) return out;
    if (!confirmed(dialogs, std::string(" Wollen Sie alle Verzeichnisse unter ' ") + shown + " ' löschen ? "))
      return out;
    if (level != LEVEL_PROFESSIONAL &&
        !confirmed(dialogs, std::string(" ACHTUNG, ALLE DATEIEN UND VERZEICHNISSE AB\n '") + shown +
                                "' WERDEN GELöSCHT !"))
      return out;
    out.treeChanged = true;
    if (deleteTreeFrom(full, true, dialogs, policy, nullptr, target.directory) == 1)
      out.outcome = DELETE_DONE;
    return out;
  }

  if (level != LEVEL_PROFESSIONAL &&
      !confirmed(dialogs, std::string(" Wollen Sie '") + shortenWithTilde(shown, 50, 49) + "' löschen ? "))
    return out;
  if (target.selection) {
    out.outcome = DELETE_RUN_SELECTION;
    return out;
  }
  if (target.inArchive) {
    if (target.deleteArchiveMember && target.deleteArchiveMember(target.directory, target.name))
      out.outcome = DELETE_DONE;
    return out;
  }
  FileSystem& fs = fileSystem();
  bool removed = !target.name.empty() && !isDotOrDotDot(target.name) && fs.unlinkAt(AT_CWD, full, false) == 0;
  if (!removed && level != LEVEL_BEGINNER && !isDotOrDotDot(target.name)) {
    // Drop the read-only attribute (owner write permission) and try again;
    // never through a symbolic link. A file that still stays keeps its
    // attribute.
    FileStat st;
    if (fs.statAt(AT_CWD, full, st, false) == 0 && st.isRegular()) {
      uint32_t before = static_cast<uint32_t>(st.mode & 07777);
      uint32_t writable = static_cast<uint32_t>(before | MODE_OWNER_READ | MODE_OWNER_WRITE);
      bool changed = writable != before && fs.chmodAt(AT_CWD, full, writable) == 0;
      removed = fs.unlinkAt(AT_CWD, full, false) == 0;
      if (!removed && changed) (void)fs.chmodAt(AT_CWD, full, before);
    }
  }
  if (!removed) {
    dialogs.message(std::string("\nFehler : Datei ") + full + " nicht gelöscht !");
    return out;
  }
  out.outcome = DELETE_DONE;
  return out;
}

}  // namespace kx
