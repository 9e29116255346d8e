// Reading and sorting large directories into a panel, against `ls -lU` on
// the same directory. The fixtures (directories of 10,000, 100,000 and
// 1,000,000 empty files with mixed names, sizes and times) are made on
// first use under $KX_BENCH_DIR or the temporary directory and kept for
// later runs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "config/w_setup.h"
#include "panels/w_selbas.h"
#include "panels/w_sellst.h"
#include "platform/drives.h"
#include "tui/w_inter.h"

namespace {

// A benchmark that could not change into its directory would measure
// another one: it stops instead.
void enter(const std::string& dir) {
  if (kx::changeDirectory(dir) == 0) return;
  std::fprintf(stderr, "cannot enter %s\n", dir.c_str());
  std::exit(1);
}

std::string fixtureRoot() {
  const char* env = std::getenv("KX_BENCH_DIR");
  return env && *env ? env : std::filesystem::temp_directory_path().string() + "/kx_bench_fixtures";
}

// A directory of count files; made once, recognised by its marker file.
std::string fixture(int count) {
  std::string dir = fixtureRoot() + "/d" + std::to_string(count);
  std::string marker = dir + "/.complete";
  if (::access(marker.c_str(), F_OK) == 0) return dir;
  std::filesystem::create_directories(dir);
  std::mt19937 rng(count);
  static const char* const extensions[] = {".c", ".h", ".txt", "", ".tar.gz", ".o", ".Makefile"};
  for (int i = 0; i < count; ++i) {
    char name[96];
    std::snprintf(name, sizeof name, "%s/file_%08x_%d%s", dir.c_str(), static_cast<unsigned>(rng()), i,
                  extensions[rng() % std::size(extensions)]);
    int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) continue;
    if (rng() % 4 == 0) (void)::ftruncate(fd, static_cast<off_t>(rng() % 100000));
    struct timespec times[2] = {{static_cast<time_t>(1500000000 + rng() % 200000000), 0}, {0, UTIME_OMIT}};
    times[1] = times[0];
    ::futimens(fd, times);
    ::close(fd);
  }
  for (int i = 0; i < count / 1000; ++i)
    std::filesystem::create_directories(dir + "/sub" + std::to_string(i));
  int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT, 0644);
  if (fd >= 0) ::close(fd);
  return dir;
}

size_t namesBytes(const kx::FileList& list) {
  size_t total = 0;
  for (const kx::FileNode* n = list.first; n; n = n->next) total += std::strlen(n->entry->name) + 1;
  return total;
}

void readInto(benchmark::State& state, int count, int sortOrder) {
  std::string dir = fixture(count);
  std::string start = kx::currentDirectory();
  enter(dir);
  kx::gSetup.sortOrder = static_cast<uint16_t>(sortOrder);
  kx::gSetup.userLevel = kx::LEVEL_ADVANCED;
  kx::Panel panel;
  double perEntry = 0;
  for (auto _ : state) {
    state.PauseTiming();
    kx::clearList(panel.list, panel);
    malloc_trim(0);
    size_t before = mallinfo2().uordblks;
    state.ResumeTiming();
    kx::readDirectory(panel.list, "*.*", panel, kx::listSettingsOf(kx::gSetup, kx::keyEmulation));
    state.PauseTiming();
    size_t after = mallinfo2().uordblks;
    perEntry = (static_cast<double>(after - before) - static_cast<double>(namesBytes(panel.list))) /
               static_cast<double>(panel.entryCount);
    state.ResumeTiming();
  }
  state.counters["entries"] = static_cast<double>(panel.entryCount);
  state.counters["heap_bytes_per_entry_beyond_names"] = perEntry;
  kx::clearList(panel.list, panel);
  enter(start);
}

