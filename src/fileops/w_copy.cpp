// copyFiles: the search over the source, the checks before a file is
// written, and the data loop with its progress window.
#include "fileops/w_copy.h"
#include "fileops/w_copy_at.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "fileops/easea.h"
#include "fileops/w_copy_internal.h"
#include "fileops/w_copy_progress.h"
#include "fileops/w_mdsub.h"
#include "platform/drives.h"
#include "platform/fs.h"
#include "platform/process_info.h"
#include "platform/system.h"
#include "tui/string.h"

namespace kx {

namespace {

// The kernel moves this many blocks at a time where it can; the bar, the
// remaining count and the Esc check still follow every such step.
constexpr size_t kFastChunk = 16 * COPY_BLOCK_SIZE;
constexpr int kReadRepeats = 100;

// Marks a name of the search that is copied only as a link.
constexpr char kLinkOnly = '\x01';

bool isMask(const std::string& source) {
  return source.find_first_of(";<?*") != std::string::npos;
}

std::string cannotOpen(const std::string& path) {
  return "Datei " + path + " kann nicht geöffnet werden\n";
}

bool sameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

// The files a source names, in the order the directory gives them.
struct SourceList {
  std::string directory;
  std::string searchPath;  // shown when nothing is found
  std::vector<std::string> names;
  bool statKnown = false;  // a named file: stat holds what lstat said of it
  FileStat stat;
};

int listSources(const std::string& source, SourceList& out) {
  out.directory = parentPath(source);
  if (!isMask(source)) {
    out.searchPath = source;
    FileStat st;
    if (fileSystem().statAt(AT_CWD, source, st, false) != 0) return COPY_SOURCE_UNUSABLE;
    if (st.isDirectory()) return COPY_SOURCE_UNUSABLE;
    if (st.isSymlink()) {
      FileStat target;
      if (fileSystem().statAt(AT_CWD, source, target, true) == 0 && target.isDirectory())
        return COPY_SOURCE_UNUSABLE;
    }
    out.names.push_back(lastComponent(source));
    out.statKnown = true;
    out.stat = st;
    return COPY_OK;
  }
  const std::string& dir = out.directory;
  // The message names the mask as it was searched: bare in the current
  // directory, else after the directory as given.
  if (source.find('/') == std::string::npos)
    out.searchPath = "*.*";
  else
    out.searchPath = dir == "/" ? "/*.*" : dir + "/*.*";
  UniqueFd fd(fileSystem().openAt(AT_CWD, dir, OPEN_READ | OPEN_DIRECTORY));
  if (!fd.valid()) return COPY_SOURCE_UNUSABLE;
  std::vector<DirEntry> entries;
  if (fileSystem().readDir(fd.get(), entries) != 0) return COPY_SOURCE_UNUSABLE;
  for (const DirEntry& e : entries) {
    if (e.type == ENTRY_DIRECTORY) continue;
    if (e.type != ENTRY_SYMLINK && e.type != ENTRY_UNKNOWN) {
      out.names.push_back(e.name);
      continue;
    }
    FileStat st;
    bool isDir = fileSystem().statAt(fd.get(), e.name, st, true) == 0 && st.isDirectory();
    if (!isDir) {
      out.names.push_back(e.name);
      continue;
    }
    // A link to a directory is a directory to the search, but a tree copy
    // makes the link itself again.
    FileStat link;
    if (fileSystem().statAt(fd.get(), e.name, link, false) == 0 && link.isSymlink())
      out.names.push_back(e.name + kLinkOnly);
  }
  return out.names.empty() ? COPY_SOURCE_UNUSABLE : COPY_OK;
}

// What is known of a target before it is written.
struct TargetState {
  bool exists = false;
  bool isLink = false;
  FileStat st;  // links followed
  uint64_t freeBytes = 0;
};

// The full form of a path; an absolute one needs no current directory,
// and a relative one is read against the directory the call found current.
std::string absolutePath(const std::string& path, std::string& cwd) {
  if (!path.empty() && path[0] == '/') return fullPathFrom(path, "/");
  if (cwd.empty()) cwd = currentDirectory();
  return fullPathFrom(path, cwd);
}

// Paths up to this length are shown and asked about as they are; longer
// ones go through the directory's descriptor.
constexpr size_t kShortPath = 2048;

// path with its last component replaced by name.
std::string withLastComponent(const std::string& path, const std::string& name) {
  size_t slash = path.rfind('/');
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name;
}

// Where a file lies for the calls: a name inside an open directory, or a
// full path with AT_CWD; and its full path, shown and compared.
struct Place {
  int dirFd = AT_CWD;
  std::string name;  // inside dirFd (the full path itself with AT_CWD)
  std::string full;

