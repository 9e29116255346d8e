// Block storage of the records of a reading.
#include "panels/w_sellst_store.h"

#include <algorithm>
#include <cstring>

#include "panels/w_sellst.h"

namespace kx {

EntryArena::~EntryArena() {
  // Names given to entries after the reading (a rename) came from the heap.
  size_t left = count_;
  for (auto& block : entryBlocks_) {
    size_t n = std::min(left, kEntriesPerBlock);
    for (size_t i = 0; i < n; ++i)
      if (!(block[i].store & STORE_NAME_IN_ARENA)) delete[] block[i].name;
    left -= n;
  }
}

FileEntry* EntryArena::add(const char* text, size_t length) {
  if (count_ % kEntriesPerBlock == 0) entryBlocks_.emplace_back(new FileEntry[kEntriesPerBlock]());  // zeroed
  FileEntry* e = &entryBlocks_.back()[count_ % kEntriesPerBlock];
  ++count_;
  e->store = STORE_IN_ARENA | STORE_NAME_IN_ARENA;
  if (text) {
    if (nameUsed_ + length + 1 > kNameBlock) {
      nameBlocks_.emplace_back(new char[std::max(kNameBlock, length + 1)]);
      nameUsed_ = 0;
    }
    char* at = nameBlocks_.back().get() + nameUsed_;
    std::memcpy(at, text, length);
    at[length] = 0;
    nameUsed_ += length + 1;
    e->name = at;
  }
  return e;
}

void EntryArena::adoptNames(std::unique_ptr<char[]> block) {
  // Kept before the current block so that packing goes on in that one.
  nameBlocks_.insert(nameBlocks_.begin(), std::move(block));
}

void NodeArena::reserve(size_t count) {
  if (capacity_ - used_ >= count) return;
  blocks_.emplace_back(new FileNode[count]());
  used_ = 0;
  capacity_ = count;
}

FileNode* NodeArena::add(FileEntry* entry) {
  if (used_ == capacity_) reserve(std::max<size_t>(1024, capacity_));
  FileNode* n = &blocks_.back()[used_++];
  n->entry = entry;
  n->store = STORE_IN_ARENA;
  return n;
}

}  // namespace kx
