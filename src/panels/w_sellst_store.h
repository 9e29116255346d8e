// Where the records of a reading live: entries and names packed in blocks
// (one allocation per block, shared by the lists that show the same
// reading), nodes in blocks of their own list, all given back at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kx {

struct FileEntry;
struct FileNode;

// Bits of FileEntry::store and FileNode::store.
inline constexpr uint32_t STORE_IN_ARENA = 1;       // the record lives in a block
inline constexpr uint32_t STORE_NAME_IN_ARENA = 2;  // the entry's name lives in a block
inline constexpr uint32_t STORE_WITH_DIR = 4;       // a node of a global list, with its directory

// The entries and names of one reading. An entry renamed later gets a name
// of its own from the heap; the arena frees those names with itself.
class EntryArena {
 public:
  EntryArena() = default;
  EntryArena(const EntryArena&) = delete;
  EntryArena& operator=(const EntryArena&) = delete;
  ~EntryArena();

  // A zeroed entry whose name is a packed copy of text.
  FileEntry* add(const char* text, size_t length);
  // Takes over a block of names (NUL-terminated, as a scan stored them):
  // entries may point into it from now on.
  void adoptNames(std::unique_ptr<char[]> block);
  size_t size() const { return count_; }
  // Puts the entries in place in the order given (order[k]: the entry to
  // stand k-th; every entry of the arena once) and packs the names of the
  // arena anew in that order; the old name blocks go back. The order is
  // used up. Walking the entries then reads memory from front to back.
  void reorder(std::vector<FileEntry*>& order);
  // The entry added i-th.
  FileEntry* at(size_t i) const { return &entryBlocks_[i / kEntriesPerBlock][i % kEntriesPerBlock]; }

 private:
  // A block and the allocator's header fill whole pages.
  static constexpr size_t kEntriesPerBlock = 4095;
  static constexpr size_t kNameBlock = (1 << 16) - 64;
  void packNamesInOrder();

  std::vector<std::unique_ptr<FileEntry[]>> entryBlocks_;
  std::vector<std::unique_ptr<char[]>> nameBlocks_;
  size_t count_ = 0;
  size_t nameUsed_ = kNameBlock;
};

// The nodes of one list.
class NodeArena {
 public:
  NodeArena() = default;
  NodeArena(const NodeArena&) = delete;
  NodeArena& operator=(const NodeArena&) = delete;

  // A zeroed node for entry.
  FileNode* add(FileEntry* entry);
  // Room for count more nodes in one block.
  void reserve(size_t count);

 private:
  std::vector<std::unique_ptr<FileNode[]>> blocks_;
  size_t used_ = 0;
  size_t capacity_ = 0;
};

}  // namespace kx
