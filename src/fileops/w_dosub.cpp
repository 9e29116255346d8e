// The walk itself, on directory descriptors.
//
// Every subdirectory is opened relative to its parent's descriptor with
// OPEN_NO_FOLLOW | OPEN_DIRECTORY, so a directory swapped for a symbolic link
// while the walk runs is passed over instead of followed, and depth is not
// limited by the length of a path. Only the innermost levels keep their
// descriptors; an outer level gets its descriptor back through ".." of
// the level below, checked by device and inode.
#include "fileops/w_dosub.h"

#include <cerrno>
#include <deque>
#include <vector>

#include "config/w_setup.h"
#include "fileops/w_copy_at.h"
#include "platform/drives.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/unicode.h"
#include "tui/string.h"
#include "tui/string_params.h"

namespace kx {

namespace {

// Levels below the innermost ones that keep their descriptors open.
constexpr size_t kOpenLevels = 24;
// The Esc check costs a look at the keyboard; it is made every this many
// files while counting (copies and commands check at every file).
constexpr int kCountEscInterval = 64;

// A name below the walk's directory: "." itself adds no prefix.
std::string below(const std::string& dir, const std::string& name) {
  return dir == "." ? name : joinPath(dir, name);
}

// The mirror of a source directory below the target root: a leading "./"
// and "/" are dropped, "." itself is the root.
std::string mirrorOf(const std::string& root, std::string source) {
  while (source.compare(0, 2, "./") == 0) source.erase(0, 2);
  while (!source.empty() && source.front() == '/') source.erase(0, 1);
  if (source.empty() || source == ".") return root;
  return below(root, source);
}

// The full form of a directory the walk starts from or copies to; the
// current directory is read once for the whole walk.
std::string fullDirectory(const std::string& path, std::string& cwd) {
  if (!path.empty() && path[0] == '/') return fullPathFrom(path, "/");
  if (cwd.empty()) cwd = currentDirectory();
  return fullPathFrom(path, cwd);
}

struct Level {
  UniqueFd src;
  UniqueFd dst;
  FileStat srcStat;
  FileStat dstStat;
  std::string path;        // the directory as shown (relative when the walk started relative)
  std::string mirror;      // its mirror as shown
  std::string full;        // copying: the directory's full path
  std::string mirrorFull;  // copying: the mirror's full path
  int srcClass = 0;        // copying: the file-system classes of the two
  int dstClass = 0;
};

class Walker {
 public:
  Walker(TreeWalk& walk, int mode) : w_(walk), mode_(mode), fs_(fileSystem()) {
    beginner_ = w_.policy.userLevel == LEVEL_BEGINNER;
    allFiles_ = w_.mask == "*.*" || w_.mask == "*";
  }

  int run(const std::string& directory) {
    Level& top = levels_.emplace_back();
    top.path = directory;
    int fd = fs_.openAt(AT_CWD, directory, OPEN_READ | OPEN_DIRECTORY | OPEN_NO_FOLLOW);
    if (fd < 0 || fs_.fstat(fd, top.srcStat) != 0) {
      if (fd >= 0) (void)fs_.close(fd);  // nothing was read from it
      return copying() ? sourceUnusable(directory) : 0;
    }
    top.src = UniqueFd(fd);
    startDevice_ = top.srcStat.device;
    if (copying()) {
      top.mirror = w_.topMirror.empty() ? mirrorOf(w_.targetRoot, directory) : w_.topMirror;
      int rc = openMirrorPath(top);
      if (rc != COPY_OK) return rc;
      std::string cwd;
      top.full = fullDirectory(directory, cwd);
      top.mirrorFull = fullDirectory(top.mirror, cwd);
      classify(top);
    }
    return walkLevel();
  }

 private:
  bool copying() const { return mode_ == WALK_COPY || mode_ == WALK_MOVE; }

