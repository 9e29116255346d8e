// Running programs: a trivial command from start to the screen given
// back, and the throughput of captured output drawn into a window.
#include <benchmark/benchmark.h>

#include <memory>

#include "commands/w_system.h"
#include "platform/testing/memory_console.h"
#include "tui/w_screen.h"

namespace {

// A benchmark holds one Screen for its whole run. The console is installed before initScreen and
// the window opened last; the destructor goes the other way, closing the window while the console
// is still installed. setConsole(nullptr) comes before the unique_ptr member frees the console, so
// no pointer to a destroyed console stays behind.
struct Screen {
  Screen() : console(std::make_unique<kx::MemoryConsole>(80, 25)) {
    kx::setConsole(console.get());
    kx::resetScreenForTesting();
    kx::initScreen(1);
    kx::openWindow(&window, 1, 1, 80, 24, 0x07, 0x07, kx::WIN_CLEAR, nullptr);
  }
  ~Screen() {
    kx::closeWindowSlot(&window);
    kx::resetScreenForTesting();
    kx::setConsole(nullptr);
  }
  std::unique_ptr<kx::MemoryConsole> console;
  kx::Window* window = nullptr;
};

void BM_RunTrueCaptured(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) kx::runCaptured("true", true, false);
}
BENCHMARK(BM_RunTrueCaptured)->Unit(benchmark::kMillisecond);

void BM_RunTrueOnConsole(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) kx::runOnConsole("true", true, false, false);
}
BENCHMARK(BM_RunTrueOnConsole)->Unit(benchmark::kMillisecond);

void BM_CapturedOutput10MB(benchmark::State& state) {
  Screen screen;
  // The doubled backslash reaches tr as \0, the zero byte.
  for (auto _ : state)
    kx::runCaptured("head -c 10000000 /dev/zero | tr '\\0' 'a' | fold -w 79", false, false);
  // fold adds a newline after 79 characters, so 10,000,000 bytes grow to about 10,126,582.
  // Multiplying before dividing keeps the integer rounding to a single step at the end.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 10000000 * 80 / 79);
}
BENCHMARK(BM_CapturedOutput10MB)->Unit(benchmark::kMillisecond);

}  // namespace
