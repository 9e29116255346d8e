// Saving an edited file and writing the block: the new text is complete on
// disk before anything of the old one is touched, and the old one stays as
// the backup.
#include "list/e_save.h"

#include <algorithm>
#include <cerrno>

#include "fileops/w_copy.h"
#include "list/e_kett.h"
#include "list/e_save_write.h"
#include "platform/drives.h"
#include "platform/fs.h"
#include "tui/dialogs.h"

namespace kx {

namespace {

constexpr int kNameChars = 255;
const char kAccessDenied[] = "Datei Öffnungsfehler, Zugriff verweigert";
const char kWriteError[] = " Schreibfehler ! ";
const char kChangedOnDisk[] = " Datei wurde inzwischen geändert. Trotzdem speichern ? ";

bool sameStamp(const DiskStamp& stamp, const FileStat& st) {
  return stamp.modifiedNs == st.mtimeSec * 1000000000 + st.mtimeNsec &&
         stamp.size == static_cast<int64_t>(st.size) && stamp.device == st.device && stamp.inode == st.inode;
}

DiskStamp stampOf(const FileStat& st) {
  DiskStamp stamp;
  stamp.known = true;
  stamp.modifiedNs = st.mtimeSec * 1000000000 + st.mtimeNsec;
  stamp.size = static_cast<int64_t>(st.size);
  stamp.device = st.device;
  stamp.inode = st.inode;
  return stamp;
}

// The file at path as it stands before the save.
struct Target {
  bool exists = false;
  bool link = false;  // a symbolic link (dangling or not)
  FileStat st;        // of the file itself, links followed
};

Target lookAt(const std::string& path) {
  Target t;
  FileStat own;
  if (fileSystem().statAt(AT_CWD, path, own, false) == 0) t.link = own.isSymlink();
  t.exists = fileSystem().statAt(AT_CWD, path, t.st, true) == 0;
  return t;
}

// Removes a temporary file at scope end unless it was kept.
class TempFile {
 public:
  ~TempFile() {
    if (!path.empty()) (void)fileSystem().unlinkAt(AT_CWD, path, false);  // nothing to report on the way out
  }
  std::string path;
  UniqueFd fd;
};

// Writes lines (from first) into a new file beside path, flushed to disk
// and closed; the mode and owner are those of the target where it exists.
// ownerKept tells whether the owner could be carried over.
int writeTemp(TempFile& temp, const std::string& path, const Target& target, const EditLine* first,
              bool markedOnly, bool& ownerKept) {
  int fd = createBeside(path, target.exists ? 0600 : 0666, temp.path);
  if (fd < 0) {
    temp.path.clear();
    return fd;
  }
  temp.fd = UniqueFd(fd);
  uint64_t total = 0;
  if (int e = writeLines(fd, first, markedOnly, total)) return e;
  ownerKept = true;
  if (target.exists) {
    FileStat mine;
    if (fileSystem().fstat(fd, mine) == 0 && (mine.uid != target.st.uid || mine.gid != target.st.gid))
      ownerKept = fileSystem().changeOwner(fd, target.st.uid, target.st.gid) == 0;
  }
  if (int e = fileSystem().sync(fd)) return e;
  if (int e = fileSystem().close(temp.fd.release())) return e;
  // After the owner: a change of owner clears the set-id bits.
  if (target.exists) return fileSystem().chmodAt(AT_CWD, temp.path, target.st.mode & MODE_PERMISSIONS);
  return 0;
}

void syncDirectory(const std::string& path) {
  UniqueFd dir(fileSystem().openAt(AT_CWD, directoryOf(path), OPEN_READ | OPEN_DIRECTORY));
  if (dir.valid()) (void)fileSystem().sync(dir.get());  // the data itself is safe already
}

// The backup as a copy of the file (a link stays a link): the copy is made
// beside the backup and takes its place once complete.
int backupByCopy(const std::string& path, const std::string& backup, const Target& target) {
  TempFile copy;
  int fd = createBeside(backup, 0600, copy.path);
  if (fd < 0) {
    copy.path.clear();
    return fd;
  }
  copy.fd = UniqueFd(fd);
  if (int e = copyContents(path, fd)) return e;
  if (int e = fileSystem().sync(fd)) return e;
  if (int e = fileSystem().close(copy.fd.release())) return e;
  (void)fileSystem().chmodAt(AT_CWD, copy.path, target.st.mode & MODE_PERMISSIONS);  // a backup may differ
  if (int e = fileSystem().replaceAt(AT_CWD, copy.path, AT_CWD, backup)) return e;
  copy.path.clear();
  return 0;
}

// Writes the lines over the file at path (through any link), keeping its
// inode, owner and links.
int writeInPlace(const std::string& path, const EditLine* first, bool markedOnly) {
  UniqueFd fd(fileSystem().openAt(AT_CWD, path, OPEN_WRITE | OPEN_NO_WAIT));
  if (!fd.valid()) return fd.get();
  uint64_t total = 0;
  if (int e = writeLines(fd.get(), first, markedOnly, total)) return e;
  if (int e = fileSystem().truncate(fd.get(), total)) return e;
  if (int e = fileSystem().sync(fd.get())) return e;
  return fileSystem().close(fd.release());
}

// Renames an existing file at path to a free hidden name beside it (aside
// stays empty when there is no such file). 0 or -errno.
int moveAside(const std::string& path, std::string& aside) {
  static unsigned counter = 0;
  aside.clear();
  FileStat st;
  if (fileSystem().statAt(AT_CWD, path, st, false) == -ENOENT) return 0;
  std::string dir = directoryOf(path);
  std::string base = path.substr(path.rfind('/') + 1);
  int e = -EEXIST;
  for (int attempt = 0; attempt < 1000 && e == -EEXIST; ++attempt) {
    aside = (dir == "/" ? "" : dir) + "/." + base + ".kx2~old" + std::to_string(++counter);
    e = fileSystem().renameAt(AT_CWD, path, AT_CWD, aside);
  }
  if (e != 0) aside.clear();
  return e;
}

// Undoes a rename of from's file to to (nothing when from is empty).
void putBack(const std::string& to, const std::string& from) {
  if (!to.empty())
    (void)fileSystem().renameAt(AT_CWD, to, AT_CWD, from);  // best effort: both names hold data
}

struct WriteRequest {
  const EditLine* first = nullptr;
  bool markedOnly = false;
  bool backup = true;
};

// The common way of saving and writing a block. 0, or 1 after the message.
int writeSafely(const std::string& path, const WriteRequest& request, Dialogs& dialogs) {
  Target target = lookAt(path);
  if (target.exists && !target.st.isRegular()) {
    dialogs.message(kAccessDenied);
    return 1;
  }
  if (target.exists) {
    UniqueFd probe(fileSystem().openAt(AT_CWD, path, OPEN_WRITE | OPEN_NO_WAIT));
    if (!probe.valid()) {
      dialogs.message(kAccessDenied);
      return 1;
    }
  }
  TempFile temp;
  bool ownerKept = true;
  int e = writeTemp(temp, path, target, request.first, request.markedOnly, ownerKept);
  if (e == -EACCES || e == -EROFS || e == -EPERM) {
    dialogs.message(kAccessDenied);
    return 1;
  }
  if (e != 0) {
    dialogs.message(kWriteError);
    return 1;
  }
  const std::string backup = backupName(path);
  const bool withBackup = request.backup && target.exists && backup != path;
  const bool inPlace = target.exists && (target.link || target.st.links > 1 || !ownerKept);

  if (inPlace) {
    if (withBackup && backupByCopy(path, backup, target) != 0) {
      dialogs.message("Backupdatei Fehler " + nameInDialog(path) + " -> " + nameInDialog(backup));
      return 1;
    }
    if (writeInPlace(path, request.first, request.markedOnly) != 0) {
      // The file may be cut short now; the new text stays in the temporary
      // file and the old one in the backup.
      temp.path.clear();
      dialogs.message(kWriteError);
      return 1;
    }
    return 0;
  }
  // The old backup goes only once the new file is in place; until then
  // every step can be undone.
  std::string aside;
  if (withBackup && moveAside(backup, aside) != 0) {
    dialogs.message("Backupdatei Fehler " + nameInDialog(path) + " -> " + nameInDialog(backup));
    return 1;
  }
  if (withBackup && fileSystem().renameAt(AT_CWD, path, AT_CWD, backup) != 0) {
    putBack(aside, backup);
    dialogs.message("Backupdatei Fehler " + nameInDialog(path) + " -> " + nameInDialog(backup));
    return 1;
  }
  if (fileSystem().replaceAt(AT_CWD, temp.path, AT_CWD, path) != 0) {
    if (withBackup) putBack(backup, path);
    putBack(aside, backup);
    dialogs.message(kWriteError);
    return 1;
  }
  temp.path.clear();
  if (!aside.empty()) (void)fileSystem().unlinkAt(AT_CWD, aside, false);  // a stale hidden copy at worst
  syncDirectory(path);
  return 0;
}

bool askName(std::string& name, Dialogs& dialogs) {
  std::string typed = name;
  int limit = std::max<int>(kNameChars, static_cast<int>(name.size()));
  if (!dialogs.inputLine(" Dateiname : ", typed, limit)) return false;
  if (typed.empty()) return false;
  name = typed;
  return true;
}

}  // namespace

std::string backupName(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  // A leading dot marks a hidden name, not an extension: .bashrc keeps it.
  if (dot == std::string::npos || dot <= nameStart) return path + ".BAK";
  return path.substr(0, dot) + ".BAK";
}

int saveEditFile(EditFile& file, std::string& nameBuffer, Dialogs& dialogs) {
  if (!askName(nameBuffer, dialogs)) return 1;
  return writeEditFile(file, fullPath(nameBuffer), dialogs);
}

int writeEditFile(EditFile& file, const std::string& path, Dialogs& dialogs) {
  const bool sameFile = path == file.name;
  if (sameFile && file.binary) {
    dialogs.message(kAccessDenied);
    return 1;
  }
  if (sameFile && file.stamp.known) {
    FileStat now;
    if (fileSystem().statAt(AT_CWD, path, now, true) == 0 && !sameStamp(file.stamp, now) &&
        dialogs.ask(kChangedOnDisk, false) != Answer::Yes)
      return 1;
  }
  WriteRequest request;
  request.first = file.startLine()->next();
  if (writeSafely(path, request, dialogs) != 0) return 1;
  file.modified = false;
  file.name = path;
  FileStat st;
  if (fileSystem().statAt(AT_CWD, path, st, true) == 0) file.stamp = stampOf(st);
  return 0;
}

int writeBlock(const EditBlock& block, Dialogs& dialogs) {
  std::string name;
  if (!askName(name, dialogs)) return 1;
  return writeBlockTo(block, fullPath(name), dialogs);
}

int writeBlockTo(const EditBlock& block, const std::string& path, Dialogs& dialogs) {
  if (block.empty()) return 1;
  FileStat st;
  if (fileSystem().statAt(AT_CWD, path, st, true) == 0 &&
      confirmOverwrite(dialogs, path, "", CONFIRM_IF_EXISTS, true) == 0)
    return 1;
  WriteRequest request;
  request.first = block.first;
  request.markedOnly = true;
  request.backup = false;
  return writeSafely(path, request, dialogs);
}

}  // namespace kx
