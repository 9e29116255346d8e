// The text search against grep: a word that does not occur in a 1 GiB text
// file (with and without regard to case, against `grep -c` and `grep -ci`),
// and the recursive text search over a tree of 100,000 files against
// `grep -rl`. The fixtures are made on first use under $KX_BENCH_DIR or the
// temporary directory and kept for later runs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "config/w_setup.h"
#include "fileops/w_grep.h"
#include "panels/w_sellst.h"
#include "tui/dialogs.h"
#include "tui/w_inter.h"

namespace {

// The word has to be absent from the fixtures, so that each search reads to the end of the data.
// No vocabulary word in textChunk contains even "zy", and none starts with y, so the places where
// chunks are cut and joined cannot form it either.
constexpr const char* kMissing = "zyxwvutsr";

// An empty KX_BENCH_DIR counts as unset. A set one is used as it stands, without the
// kx_bench_fixtures folder.
std::string fixtureRoot() {
  const char* env = std::getenv("KX_BENCH_DIR");
  return env && *env ? env : std::filesystem::temp_directory_path().string() + "/kx_bench_fixtures";
}

// Lines of words from a small vocabulary, in mixed case.
std::string textChunk(size_t bytes, unsigned seed) {
  static const char* const words[] = {"the",     "Datei", "search", "WORD",   "kavorex",  "panel",
                                      "Fenster", "line",  "of",     "TEXT",   "zwischen", "copy",
                                      "und",     "Suche", "binary", "offset", "Grüße",    "tree"};
  // The standard fixes the output of mt19937, so the same seed gives the same text in every run.
  std::mt19937 rng(seed);
  std::string out;
  out.reserve(bytes + 100);
  while (out.size() < bytes) {
    // 4 to 13 words a line.
    int n = 4 + static_cast<int>(rng() % 10);
    for (int i = 0; i < n; ++i) {
      out += words[rng() % (sizeof words / sizeof *words)];
      out += i + 1 < n ? ' ' : '\n';
    }
  }
  // The last line overshoots, so the text is cut to the exact size, possibly inside a word.
  // bigFile relies on that size.
  out.resize(bytes);
  return out;
}

const std::string& bigFile() {
  static const std::string path = [] {
    std::string dir = fixtureRoot();
    std::filesystem::create_directories(dir);
    std::string file = dir + "/text1g.txt";
    std::error_code ec;
    // For a missing file file_size returns the largest value and sets ec, so a missing or partly
    // written file fails the comparison and is written again.
    if (std::filesystem::file_size(file, ec) == (1ull << 30)) return file;
    std::string chunk = textChunk(8u << 20, 1);
    FILE* f = std::fopen(file.c_str(), "wb");
    // 128 chunks of 8 MiB make exactly the 1 GiB tested above.
    for (int i = 0; f && i < 128; ++i) std::fwrite(chunk.data(), 1, chunk.size(), f);
    if (f) std::fclose(f);
    return file;
  }();
  return path;
}

const std::string& bigTree() {
  static const std::string path = [] {
    std::string dir = fixtureRoot() + "/tree100k";
    std::string marker = dir + "/.complete";
    if (::access(marker.c_str(), F_OK) == 0) return dir;
    std::string chunk = textChunk(1 << 20, 2);
    std::mt19937 rng(3);
    for (int d = 0; d < 100; ++d) {
      // Ten folders with ten subfolders each: d = 37 gives d3/s37. With 1000 files in each, that
      // is 100,000.
      std::string sub = dir + "/d" + std::to_string(d / 10) + "/s" + std::to_string(d);
      std::filesystem::create_directories(sub);
      for (int i = 0; i < 1000; ++i) {
        size_t size = 200 + rng() % 2000;
        // Sizes run from 200 to 2199 bytes, and the start is drawn below chunk size minus file
        // size, so the slice stays inside the chunk.
        size_t at = rng() % (chunk.size() - size);
        FILE* f = std::fopen((sub + "/f" + std::to_string(i) + ".txt").c_str(), "wb");
        if (!f) continue;
        std::fwrite(chunk.data() + at, 1, size, f);
        std::fclose(f);
      }
    }
    // Written last: an interrupted build leaves no marker, and the next run makes the tree again.
    FILE* m = std::fopen(marker.c_str(), "w");
    if (m) std::fclose(m);
    return dir;
  }();
  return path;
}

// A display for searches that should find nothing. Should a hit arrive after all, KEY_ESC is the
// answer, and the callers' result checks report it.
class NoHits final : public kx::HitDisplay {
 public:
  kx::KeyCode showHit(const std::string&, std::string_view, bool) override { return kx::KEY_ESC; }
  void showHex(std::string_view) override {}
};

void runCommand(benchmark::State& state, const std::string& command) {
  for (auto _ : state) {
    // Only -1, no process started, counts as an error. grep exits with 1 when nothing matches,
    // which is the expected outcome here.
    if (std::system((command + " >/dev/null 2>&1").c_str()) == -1) state.SkipWithError("no shell");
  }
}

void BM_SearchMissingWord(benchmark::State& state) {
  bool ignoreCase = state.range(0) != 0;
  const std::string& file = bigFile();
  NoHits hits;
  for (auto _ : state) {
    int r = kx::searchTextInFile(file, kMissing, false, ignoreCase, kx::activeDialogs(), hits);
    if (r != kx::GREP_NOT_FOUND) state.SkipWithError("found");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1ll << 30));
}
BENCHMARK(BM_SearchMissingWord)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GrepCount(benchmark::State& state) {
  // Argument 1 gives "grep -ci", 0 gives "grep -c". bigFile() is evaluated before runCommand
  // starts its loop, so making the fixture is not timed.
  runCommand(state, std::string("grep -c") + (state.range(0) ? "i " : " ") + kMissing + " " + bigFile());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1ll << 30));
}
BENCHMARK(BM_GrepCount)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TreeTextSearch(benchmark::State& state) {
  const std::string& root = bigTree();
  NoHits hits;
  for (auto _ : state) {
    kx::TreeSearch search;
    search.settings.text = kMissing;
    search.settings.showHits = false;
    search.dialogs = &kx::activeDialogs();
    search.display = &hits;
    kx::Panel found;
    int n = kx::findFiles(root, "*", kx::treeSearchFilter, &search, found,
                          kx::listSettingsOf(kx::gSetup, kx::keyEmulation));
    // Released before the result is judged, so the list is freed in either case; the freeing is
    // part of the measured time.
    kx::clearList(found.list, found);
    if (n != 0) state.SkipWithError("found");
  }
}
BENCHMARK(BM_TreeTextSearch)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GrepRecursive(benchmark::State& state) {
  runCommand(state, std::string("grep -rl ") + kMissing + " " + bigTree());
}
BENCHMARK(BM_GrepRecursive)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
