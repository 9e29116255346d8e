// Memory straight from the system: zero-filled page mappings, mappings
// whose last data page is followed by an inaccessible guard page, and
// giving freed heap memory back.
#pragma once

#include <cstddef>

namespace kx {

struct PageMapping {
  void* base = nullptr;  // null when the system refused
  size_t length = 0;     // bytes mapped, guard page included
};

// The size of a memory page.
size_t pageSize();
// A zero-filled, writable mapping of length bytes (a multiple of the page
// size).
PageMapping mapPages(size_t length);
// dataLength writable bytes (a multiple of the page size) followed by one
// page that faults on any access.
PageMapping mapGuardedPages(size_t dataLength);
void unmapPages(const PageMapping& mapping);
// Hands free heap memory back to the system where the heap can do that.
void trimHeap();

}  // namespace kx
