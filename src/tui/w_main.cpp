// Checked allocation: zero-filled, tracked blocks from the heap, from their
// own mapping (large blocks), or in page mode each in a mapping whose last
// byte sits right before an inaccessible guard page.
#include "tui/w_main.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/console.h"
#include "tui/w_allg.h"
#include "tui/w_inter.h"
#include "tui/w_screen.h"

namespace kx {

namespace {

enum class Kind { Heap, Mapped, Guarded };

struct Record {
  size_t size;
  const char* sourceFile;
  int line;
  Kind kind;
  void* mapBase;
  size_t mapLength;
};

// Blocks this large get their own mapping even outside page mode: they go
// back to the system when freed, and an impossible size fails cleanly.
constexpr size_t kMapThreshold = size_t{1} << 20;

std::mutex g_lock;
std::map<void*, Record>& blocks() {
  static auto* table = new std::map<void*, Record>();  // lives to the very end of the process
  return *table;
}
size_t g_trackedBytes = 0;
std::atomic<bool> g_pageMode{false};
std::atomic<bool> g_reporting{false};

size_t pageSize() {
  static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

size_t roundUpToPages(size_t size, bool& overflow) {
  size_t page = pageSize();
  overflow = size > SIZE_MAX - page;
  return overflow ? 0 : (size + page - 1) / page * page;
}

// A block whose end touches a guard page, so that the first byte past it
// faults at once.
void* mapGuarded(size_t size, Record& rec) {
  bool overflow = false;
  size_t data = roundUpToPages(size, overflow);
  if (overflow || data > SIZE_MAX - pageSize()) return nullptr;
  size_t length = data + pageSize();
  void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return nullptr;
  char* guard = static_cast<char*>(base) + data;
  if (mprotect(guard, pageSize(), PROT_NONE) != 0) {
    munmap(base, length);
    return nullptr;
  }
  rec.kind = Kind::Guarded;
  rec.mapBase = base;
  rec.mapLength = length;
  return guard - size;
}

void* mapPlain(size_t size, Record& rec) {
  bool overflow = false;
  size_t length = roundUpToPages(size, overflow);
  if (overflow) return nullptr;
  void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return nullptr;
  rec.kind = Kind::Mapped;
  rec.mapBase = base;
  rec.mapLength = length;
  return base;
}

// Zero-filled memory of the mode in force, or null.
void* obtain(size_t size, Record& rec) {
  if (size == 0) size = 1;
  if (g_pageMode.load()) return mapGuarded(size, rec);
  if (size >= kMapThreshold) return mapPlain(size, rec);
  rec.kind = Kind::Heap;
  rec.mapBase = nullptr;
  rec.mapLength = 0;
  return std::calloc(1, size);
}

void release(void* block, const Record& rec) {
  if (rec.kind == Kind::Heap)
    std::free(block);
  else
    munmap(rec.mapBase, rec.mapLength);
}

void track(void* block, const Record& rec) {
  std::lock_guard<std::mutex> guard(g_lock);
  blocks()[block] = rec;
  g_trackedBytes += rec.size;
}

void* allocTracked(size_t size, const char* sourceFile, int line) {
  Record rec{size, sourceFile, line, Kind::Heap, nullptr, 0};
  void* block = obtain(size, rec);
  if (block) track(block, rec);
  return block;
}

void reportFailure(const char* sourceFile, int line, size_t size) {
  std::string module = failureModuleName(sourceFile);
  char sizeLine[64];
  std::snprintf(sizeLine, sizeof sizeLine, "Line %d Bytes %zu", line, size);
  // A failure while the report is up (another thread, or the report's own
  // output) goes to the error stream instead.
  if (g_reporting.exchange(true) || !hasConsole() || !errorWindow) {
    std::fprintf(stderr, "Fehler bei Speicheralloc ! %s %s\n", module.c_str(), sizeLine);
    g_reporting.store(false);
    return;
  }
  openErrorWindow();
  if (currentWindow == errorWindow) {
    int mode = PRINT_PAD | PRINT_NO_WRAP;
    printText(3, 1, "\nFehler bei Speicheralloc !, Abbruch", 58, mode);
    printText(2, 3, module, 58, mode);
    printText(2, 4, sizeLine, 58, mode);
    KeyCode key;
    do key = readKey();
    while (key == KEY_SHIFT_CHANGE);
    hideErrorWindow();
  }
  g_reporting.store(false);
}

}  // namespace

std::string failureModuleName(const char* sourceFile) {
  if (!sourceFile) return std::string();
  const char* slash = std::strrchr(sourceFile, '/');
  return slash ? slash + 1 : sourceFile;
}

void setPageMode(bool on) {
  g_pageMode.store(on);
}
bool pageMode() {
  return g_pageMode.load();
}

void* allocChecked(size_t size, const char* sourceFile, int line) {
  void* block = allocTracked(size, sourceFile, line);
  if (!block) reportFailure(sourceFile, line, size);
  return block;
}

void* allocCheckedOrExit(size_t size, const char* sourceFile, int line) {
  void* block = allocTracked(size, sourceFile, line);
  if (block) return block;
  reportFailure(sourceFile, line, size);
  std::exit(-1);
}

void* reallocChecked(void* block, size_t size, const char* sourceFile, int line) {
  if (!block) return allocChecked(size, sourceFile, line);
  Record old;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = blocks().find(block);
    if (it == blocks().end()) return nullptr;  // not ours: nothing sane to resize
    old = it->second;
  }
  if (old.kind == Kind::Heap && !g_pageMode.load() && size < kMapThreshold && size > 0) {
    {
      std::lock_guard<std::mutex> guard(g_lock);
      blocks().erase(block);
      g_trackedBytes -= old.size;
    }
    void* grown = std::realloc(block, size);
    if (!grown) {
      track(block, old);  // the old block stays valid and tracked
      reportFailure(sourceFile, line, size);
      return nullptr;
    }
    if (size > old.size) std::memset(static_cast<char*>(grown) + old.size, 0, size - old.size);
    track(grown, Record{size, sourceFile, line, Kind::Heap, nullptr, 0});
    return grown;
  }
  // Mapped blocks move: a new block, the contents copied over.
  void* moved = allocTracked(size, sourceFile, line);
  if (!moved) {
    reportFailure(sourceFile, line, size);
    return nullptr;
  }
  std::memcpy(moved, block, std::min(size, old.size));
  freeChecked(block);
  return moved;
}

void freeChecked(void* block) {
  if (!block) return;
  Record rec;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = blocks().find(block);
    // A pointer the allocator never handed out is left alone rather than
    // corrupting the heap.
    if (it == blocks().end()) return;
    rec = it->second;
    g_trackedBytes -= rec.size;
    blocks().erase(it);
  }
  release(block, rec);
}

std::vector<BlockInfo> trackedBlocks() {
  std::lock_guard<std::mutex> guard(g_lock);
  std::vector<BlockInfo> out;
  out.reserve(blocks().size());
  for (const auto& [address, rec] : blocks())
    out.push_back(BlockInfo{address, rec.size, rec.sourceFile, rec.line, rec.kind == Kind::Guarded});
  return out;
}

size_t trackedBytes() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_trackedBytes;
}

}  // namespace kx
