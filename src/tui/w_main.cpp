// Checked allocation: zero-filled, tracked blocks from the heap, from their
// own mapping (large blocks), or in page mode each in a mapping whose last
// byte sits right before an inaccessible guard page.
#include "tui/w_main.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/build_flavour.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/memory.h"
#include "platform/unicode.h"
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
  PageMapping mapping = mapGuardedPages(data);
  if (!mapping.base) return nullptr;
  rec.kind = Kind::Guarded;
  rec.mapBase = mapping.base;
  rec.mapLength = mapping.length;
  return static_cast<char*>(mapping.base) + data - size;
}

void* mapPlain(size_t size, Record& rec) {
  bool overflow = false;
  size_t length = roundUpToPages(size, overflow);
  if (overflow) return nullptr;
  PageMapping mapping = mapPages(length);
  if (!mapping.base) return nullptr;
  rec.kind = Kind::Mapped;
  rec.mapBase = mapping.base;
  rec.mapLength = mapping.length;
  return mapping.base;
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
    unmapPages(PageMapping{rec.mapBase, rec.mapLength});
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

size_t allocatedSize(const void* block) {
  std::lock_guard<std::mutex> guard(g_lock);
  auto it = blocks().find(const_cast<void*>(block));
  return it == blocks().end() ? 0 : it->second.size;
}

size_t trackedBytes() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_trackedBytes;
}

}  // namespace kx

// --- diagnostics ----------------------------------------------------------

namespace kx {

namespace {
int g_screenshotCounter = 0;

bool stillTracked(const void* address) {
  std::lock_guard<std::mutex> guard(g_lock);
  return blocks().count(const_cast<void*>(address)) != 0;
}
}  // namespace

std::string hexDumpLine(const uint8_t* data, size_t count) {
  char buf[32];
  // The low 32 bits of the address: eight digits keep the line inside an
  // 80-column window.
  std::snprintf(buf, sizeof buf, "%08x ", static_cast<unsigned>(reinterpret_cast<uintptr_t>(data)));
  std::string line = buf;
  for (size_t i = 0; i < 16; ++i) {
    if (i < count) {
      std::snprintf(buf, sizeof buf, "%02x ", data[i]);
      line += buf;
    } else {
      line += "   ";
    }
  }
  appendUtf8(line, cp850ToUnicode(0xB3));
  line += ' ';
  for (size_t i = 0; i < count; ++i) {
    if (data[i] < 32)
      line += '.';
    else
      appendUtf8(line, cp850ToUnicode(data[i]));
  }
  return line;
}

void hexDump(const void* address, size_t length, const char* title) {
  WindowHandle w;
  if (w.open(2, 2, screenCols - 2, screenRows - 2, 0x17, 0x17, WIN_SINGLE | WIN_SHADOW | WIN_FILL, title) !=
      0)
    return;
  const uint8_t* bytes = static_cast<const uint8_t*>(address);
  int lastRow = w->height - 2;
  int interior = w->width - 2;
  int row = 1;
  for (size_t offset = 0; offset < length; offset += 16) {
    if (row > lastRow) {
      if (showHint(1, "%s", ANY_KEY_TEXT) == KEY_ESC) return;
      clearWindow(w.get(), U' ');
      row = 1;
    }
    std::string line = hexDumpLine(bytes + offset, std::min<size_t>(16, length - offset));
    // Padded to the width minus 5, but a longer line is not cut inside
    // the frame.
    int cells = std::min(interior, std::max(w->width - 5, textWidth(line)));
    putText(line, 1, row, cells - 1, PUT_PAD);
    ++row;
  }
  showHint(1, "Hexdump Ende");
}

void heapDump() {
  // The list as it was before the dump's own windows were allocated.
  std::vector<BlockInfo> list = trackedBlocks();
  Window* w = nullptr;
  if (openInfoWindow(&w, " Dump allocated Memory Blocks ") != 0) return;
  int lastRow = w->height - 4;  // the next line must stay above the third row from the bottom
  int row = 1;
  for (const BlockInfo& b : list) {
    if (row > lastRow) {
      showHint(1, "%s", ANY_KEY_TEXT);
      clearWindow(w, U' ');
      row = 1;
    }
    char line[128];
    std::snprintf(line, sizeof line, "\t%s block at %p of size %6zu Bytes\t\n", "USED", b.address, b.size);
    printText(1, row, line, w->width - 2, PRINT_NO_WRAP);
    ++row;
    KeyCode key = showHint(1, " ^Dump Memory");
    if (key == KEY_ESC) break;
    if ((key == 'd' || key == 'D') && stillTracked(b.address)) hexDump(b.address, b.size, " Heapdump ");
  }
  showHint(1, "Heapdump Ende");
  closeWindow(w);
  trimHeap();
}

std::string screenshotName(int counter) {
  char name[32];
  std::snprintf(name, sizeof name, "__kx_%02d.pic", counter);
  return name;
}

int screenshot() {
  std::string name = screenshotName(g_screenshotCounter);
  UniqueFd fd(fileSystem().openAt(AT_CWD, name, OPEN_WRITE | OPEN_CREATE | OPEN_TRUNCATE, 0644));
  if (!fd.valid()) return fd.get();
  const Cell* screen = screenBuffer();
  std::string text;
  for (int r = 0; r < screenRows; ++r) {
    for (int c = 0; c < screenCols; ++c) {
      char32_t ch = screen[r * screenCols + c].ch;
      if (ch != WIDE_CONTINUATION) appendUtf8(text, ch);
    }
    text += '\n';
  }
  size_t done = 0;
  while (done < text.size()) {
    int64_t n = fileSystem().write(fd.get(), text.data() + done, text.size() - done);
    if (n <= 0) return n < 0 ? static_cast<int>(n) : -EIO;
    done += static_cast<size_t>(n);
  }
  ++g_screenshotCounter;
  return 0;
}

int screenshotCounter() {
  return g_screenshotCounter;
}
void resetScreenshotCounterForTesting() {
  g_screenshotCounter = 0;
}

long parseMemAvailable(std::string_view meminfo) {
  static constexpr std::string_view kKey = "MemAvailable:";
  size_t at = meminfo.find(kKey);
  if (at == std::string_view::npos) return 0;
  size_t pos = at + kKey.size();
  while (pos < meminfo.size() && meminfo[pos] == ' ') ++pos;
  long kib = 0;
  bool any = false;
  while (pos < meminfo.size() && meminfo[pos] >= '0' && meminfo[pos] <= '9') {
    kib = kib * 10 + (meminfo[pos++] - '0');
    any = true;
  }
  return any ? kib * 1024 : 0;
}

long freeMemory() {
  if (const auto& own = buildFlavour().freeMemory) return own();
  UniqueFd fd(fileSystem().openAt(AT_CWD, "/proc/meminfo", OPEN_READ));
  if (!fd.valid()) return 0;
  std::string text;
  char buf[4096];
  int64_t n;
  while ((n = fileSystem().read(fd.get(), buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  return parseMemAvailable(text);
}

}  // namespace kx
