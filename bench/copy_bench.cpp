// Copying against cp in the same run: one 1 GiB file and a tree of 10,000
// files of 4 KiB, and the bytes per second the progress window sends to
// the terminal while the large file is copied. The files live in
// KX_BENCH_DIR (default: the temporary directory).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fileops/w_copy.h"
#include "platform/console.h"
#include "platform/posix/renderer.h"
#include "platform/testing/memory_console.h"
#include "tui/dialogs.h"
#include "tui/w_screen.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// An in-memory terminal that counts the bytes the renderer would send for
// every show.
class CountingConsole : public MemoryConsole {
 public:
  CountingConsole() : MemoryConsole(80, 25), renderer_(80, 25) {}
  void show(int offset, int count) override {
    MemoryConsole::show(offset, count);
    bytes += renderer_.render(buffer(), offset, count).size();
  }
  uint64_t bytes = 0;

 private:
  Renderer renderer_;
};

std::string benchDir() {
  const char* d = std::getenv("KX_BENCH_DIR");
  fs::path base = d && *d ? fs::path(d) : fs::temp_directory_path();
  fs::path dir = base / "kx_copy_bench";
  fs::create_directories(dir);
  return dir.string();
}

void writeFile(const std::string& path, size_t size) {
  std::vector<char> block(1 << 20);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + i / 977);
  std::ofstream out(path, std::ios::binary);
  for (size_t done = 0; done < size; done += block.size())
    out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), size - done)));
}

const std::string& bigFile() {
  static std::string path = [] {
    std::string p = benchDir() + "/big";
    if (!fs::exists(p) || fs::file_size(p) != (size_t{1} << 30)) writeFile(p, size_t{1} << 30);
    return p;
  }();
  return path;
}

const std::string& tree() {
  static std::string root = [] {
    std::string r = benchDir() + "/tree";
    if (!fs::exists(r + "/d99/f99")) {
      for (int d = 0; d < 100; ++d) {
        fs::create_directories(r + "/d" + std::to_string(d));
        for (int f = 0; f < 100; ++f)
          writeFile(r + "/d" + std::to_string(d) + "/f" + std::to_string(f), 4096);
      }
    }
    return r;
  }();
  return root;
}

void removeTarget(benchmark::State& state, const std::string& path) {
  state.PauseTiming();
  fs::remove_all(path);
  ::sync();
  state.ResumeTiming();
}

void BM_Copy1GiB_kx2(benchmark::State& state) {
  std::string target = benchDir() + "/big.copy";
  CountingConsole console;
  setConsole(&console);
  initScreen(1);
  ScreenDialogs dialogs;
  // What opening, the first picture and closing the window cost, measured
  // on an empty file: the rest is the drawing while the data moves.
  std::string empty = benchDir() + "/empty";
  writeFile(empty, 0);
  {
    CopyRun run(dialogs, DialogPolicy{});
    (void)copyFiles(run, empty, empty + ".copy", 0);
  }
  uint64_t fixed = console.bytes;
  fs::remove_all(empty + ".copy");
  double seconds = 0;
  uint64_t bytes = 0;
  for (auto _ : state) {
    removeTarget(state, target);
    console.bytes = 0;
    auto start = std::chrono::steady_clock::now();
    CopyRun run(dialogs, DialogPolicy{});
    if (copyFiles(run, bigFile(), target, 0) != COPY_OK) state.SkipWithError("copy failed");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bytes += console.bytes;
  }
  double iterations = static_cast<double>(state.iterations());
  state.counters["window_bytes"] = static_cast<double>(fixed);
  state.counters["terminal_bytes_per_s"] = seconds > 0 ? static_cast<double>(bytes) / seconds : 0;
  state.counters["drawing_bytes_per_s"] =
      seconds > 0 ? (static_cast<double>(bytes) - iterations * static_cast<double>(fixed)) / seconds : 0;
  fs::remove_all(target);
  resetScreenForTesting();
  setConsole(nullptr);
}
BENCHMARK(BM_Copy1GiB_kx2)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Copy1GiB_cp(benchmark::State& state) {
  std::string target = benchDir() + "/big.cp";
  std::string command = "cp '" + bigFile() + "' '" + target + "'";
  for (auto _ : state) {
    removeTarget(state, target);
    if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
  }
  fs::remove_all(target);
}
BENCHMARK(BM_Copy1GiB_cp)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The tree copy as the walker drives it: one copyFiles per directory into
// a directory made for it, the window kept for the whole run.
void BM_CopyTree10k_kx2(benchmark::State& state) {
  std::string target = benchDir() + "/tree.copy";
  CountingConsole console;
  setConsole(&console);
  initScreen(1);
  ScreenDialogs dialogs;
  for (auto _ : state) {
    removeTarget(state, target);
    CopyRun run(dialogs, DialogPolicy{});
    for (int d = 0; d < 100; ++d) {
      std::string name = "/d" + std::to_string(d);
      fs::create_directories(target + name);
      if (copyFiles(run, tree() + name + "/*.*", target + name, COPY_INTO_DIRECTORY | COPY_KEEP_WINDOW) !=
          COPY_OK)
        state.SkipWithError("copy failed");
    }
  }
  fs::remove_all(target);
  resetScreenForTesting();
  setConsole(nullptr);
}
BENCHMARK(BM_CopyTree10k_kx2)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_CopyTree10k_cp(benchmark::State& state) {
  std::string target = benchDir() + "/tree.cp";
  std::string command = "cp -r '" + tree() + "' '" + target + "'";
  for (auto _ : state) {
    removeTarget(state, target);
    if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
  }
  fs::remove_all(target);
}
BENCHMARK(BM_CopyTree10k_cp)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The peer that keeps what a copy of this program keeps: dates and user
// attributes.
void BM_CopyTree10k_cp_preserve(benchmark::State& state) {
  std::string target = benchDir() + "/tree.cpp";
  std::string command = "cp -r --preserve=timestamps,xattr '" + tree() + "' '" + target + "'";
  for (auto _ : state) {
    removeTarget(state, target);
    if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
  }
  fs::remove_all(target);
}
BENCHMARK(BM_CopyTree10k_cp_preserve)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace kx
