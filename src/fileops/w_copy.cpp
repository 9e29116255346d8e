// copyFiles: the search over the source, the checks before a file is
// written, and the data loop with its progress window.
#include "fileops/w_copy.h"

#include <algorithm>
#include <cerrno>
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

// Copies one file; everything from the same-file test on.
class FileCopy {
 public:
  FileCopy(CopyRun& run, unsigned flags, std::string& cwd) : run_(run), flags_(flags), cwd_(cwd) {}
  // known: what lstat said of the source, when it was asked already.
  int copy(const std::string& source, std::string target, bool linkOnly, const FileStat* known);

 private:
  void lookUpTarget(const std::string& fullTarget, TargetState& old);
  bool createNewTarget(const std::string& target);
  int copyLink(const std::string& source, const std::string& target);
  int openTarget(const std::string& target, const TargetState& old, uint64_t size);
  int dataLoop(int in, int out, const std::string& shownSource, const std::string& shownTarget,
               uint64_t size);
  int64_t readBlock(int in, char* buf, size_t want, const std::string& shownSource, uint64_t remaining);
  void showFrom(const std::string& shownSource, uint64_t remaining, int retry);
  void showProgress(const std::string& shownSource, const std::string& shownTarget, uint64_t size,
                    uint64_t remaining, bool force);
  void showBar(uint64_t size, uint64_t copied);
  bool cancelled();
  void removePartial();

  CopyRun& run_;
  unsigned flags_;
  std::string& cwd_;       // the current directory of the call, read once
  std::string finalPath_;  // the target
  std::string writePath_;  // where the data goes: the target or a temporary name beside it
  uint32_t keepMode_ = 0;  // the mode of a target that is replaced through a temporary name
  bool viaTemporary_ = false;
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
  if (!writePath_.empty()) (void)fileSystem().unlinkAt(AT_CWD, writePath_, false);
}

int FileCopy::copyLink(const std::string& source, const std::string& target) {
  std::string linkTarget;
  if (fileSystem().readLinkAt(AT_CWD, source, linkTarget) != 0) {
    run_.dialogs().message(cannotOpen(source));
    return COPY_SOURCE_UNUSABLE;
  }
  FileStat old;
  bool exists = fileSystem().statAt(AT_CWD, target, old, false) == 0;
  if (exists && (flags_ & COPY_ASK_OVERWRITE) &&
      !confirmOverwrite(run_.dialogs(), source, target, CONFIRM_IF_EXISTS, flags_ & COPY_MOVE_WORDING))
    return COPY_SOURCE_UNUSABLE;
  if (exists && old.isDirectory()) {
    run_.dialogs().message(cannotOpen(target));
    return COPY_TARGET_UNUSABLE;
  }
  (void)makePath(parentPath(target), run_.dialogs(), run_.policy());
  // The link is made under a free temporary name beside the target and
  // renamed over it, so that an old target stays until the link exists.
  std::string temporary;
  int rc = -EEXIST;
  for (int n = 0; n < 100 && rc == -EEXIST; ++n) {
    temporary = joinPath(parentPath(target), "." + lastComponent(target) + ".kx2~" +
                                                 std::to_string(processId()) + "." + std::to_string(n));
    rc = fileSystem().symlinkAt(linkTarget, AT_CWD, temporary);
  }
  if (rc != 0) {
    run_.dialogs().message(cannotOpen(target));
    return COPY_TARGET_UNUSABLE;
  }
  if (fileSystem().replaceAt(AT_CWD, temporary, AT_CWD, target) != 0) {
    (void)fileSystem().unlinkAt(AT_CWD, temporary, false);
    run_.dialogs().message(cannotOpen(target));
    return COPY_TARGET_UNUSABLE;
  }
  return COPY_OK;
}

