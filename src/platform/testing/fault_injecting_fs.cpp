// Counting the calls of each kind and failing the chosen ones.
#include "platform/testing/fault_injecting_fs.h"

namespace kx {

// Rules add up until clear(). nth is compared with the counters as they stand, not counted from
// this moment: after three opens, a rule for Open with nth = 4 hits the next one, while nth = 1
// without repeat can no longer match. err is a positive errno, negated by check().
void FaultInjectingFileSystem::failCall(FsOp op, int nth, int err, bool repeat) {
  rules_.push_back(Rule{op, nth, err, repeat});
}

// The counters go back to zero with the rules, so the nth of a rule added next counts from here.
// The inner file system keeps whatever earlier calls did to it.
void FaultInjectingFileSystem::clear() {
  rules_.clear();
  for (int& c : counts_) c = 0;
  totalCalls_ = 0;
  failures_ = 0;
}

int FaultInjectingFileSystem::callCount(FsOp op) const {
  // Other gives the total over all kinds, so seek and fsTypeName, which are counted as Other, have
  // no separate figure. Calls that were made to fail are included.
  return op == FsOp::Other ? totalCalls_ : counts_[static_cast<int>(op)];
}

int FaultInjectingFileSystem::check(FsOp op) {
  // Both counters move before the rules are read, so a failed call uses up its number: with nth =
  // 2 and no repeat the second call fails and a retry, being the third, passes.
  int n = ++counts_[static_cast<int>(op)];
  int total = ++totalCalls_;
  for (const Rule& r : rules_) {
    // The counters are at least 1 by now, so 0 can only mean that the rule is for another kind.
    int count = r.op == FsOp::Other ? total : (r.op == op ? n : 0);
    if (count == 0) continue;
    // With nth = 3 and repeat, calls 3, 4, 5 and on fail; without repeat only call 3. The first
    // matching rule decides the errno, and the failure is counted once even if later rules match
    // as well.
    if (count == r.nth || (r.repeat && count > r.nth)) {
      ++failures_;
      return -r.err;
    }
  }
  return 0;
}

int FaultInjectingFileSystem::openAt(int dirFd, const std::string& path, int flags, uint32_t mode) {
  // An injected error returns before the inner file system is reached, so no descriptor exists and
  // there is nothing to close. The other calls, except close, follow the same pattern.
  if (int e = check(FsOp::Open)) return e;
  return inner_.openAt(dirFd, path, flags, mode);
}
int FaultInjectingFileSystem::close(int fd) {
  // The descriptor is closed even when the call "fails", as close(2) does.
  int e = check(FsOp::Close);
  int rc = inner_.close(fd);
  // The injected error wins over the inner result, but fd is gone either way and must not be
  // closed again.
  return e ? e : rc;
}
int64_t FaultInjectingFileSystem::copyFileRange(int inFd, int outFd, size_t len) {
  // A Read fault returns before the Write counter moves: if the third of three copies fails as a
  // read, three reads and two writes are counted. A copy that passes adds two to the total.
  if (int e = check(FsOp::Read)) return e;
  if (int e = check(FsOp::Write)) return e;
  return inner_.copyFileRange(inFd, outFd, len);
}

int64_t FaultInjectingFileSystem::read(int fd, void* buf, size_t len) {
  if (int e = check(FsOp::Read)) return e;
  return inner_.read(fd, buf, len);
}
int64_t FaultInjectingFileSystem::write(int fd, const void* buf, size_t len) {
  // The call fails as a whole: no byte reaches the inner file system, and a rule cannot produce a
  // short write.
  if (int e = check(FsOp::Write)) return e;
  return inner_.write(fd, buf, len);
}
int64_t FaultInjectingFileSystem::seek(int fd, int64_t offset, int whence) {
  // Only an Other rule can fail this call. It still moves the total, and so shifts where such a
  // rule strikes.
  if (int e = check(FsOp::Other)) return e;
  return inner_.seek(fd, offset, whence);
}
int FaultInjectingFileSystem::truncate(int fd, uint64_t size) {
  if (int e = check(FsOp::Truncate)) return e;
  return inner_.truncate(fd, size);
}
int FaultInjectingFileSystem::sync(int fd) {
  if (int e = check(FsOp::Sync)) return e;
  return inner_.sync(fd);
}
int FaultInjectingFileSystem::statAt(int dirFd, const std::string& path, FileStat& st, bool follow) {
  if (int e = check(FsOp::Stat)) return e;
  return inner_.statAt(dirFd, path, st, follow);
}
int FaultInjectingFileSystem::fstat(int fd, FileStat& st) {
  if (int e = check(FsOp::Stat)) return e;
  return inner_.fstat(fd, st);
}
int FaultInjectingFileSystem::readDir(int dirFd, std::vector<DirEntry>& entries) {
  if (int e = check(FsOp::ReadDir)) return e;
  return inner_.readDir(dirFd, entries);
}
int FaultInjectingFileSystem::mkdirAt(int dirFd, const std::string& path, uint32_t mode) {
  if (int e = check(FsOp::Mkdir)) return e;
  return inner_.mkdirAt(dirFd, path, mode);
}
int FaultInjectingFileSystem::unlinkAt(int dirFd, const std::string& path, bool dir) {
  // Files and directories are counted apart, so removing two files does not use up a rule for the
  // first Rmdir.
  if (int e = check(dir ? FsOp::Rmdir : FsOp::Unlink)) return e;
  return inner_.unlinkAt(dirFd, path, dir);
}
int FaultInjectingFileSystem::renameAt(int oldDirFd, const std::string& oldPath, int newDirFd,
                                       const std::string& newPath) {
  if (int e = check(FsOp::Rename)) return e;
  return inner_.renameAt(oldDirFd, oldPath, newDirFd, newPath);
}
int FaultInjectingFileSystem::replaceAt(int oldDirFd, const std::string& oldPath, int newDirFd,
                                        const std::string& newPath) {
  // Shares the counter of renameAt: one rename followed by one replace are Rename calls 1 and 2.
  if (int e = check(FsOp::Rename)) return e;
  return inner_.replaceAt(oldDirFd, oldPath, newDirFd, newPath);
}
int FaultInjectingFileSystem::chmodAt(int dirFd, const std::string& path, uint32_t mode) {
  if (int e = check(FsOp::Chmod)) return e;
  return inner_.chmodAt(dirFd, path, mode);
}
int FaultInjectingFileSystem::changeOwner(int fd, uint32_t uid, uint32_t gid) {
  if (int e = check(FsOp::Chmod)) return e;
  return inner_.changeOwner(fd, uid, gid);
}
int FaultInjectingFileSystem::setTimesAt(int dirFd, const std::string& path, int64_t atimeSec,
                                         int64_t mtimeSec) {
  if (int e = check(FsOp::SetTimes)) return e;
  return inner_.setTimesAt(dirFd, path, atimeSec, mtimeSec);
}
int FaultInjectingFileSystem::setTimes(int fd, int64_t atimeSec, int64_t mtimeSec) {
  // All three ways of setting times share one counter, so nth depends on the order in which they
  // are mixed.
  if (int e = check(FsOp::SetTimes)) return e;
  return inner_.setTimes(fd, atimeSec, mtimeSec);
}
int FaultInjectingFileSystem::setModificationTimeAt(int dirFd, const std::string& path, int64_t mtimeSec) {
  if (int e = check(FsOp::SetTimes)) return e;
  return inner_.setModificationTimeAt(dirFd, path, mtimeSec);
}
int FaultInjectingFileSystem::readLinkAt(int dirFd, const std::string& path, std::string& target) {
  if (int e = check(FsOp::ReadLink)) return e;
  return inner_.readLinkAt(dirFd, path, target);
}
int FaultInjectingFileSystem::symlinkAt(const std::string& target, int dirFd, const std::string& path) {
  if (int e = check(FsOp::Symlink)) return e;
  return inner_.symlinkAt(target, dirFd, path);
}
int64_t FaultInjectingFileSystem::getXattr(const std::string& path, const std::string& name,
                                           std::vector<uint8_t>& value) {
  if (int e = check(FsOp::GetXattr)) return e;
  return inner_.getXattr(path, name, value);
}
int FaultInjectingFileSystem::setXattr(const std::string& path, const std::string& name,
                                       const std::vector<uint8_t>& value) {
  if (int e = check(FsOp::SetXattr)) return e;
  return inner_.setXattr(path, name, value);
}
int FaultInjectingFileSystem::listXattr(const std::string& path, std::vector<std::string>& names) {
  if (int e = check(FsOp::ListXattr)) return e;
  return inner_.listXattr(path, names);
}
int FaultInjectingFileSystem::removeXattr(const std::string& path, const std::string& name) {
  if (int e = check(FsOp::RemoveXattr)) return e;
  return inner_.removeXattr(path, name);
}
int FaultInjectingFileSystem::listXattrFd(int fd, std::vector<std::string>& names) {
  if (int e = check(FsOp::ListXattr)) return e;
  return inner_.listXattrFd(fd, names);
}
int64_t FaultInjectingFileSystem::getXattrFd(int fd, const std::string& name, std::vector<uint8_t>& value) {
  // Counted together with the path form, so a rule for GetXattr strikes whichever form makes the
  // nth call.
  if (int e = check(FsOp::GetXattr)) return e;
  return inner_.getXattrFd(fd, name, value);
}
int FaultInjectingFileSystem::statVfs(const std::string& path, VfsInfo& info) {
  if (int e = check(FsOp::StatVfs)) return e;
  return inner_.statVfs(path, info);
}
int FaultInjectingFileSystem::fsTypeName(const std::string& path, std::string& type) {
  // A StatVfs rule does not touch this call; only an Other rule does.
  if (int e = check(FsOp::Other)) return e;
  return inner_.fsTypeName(path, type);
}

}  // namespace kx
