// The portable whole-directory scan, made of the single calls of the
// interface (so that a fault-injecting decorator sees each of them).
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/fs.h"

namespace kx {

namespace {

void addName(DirScan& out, ScanEntry& e, const std::string& name) {
  out.names.add(e, name.data(), name.size());
}

// Follows a link first, so it shows its target's size and date. A dangling or circular link falls
// back to the link's own data; only if that fails too does statError tell the caller.
void statInto(FileSystem& fs, int dirFd, const std::string& name, const ScanOptions& options, ScanEntry& e) {
  FileStat st;
  int rc = fs.statAt(dirFd, name, st, true);
  if (rc == -ENOENT || rc == -ELOOP) rc = fs.statAt(dirFd, name, st, false);
  if (rc != 0) {
    e.statError = rc;
    return;
  }
  e.size = st.size;
  e.mtimeSec = st.mtimeSec;
  e.mode = st.mode;
  // The attribute is read by path, not through dirFd, so without dirPath there is nothing to ask.
  if (!options.storedAttributes || options.dirPath.empty() || name == "..") return;
  std::vector<uint8_t> value;
  std::string path = options.dirPath == "/" ? "/" + name : options.dirPath + "/" + name;
  if (fs.getXattr(path, "user.DOSATTRIB", value) > 0)
    e.storedAttributes = static_cast<uint8_t>(
        parseStoredAttributes(reinterpret_cast<const char*>(value.data()), value.size()));
}

}  // namespace

// Packs names one behind the other with a closing NUL. A name that does not fit opens a new block,
// made larger if the name alone exceeds kBlockSize. Entries keep block number and offset, not a
// pointer.
void ScanNames::add(ScanEntry& e, const char* name, size_t length) {
  if (used_ + length + 1 > kBlockSize) {
    blocks_.emplace_back(new char[std::max(kBlockSize, length + 1)]);
    used_ = 0;
  }
  char* at = blocks_.back().get() + used_;
  std::memcpy(at, name, length);
  at[length] = 0;
  e.nameBlock = static_cast<uint32_t>(blocks_.size() - 1);
  e.nameOffset = static_cast<uint32_t>(used_);
  e.nameLength = static_cast<uint16_t>(length);
  used_ += length + 1;
}

void ScanNames::releaseBefore(const ScanEntry& e) {
  while (released_ < e.nameBlock) blocks_[released_++].reset();
}

// The characters stay where they are, so pointers to names remain valid as long as the receiver
// keeps the blocks.
std::vector<std::unique_ptr<char[]>> ScanNames::takeBlocks() {
  std::vector<std::unique_ptr<char[]>> taken = std::move(blocks_);
  clear();
  return taken;
}

void ScanNames::clear() {
  blocks_.clear();
  // A block counted as full makes the next add allocate one.
  used_ = kBlockSize;
  released_ = 0;
}

int FileSystem::scanDir(int dirFd, DirScan& out, const ScanOptions& options) {
  out.entries.clear();
  out.names.clear();
  std::vector<DirEntry> entries;
  int rc = readDir(dirFd, entries);
  if (rc != 0) return rc;
  if (options.keepDotDot) entries.insert(entries.begin(), DirEntry{"..", 0});
  for (const DirEntry& d : entries) {
    // The first entry is read before stop is asked; a stopped scan returns 0 with the entries so
    // far.
    if (!out.entries.empty() && options.stop && options.stop()) break;
    ScanEntry e;
    e.direntType = d.type;
    addName(out, e, d.name);
    statInto(*this, dirFd, d.name, options, e);
    out.entries.push_back(e);
  }
  return 0;
}

}  // namespace kx
