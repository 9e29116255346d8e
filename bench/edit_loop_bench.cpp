// The editor's command loop on a 100 MB text file: CTRL_END and CTRL_HOME
// (the last line and the start, each drawn as a full text window) and End
// on the last line, through the in-memory console with the renderer's
// bytes counted. The line number is kept as the cursor moves, so no key
// walks the file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "list/e_list.h"
#include "list/e_save.h"
#include "platform/posix/renderer.h"
#include "platform/testing/memory_console.h"
#include "tui/dialogs.h"
#include "tui/w_screen.h"

namespace kx {
namespace {

// Lets the editor run with nobody at the keyboard: questions are answered Yes at once, inputLine
// returns false, and no message or progress window is drawn, so nothing waits and the console
// counts no bytes for dialogs. runKeys reaches it through BenchFiles, both for reading the file
// and in the command loop.
class SilentDialogs final : public Dialogs {
 public:
  void message(const std::string&) override {}
  void flash(const std::string&, int) override {}
  Answer ask(const std::string&, bool) override { return Answer::Yes; }
  Answer askTitled(const std::string&, const std::string&, bool) override { return Answer::Yes; }
  bool escapePending() override { return false; }
  bool inputLine(const std::string&, std::string&, int) override { return false; }
  std::unique_ptr<ProgressWindow> openProgress(const std::string&, int, int) override { return nullptr; }
  std::unique_ptr<ProgressWindow> openNotice(const std::string&) override { return nullptr; }
  void progressLine(const std::string&) override {}
  void bottomLine(const std::string&) override {}
};

// The editor's way to files, keywords and programs, reduced to fixed answers so that the measured
// loop does no such work. Only the dialogs and the colouring return something the loop can use.
class BenchFiles final : public EditorFiles {
 public:
  EditFile* open(EditFileList&, std::string&) override { return nullptr; }
  EditFile* openRecent(EditFileList&) override { return nullptr; }
  int save(EditFile&, std::string&) override { return 1; }
  int writeBlock(const EditBlock&) override { return 1; }
  void printFile(EditFile&) override {}
  void printBlock(EditFile&) override {}
  bool lookupPosition(EditFile&) override { return false; }
  void recordPosition(const EditFile&) override {}
  void loadKeywords(const EditFile&) override {}
  void colourLine(const EditLine*, std::string_view text, uint8_t base, const EditSearchState&,
                  std::vector<uint8_t>& attrs) override {
    // One attribute per byte of the text, all with the base colour, so the time per key holds no
    // keyword colouring.
    attrs.assign(text.size(), base);
  }
  std::string keywordFile() override { return {}; }
  void runCommand(const std::string&, bool) override {}
  void commandProcessor() override {}
  std::vector<std::string> blankedScreen() override { return {}; }
  Dialogs& dialogs() override { return silent; }
  SilentDialogs silent;
};

// keys: the keys of one round, repeated; the time and bytes are per key.
void runKeys(benchmark::State& state, const std::vector<KeyCode>& keys) {
  // Made on the first call and shared by both benchmarks. The size is 104,857,600 bytes, and the
  // tab in the separator gives lines such as "Zeile 3:", a tab and "xxx".
  static const std::string path = bench::numberedTextFile("kx_edit_bench_", 100ull << 20, ":\t");
  auto con = std::make_unique<bench::RenderingConsole>(80, 25);
  setConsole(con.get());
  resetScreenForTesting();
  initScreen(1);
  BenchFiles io;
  EditSearchState search;
  constexpr int kRounds = 200;
  size_t keysRun = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    // Reading the file and queueing the keys stay outside the measured time. Each iteration starts
    // with a freshly read file.
    state.PauseTiming();
    EditFileList files;
    auto owned = std::make_unique<EditFile>();
    // The list takes over the ownership; the raw pointer stays valid because files lives until the
    // end of the iteration.
    EditFile* file = files.append(std::move(owned));
    if (readEditText(*file, path, io.silent) != 0) {
      state.SkipWithError("the file could not be read");
      break;
    }
    file->name = path;
    // The keys are queued before the loop starts, so it never waits for input. Two keys per round
    // make 400 per iteration, three make 600.
    for (int r = 0; r < kRounds; ++r)
      for (KeyCode k : keys) con->pushKey(k);
    // F3 follows the counted keys. keysRun leaves it out, though its time and bytes fall into the
    // measured part.
    con->pushKey(F3);
    state.ResumeTiming();
    // The console's count runs on from initScreen and earlier iterations; the difference keeps
    // only what this loop sent.
    size_t before = con->bytes;
    runEditLoop(files, file, KEY_NONE, false, io, search);
    bytes += con->bytes - before;
    keysRun += kRounds * keys.size();
  }
  state.SetItemsProcessed(static_cast<int64_t>(keysRun));
  // At least 1 as the divisor: keysRun is still 0 when the first read fails.
  state.counters["bytes_per_key"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(std::max<size_t>(keysRun, 1)));
  // The screen is reset and the console detached before con frees it on return.
  resetScreenForTesting();
  setConsole(nullptr);
}

void BM_EditLastLineAndStart100MB(benchmark::State& state) {
  runKeys(state, {CTRL_END, CTRL_HOME});
}
BENCHMARK(BM_EditLastLineAndStart100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EditEndOnTheLastLine100MB(benchmark::State& state) {
  runKeys(state, {CTRL_END, END, HOME});
}
BENCHMARK(BM_EditEndOnTheLastLine100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kx
