// Page mappings through mmap and mprotect.
#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace kx {

size_t pageSize() {
  // sysconf is asked once; later calls reuse the stored value.
  static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

PageMapping mapPages(size_t length) {
  void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // mmap reports failure as MAP_FAILED, not null, so it is turned into an empty mapping here.
  if (base == MAP_FAILED) return {};
  return PageMapping{base, length};
}

// dataLength must be a multiple of the page size, since mprotect rejects an unaligned guard
// address. With 4096-byte pages, 8192 bytes of data map 12288 and the guard starts at 8192.
PageMapping mapGuardedPages(size_t dataLength) {
  PageMapping mapping = mapPages(dataLength + pageSize());
  if (!mapping.base) return {};
  char* guard = static_cast<char*>(mapping.base) + dataLength;
  if (mprotect(guard, pageSize(), PROT_NONE) != 0) {
    unmapPages(mapping);
    return {};
  }
  return mapping;
}

void unmapPages(const PageMapping& mapping) {
  if (mapping.base) munmap(mapping.base, mapping.length);
}

void trimHeap() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

}  // namespace kx
