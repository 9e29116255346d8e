// The viewer on a 1 GiB text file beside a 1 KiB one: a key (End, PgDn,
// Down) to the settled screen, that is the move, the formatting of the
// page, its cells and the renderer's bytes for the terminal. Counters give
// the bytes sent per key and the resident memory the view adds.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/posix/renderer.h"
#include "platform/unicode.h"
#include "view/v_allg_state.h"

namespace kx {
namespace {

constexpr int kCols = 80;
constexpr int kRows = 25;

// A text file of about `bytes` bytes of numbered lines of varying length,
// made once per run.
std::string textFile(uint64_t bytes) {
  return bench::numberedTextFile("kx_view_bench_", bytes, ": ");
}

long residentKiB() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  long pages = 0, resident = 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The full-screen view's picture: menu row, text rows, status row, put
// through the renderer as one show of the text and one of the status.
struct ViewScreen {
  ViewBuffer buffer;
  ViewSettings settings;
  std::unique_ptr<ViewState> view;
  std::vector<ViewRow> rows;
  std::vector<Cell> cells = std::vector<Cell>(kCols * kRows);
  Renderer renderer{kCols, kRows};
  uint64_t bytesSent = 0;

  explicit ViewScreen(const std::string& path) {
    if (buffer.open(path) != 0) return;
    view = std::make_unique<ViewState>(buffer, settings, kRows - 2, kCols, false);
    view->home();
    settle();
  }
  void settle() {
    view->format(rows);
    paintRows(cells.data() + kCols, kCols, kCols, kRows - 2, 0x1E, rows, view->columnOffset());
    char status[128];
    std::snprintf(status, sizeof status, "%-30s Delta %6" PRIu64 " Size %6" PRIu64, "datei.txt",
                  view->topOffset(), buffer.fileSize());
    for (int c = 0; c < kCols; ++c)
      cells[(kRows - 1) * kCols + c] =
          Cell{c < static_cast<int>(std::strlen(status)) ? char32_t(status[c]) : U' ', 0x30};
    bytesSent += renderer.render(cells.data(), kCols, (kRows - 2) * kCols).size();
    bytesSent += renderer.render(cells.data(), (kRows - 1) * kCols, kCols).size();
  }
};

void keyToScreen(benchmark::State& state, uint64_t fileBytes, void (*key)(ViewState&)) {
  ViewScreen screen(textFile(fileBytes));
  if (!screen.view) {
    state.SkipWithError("cannot open the test file");
    return;
  }
  long before = residentKiB();
  screen.bytesSent = 0;
  int64_t keys = 0;
  for (auto _ : state) {
    key(*screen.view);
    screen.settle();
    ++keys;
  }
  state.counters["bytes_per_key"] = static_cast<double>(screen.bytesSent) / static_cast<double>(keys);
  state.counters["rss_growth_KiB"] = static_cast<double>(residentKiB() - before);
}

// End, then Home outside the timing, so every End reads the file's tail.
void endKey(benchmark::State& state, uint64_t fileBytes) {
  ViewScreen screen(textFile(fileBytes));
  if (!screen.view) {
    state.SkipWithError("cannot open the test file");
    return;
  }
  for (auto _ : state) {
    screen.view->end();
    screen.settle();
    state.PauseTiming();
    screen.view->home();
    screen.settle();
    state.ResumeTiming();
  }
}

void BM_ViewEnd1GiB(benchmark::State& state) {
  endKey(state, 1ull << 30);
}
void BM_ViewEnd1KiB(benchmark::State& state) {
  endKey(state, 1024);
}
void BM_ViewPgDn1GiB(benchmark::State& state) {
  keyToScreen(state, 1ull << 30, [](ViewState& v) { v.pageDown(); });
}
void BM_ViewPgDn1KiB(benchmark::State& state) {
  // A short file runs out of pages at once: PgDn and Home by turns.
  keyToScreen(state, 1024, [](ViewState& v) {
    if (v.topOffset() >= v.buffer().fileSize()) v.home();
    v.pageDown();
  });
}
void BM_ViewDown1GiB(benchmark::State& state) {
  keyToScreen(state, 1ull << 30, [](ViewState& v) { v.down(); });
}

// Memory of a view of the 1 GiB file after End and 100 PgUp: the heap it
// holds and the resident pages it adds to the process.
void BM_ViewResident1GiB(benchmark::State& state) {
  std::string path = textFile(1ull << 30);
  long rssGrowth = 0;
  size_t heapGrowth = 0;
  for (auto _ : state) {
    malloc_trim(0);
    long rssBefore = residentKiB();
    size_t heapBefore = mallinfo2().uordblks;
    {
      ViewScreen screen(path);
      screen.view->end();
      screen.settle();
      for (int i = 0; i < 100; ++i) screen.view->pageUp();
      screen.settle();
      rssGrowth = residentKiB() - rssBefore;
      heapGrowth = mallinfo2().uordblks - heapBefore;
      benchmark::DoNotOptimize(screen.rows.data());
    }
  }
  state.counters["rss_growth_KiB"] = static_cast<double>(rssGrowth);
  state.counters["heap_growth_KiB"] = static_cast<double>(heapGrowth) / 1024.0;
}

BENCHMARK(BM_ViewEnd1GiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewEnd1KiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewPgDn1GiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewPgDn1KiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewDown1GiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewResident1GiB)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace kx
