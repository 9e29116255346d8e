// A file-system decorator for tests that fails a chosen call with a chosen
// errno.
#pragma once

#include <string>
#include <vector>

#include "platform/fs.h"

namespace kx {

// Passes every call to an inner file system, but makes the k-th call
// (1-based, counted per operation kind or over all kinds) fail with a
// chosen errno. For tests that check that nothing is lost on ENOSPC, EIO,
// EACCES or EXDEV.
class FaultInjectingFileSystem : public FileSystem {
 public:
  explicit FaultInjectingFileSystem(FileSystem& inner) : inner_(inner) {}

  // Fail the nth call of kind op (FsOp::Other matches every kind) with err;
  // repeat = true fails every call from the nth on.
  void failCall(FsOp op, int nth, int err, bool repeat = false);
  void clear();
  int callCount(FsOp op) const;
  int failures() const { return failures_; }

  int openAt(int dirFd, const std::string& path, int flags, uint32_t mode) override;
  int close(int fd) override;
  int64_t read(int fd, void* buf, size_t len) override;
  int64_t write(int fd, const void* buf, size_t len) override;
  int64_t seek(int fd, int64_t offset, int whence) override;
  int truncate(int fd, uint64_t size) override;
  int sync(int fd) override;
  // Counts as one read and one write, so that a fault at block N hits the
  // same block on either way of copying.
  int64_t copyFileRange(int inFd, int outFd, size_t len) override;
  int statAt(int dirFd, const std::string& path, FileStat& st, bool follow) override;
  int fstat(int fd, FileStat& st) override;
  int readDir(int dirFd, std::vector<DirEntry>& entries) override;
  int mkdirAt(int dirFd, const std::string& path, uint32_t mode) override;
  int unlinkAt(int dirFd, const std::string& path, bool dir) override;
  int renameAt(int oldDirFd, const std::string& oldPath, int newDirFd, const std::string& newPath) override;
  int replaceAt(int oldDirFd, const std::string& oldPath, int newDirFd, const std::string& newPath) override;
  int chmodAt(int dirFd, const std::string& path, uint32_t mode) override;
  // Counts as a Chmod.
  int changeOwner(int fd, uint32_t uid, uint32_t gid) override;
  int setTimesAt(int dirFd, const std::string& path, int64_t atimeSec, int64_t mtimeSec) override;
  int setModificationTimeAt(int dirFd, const std::string& path, int64_t mtimeSec) override;
  int setTimes(int fd, int64_t atimeSec, int64_t mtimeSec) override;
  int readLinkAt(int dirFd, const std::string& path, std::string& target) override;
  int symlinkAt(const std::string& target, int dirFd, const std::string& path) override;
  int64_t getXattr(const std::string& path, const std::string& name, std::vector<uint8_t>& value) override;
  int setXattr(const std::string& path, const std::string& name, const std::vector<uint8_t>& value) override;
  int listXattr(const std::string& path, std::vector<std::string>& names) override;
  int removeXattr(const std::string& path, const std::string& name) override;
  int listXattrFd(int fd, std::vector<std::string>& names) override;
  int64_t getXattrFd(int fd, const std::string& name, std::vector<uint8_t>& value) override;
  int statVfs(const std::string& path, VfsInfo& info) override;
  int fsTypeName(const std::string& path, std::string& type) override;

 private:
  // Counts the call; returns -err when it is to fail, else 0.
  int check(FsOp op);

  FileSystem& inner_;
  struct Rule {
    FsOp op;
    int nth;
    int err;
    bool repeat;
  };
  std::vector<Rule> rules_;
  int counts_[static_cast<int>(FsOp::Other) + 1] = {};
  int totalCalls_ = 0;
  int failures_ = 0;
};

}  // namespace kx