  // The file-system classes of a level's two directories, for the names
  // of the copies.
  void classify(Level& level) {
    if (!w_.copyRun) return;
    level.srcClass = w_.copyRun->fsClasses.classOfOpenDirectory(level.src.get(), level.srcStat.device);
    level.dstClass = w_.copyRun->fsClasses.classOfOpenDirectory(level.dst.get(), level.dstStat.device);
  }
  bool staysOnDevice() const { return mode_ == WALK_COUNT || mode_ == WALK_MOVE; }

  // Creates every missing level of the top mirror and opens it.
  int openMirrorPath(Level& top) {
    std::string path = top.mirror;
    int dirFd = AT_CWD;
    UniqueFd held;
    size_t pos = 0;
    if (!path.empty() && path[0] == '/') {
      held = UniqueFd(fs_.openAt(AT_CWD, "/", OPEN_READ | OPEN_DIRECTORY));
      dirFd = held.get();
      pos = 1;
    }
    while (pos <= path.size()) {
      size_t end = path.find('/', pos);
      if (end == std::string::npos) end = path.size();
      std::string part = path.substr(pos, end - pos);
      pos = end + 1;
      if (part.empty() || part == ".") continue;
      int rc = fs_.mkdirAt(dirFd, part, 0777);
      if (rc != 0 && rc != -EEXIST) return targetUnusable(top.mirror);
      int fd = fs_.openAt(dirFd, part, OPEN_READ | OPEN_DIRECTORY);
      if (fd < 0) return targetUnusable(top.mirror);
      held = UniqueFd(fd);
      dirFd = fd;
    }
    if (!held.valid()) held = UniqueFd(fs_.openAt(AT_CWD, ".", OPEN_READ | OPEN_DIRECTORY));
    if (!held.valid() || fs_.fstat(held.get(), top.dstStat) != 0) return targetUnusable(top.mirror);
    top.dst = std::move(held);
    return COPY_OK;
  }

  // One level: the files first, then the subdirectories.
  int walkLevel() {
    Level& level = levels_.back();
    ++w_.totals.directories;
    std::vector<DirEntry> entries;
    if (fs_.readDir(level.src.get(), entries) != 0) return 0;
    int result = 0;
    for (DirEntry& e : entries) {
      if (w_.totals.aborted) break;
      if (isDirectoryEntry(level, e)) continue;
      int rc = visitFile(level, e);
      if (rc != 0) result = rc;
    }
    for (const DirEntry& e : entries) {
      if (w_.totals.aborted) break;
      if (e.type != ENTRY_DIRECTORY || e.name == "." || e.name == "..") continue;
      // A directory whose name begins with a dot is hidden: passed over
      // where hidden files are, walked where they are shown, so that a
      // copied tree is whole (a project's .git among it).
      if (hidden(level, e.name)) continue;
      if (userAborts()) break;
      int rc = descend(e.name);
      if (rc != 0) result = rc;
    }
    if (result != 0) return result;
    return w_.totals.aborted ? 1 : 0;
  }

  // ENTRY_DIRECTORY from the directory, or from lstat where the directory does not
  // say; a link is never a directory here. Only what is a regular file
  // becomes ENTRY_REGULAR (a FIFO or device stays unknown).
  bool isDirectoryEntry(const Level& level, DirEntry& e) {
    if (e.type == ENTRY_UNKNOWN) {
      FileStat st;
      if (fs_.statAt(level.src.get(), e.name, st, false) != 0) return true;  // gone: pass it over
      e.type = st.isDirectory() ? ENTRY_DIRECTORY
               : st.isSymlink() ? ENTRY_SYMLINK
               : st.isRegular() ? ENTRY_REGULAR
                                : ENTRY_UNKNOWN;
    }
    return e.type == ENTRY_DIRECTORY;
  }

  bool hidden(const Level& level, const std::string& name) {
    if (!beginner_) return false;
    if (name[0] == '.') return true;
    std::vector<uint8_t> value;
    if (fs_.getXattr(descriptorPath(level.src.get(), name), "user.DOSATTRIB", value) <= 0) return false;
    return storedAttributesHidden(value);
  }

