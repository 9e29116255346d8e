// Block storage of the records of a reading.
#include "panels/w_sellst_store.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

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

namespace {

// Where each entry of an order stands in the arena: its block found among
// the blocks sorted by address.
std::vector<uint32_t> positionsOf(const std::vector<FileEntry*>& order,
                                  const std::vector<std::unique_ptr<FileEntry[]>>& blocks, size_t perBlock) {
  std::vector<std::pair<const FileEntry*, uint32_t>> starts;
  starts.reserve(blocks.size());
  for (size_t b = 0; b < blocks.size(); ++b) starts.emplace_back(blocks[b].get(), static_cast<uint32_t>(b));
  std::sort(starts.begin(), starts.end());
  std::vector<uint32_t> positions(order.size());
  for (size_t k = 0; k < order.size(); ++k) {
    const FileEntry* e = order[k];
    auto after = std::upper_bound(starts.begin(), starts.end(), std::make_pair(e, UINT32_MAX));
    const auto& block = *(after - 1);
    positions[k] = static_cast<uint32_t>(block.second * perBlock + static_cast<size_t>(e - block.first));
  }
  return positions;
}

}  // namespace

void EntryArena::reorder(std::vector<FileEntry*>& order) {
  const size_t n = order.size();
  std::vector<uint32_t> from = positionsOf(order, entryBlocks_, kEntriesPerBlock);
  std::vector<FileEntry*>().swap(order);
  // Each cycle of the permutation is walked once: the entry at a place
  // goes to where it is wanted, the first one through a copy.
  std::vector<bool> placed(n);
  for (size_t start = 0; start < n; ++start) {
    if (placed[start]) continue;
    FileEntry first = *at(start);
    size_t k = start;
    while (true) {
      placed[k] = true;
      size_t source = from[k];
      if (source == start) {
        *at(k) = first;
        break;
      }
      *at(k) = *at(source);
      k = source;
    }
  }
  std::vector<uint32_t>().swap(from);
  packNamesInOrder();
}

void EntryArena::packNamesInOrder() {
  std::vector<std::unique_ptr<char[]>> old;
  old.swap(nameBlocks_);
  nameUsed_ = kNameBlock;
  for (size_t i = 0; i < count_; ++i) {
    FileEntry* e = at(i);
    if (!(e->store & STORE_NAME_IN_ARENA) || !e->name) continue;
    size_t length = std::strlen(e->name);
    if (nameUsed_ + length + 1 > kNameBlock) {
      nameBlocks_.emplace_back(new char[std::max(kNameBlock, length + 1)]);
      nameUsed_ = 0;
    }
    char* to = nameBlocks_.back().get() + nameUsed_;
    std::memcpy(to, e->name, length + 1);
    nameUsed_ += length + 1;
    e->name = to;
  }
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
