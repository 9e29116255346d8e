// Copying against cp in the same run, in alternating rounds: one 1 GiB
// file and a tree of 10,000 files of 4 KiB, and the bytes per second the
// progress window sends to the terminal while the large file is copied. The files live in
// KX_BENCH_DIR (default: the temporary directory).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "config/w_setup.h"
#include "fileops/w_copy.h"
#include "fileops/w_dosub.h"
#include "platform/console.h"
#include "platform/posix/renderer.h"
#include "platform/testing/memory_console.h"
#include "tui/dialogs.h"
#include "tui/w_screen.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

using CountingConsole = bench::RenderingConsole;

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

void removeQuietly(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
}

// The processor time of this process and of its waited-for children.
double cpuSeconds(int who) {
  struct rusage u {};
  ::getrusage(who, &u);
  auto sec = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return sec(u.ru_utime) + sec(u.ru_stime);
}

double secondsOf(const std::function<bool()>& copy, bool& ok, int who, double& cpu) {
  ::sync();
  double cpuStart = cpuSeconds(who);
  auto start = std::chrono::steady_clock::now();
  ok = copy() && ok;
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  cpu = cpuSeconds(who) - cpuStart;
  return wall;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool runCommand(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

// Rounds of kx2 and the peer one after the other, the order swapped every
// round, so that both meet the same load and page cache; the counters are
// the medians of the rounds and of their ratios. The time the benchmark
// library measures is that of the whole round.
struct Rounds {
  std::vector<double> ours, peer, ratio, oursCpu, peerCpu;
  void add(double a, double b, double aCpu, double bCpu) {
    ours.push_back(a);
    peer.push_back(b);
    ratio.push_back(b > 0 ? a / b : 0);
    oursCpu.push_back(aCpu);
    peerCpu.push_back(bCpu);
  }
  void report(benchmark::State& state) const {
    state.counters["kx2_ms"] = median(ours) * 1000;
    state.counters["peer_ms"] = median(peer) * 1000;
    state.counters["ratio"] = median(ratio);
    state.counters["kx2_cpu_ms"] = median(oursCpu) * 1000;
    state.counters["peer_cpu_ms"] = median(peerCpu) * 1000;
  }
};

void alternate(benchmark::State& state, Rounds& rounds, const std::function<bool()>& ours,
               const std::function<bool()>& peer, const std::function<void()>& clean) {
  bool ok = true;
  for (auto _ : state) {
    clean();
    double a = 0, b = 0, aCpu = 0, bCpu = 0;
    if (rounds.ours.size() % 2 == 0) {
      a = secondsOf(ours, ok, RUSAGE_SELF, aCpu);
      b = secondsOf(peer, ok, RUSAGE_CHILDREN, bCpu);
    } else {
      b = secondsOf(peer, ok, RUSAGE_CHILDREN, bCpu);
      a = secondsOf(ours, ok, RUSAGE_SELF, aCpu);
    }
    rounds.add(a, b, aCpu, bCpu);
    if (std::getenv("KX_BENCH_ROUNDS"))
      std::fprintf(stderr, "round %zu: kx2 %.1f ms, peer %.1f ms\n", rounds.ours.size(), a * 1000, b * 1000);
  }
  clean();
  if (!ok) state.SkipWithError("a copy failed");
  rounds.report(state);
}

// One 1 GiB file against cp; also the bytes per second the progress window
// sends to the terminal while it is copied.
void BM_Copy1GiB(benchmark::State& state) {
  std::string source = bigFile();
  std::string ours = benchDir() + "/big.copy";
  std::string peer = benchDir() + "/big.cp";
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
  removeQuietly(empty + ".copy");
  console.bytes = 0;
  Rounds rounds;
  alternate(
      state, rounds,
      [&] {
        CopyRun run(dialogs, DialogPolicy{});
        return copyFiles(run, source, ours, 0) == COPY_OK;
      },
      [&] { return runCommand("cp '" + source + "' '" + peer + "'"); },
      [&] {
        removeQuietly(ours);
        removeQuietly(peer);
      });
  double seconds = 0;
  for (double t : rounds.ours) seconds += t;
  double copies = static_cast<double>(rounds.ours.size());
  state.counters["window_bytes"] = static_cast<double>(fixed);
  state.counters["terminal_bytes_per_s"] = seconds > 0 ? static_cast<double>(console.bytes) / seconds : 0;
  state.counters["drawing_bytes_per_s"] =
      seconds > 0 ? (static_cast<double>(console.bytes) - copies * static_cast<double>(fixed)) / seconds : 0;
  resetScreenForTesting();
  setConsole(nullptr);
}
BENCHMARK(BM_Copy1GiB)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();

// The tree of 10,000 files through the tree copy (the walker, one copy per
// file, the window kept for the run) against cp -r, and against the cp that
// keeps what this copy keeps (dates and user attributes).
void treeRounds(benchmark::State& state, const std::string& peerOptions, int userLevel) {
  std::string dir = benchDir();
  tree();
  std::string ours = dir + "/tree.copy";
  std::string peer = dir + "/tree.cp";
  std::error_code ec;
  fs::path before = fs::current_path(ec);
  fs::current_path(dir);
  CountingConsole console;
  setConsole(&console);
  initScreen(1);
  ScreenDialogs dialogs;
  Rounds rounds;
  alternate(
      state, rounds,
      [&] {
        DialogPolicy policy;
        policy.userLevel = userLevel;
        CopyRun run(dialogs, policy);
        return copyTree(run, "tree/*.*", "tree.copy/", 0) == COPY_OK && fs::exists(ours + "/tree/d99/f99");
      },
      [&] { return runCommand("cp -r " + peerOptions + " tree tree.cp"); },
      [&] {
        removeQuietly(ours);
        removeQuietly(peer);
      });
  resetScreenForTesting();
  setConsole(nullptr);
  fs::current_path(before, ec);
}

// At the levels above Einsteiger; an Einsteiger's walk also looks at every
// file's stored attributes to pass hidden files over.
void BM_CopyTree10k(benchmark::State& state) {
  treeRounds(state, "", LEVEL_ADVANCED);
}
BENCHMARK(BM_CopyTree10k)->Iterations(11)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyTree10k_beginner(benchmark::State& state) {
  treeRounds(state, "", LEVEL_BEGINNER);
}
BENCHMARK(BM_CopyTree10k_beginner)->Iterations(11)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyTree10k_preserving(benchmark::State& state) {
  treeRounds(state, "--preserve=timestamps,xattr", LEVEL_ADVANCED);
}
BENCHMARK(BM_CopyTree10k_preserving)->Iterations(11)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kx