  bool matches(const std::string& name) const {
    if (allFiles_) return true;
    return matchMaskList(w_.mask, w_.policy.lowerCaseNames ? asciiLower(name) : name) != 0;
  }

  int visitFile(Level& level, const DirEntry& e) {
    // A regular file to be copied has its stored attributes read once it
    // is open, without another look-up of its name.
    bool hiddenWhenOpen = copying() && beginner_ && e.type == ENTRY_REGULAR && e.name[0] != '.';
    if (!hiddenWhenOpen && hidden(level, e.name)) return 0;
    if (mode_ != WALK_COUNT || ++countedSinceEsc_ >= kCountEscInterval) {
      countedSinceEsc_ = 0;
      if (userAborts()) return 0;
    }
    if (!matches(e.name)) return 0;
    switch (mode_) {
      case WALK_COUNT: {
        FileStat st;
        if (fs_.statAt(level.src.get(), e.name, st, false) != 0) return 0;
        ++w_.totals.files;
        w_.totals.bytes += st.size;
        return 0;
      }
      case WALK_COMMAND:
        ++w_.totals.files;
        if (w_.runLine) w_.runLine(w_.command + " " + quoteForShell(below(level.path, e.name)));
        return 0;
      default:
        return copyFile(level, e, hiddenWhenOpen);
    }
  }

  // Copies one file into the mirror; in moving mode the source goes once
  // the copy is complete and has the size of the source, and only when the
  // source is still the file that was copied. The copy works inside the
  // two open directories; a file the directory lists as regular is not
  // looked at before it is opened.
  int copyFile(Level& level, const DirEntry& e, bool passHidden) {
    TreeFileSource source;
    source.dirFd = level.src.get();
    source.name = e.name;
    source.full = joinPath(level.full, e.name);
    source.fsClass = level.srcClass;
    source.listedRegular = e.type == ENTRY_REGULAR;
    source.passHidden = passHidden;
    FileStat before;
    if (!source.listedRegular) {
      if (fs_.statAt(level.src.get(), e.name, before, false) != 0) return 0;  // gone meanwhile
      source.known = &before;
    }
    TreeFileTarget target;
    target.dirFd = level.dst.get();
    target.name = e.name;
    target.full = joinPath(level.mirrorFull, e.name);
    target.shown = below(level.mirror, e.name);
    target.fsClass = level.dstClass;
    std::string copyName;  // the copy's name, fitted to the target's file system
    for (;;) {
      TreeFileOutcome outcome;
      int rc = w_.copyRun
                   ? copyTreeFile(*w_.copyRun, source, target, COPY_KEEP_WINDOW | COPY_KEEP_LINKS, outcome)
                   : COPY_CANCELLED;
      if (outcome.gone || outcome.hidden) return 0;
      if (rc == COPY_OK) {
        before = outcome.source;
        copyName = outcome.targetName;
        break;
      }
      if ((rc == COPY_WRITE_ERROR || rc == COPY_NO_SPACE) && askNewDisk()) continue;
      w_.totals.aborted = true;
      return rc;
    }
    ++w_.totals.files;
    w_.totals.bytes += before.size;
    if (mode_ == WALK_MOVE) deleteCopiedSource(level, e.name, copyName, before);
    return 0;
  }

  void deleteCopiedSource(Level& level, const std::string& name, const std::string& copyName,
                          const FileStat& before) {
    FileStat now, copy;
    bool same = fs_.statAt(level.src.get(), name, now, false) == 0 && now.device == before.device &&
                now.inode == before.inode && now.size == before.size;
    bool complete = fs_.statAt(level.dst.get(), copyName, copy, false) == 0 && copy.size == before.size &&
                    (copy.mode & MODE_TYPE_MASK) == (before.mode & MODE_TYPE_MASK);
    if (same && complete && removeSource(level, name)) return;
    w_.dialogs.message("\nFehler : Datei " + below(level.path, name) + " nicht gelöscht !");
  }

