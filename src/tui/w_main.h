// Checked allocation and the diagnostics around it: every block is
// zero-filled and tracked; a failure is reported in the ERROR window with
// the requesting module and line. Page mode (/DEB) puts every block in its
// own mapping with an inaccessible page right behind its last byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// A zero-filled block, or null after the failure report (the user has
// pressed a key; the caller gives up its request and carries on).
void* allocChecked(size_t size, const char* sourceFile, int line);
// A zero-filled block; on failure the report is shown and, after a key, the
// program ends with exit code -1.
void* allocCheckedOrExit(size_t size, const char* sourceFile, int line);
// The resized block (contents kept, any new tail zero-filled), or null after
// the failure report; the old block then stays valid.
void* reallocChecked(void* block, size_t size, const char* sourceFile, int line);
// Releases a block of either mode; null is accepted.
void freeChecked(void* block);

// Every call site names itself.
#define KX_ALLOC(size) ::kx::allocChecked((size), __FILE__, __LINE__)
#define KX_ALLOC_OR_EXIT(size) ::kx::allocCheckedOrExit((size), __FILE__, __LINE__)
#define KX_REALLOC(block, size) ::kx::reallocChecked((block), (size), __FILE__, __LINE__)
#define KX_FREE(block) ::kx::freeChecked(block)

// Page mode: set once at start, before the first allocation.
void setPageMode(bool on);
bool pageMode();

// One tracked block, as the heap dump lists it.
struct BlockInfo {
  void* address = nullptr;
  size_t size = 0;
  const char* sourceFile = nullptr;
  int line = 0;
  bool pageMapped = false;
};
// The blocks taken through the checked allocator, in address order.
std::vector<BlockInfo> trackedBlocks();
// The size a block was allocated with, 0 for a pointer the allocator did
// not hand out.
size_t allocatedSize(const void* block);
// Bytes handed out and not yet freed.
size_t trackedBytes();

// The text of the failure report's second and third line (the module name
// without its directories, then "Line %d Bytes %u").
std::string failureModuleName(const char* sourceFile);

// Diagnostics on hot keys.
void heapDump();  // SHIFT_F9
void hexDump(const void* address, size_t length, const char* title);
int screenshot();   // ALT_F10: 0, or -errno when the file could not be written
long freeMemory();  // ALT_F9: MemAvailable in bytes, 0 when unknown
// The name of screenshot number n.
std::string screenshotName(int counter);
// The MemAvailable figure of a /proc/meminfo text, in bytes (0 when absent).
long parseMemAvailable(std::string_view meminfo);
// The next screenshot number (starts at 0 for each run).
int screenshotCounter();
void resetScreenshotCounterForTesting();

// The text of one hex dump line for up to 16 bytes at data.
std::string hexDumpLine(const uint8_t* data, size_t count);

}  // namespace kx