void BM_ReadDirectory(benchmark::State& state) {
  readInto(state, static_cast<int>(state.range(0)), 0);
}
BENCHMARK(BM_ReadDirectory)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A directory of a real system: /usr/bin (links among the programs).
void BM_ReadUsrBin(benchmark::State& state) {
  std::string start = kx::currentDirectory();
  enter("/usr/bin");
  kx::gSetup.userLevel = kx::LEVEL_ADVANCED;
  kx::Panel panel, second;
  for (auto _ : state) {
    kx::readDirectory(panel.list, "*.*", panel, kx::listSettingsOf(kx::gSetup, kx::keyEmulation));
    kx::shareReading(second.list, second, panel.list, panel);
  }
  state.counters["entries"] = static_cast<double>(panel.entryCount);
  kx::clearList(panel.list, panel);
  kx::clearList(second.list, second);
  enter(start);
}
BENCHMARK(BM_ReadUsrBin)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadDirectorySortOrder(benchmark::State& state) {
  readInto(state, 100000, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_ReadDirectorySortOrder)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sorting a shown list again (all six orders) at 100,000 and 1,000,000
// entries.
void BM_Resort(benchmark::State& state) {
  std::string dir = fixture(static_cast<int>(state.range(1)));
  std::string start = kx::currentDirectory();
  enter(dir);
  kx::gSetup.sortOrder = 5;
  kx::Panel panel;
  kx::readDirectory(panel.list, "*.*", panel, kx::listSettingsOf(kx::gSetup, kx::keyEmulation));
  for (auto _ : state) {
    state.PauseTiming();
    kx::resort(panel.list, 5 - static_cast<int>(state.range(0)) % 5);  // start from another order
    state.ResumeTiming();
    kx::resort(panel.list, static_cast<int>(state.range(0)));
  }
  kx::clearList(panel.list, panel);
  enter(start);
}
BENCHMARK(BM_Resort)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {100000, 1000000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The second panel of the same directory: a copy of the first one's
// reading, and clearing both (as at the end of the program).
void BM_CopyAndClear(benchmark::State& state) {
  std::string dir = fixture(static_cast<int>(state.range(0)));
  std::string start = kx::currentDirectory();
  enter(dir);
  kx::gSetup.sortOrder = 0;
  kx::Panel first, second;
  kx::readDirectory(first.list, "*.*", first, kx::listSettingsOf(kx::gSetup, kx::keyEmulation));
  double copyMs = 0, clearMs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    kx::copyReading(second.list, second, first.list, first);
    auto t1 = std::chrono::steady_clock::now();
    kx::clearList(second.list, second);
    auto t2 = std::chrono::steady_clock::now();
    copyMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
    clearMs = std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
  state.counters["copy_ms"] = copyMs;
  state.counters["clear_ms"] = clearMs;
  kx::clearList(first.list, first);
  enter(start);
}
BENCHMARK(BM_CopyAndClear)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The second panel sharing the first one's reading, and the first command
// that changes it: the other panel takes nodes of its own.
void BM_ShareThenTakeOwnNodes(benchmark::State& state) {
  std::string dir = fixture(static_cast<int>(state.range(0)));
  std::string start = kx::currentDirectory();
  enter(dir);
  kx::gSetup.sortOrder = 0;
  kx::Panel first, second;
  kx::readDirectory(first.list, "*.*", first, kx::listSettingsOf(kx::gSetup, kx::keyEmulation));
  for (auto _ : state) {
    kx::shareReading(second.list, second, first.list, first);
    second.cursor = kx::nodeAt(second.list, 5);
    kx::takeOwnNodes(second);
    benchmark::DoNotOptimize(second.cursor);
    state.PauseTiming();
    kx::clearList(second.list, second);
    state.ResumeTiming();
  }
  kx::clearList(first.list, first);
  enter(start);
}
BENCHMARK(BM_ShareThenTakeOwnNodes)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The n-th entry, the last one and a walk over the whole list (what a
// quick search that finds nothing costs at least).
void BM_IndexAndWalk(benchmark::State& state) {
  std::string dir = fixture(1000000);
  std::string start = kx::currentDirectory();
  enter(dir);
  kx::Panel panel;
  kx::readDirectory(panel.list, "*.*", panel, kx::listSettingsOf(kx::gSetup, kx::keyEmulation));
  size_t names = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(kx::lastNode(panel.list));
    benchmark::DoNotOptimize(kx::nodeAt(panel.list, kx::listLength(panel.list) / 2));
    for (const kx::FileNode* n = panel.list.first; n; n = n->next) names += n->entry->name[0] == 'x';
  }
  benchmark::DoNotOptimize(names);
  kx::clearList(panel.list, panel);
  enter(start);
}
BENCHMARK(BM_IndexAndWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peak memory of a reading: a fresh copy of this program (started with
// KX_PEAK_DIR set, before the benchmarks run) reads the directory once and
// reports its peak resident size; less that of a copy that reads nothing,
// that is what the reading cost.
struct PeakChild {
  PeakChild() {
    const char* dir = std::getenv("KX_PEAK_DIR");
    if (!dir) return;
    double names = 0, entries = 0;
    if (std::getenv("KX_PEAK_READ")) {
      enter(dir);
      kx::gSetup.userLevel = kx::LEVEL_ADVANCED;
      kx::Panel panel, second;
      kx::readDirectory(panel.list, "*.*", panel, kx::listSettingsOf(kx::gSetup, kx::keyEmulation));
      // Both panels of the two-list layout on the same directory: sharing
      // the reading as at the start, or once one has nodes of its own.
      if (std::getenv("KX_PEAK_BOTH")) kx::shareReading(second.list, second, panel.list, panel);
      if (std::getenv("KX_PEAK_BOTH_OWN")) kx::takeOwnNodes(second);
      names = static_cast<double>(namesBytes(panel.list));
      entries = static_cast<double>(panel.entryCount);
    }
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("%.0f %.0f %ld\n", names, entries, usage.ru_maxrss);
    std::fflush(stdout);
    ::_exit(0);
  }
} peakChild;

long childPeakKiB(const std::string& dir, bool read, int panels, size_t& names, double& entries) {
  std::string command = "KX_PEAK_DIR='" + dir + "' " + (read ? "KX_PEAK_READ=1 " : "") +
                        (panels > 0 ? "KX_PEAK_BOTH=1 " : "") + (panels > 1 ? "KX_PEAK_BOTH_OWN=1 " : "") +
                        "/proc/" + std::to_string(::getpid()) + "/exe";
  FILE* child = ::popen(command.c_str(), "r");
  if (!child) return -1;
  double n = 0;
  long peak = -1;
  if (std::fscanf(child, "%lf %lf %ld", &n, &entries, &peak) != 3) peak = -1;
  ::pclose(child);
  names = static_cast<size_t>(n);
  return peak;
}

void BM_PeakMemory(benchmark::State& state) {
  std::string dir = fixture(static_cast<int>(state.range(0)));
  double perEntry = 0, entries = 0;
  for (auto _ : state) {
    size_t names = 0;
    double none = 0;
    long base = childPeakKiB(dir, false, 0, names, none);
    long peak = childPeakKiB(dir, true, static_cast<int>(state.range(1)), names, entries);
    perEntry = (static_cast<double>(peak - base) * 1024.0 - static_cast<double>(names)) / entries;
  }
  state.counters["peak_bytes_per_entry_beyond_names"] = perEntry;
  state.counters["entries"] = entries;
}
// Second argument: 0 one panel; 1 both panels of the two-list layout
// sharing the reading (the start); 2 both, each with nodes of its own.
BENCHMARK(BM_PeakMemory)
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The yardstick: `ls -lU` listing the same directory (output discarded).
void BM_LsLU(benchmark::State& state) {
  std::string dir = fixture(static_cast<int>(state.range(0)));
  std::string command = "ls -lU '" + dir + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("ls failed");
  }
}
BENCHMARK(BM_LsLU)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