// Opens the file the data is written to. An existing regular target is
// replaced through a temporary name when there is room for both, so that a
// failed copy keeps it; otherwise it is overwritten in place.
int FileCopy::openTarget(const std::string& target, const TargetState& old, uint64_t size) {
  finalPath_ = target;
  writePath_.clear();
  viaTemporary_ = false;
  if (old.exists) {
    // Special files are never opened; a read-only target (the owner may
    // not write) is refused before anything is written, also for root.
    if (!old.st.isRegular() || !(old.st.mode & MODE_OWNER_WRITE)) return COPY_TARGET_UNUSABLE;
    UniqueFd probe(fileSystem().openAt(AT_CWD, target, OPEN_WRITE));
    if (!probe.valid()) return COPY_TARGET_UNUSABLE;
    // A link or a file with several names is written in place, so that
    // every name sees the copy.
    if (!old.isLink && old.st.links == 1 && size < old.freeBytes) {
      viaTemporary_ = true;
      keepMode_ = old.st.mode & MODE_PERMISSIONS;
    }
  }
  if (viaTemporary_) {
    std::string dir = parentPath(target);
    std::string base = "." + lastComponent(target) + ".kx2~";
    for (int n = 0; n < 100 && !out_.valid(); ++n) {
      writePath_ = joinPath(dir, base + std::to_string(processId()) + "." + std::to_string(n));
      out_.reset(
          fileSystem().openAt(AT_CWD, writePath_, OPEN_READ_WRITE | OPEN_CREATE | OPEN_EXCLUSIVE, 0600));
      if (out_.get() != -EEXIST && !out_.valid()) break;
    }
    if (out_.valid()) return COPY_OK;
    // No temporary file: the old way, in place.
    viaTemporary_ = false;
  }
  writePath_ = target;
  out_.reset(fileSystem().openAt(AT_CWD, target, OPEN_READ_WRITE | OPEN_CREATE | OPEN_TRUNCATE, 0666));
  if (!out_.valid()) {
    writePath_.clear();
    return COPY_TARGET_UNUSABLE;
  }
  return COPY_OK;
}

// What is there under the target's name (links followed).
void FileCopy::lookUpTarget(const std::string& fullTarget, TargetState& old) {
  old.exists = fileSystem().statAt(AT_CWD, fullTarget, old.st, false) == 0;
  old.isLink = old.exists && old.st.isSymlink();
  if (old.isLink) old.exists = fileSystem().statAt(AT_CWD, fullTarget, old.st, true) == 0;
}