  bool removeSource(Level& level, const std::string& name) {
    if (fs_.unlinkAt(level.src.get(), name, false) == 0) return true;
    if (beginner_) return false;
    // Removing needs write permission on the directory (the read-only
    // attribute of the file itself does not stop it here).
    FileStat st;
    if (fs_.fstat(level.src.get(), st) != 0) return false;
    uint32_t wanted = (st.mode & MODE_PERMISSIONS) | MODE_OWNER_ALL;
    if (wanted == (st.mode & MODE_PERMISSIONS) || fs_.chmodAt(level.src.get(), ".", wanted) != 0)
      return false;
    return fs_.unlinkAt(level.src.get(), name, false) == 0;
  }

  bool askNewDisk() {
    char drive = driveOfPath(w_.targetRoot);
    if (drive != 'A' && drive != 'B') return false;
    std::string q = "Wollen Sie eine neue Disk in Laufwerk ";
    q += drive;
    q += ": einlegen ? ";
    return w_.dialogs.ask(q, true) == Answer::Yes;
  }

  bool userAborts() {
    if (w_.totals.aborted) return true;
    if (!w_.dialogs.escapePending()) return false;
    if (w_.dialogs.ask(" Wollen Sie abbrechen ? ", true) == Answer::Yes) w_.totals.aborted = true;
    return w_.totals.aborted;
  }

  // Walks the subdirectory name of the innermost level.
  int descend(const std::string& name) {
    Level& parent = levels_.back();
    if (!reopen(levels_.size() - 1)) return 1;
    int fd = fs_.openAt(parent.src.get(), name, OPEN_READ | OPEN_DIRECTORY | OPEN_NO_FOLLOW);
    if (fd < 0) return 0;  // a link, or gone
    Level child;
    child.src = UniqueFd(fd);
    if (fs_.fstat(fd, child.srcStat) != 0 || !child.srcStat.isDirectory()) return 0;
    if (staysOnDevice() && child.srcStat.device != startDevice_) return 0;
    child.path = below(parent.path, name);
    if (copying()) {
      child.mirror = below(parent.mirror, name);
      child.full = joinPath(parent.full, name);
      child.mirrorFull = joinPath(parent.mirrorFull, name);
      int rc = fs_.mkdirAt(parent.dst.get(), name, 0777);
      int dfd = rc == 0 || rc == -EEXIST
                    ? fs_.openAt(parent.dst.get(), name, OPEN_READ | OPEN_DIRECTORY | OPEN_NO_FOLLOW)
                    : rc;
      if (dfd < 0) {
        w_.totals.aborted = true;
        return targetUnusable(child.mirror);
      }
      child.dst = UniqueFd(dfd);
      // The mirror's identity is checked later: without it, it is unusable.
      if (fs_.fstat(dfd, child.dstStat) != 0) return targetUnusable(child.mirror);
      classify(child);
    }
    levels_.push_back(std::move(child));
    closeOuterLevels();
    int result = walkLevel();
    bool back = reopen(levels_.size() - 2);
    levels_.pop_back();
    if (!back) return 1;
    if (mode_ == WALK_MOVE && result == 0 && !w_.totals.aborted) {
      // Emptied by the walk: it goes too. One that still holds something
      // (a hidden file, a file that could not be deleted) stays.
      (void)fs_.unlinkAt(levels_.back().src.get(), name, true);
    }
    return result;
  }

  void closeOuterLevels() {
    if (levels_.size() <= kOpenLevels) return;
    Level& outer = levels_[levels_.size() - kOpenLevels - 1];
    outer.src.reset();
    outer.dst.reset();
  }

