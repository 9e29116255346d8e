// The command loop's cost per key: terminal bytes for a cursor move inside
// the page and for a page scroll, and the time from PGDN to a settled
// screen in a list of 100 and of 1,000,000 entries.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "config/w_setup.h"
#include "panels/w_sellst.h"
#include "platform/posix/renderer.h"
#include "platform/testing/memory_console.h"
#include "shell/w_select.h"
#include "tui/w_inter.h"
#include "tui/w_screen.h"

namespace kx {
namespace {

using CountingConsole = bench::RenderingConsole;

// A found-files list: global lists are shown as they are, without reading
// a directory, so the list can be as long as the benchmark needs.
struct SyntheticList {
  Panel panel;
  explicit SyntheticList(int count) {
    panel.displayFlags = DISPLAY_SHORT | DISPLAY_GLOBAL_LIST;
    panel.caseFlag = 1;
    panel.path = "/bench";
    panel.dirRecords = newDirRecord("/bench", 0);
    FileNode* last = nullptr;
    for (int i = 0; i < count; ++i) {
      FileNode* node = newNodeInDir(panel.dirRecords);
      node->entry = newEntry();
      char name[16];
      std::snprintf(name, sizeof name, "f%07d", i);
      setEntryName(node->entry, name);
      linkAfter(panel.list, last, node);
      last = node;
    }
    panel.entryCount = count;
  }
  ~SyntheticList() {
    clearList(panel.list, panel);
    freeDirRecords(panel.dirRecords);
  }
};

struct Measure {
  size_t bytes = 0;
  double seconds = 0;
  int cycles = 0;
};

// Runs a loop over the list with the keys given and measures every cycle
// after the first `skip` ones (the first draws the whole screen).
Measure runKeys(CountingConsole& con, Panel& panel, std::initializer_list<KeyCode> keys, int skip) {
  Measure m;
  int cycle = 0;
  size_t lastBytes = 0;
  auto lastTime = std::chrono::steady_clock::now();
  loopServices().beforeKey = [&](const Panel&, const FileNode*) {
    auto now = std::chrono::steady_clock::now();
    if (cycle > skip) {
      m.bytes += con.bytes - lastBytes;
      m.seconds += std::chrono::duration<double>(now - lastTime).count();
      ++m.cycles;
    }
    ++cycle;
    lastBytes = con.bytes;
    lastTime = std::chrono::steady_clock::now();
  };
  con.pushKeys(keys);
  con.pushKey(KEY_ESC);
  commandLoop(15, "*.*", panel.list, panel);
  return m;
}

struct Screen {
  CountingConsole con;
  Screen() {
    setConsole(&con);
    resetScreenForTesting();
    initScreen(1);
    resetInput();
    resetLoopForTesting();
    gSetup = SetupData{};
    gSetup.userLevel = LEVEL_PROFESSIONAL;
    loopServices().menuBar = [](KeyCode key) { return key; };
  }
  ~Screen() {
    resetLoopForTesting();
    resetScreenForTesting();
    setConsole(nullptr);
  }
};

void BM_DownInsidePage(benchmark::State& state) {
  Screen screen;
  SyntheticList list(100);
  Measure total;
  for (auto _ : state) {
    Measure m = runKeys(screen.con, list.panel, {DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN}, 1);
    total.bytes += m.bytes;
    total.cycles += m.cycles;
  }
  state.counters["bytes_per_key"] = double(total.bytes) / total.cycles;
}
BENCHMARK(BM_DownInsidePage);

void BM_PageScroll(benchmark::State& state) {
  Screen screen;
  SyntheticList list(1000);
  Measure total;
  for (auto _ : state) {
    // Three PGDN reach the last column; from there every PGDN scrolls.
    Measure m = runKeys(screen.con, list.panel, {PGDN, PGDN, PGDN, PGDN, PGDN, PGDN, PGDN, PGDN, PGDN}, 4);
    total.bytes += m.bytes;
    total.cycles += m.cycles;
  }
  state.counters["bytes_per_key"] = double(total.bytes) / total.cycles;
}
BENCHMARK(BM_PageScroll);

// PGDN in the last column scrolls the page by a column: the work is the
// same in a short and in a long list, unless something walks the list.
void BM_PageDown(benchmark::State& state) {
  Screen screen;
  SyntheticList list(int(state.range(0)));
  struct Step {
    std::chrono::steady_clock::time_point at;
    int index;
    int columnStart;
  };
  std::vector<Step> steps;
  loopServices().beforeKey = [&](const Panel& p, const FileNode*) {
    steps.push_back(Step{std::chrono::steady_clock::now(), p.cursorIndex, p.columnStart});
  };
  const std::initializer_list<KeyCode> keys = {PGDN, PGDN, PGDN, PGDN, PGDN, HOME,
                                               PGDN, PGDN, PGDN, PGDN, PGDN};
  for (auto _ : state) {
    steps.clear();
    screen.con.pushKeys(keys);
    screen.con.pushKey(KEY_ESC);
    commandLoop(15, "*.*", list.panel.list, list.panel);
    double seconds = 0;
    int scrolls = 0;
    for (size_t i = 0; i + 1 < steps.size() && i < keys.size(); ++i) {
      bool scrolled = keys.begin()[i] == PGDN && steps[i].columnStart == 46 &&
                      steps[i + 1].columnStart == 46 && steps[i + 1].index - steps[i].index == 18;
      if (!scrolled) continue;
      seconds += std::chrono::duration<double>(steps[i + 1].at - steps[i].at).count();
      ++scrolls;
    }
    state.SetIterationTime(scrolls ? seconds / scrolls : 0);
  }
}
BENCHMARK(BM_PageDown)
    ->Arg(100)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kx