  // A path for the calls that take only paths.
  std::string callPath() const { return dirFd == AT_CWD ? name : descriptorPath(dirFd, name); }
  // The path the overwrite question and the messages of others look at.
  std::string questionPath() const {
    return dirFd == AT_CWD || full.size() < kShortPath ? full : descriptorPath(dirFd, name);
  }
  // The name other beside this one.
  Place sibling(const std::string& other) const {
    return Place{dirFd, dirFd == AT_CWD ? withLastComponent(name, other) : other,
                 withLastComponent(full, other)};
  }
  void rename(const std::string& other) {
    name = dirFd == AT_CWD ? withLastComponent(name, other) : other;
    full = withLastComponent(full, other);
  }
};

// One file to copy.
struct FileRequest {
  Place source;
  Place target;
  std::string shownTarget;  // the target as the window shows it
  bool renamed = false;     // the target's name was fitted to its file system
  bool linkOnly = false;    // a link to a directory: only made again as a link
  // The directory listed the source as a regular file: opened without a
  // look first.
  bool listedRegular = false;
  bool passHidden = false;          // with listedRegular: a hidden source is passed over
  const FileStat* known = nullptr;  // what lstat said of the source, when it was asked already
};

// Copies one file; everything from the same-file test on.
class FileCopy {
 public:
  FileCopy(CopyRun& run, unsigned flags) : run_(run), flags_(flags) {}
  int copy(const FileRequest& request);
  // The source was gone before it could be opened (nothing was said).
  bool gone() const { return gone_; }
  // The source was hidden and passed over.
  bool hidden() const { return hidden_; }
  // The source as it was copied.
  const FileStat& sourceStat() const { return sourceStat_; }

 private:
  int lookAtSource(const FileRequest& request, UniqueFd& in, FileStat& src, bool& keepLink);
  void lookUpTarget(const Place& target, TargetState& old);
  bool createNewTarget(const Place& target);
  int copyLink(const Place& source, const Place& target);
  int openTarget(const Place& target, const TargetState& old, uint64_t size);
  int dataLoop(int in, int out, const std::string& shownSource, const std::string& shownTarget,
               uint64_t size);
  int64_t readBlock(int in, char* buf, size_t want, const std::string& shownSource, uint64_t remaining);
  void showFrom(const std::string& shownSource, uint64_t remaining, int retry);
  void showProgress(const std::string& shownSource, const std::string& shownTarget, uint64_t size,
                    uint64_t remaining, bool force);
  void showBar(uint64_t size, uint64_t copied);
  bool cancelled();
  void removePartial();
  int sourceUnusable(const Place& source) {
    run_.dialogs().message(cannotOpen(source.full));
    return COPY_SOURCE_UNUSABLE;
  }

