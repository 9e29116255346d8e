// The DOS build's file system without extended attributes.
#include "platform/dos/dos_fs.h"

#include <cerrno>

namespace kx::dos {

namespace {

// Decides by exact, case-sensitive name which extended attribute reaches the inner file system.
// Reading, writing and removing ask this first and give -ENOTSUP without touching the file;
// listing has no name to test, so it filters the inner system's result instead.
bool isAttributeStore(const std::string& name) {
  return name == "user.DOSATTRIB";
}

}  // namespace

int64_t DosFileSystem::getXattr(const std::string& path, const std::string& name,
                                std::vector<uint8_t>& value) {
  if (!isAttributeStore(name)) return -ENOTSUP;
  return inner_.getXattr(path, name, value);
}

int DosFileSystem::setXattr(const std::string& path, const std::string& name,
                            const std::vector<uint8_t>& value) {
  if (!isAttributeStore(name)) return -ENOTSUP;
  return inner_.setXattr(path, name, value);
}

int DosFileSystem::listXattr(const std::string& path, std::vector<std::string>& names) {
  // Cleared before the inner call, so a failure leaves an empty list and not the caller's old
  // names.
  names.clear();
  std::vector<std::string> all;
  int rc = inner_.listXattr(path, all);
  if (rc < 0) return rc;
  for (const std::string& n : all)
    if (isAttributeStore(n)) names.push_back(n);
  return 0;
}

int DosFileSystem::removeXattr(const std::string& path, const std::string& name) {
  if (!isAttributeStore(name)) return -ENOTSUP;
  return inner_.removeXattr(path, name);
}

}  // namespace kx::dos
