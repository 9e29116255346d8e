// Removing directory trees through directory descriptors.
//
// Every directory is opened relative to its parent's descriptor with
// OPEN_NO_FOLLOW | OPEN_DIRECTORY and checked with fstat, and every removal is an
// unlinkat on the parent's descriptor: a directory that is replaced by a
// symbolic link while the removal runs cannot lead it outside the tree, and
// depth is not limited by PATH_MAX.
#include "fileops/w_rdsub.h"

#include <memory>
#include <vector>

#include "fileops/w_mdsub.h"
#include "platform/fs.h"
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

class TreeRemover {
 public:
  TreeRemover(Dialogs& dialogs, DialogPolicy policy, ProgressWindow& counterWindow, DeleteCounters& counters,
              uint64_t device)
      : dialogs_(dialogs),
        counterWindow_(counterWindow),
        counters_(counters),
        device_(device),
        fs_(fileSystem()) {
    beginner_ = policy.userLevel == LEVEL_BEGINNER;
  }

  // One tree removal level: the directory `name` in parentFd, shown as
  // path. parentInTree: the parent belongs to the tree being removed, so
  // its permissions may be changed to get the directory out.
  int removeLevel(int parentFd, const std::string& name, const std::string& path, bool parentInTree) {
    int fd = fs_.openAt(parentFd, name, OPEN_READ | OPEN_DIRECTORY | OPEN_NO_FOLLOW);
    if (fd < 0) return directoryNotDeleted(path);
    UniqueFd dir(fd);
    FileStat st;
    if (fs_.fstat(fd, st) != 0 || !st.isDirectory() || st.device != device_) return directoryNotDeleted(path);
    int result = removeContents(fd, path);
    if (counters_.abort) return result;
    if (!removeDirectoryEntry(parentFd, name, parentInTree)) {
      result = directoryNotDeleted(path);
    } else {
      ++counters_.directories;
    }
    show(1, counterLine(counters_.directories, " Verzeichnisse gelöscht ! "));
    return result;
  }

  // The subdirectories of an open directory (its files stay).
  int removeSubdirectories(int fd, const std::string& path) {
    int result = 1;
    std::vector<DirEntry> entries;
    if (fs_.readDir(fd, entries) != 0) return 0;
    for (const DirEntry& e : entries) {
      if (counters_.abort) break;
      if (e.name[0] == '.' || !isDirectory(fd, e)) continue;
      result = removeLevel(fd, e.name, joinPaths(path, e.name), false);
    }
    return result;
  }

 private:
  int removeContents(int fd, const std::string& path) {
    int result = 1;
    std::vector<DirEntry> entries;
    if (fs_.readDir(fd, entries) != 0) return 0;
    for (const DirEntry& e : entries) {
      if (counters_.abort) break;
      if (isDirectory(fd, e)) {
        // Names beginning with "." are neither entered nor removed.
        if (e.name[0] != '.') result = removeLevel(fd, e.name, joinPaths(path, e.name), true);
        continue;
      }
      // Hidden files are not seen by beginners.
      if (beginner_ && e.name[0] == '.') continue;
      if (userWantsToStop()) {
        counters_.abort = true;
        return 0;
      }
      ++counters_.files;
      if (!removeFile(fd, e.name)) {
        message(std::string("\nFehler : Datei ") + joinPaths(path, e.name) + " nicht gelöscht !");
        result = 0;
      }
      show(2, counterLine(counters_.files, " Dateien gelöscht "));
    }
    return result;
  }

  bool isDirectory(int fd, const DirEntry& e) {
    if (e.type == ENTRY_DIRECTORY) return true;
    if (e.type != ENTRY_UNKNOWN) return false;
    FileStat st;
    return fs_.statAt(fd, e.name, st, false) == 0 && st.isDirectory();
  }

  // A file (or link) goes; when the directory refuses, the directory (part
  // of the tree, reached through its own descriptor) is given owner write
  // permission and the removal is tried once more.
  bool removeFile(int fd, const std::string& name) {
    if (fs_.unlinkAt(fd, name, false) == 0) return true;
    if (!makeWritable(fd)) return false;
    return fs_.unlinkAt(fd, name, false) == 0;
  }

  bool removeDirectoryEntry(int parentFd, const std::string& name, bool parentInTree) {
    if (fs_.unlinkAt(parentFd, name, true) == 0) return true;
    if (!parentInTree || !makeWritable(parentFd)) return false;
    return fs_.unlinkAt(parentFd, name, true) == 0;
  }

  bool makeWritable(int dirFd) {
    FileStat st;
    if (fs_.fstat(dirFd, st) != 0) return false;
    uint32_t wanted = static_cast<uint32_t>((st.mode & 07777) | MODE_OWNER_ALL);
    if (wanted == (st.mode & 07777)) return false;  // nothing a permission change can mend
    return fs_.chmodAt(dirFd, ".", wanted) == 0;
  }