  CopyRun& run_;
  unsigned flags_;
  Place write_;            // where the data goes: the target or a temporary name beside it
  uint32_t keepMode_ = 0;  // the mode of a target that is replaced through a temporary name
  bool viaTemporary_ = false;
  bool gone_ = false;
  bool hidden_ = false;
  FileStat sourceStat_;
  UniqueFd out_;
  uint64_t copied_ = 0;
  std::unique_ptr<char[]> buffer_;  // only for files the kernel cannot copy
};

bool FileCopy::cancelled() {
  if (!run_.dialogs().escapePending()) return false;
  return run_.dialogs().ask(" Wollen Sie abbrechen ? ", true) == Answer::Yes;
}

void FileCopy::showFrom(const std::string& shownSource, uint64_t remaining, int retry) {
  run_.window().setLine(1, copyFromLine(shownSource, remaining, retry));
}

void FileCopy::showBar(uint64_t size, uint64_t copied) {
  run_.window().setLine(3, copyBarLine(size, copied));
}

void FileCopy::removePartial() {
  out_.reset();
  if (!write_.name.empty()) (void)fileSystem().unlinkAt(write_.dirFd, write_.name, false);
}

int FileCopy::copyLink(const Place& source, const Place& target) {
  std::string linkTarget;
  if (fileSystem().readLinkAt(source.dirFd, source.name, linkTarget) != 0) return sourceUnusable(source);
  FileStat old;
  bool exists = fileSystem().statAt(target.dirFd, target.name, old, false) == 0;
  if (exists && (flags_ & COPY_ASK_OVERWRITE) &&
      !confirmOverwrite(run_.dialogs(), source.questionPath(), target.questionPath(), CONFIRM_IF_EXISTS,
                        flags_ & COPY_MOVE_WORDING))
    return COPY_SOURCE_UNUSABLE;
  if (exists && old.isDirectory()) {
    run_.dialogs().message(cannotOpen(target.full));
    return COPY_TARGET_UNUSABLE;
  }
  // An open target directory is there already.
  if (target.dirFd == AT_CWD) (void)makePath(parentPath(target.full), run_.dialogs(), run_.policy());
  // The link is made under a free temporary name beside the target and
  // renamed over it, so that an old target stays until the link exists.
  Place temporary;
  int rc = -EEXIST;
  for (int n = 0; n < 100 && rc == -EEXIST; ++n) {
    temporary = target.sibling("." + lastComponent(target.name) + ".kx2~" + std::to_string(processId()) +
                               "." + std::to_string(n));
    rc = fileSystem().symlinkAt(linkTarget, temporary.dirFd, temporary.name);
  }
  if (rc != 0) {
    run_.dialogs().message(cannotOpen(target.full));
    return COPY_TARGET_UNUSABLE;
  }
  if (fileSystem().replaceAt(temporary.dirFd, temporary.name, target.dirFd, target.name) != 0) {
    (void)fileSystem().unlinkAt(temporary.dirFd, temporary.name, false);
    run_.dialogs().message(cannotOpen(target.full));
    return COPY_TARGET_UNUSABLE;
  }
  return COPY_OK;
}

// Opens the file the data is written to. An existing regular target is
// replaced through a temporary name when there is room for both, so that a
// failed copy keeps it; otherwise it is overwritten in place.
int FileCopy::openTarget(const Place& target, const TargetState& old, uint64_t size) {
  write_ = Place{};
  viaTemporary_ = false;
  if (old.exists) {
    // Special files are never opened; a read-only target (the owner may
    // not write) is refused before anything is written, also for root.
    if (!old.st.isRegular() || !(old.st.mode & MODE_OWNER_WRITE)) return COPY_TARGET_UNUSABLE;
    UniqueFd probe(fileSystem().openAt(target.dirFd, target.name, OPEN_WRITE));
    if (!probe.valid()) return COPY_TARGET_UNUSABLE;
    // A link or a file with several names is written in place, so that
    // every name sees the copy.
    if (!old.isLink && old.st.links == 1 && size < old.freeBytes) {
      viaTemporary_ = true;
      keepMode_ = old.st.mode & MODE_PERMISSIONS;
    }
  }
  if (viaTemporary_) {
    std::string base = "." + lastComponent(target.name) + ".kx2~";
    for (int n = 0; n < 100 && !out_.valid(); ++n) {
      write_ = target.sibling(base + std::to_string(processId()) + "." + std::to_string(n));
      out_.reset(fileSystem().openAt(write_.dirFd, write_.name,
                                     OPEN_READ_WRITE | OPEN_CREATE | OPEN_EXCLUSIVE, 0600));
      if (out_.get() != -EEXIST && !out_.valid()) break;
    }
    if (out_.valid()) return COPY_OK;
    // No temporary file: the old way, in place.
    viaTemporary_ = false;
  }
  write_ = target;
  out_.reset(
      fileSystem().openAt(target.dirFd, target.name, OPEN_READ_WRITE | OPEN_CREATE | OPEN_TRUNCATE, 0666));
  if (!out_.valid()) {
    write_ = Place{};
    return COPY_TARGET_UNUSABLE;
  }
  return COPY_OK;
}

// What is there under the target's name (links followed).
void FileCopy::lookUpTarget(const Place& target, TargetState& old) {
  old.exists = fileSystem().statAt(target.dirFd, target.name, old.st, false) == 0;
  old.isLink = old.exists && old.st.isSymlink();
  if (old.isLink) old.exists = fileSystem().statAt(target.dirFd, target.name, old.st, true) == 0;
}

// Makes the target where no file of that name exists yet; false when a
// name is there (or anything else is in the way), which the caller then
// looks at.
bool FileCopy::createNewTarget(const Place& target) {
  out_.reset(
      fileSystem().openAt(target.dirFd, target.name, OPEN_READ_WRITE | OPEN_CREATE | OPEN_EXCLUSIVE, 0666));
  if (!out_.valid()) return false;
  write_ = target;
  viaTemporary_ = false;
  return true;
}

int64_t FileCopy::readBlock(int in, char* buf, size_t want, const std::string& shownSource,
                            uint64_t remaining) {
  int64_t n = fileSystem().read(in, buf, want);
  for (int repeat = 1; n <= 0 && repeat <= kReadRepeats; ++repeat) {
    showFrom(shownSource, remaining, repeat);
    n = fileSystem().read(in, buf, want);
  }
  return n;
}

void FileCopy::showProgress(const std::string& shownSource, const std::string& shownTarget, uint64_t size,
                            uint64_t remaining, bool force) {
  if (!run_.redrawDue(force)) return;
  showFrom(shownSource, remaining, 0);
  run_.window().setLine(2, copyToLine(shownTarget));
  showBar(size, size - remaining);
}

int FileCopy::dataLoop(int in, int out, const std::string& shownSource, const std::string& shownTarget,
                       uint64_t size) {
  bool fast = run_.kernelCopy;
  uint64_t remaining = size;
  uint64_t lastBlock = COPY_BLOCK_SIZE;
  // The window shows each large file from its start; small files of a long
  // run go by at the redraw rate.
  showProgress(shownSource, shownTarget, size, remaining, size > kFastChunk);
  while (remaining > 0) {
    if (lastBlock < COPY_BLOCK_SIZE) break;  // a short block ends the file
    int64_t done = -1;
    if (fast) {
      done =
          fileSystem().copyFileRange(in, out, static_cast<size_t>(std::min<uint64_t>(kFastChunk, remaining)));
      // Any failure or an empty step: this and the rest of the file go by
      // read and write, which know the retries and the error messages.
      if (done <= 0) fast = false;
    }
    if (!fast) {
      if (!buffer_) buffer_.reset(new (std::nothrow) char[COPY_BLOCK_SIZE]);
      if (!buffer_) return COPY_CANCELLED;
      size_t want = static_cast<size_t>(std::min<uint64_t>(COPY_BLOCK_SIZE, remaining));
      done = readBlock(in, buffer_.get(), want, shownSource, remaining);
      if (done <= 0) {
        run_.dialogs().message("READ ERROR 0");
        return COPY_READ_ERROR;
      }
      if (fileSystem().write(out, buffer_.get(), static_cast<size_t>(done)) != done) {
        run_.dialogs().message(" Schreibfehler ! ");
        return COPY_WRITE_ERROR;
      }
      lastBlock = static_cast<uint64_t>(done) == want ? COPY_BLOCK_SIZE : static_cast<uint64_t>(done);
    }
    remaining -= std::min<uint64_t>(remaining, static_cast<uint64_t>(done));
    copied_ = size - remaining;
    showProgress(shownSource, shownTarget, size, remaining, false);
    if (cancelled()) return COPY_CANCELLED;
  }
  return COPY_OK;
}

// The stored attributes of the open file fd say it is hidden.
bool isHidden(int fd, const Place& source) {
  std::vector<uint8_t> value;
  int64_t n = fileSystem().getXattrFd(fd, "user.DOSATTRIB", value);
  if (n == -ENOSYS) n = fileSystem().getXattr(source.callPath(), "user.DOSATTRIB", value);
  return n > 0 && storedAttributesHidden(value);
}

// What the source is (lstat, or the open file where the directory listed
// a regular file). in is left open when it was opened here; keepLink: the
// source is a link that is made again as a link.
int FileCopy::lookAtSource(const FileRequest& request, UniqueFd& in, FileStat& src, bool& keepLink) {
  const Place& source = request.source;
  keepLink = false;
  if (request.listedRegular) {
    // Never through a link: a link put in the file's place since the
    // directory was read is looked at below like any other.
    in.reset(fileSystem().openAt(source.dirFd, source.name, OPEN_READ | OPEN_NON_BLOCKING | OPEN_NO_FOLLOW));
    if (in.get() == -ENOENT) {
      gone_ = true;
      return COPY_SOURCE_UNUSABLE;
    }
    if (in.valid()) {
      if (fileSystem().fstat(in.get(), src) != 0 || !src.isRegular()) return sourceUnusable(source);
      if (request.passHidden && isHidden(in.get(), source)) {
        hidden_ = true;
        return COPY_SOURCE_UNUSABLE;
      }
      return COPY_OK;
    }
    if (in.get() != -ELOOP) return sourceUnusable(source);
    in.reset();
  }
  if (request.known) {
    src = *request.known;
  } else if (fileSystem().statAt(source.dirFd, source.name, src, false) != 0) {
    return sourceUnusable(source);
  }
  keepLink = src.isSymlink() && (flags_ & COPY_KEEP_LINKS);
  if (src.isSymlink() && !keepLink && fileSystem().statAt(source.dirFd, source.name, src, true) != 0)
    return sourceUnusable(source);
  return COPY_OK;
}

int FileCopy::copy(const FileRequest& request) {
  const Place& source = request.source;
  const Place& target = request.target;
  UniqueFd in;
  FileStat src;
  bool keepLink = false;
  if (int rc = lookAtSource(request, in, src, keepLink); rc != COPY_OK) return rc;
  sourceStat_ = src;
  // Same file: by name, or by device and inode (a link, a second name, a
  // bind mount), where overwriting would destroy the source.
  auto sameFile = [&] {
    run_.dialogs().message("Datei kann nicht auf sich selbst kopiert werden !\n" + source.full);
    return COPY_SAME_FILE;
  };
  if (source.full == target.full ||
      (run_.policy().caseBlindNames && sameIgnoringCase(source.full, target.full)))
    return sameFile();
  auto isSource = [&](const TargetState& t) {
    return t.exists && src.device == t.st.device && src.inode == t.st.inode;
  };
  TargetState old;
  if (keepLink || request.linkOnly) {
    lookUpTarget(target, old);
    if (isSource(old)) return sameFile();
    if (keepLink) return copyLink(source, target);
    return COPY_OK;
  }

  // FIFOs, sockets and devices are never opened: a copy would hang or
  // read a device without end.
  if (!src.isRegular()) return sourceUnusable(source);
  FileStat st = src;
  if (!in.valid()) {
    in.reset(fileSystem().openAt(source.dirFd, source.name, OPEN_READ | OPEN_NON_BLOCKING));
    if (!in.valid() || fileSystem().fstat(in.get(), st) != 0 || !st.isRegular())
      return sourceUnusable(source);
    sourceStat_ = st;
  }
  uint64_t size = st.size;

  std::string dir = parentPath(target.full);
  bool dirExists = false;
  old.freeBytes = target.dirFd == AT_CWD
                      ? run_.freeSpace(dir, size, dirExists)
                      : run_.freeSpace(dir, descriptorPath(target.dirFd, ""), size, dirExists);
  // Most targets are new: one exclusive create tells that, and only a name
  // that is there already is looked at (the same file, the question, the
  // old size counted as free, its replacement).
  bool fresh = dirExists && size < old.freeBytes && createNewTarget(target);
  if (!fresh) {
    lookUpTarget(target, old);
    if (isSource(old)) return sameFile();
    if ((flags_ & COPY_ASK_OVERWRITE) &&
        !confirmOverwrite(run_.dialogs(), source.questionPath(), target.questionPath(), CONFIRM_IF_EXISTS,
                          flags_ & COPY_MOVE_WORDING))
      return COPY_SOURCE_UNUSABLE;
    uint64_t room = old.freeBytes + (old.exists && old.st.isRegular() ? old.st.size : 0);
    if (size >= room) {
      char letter = driveOfPath(target.full);
      run_.dialogs().message(std::string(" Kein Platz mehr auf Laufwerk ") + letter + ": ");
      return COPY_NO_SPACE;
    }
    // An open target directory is there already.
    if (!dirExists && target.dirFd == AT_CWD) (void)makePath(dir, run_.dialogs(), run_.policy());
    if (openTarget(target, old, size) != COPY_OK) {
      run_.dialogs().message(cannotOpen(target.full));
      return COPY_TARGET_UNUSABLE;
    }
  }
  int result = dataLoop(in.get(), out_.get(), source.full, request.shownTarget, size);
  bool lengthSet = result != COPY_OK || copied_ == size || fileSystem().truncate(out_.get(), size) == 0;
  // The date goes on the open file once all data is in, so that only a
  // complete copy carries it.
  bool dated =
      result == COPY_OK && lengthSet && fileSystem().setTimes(out_.get(), st.mtimeSec, st.mtimeSec) == 0;
  if (result == COPY_OK && (!lengthSet || fileSystem().close(out_.release()) != 0)) {
    run_.dialogs().message(" Schreibfehler ! ");
    result = COPY_WRITE_ERROR;
  }
  if (result != COPY_OK) {
    // A partial file with the source's date would look complete.
    removePartial();
    return result;
  }
  run_.spent(dir, size);
  if (!dated) (void)fileSystem().setTimesAt(write_.dirFd, write_.name, st.mtimeSec, st.mtimeSec);
  if (viaTemporary_) {
    (void)fileSystem().chmodAt(write_.dirFd, write_.name, keepMode_);
    if (fileSystem().replaceAt(write_.dirFd, write_.name, target.dirFd, target.name) != 0) {
      removePartial();
      run_.dialogs().message(cannotOpen(target.full));
      return COPY_TARGET_UNUSABLE;
    }
  }
  if (run_.eaCopy()) {
    // The source's attributes are read from the open file.
    bool eaFailed = request.renamed && writeLongName(target.callPath(), source.full) != 0;
    if (!eaFailed)
      eaFailed =
          copyEas(run_.dialogs(), &run_.window(), in.get(), source.questionPath(), target.callPath()) != 0;
    if (eaFailed) {
      run_.dialogs().message("Fehler beim Kopieren der erweiterten Attribute");
      run_.setEaCopy(false);
    }
  }
  return COPY_OK;
}

// One named file of copyFiles: the paths made full, the name fitted to
// the target's file system.
int copyNamed(CopyRun& run, unsigned flags, std::string& cwd, const std::string& from, std::string to,
              bool linkOnly, const FileStat* known) {
  std::string fullSource = absolutePath(from, cwd);
  if (fullSource.empty()) return COPY_BAD_PATH;
  bool renamed = run.eaCopy() && fitNameToTarget(fullSource, to, &run.fsClasses) == 1;
  if (to.empty()) return COPY_BAD_PATH;
  std::string fullTarget = absolutePath(to, cwd);
  if (fullTarget.empty()) return COPY_BAD_PATH;
  FileRequest request;
  request.source = Place{AT_CWD, fullSource, fullSource};
  request.target = Place{AT_CWD, fullTarget, fullTarget};
  request.shownTarget = to;
  request.renamed = renamed;
  request.linkOnly = linkOnly;
  request.known = known;
  FileCopy file(run, flags);
  return file.copy(request);
}

}  // namespace

bool CopyRun::redrawDue(bool force) {
  uint64_t now = nowMs();
  if (!force && drawn_ && now - lastDrawMs_ < static_cast<uint64_t>(redrawIntervalMs)) return false;
  drawn_ = true;
  lastDrawMs_ = now;
  return true;
}

uint64_t CopyRun::freeSpace(const std::string& dir, const std::string& lookUp, uint64_t size,
                            bool& dirExists) {
  // A fresh answer stands for a second, while what it leaves stays twice
  // the file and a margin for the file system's own blocks; near the limit
  // the file system is always asked.
  constexpr uint64_t kFreshMs = 1000;
  constexpr uint64_t kMargin = uint64_t{64} << 20;
  uint64_t now = nowMs();
  if (!free_.dir.empty() && free_.dir == dir && now - free_.atMs < kFreshMs) {
    uint64_t left = free_.bytes > free_.spent ? free_.bytes - free_.spent : 0;
    if (left / 2 > size && left - 2 * size > kMargin) {
      dirExists = true;
      return left;
    }
  }
  uint64_t bytes = freeBytesFor(lookUp, &dirExists);
  free_ = dirExists ? FreeSpaceSeen{dir, bytes, now, 0} : FreeSpaceSeen{};
  return bytes;
}

void CopyRun::spent(const std::string& dir, uint64_t size) {
  // Whole blocks of 4 KiB, as the file system hands them out.
  if (free_.dir == dir) free_.spent += (size + 4095) / 4096 * 4096;
}

ProgressWindow& CopyRun::window() {
  if (!window_) window_ = dialogs_.openProgress("", 70, 4);
  return *window_;
}

int copyFiles(CopyRun& run, const std::string& source, const std::string& target, unsigned flags) {
  if (target.empty()) return COPY_BAD_PATH;
  SourceList sources;
  if (listSources(source, sources) != COPY_OK) {
    run.dialogs().message(cannotOpen(sources.searchPath));
    return COPY_SOURCE_UNUSABLE;
  }
  std::string mask;
  if (isMask(source)) mask = asciiLower(lastComponent(source));
  int result = COPY_OK;
  std::string cwd;
  for (std::string name : sources.names) {
    bool linkOnly = !name.empty() && name.back() == kLinkOnly;
    if (linkOnly) {
      name.pop_back();
      if (!(flags & COPY_KEEP_LINKS)) continue;
    }
    if (!mask.empty() && !matchMaskList(mask, asciiLower(name))) continue;
    std::string from = joinPath(sources.directory, name);
    std::string to = (flags & COPY_INTO_DIRECTORY) ? joinPath(target, name) : target;
    result = copyNamed(run, flags, cwd, from, to, linkOnly, sources.statKnown ? &sources.stat : nullptr);
    if (result != COPY_OK) break;
  }
  if (!(flags & COPY_KEEP_WINDOW)) run.closeWindow();
  return result;
}

bool storedAttributesHidden(const std::vector<uint8_t>& value) {
  std::string text(value.begin(), value.end());
  return (std::strtoul(text.c_str(), nullptr, 16) & 0x02) != 0;
}

int copyTreeFile(CopyRun& run, const TreeFileSource& source, const TreeFileTarget& target, unsigned flags,
                 TreeFileOutcome& outcome) {
  outcome = TreeFileOutcome{};
  FileRequest request;
  request.source = Place{source.dirFd, source.name, source.full};
  request.target = Place{target.dirFd, target.name, target.full};
  request.shownTarget = target.shown;
  request.listedRegular = source.listedRegular;
  request.passHidden = source.passHidden;
  request.known = source.known;
  if (run.eaCopy()) {
    std::string name = target.name;
    if (fitNameForClasses(source.fsClass, target.fsClass, request.source.questionPath(), name) == 1) {
      request.renamed = true;
      request.target.rename(name);
      request.shownTarget = withLastComponent(target.shown, name);
    }
  }
  outcome.targetName = request.target.name;
  int result = COPY_BAD_PATH;
  if (!request.target.name.empty()) {
    FileCopy file(run, flags);
    result = file.copy(request);
    outcome.gone = file.gone();
    outcome.hidden = file.hidden();
    outcome.source = file.sourceStat();
  }
  if (!(flags & COPY_KEEP_WINDOW)) run.closeWindow();
  return result;
}

}  // namespace kx