// Makes the target where no file of that name exists yet; false when a
// name is there (or anything else is in the way), which the caller then
// looks at.
bool FileCopy::createNewTarget(const std::string& target) {
  out_.reset(fileSystem().openAt(AT_CWD, target, OPEN_READ_WRITE | OPEN_CREATE | OPEN_EXCLUSIVE, 0666));
  if (!out_.valid()) return false;
  finalPath_ = target;
  writePath_ = target;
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

int FileCopy::copy(const std::string& source, std::string target, bool linkOnly, const FileStat* known) {
  std::string fullSource = absolutePath(source, cwd_);
  if (fullSource.empty()) return COPY_BAD_PATH;
  std::string shownTarget = target;
  bool renamed = run_.eaCopy() && fitNameToTarget(fullSource, target, &run_.fsClasses) == 1;
  if (renamed) shownTarget = target;
  if (target.empty()) return COPY_BAD_PATH;
  std::string fullTarget = absolutePath(target, cwd_);
  if (fullTarget.empty()) return COPY_BAD_PATH;

  FileStat src;
  if (known) {
    src = *known;
  } else if (fileSystem().statAt(AT_CWD, fullSource, src, false) != 0) {
    run_.dialogs().message(cannotOpen(fullSource));
    return COPY_SOURCE_UNUSABLE;
  }
  bool keepLink = src.isSymlink() && (flags_ & COPY_KEEP_LINKS);
  if (src.isSymlink() && !keepLink && fileSystem().statAt(AT_CWD, fullSource, src, true) != 0) {
    run_.dialogs().message(cannotOpen(fullSource));
    return COPY_SOURCE_UNUSABLE;
  }
  // Same file: by name, or by device and inode (a link, a second name, a
  // bind mount), where overwriting would destroy the source.
  auto sameFile = [&] {
    run_.dialogs().message("Datei kann nicht auf sich selbst kopiert werden !\n" + fullSource);
    return COPY_SAME_FILE;
  };
  if (fullSource == fullTarget || (run_.policy().caseBlindNames && sameIgnoringCase(fullSource, fullTarget)))
    return sameFile();
  auto isSource = [&](const TargetState& t) {
    return t.exists && src.device == t.st.device && src.inode == t.st.inode;
  };
  TargetState old;
  if (keepLink || linkOnly) {
    lookUpTarget(fullTarget, old);
    if (isSource(old)) return sameFile();
    if (keepLink) return copyLink(fullSource, fullTarget);
    return COPY_OK;
  }

  // FIFOs, sockets and devices are never opened: a copy would hang or
  // read a device without end.
  if (!src.isRegular()) {
    run_.dialogs().message(cannotOpen(fullSource));
    return COPY_SOURCE_UNUSABLE;
  }
  FileStat st;
  UniqueFd in(fileSystem().openAt(AT_CWD, fullSource, OPEN_READ | OPEN_NON_BLOCKING));
  if (!in.valid() || fileSystem().fstat(in.get(), st) != 0 || !st.isRegular()) {
    run_.dialogs().message(cannotOpen(fullSource));
    return COPY_SOURCE_UNUSABLE;
  }
  uint64_t size = st.size;

  std::string dir = parentPath(fullTarget);
  bool dirExists = false;
  old.freeBytes = run_.freeSpace(dir, size, dirExists);
  // Most targets are new: one exclusive create tells that, and only a name
  // that is there already is looked at (the same file, the question, the
  // old size counted as free, its replacement).
  bool fresh = dirExists && size < old.freeBytes && createNewTarget(fullTarget);
  if (!fresh) {
    lookUpTarget(fullTarget, old);
    if (isSource(old)) return sameFile();
    if ((flags_ & COPY_ASK_OVERWRITE) && !confirmOverwrite(run_.dialogs(), fullSource, fullTarget,
                                                           CONFIRM_IF_EXISTS, flags_ & COPY_MOVE_WORDING))
      return COPY_SOURCE_UNUSABLE;
    uint64_t room = old.freeBytes + (old.exists && old.st.isRegular() ? old.st.size : 0);
    if (size >= room) {
      char letter = driveOfPath(fullTarget);
      run_.dialogs().message(std::string(" Kein Platz mehr auf Laufwerk ") + letter + ": ");
      return COPY_NO_SPACE;
    }
    if (!dirExists) (void)makePath(dir, run_.dialogs(), run_.policy());
    if (openTarget(fullTarget, old, size) != COPY_OK) {
      run_.dialogs().message(cannotOpen(fullTarget));
      return COPY_TARGET_UNUSABLE;
    }
  }
  int result = dataLoop(in.get(), out_.get(), fullSource, shownTarget, size);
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
  if (!dated) (void)fileSystem().setTimesAt(AT_CWD, writePath_, st.mtimeSec, st.mtimeSec);
  if (viaTemporary_) {
    (void)fileSystem().chmodAt(AT_CWD, writePath_, keepMode_);
    if (fileSystem().replaceAt(AT_CWD, writePath_, AT_CWD, fullTarget) != 0) {
      removePartial();
      run_.dialogs().message(cannotOpen(fullTarget));
      return COPY_TARGET_UNUSABLE;
    }
  }
  if (run_.eaCopy()) {
    bool eaFailed = renamed && writeLongName(fullTarget, fullSource) != 0;
    if (!eaFailed) eaFailed = copyEas(run_.dialogs(), &run_.window(), fullSource, fullTarget) != 0;
    if (eaFailed) {
      run_.dialogs().message("Fehler beim Kopieren der erweiterten Attribute");
      run_.setEaCopy(false);
    }
  }
  return COPY_OK;
}

}  // namespace

bool CopyRun::redrawDue(bool force) {
  uint64_t now = nowMs();
  if (!force && drawn_ && now - lastDrawMs_ < static_cast<uint64_t>(redrawIntervalMs)) return false;
  drawn_ = true;
  lastDrawMs_ = now;
  return true;
}

uint64_t CopyRun::freeSpace(const std::string& dir, uint64_t size, bool& dirExists) {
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
  uint64_t bytes = freeBytesFor(dir, &dirExists);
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
    FileCopy file(run, flags, cwd);
    result = file.copy(from, to, linkOnly, sources.statKnown ? &sources.stat : nullptr);
    if (result != COPY_OK) break;
  }
  if (!(flags & COPY_KEEP_WINDOW)) run.closeWindow();
  return result;
}

}  // namespace kx