  // Gives level i its descriptors back through ".." of level i + 1; false
  // (and the walk stops) when ".." is no longer the directory it was.
  bool reopen(size_t i) {
    Level& level = levels_[i];
    if (level.src.valid() && (!copying() || level.dst.valid())) return true;
    Level& below = levels_[i + 1];
    if (!reopenOne(below.src, level.src, level.srcStat) ||
        (copying() && !reopenOne(below.dst, level.dst, level.dstStat))) {
      w_.totals.aborted = true;
      w_.dialogs.message("\nVerzeichnis " + level.path + " wurde während der Bearbeitung verändert ");
      return false;
    }
    return true;
  }

  bool reopenOne(const UniqueFd& below, UniqueFd& fd, const FileStat& expected) {
    if (fd.valid()) return true;
    int up = fs_.openAt(below.get(), "..", OPEN_READ | OPEN_DIRECTORY | OPEN_NO_FOLLOW);
    if (up < 0) return false;
    UniqueFd held(up);
    FileStat st;
    if (fs_.fstat(up, st) != 0 || st.device != expected.device || st.inode != expected.inode) return false;
    fd = std::move(held);
    return true;
  }

  int sourceUnusable(const std::string& path) {
    w_.dialogs.message("Datei " + path + " kann nicht geöffnet werden\n");
    return COPY_SOURCE_UNUSABLE;
  }
  int targetUnusable(const std::string& path) {
    w_.dialogs.message("Datei " + path + " kann nicht geöffnet werden\n");
    return COPY_TARGET_UNUSABLE;
  }

  TreeWalk& w_;
  int mode_;
  FileSystem& fs_;
  bool beginner_ = false;
  bool allFiles_ = false;
  int countedSinceEsc_ = 0;
  uint64_t startDevice_ = 0;
  std::deque<Level> levels_;
};

}  // namespace

int TreeWalk::walk(const std::string& directory, int mode) {
  return Walker(*this, mode).run(withoutTrailingSlash(directory));
}

void splitPattern(const std::string& pattern, std::string& directory, std::string& mask) {
  size_t slash = pattern.rfind('/');
  if (slash == std::string::npos) {
    directory = ".";
    mask = pattern;
    return;
  }
  directory = slash == 0 ? "/" : pattern.substr(0, slash);
  mask = pattern.substr(slash + 1);
}

uint64_t directorySize(Dialogs& dialogs, DialogPolicy policy, const std::string& pattern, bool show,
                       WalkTotals* totals) {
  TreeWalk walk(dialogs, policy);
  std::string directory;
  splitPattern(pattern, directory, walk.mask);
  {
    std::unique_ptr<ProgressWindow> notice = dialogs.openNotice(" Ermittle Verzeichnisgröße !      ");
    (void)walk.walk(directory, WALK_COUNT);
  }
  if (show)
    dialogs.message(std::to_string(walk.totals.files) + " Dateien gefunden, Gesamtgröße " +
                    std::to_string(walk.totals.bytes) + " Bytes");
  if (totals) *totals = walk.totals;
  return walk.totals.bytes;
}

int copyTree(CopyRun& run, const std::string& pattern, const std::string& target, int selector) {
  TreeWalk walk(run.dialogs(), run.policy());
  std::string directory;
  splitPattern(pattern, directory, walk.mask);
  walk.targetRoot = target;
  walk.copyRun = &run;
  run.setEaCopy(true);
  int result = walk.walk(directory, selector == COPY_TREE_MOVING ? WALK_MOVE : WALK_COPY);
  run.closeWindow();
  return result;
}

int runRecursive(Dialogs& dialogs, DialogPolicy policy, const std::string& pattern,
                 const std::string& command, const RecursiveCommandRunner& runLine) {
  TreeWalk walk(dialogs, policy);
  std::string directory;
  splitPattern(pattern, directory, walk.mask);
  walk.command = command;
  walk.runLine = runLine;
  return walk.walk(directory, WALK_COMMAND);
}

}  // namespace kx
