// Cost of the window layer: terminal bytes for opening and closing a framed
// window over a full screen (through the real renderer), and the time to
// open and close many windows on the in-memory console.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_support.h"
#include "platform/posix/renderer.h"
#include "platform/testing/memory_console.h"
#include "tui/w_allg.h"
#include "tui/w_screen.h"

namespace kx {
namespace {

using bench::RenderingConsole;

// Installs the console before the screen is reset and initialised. setConsole gets only a raw
// pointer, so the caller must keep the returned object alive until stopScreen has run.
template <typename ConsoleType>
std::unique_ptr<ConsoleType> startScreen() {
  auto con = std::make_unique<ConsoleType>(80, 25);
  setConsole(con.get());
  resetScreenForTesting();
  initScreen(1);
  return con;
}

// Call this while the console object still exists; it detaches the pointer before the caller's
// unique_ptr destroys the console.
void stopScreen() {
  resetScreenForTesting();
  setConsole(nullptr);
}

constexpr uint32_t kFramed = WIN_DOUBLE | WIN_SHADOW | WIN_CLEAR;

void BM_TerminalBytesOpenCloseFramedWindow(benchmark::State& state) {
  auto con = startScreen<RenderingConsole>();
  Window* background = nullptr;
  openBackground(&background);
  size_t openBytes = 0;
  size_t closeBytes = 0;
  for (auto _ : state) {
    Window* w = nullptr;
    // con->bytes is a running total, so each cost is a difference between two readings. Later
    // passes overwrite the results, and the counters show the last pass.
    size_t start = con->bytes;
    openWindow(&w, 11, 6, 60, 15, colorSlots[COLOR_MAIN], colorSlots[COLOR_MAIN_FRAME], kFramed, " Fenster ");
    openBytes = con->bytes - start;
    start = con->bytes;
    closeWindow(w);
    closeBytes = con->bytes - start;
  }
  state.counters["open_bytes"] = static_cast<double>(openBytes);
  state.counters["close_bytes"] = static_cast<double>(closeBytes);
  closeWindow(background);
  stopScreen();
}
BENCHMARK(BM_TerminalBytesOpenCloseFramedWindow);

void BM_OpenClose10000Windows(benchmark::State& state) {
  auto con = startScreen<MemoryConsole>();
  Window* background = nullptr;
  openBackground(&background);
  for (auto _ : state) {
    // One iteration covers 10,000 pairs, so 1 ms reported means 100 ns per open and close.
    for (int i = 0; i < 10000; ++i) {
      Window* w = nullptr;
      // The position cycles through 20 places: i = 25 gives 6 and 6, the same as i = 5. w starts
      // as null each time, so every pass opens a new window.
      openWindow(&w, 1 + i % 20, 1 + i % 10, 60, 15, 0x17, 0x1E, kFramed, " Fenster ");
      closeWindow(w);
    }
  }
  closeWindow(background);
  stopScreen();
}
BENCHMARK(BM_OpenClose10000Windows)->Unit(benchmark::kMillisecond);

void BM_ReshowHiddenWindow10000(benchmark::State& state) {
  auto con = startScreen<MemoryConsole>();
  Window* w = nullptr;
  openWindow(&w, 11, 6, 60, 15, 0x17, 0x1E, kFramed, " Fenster ");
  // Hidden once before the loop, so each timed openWindow receives the existing window in w and
  // not a null pointer.
  hideWindow(w);
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) {
      openWindow(&w, 11, 6, 60, 15, 0x17, 0x1E, kFramed, " Fenster ");
      hideWindow(w);
    }
  }
  // The loop leaves the window hidden, so its record is freed here without a closeWindow call.
  freeWindowRecord(w);
  stopScreen();
}
BENCHMARK(BM_ReshowHiddenWindow10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kx
