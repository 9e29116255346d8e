// The file system of the DOS build: the same files, but no extended
// attributes beyond the stored DOS attribute bits (DOS has no EAs).
#pragma once

#include "platform/fs.h"

namespace kx::dos {

// Wraps another file system and stands in for it: file, directory, link and volume calls go
// straight to the inner object with the same arguments, and its results come back unchanged. The
// extended attribute calls are the ones with logic of their own, which tests or filters names
// before the inner object's answer counts. The wrapper keeps no state besides the reference, so
// calls through it and calls on the inner object can be mixed.
class DosFileSystem : public FileSystem {
 public:
  // The reference is kept, not a copy, so the inner file system has to outlive this object.
  explicit DosFileSystem(FileSystem& inner) : inner_(inner) {}

  // The descriptor is the inner system's own, with no table in between; one opened through either
  // object works with both.
  int openAt(int dirFd, const std::string& path, int flags, uint32_t mode) override {
    return inner_.openAt(dirFd, path, flags, mode);
  }
  int close(int fd) override { return inner_.close(fd); }
  // A short count is passed on as it comes; no loop here fills the rest.
  int64_t read(int fd, void* buf, size_t len) override { return inner_.read(fd, buf, len); }
  int64_t write(int fd, const void* buf, size_t len) override { return inner_.write(fd, buf, len); }
  int64_t seek(int fd, int64_t offset, int whence) override { return inner_.seek(fd, offset, whence); }
  int truncate(int fd, uint64_t size) override { return inner_.truncate(fd, size); }
  int sync(int fd) override { return inner_.sync(fd); }
  int64_t copyFileRange(int inFd, int outFd, size_t len) override {
    return inner_.copyFileRange(inFd, outFd, len);
  }
  int statAt(int dirFd, const std::string& path, FileStat& st, bool follow) override {
    return inner_.statAt(dirFd, path, st, follow);
  }
  int fstat(int fd, FileStat& st) override { return inner_.fstat(fd, st); }
  int readDir(int dirFd, std::vector<DirEntry>& entries) override { return inner_.readDir(dirFd, entries); }
  int mkdirAt(int dirFd, const std::string& path, uint32_t mode) override {
    return inner_.mkdirAt(dirFd, path, mode);
  }
  int unlinkAt(int dirFd, const std::string& path, bool dir) override {
    return inner_.unlinkAt(dirFd, path, dir);
  }
  int renameAt(int oldDirFd, const std::string& oldPath, int newDirFd, const std::string& newPath) override {
    return inner_.renameAt(oldDirFd, oldPath, newDirFd, newPath);
  }
  int replaceAt(int oldDirFd, const std::string& oldPath, int newDirFd, const std::string& newPath) override {
    return inner_.replaceAt(oldDirFd, oldPath, newDirFd, newPath);
  }
  int chmodAt(int dirFd, const std::string& path, uint32_t mode) override {
    return inner_.chmodAt(dirFd, path, mode);
  }
  int setTimesAt(int dirFd, const std::string& path, int64_t atimeSec, int64_t mtimeSec) override {
    return inner_.setTimesAt(dirFd, path, atimeSec, mtimeSec);
  }
  int setModificationTimeAt(int dirFd, const std::string& path, int64_t mtimeSec) override {
    return inner_.setModificationTimeAt(dirFd, path, mtimeSec);
  }
  int readLinkAt(int dirFd, const std::string& path, std::string& target) override {
    return inner_.readLinkAt(dirFd, path, target);
  }
  int symlinkAt(const std::string& target, int dirFd, const std::string& path) override {
    return inner_.symlinkAt(target, dirFd, path);
  }

  // Only the stored attribute bits pass; every other name is unsupported.
  int64_t getXattr(const std::string& path, const std::string& name, std::vector<uint8_t>& value) override;
  // The value is handed on without a look at its length or content.
  int setXattr(const std::string& path, const std::string& name, const std::vector<uint8_t>& value) override;
  // Gives 0 or the inner system's negative error; the number of names is read from the vector.
  int listXattr(const std::string& path, std::vector<std::string>& names) override;
  int removeXattr(const std::string& path, const std::string& name) override;

  int statVfs(const std::string& path, VfsInfo& info) override { return inner_.statVfs(path, info); }
  int fsTypeName(const std::string& path, std::string& type) override {
    return inner_.fsTypeName(path, type);
  }

 private:
  // Not owned: nothing here deletes it.
  FileSystem& inner_;
};

}  // namespace kx::dos
