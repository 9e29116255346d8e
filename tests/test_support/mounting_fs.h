// A file system that reports the directory of one name as lying on another
// device, as a mount point would.
#pragma once

#include <string>
#include <utility>

#include "platform/fs.h"
#include "platform/testing/fault_injecting_fs.h"

namespace kx {

class MountingFileSystem : public FaultInjectingFileSystem {
 public:
  explicit MountingFileSystem(std::string name)
      : FaultInjectingFileSystem(posixFileSystem()), name_(std::move(name)) {}
  int openAt(int dirFd, const std::string& path, int flags, uint32_t mode) override {
    int fd = FaultInjectingFileSystem::openAt(dirFd, path, flags, mode);
    if (path == name_) mountedFd_ = fd;
    return fd;
  }
  int close(int fd) override {
    if (fd == mountedFd_) mountedFd_ = -1;  // the number is free for the next open
    return FaultInjectingFileSystem::close(fd);
  }
  int fstat(int fd, FileStat& st) override {
    int rc = FaultInjectingFileSystem::fstat(fd, st);
    if (fd == mountedFd_) st.device += 1;
    return rc;
  }

 private:
  std::string name_;
  int mountedFd_ = -1;
};

}  // namespace kx