  bool userWantsToStop() {
    if (!dialogs_.escapePending()) return false;
    return dialogs_.ask(" Wollen Sie abbrechen ? ", true) == Answer::Yes;
  }

  int directoryNotDeleted(const std::string& path) {
    message(std::string("\nFehler : Dir ") + path + " nicht gelöscht !");
    return 0;
  }

  void message(const std::string& text) { dialogs_.message(text); }
  void show(int row, const std::string& text) { counterWindow_.setLine(row, text); }
  static std::string joinPaths(const std::string& dir, const std::string& name) {
    return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
  }

  Dialogs& dialogs_;
  ProgressWindow& counterWindow_;
  DeleteCounters& counters_;
  uint64_t device_;
  FileSystem& fs_;
  bool beginner_ = false;
};

std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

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

}  // namespace

int deleteTree(const std::string& path, bool showCount, Dialogs& dialogs, DialogPolicy policy,
               DeleteCounters* counters) {
  DeleteCounters local;
  DeleteCounters& c = counters ? *counters : local;
  c = DeleteCounters{};
  std::string dir = withoutTrailingSlash(path);
  int result = 0;
  {
    std::unique_ptr<ProgressWindow> window = openCounters(dialogs);
    size_t slash = dir.rfind('/');
    std::string name = slash == std::string::npos ? dir : dir.substr(slash + 1);
    std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : dir.substr(0, slash));
    FileStat st;
    int parentFd = fileSystem().openAt(AT_CWD, parent, OPEN_READ | OPEN_DIRECTORY);
    if (name.empty() || name == "." || name == ".." || parentFd < 0 ||
        fileSystem().statAt(parentFd, name, st, false) != 0) {
      if (parentFd >= 0) fileSystem().close(parentFd);
      dialogs.message(std::string("\nFehler : Dir ") + dir + " nicht gelöscht !");
    } else {
      UniqueFd guard(parentFd);
      if (st.isSymlink()) {
        // A link to a directory is listed as a directory; it goes as a link.
        ++c.files;
        result = fileSystem().unlinkAt(parentFd, name, false) == 0 ? 1 : 0;
        if (!result) dialogs.message(std::string("\nFehler : Datei ") + dir + " nicht gelöscht !");
      } else {
        result = TreeRemover(dialogs, policy, *window, c, st.device).removeLevel(parentFd, name, dir, false);
      }
    }
  }
  if (showCount) showFinalCount(dialogs, c);
  return result;
}

int deleteSubtrees(const std::string& path, Dialogs& dialogs, DialogPolicy policy, DeleteCounters* counters) {
  DeleteCounters local;
  DeleteCounters& c = counters ? *counters : local;
  c = DeleteCounters{};
  std::string dir = withoutTrailingSlash(path);
  int result = 0;
  {
    std::unique_ptr<ProgressWindow> window = openCounters(dialogs);
    int fd = fileSystem().openAt(AT_CWD, dir, OPEN_READ | OPEN_DIRECTORY);
    FileStat st;
    if (fd >= 0 && fileSystem().fstat(fd, st) == 0) {
      UniqueFd guard(fd);
      result = TreeRemover(dialogs, policy, *window, c, st.device).removeSubdirectories(fd, dir);
    } else if (fd >= 0) {
      (void)fileSystem().close(fd);
    }
  }
  showFinalCount(dialogs, c);
  return result;
}

DeleteEntryResult deleteEntry(const DeleteTarget& target, Dialogs& dialogs, DialogPolicy policy) {
  DeleteEntryResult out;
  const int level = policy.userLevel;
  std::string shown = target.selection ? "alle selektierten Dateien" : nameInDialog(target.name);
  std::string full = target.directory.empty() || target.directory.back() == '/'
                         ? target.directory + target.name
                         : target.directory + "/" + target.name;

  if (!target.selection && target.isDirectory) {
    if (target.inArchive || target.name == "..") return out;
    if (!confirmed(dialogs, std::string(" Wollen Sie alle Verzeichnisse unter ' ") + shown + " ' löschen ? "))
      return out;
    if (level != LEVEL_PROFESSIONAL &&
        !confirmed(dialogs, std::string(" ACHTUNG, ALLE DATEIEN UND VERZEICHNISSE AB\n '") + shown +
                                "' WERDEN GELöSCHT !"))
      return out;
    out.treeChanged = true;
    if (deleteTree(full, true, dialogs, policy) == 1) out.outcome = DELETE_DONE;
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
  bool removed = fs.unlinkAt(AT_CWD, full, false) == 0;
  if (!removed && level != LEVEL_BEGINNER) {
    // Drop the read-only attribute (owner write permission) and try again;
    // never through a symbolic link.
    FileStat st;
    if (fs.statAt(AT_CWD, full, st, false) == 0 && st.isRegular()) {
      (void)fs.chmodAt(AT_CWD, full,
                       static_cast<uint32_t>((st.mode & 07777) | MODE_OWNER_READ | MODE_OWNER_WRITE));
      removed = fs.unlinkAt(AT_CWD, full, false) == 0;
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
