// Listing a ZIP archive of 100,000 members, made with zip on first use,
// beside unzip -l and zipinfo -1 on the same file.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "config/w_setup.h"
#include "panels/w_sellst.h"
#include "tui/dialogs.h"
#include "zipinfo/archive_kinds.h"
#include "zipinfo/zipinfo.h"
#include "zipinfo/zipinfo_panel.h"

namespace {

// All three ways of reading here, the member callback, the panel listing and the external tools,
// work on the one archive this returns. The static local runs the lambda once per process, and the
// file stays in the temporary directory, so a later run finds it and skips the creation. An empty
// string means the creation failed; the benchmarks test for it before their loops and skip.
const std::string& archivePath() {
  static const std::string path = [] {
    std::string dir = (std::filesystem::temp_directory_path() / "kx_bench_zip").string();
    std::string zip = dir + "/many.zip";
    if (!std::filesystem::exists(zip)) {
      // The && chain makes a failure in one of its steps the exit status of the whole command. The
      // format %06g pads to six digits, from src/member000001.txt to src/member100000.txt, and
      // touch leaves the files empty. Running zip inside m stores the names as src/..., with the
      // archive itself outside the tree it packs.
      std::string cmd =
          "mkdir -p '" + dir + "/m' && cd '" + dir +
          "/m' && "
          " mkdir -p src && seq -f 'src/member%06g.txt' 1 100000 | xargs touch && zip -q -r ../many.zip src";
      if (std::system(cmd.c_str()) != 0) return std::string();
    }
    return zip;
  }();
  return path;
}

void BM_ListZip100k(benchmark::State& state) {
  const std::string& zip = archivePath();
  if (zip.empty()) {
    state.SkipWithError("zip is not installed");
    return;
  }
  kx::Dialogs& dialogs = kx::activeDialogs();  // none in use: the silent set
  size_t members = 0;
  for (auto _ : state) {
    // Set back in each round, so the counter shows the members of one listing and not the sum over
    // all rounds.
    members = 0;
    kx::listZipFile(zip, dialogs, [&](const kx::ArchiveMember& m) {
      members += 1;
      benchmark::DoNotOptimize(m.name.data());
    });
  }
  state.counters["members"] = static_cast<double>(members);
}
BENCHMARK(BM_ListZip100k)->Unit(benchmark::kMillisecond);

// The whole listing into an archive panel: reading, placing each member
// under its folder, one name each, sorted.
void BM_ListZipIntoPanel100k(benchmark::State& state) {
  const std::string& zip = archivePath();
  if (zip.empty()) {
    state.SkipWithError("zip is not installed");
    return;
  }
  kx::Panel panel;
  size_t slash = zip.rfind('/');
  panel.path = zip.substr(0, slash);
  panel.mask = zip.substr(slash + 1) + "/*.*";
  panel.archiveKind = kx::ARCHIVE_ZIP;
  panel.archiveDir = "src/";  // inside the folder that holds the members
  size_t heldBytes = 0;
  for (auto _ : state) {
    panel.mask = zip.substr(slash + 1) + "/src/*.*";
    kx::clearList(panel.list, panel);
    // Taken after clearList, so the difference covers only this round's list. glibc counts blocks
    // it maps separately in hblkhd and not in uordblks, so both are added.
    size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
    kx::listArchive(panel.list, panel, kx::activeDialogs(), kx::gSetup.sortOrder);
    heldBytes = mallinfo2().uordblks + mallinfo2().hblkhd - before;
    benchmark::DoNotOptimize(panel.entryCount);
  }
  state.counters["entries"] = static_cast<double>(panel.entryCount);
  // What the listed panel holds per member, names included.
  state.counters["bytes_per_member"] = static_cast<double>(heldBytes) / static_cast<double>(panel.entryCount);
  kx::clearList(panel.list, panel);
}
BENCHMARK(BM_ListZipIntoPanel100k)->Unit(benchmark::kMillisecond);

void runTool(benchmark::State& state, const char* tool) {
  const std::string& zip = archivePath();
  if (zip.empty()) {
    state.SkipWithError("zip is not installed");
    return;
  }
  // The tool's output is discarded to keep terminal drawing out of the time; starting the shell is
  // part of it.
  std::string cmd = std::string(tool) + " '" + zip + "' >/dev/null";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("the tool failed");
}
void BM_UnzipList100k(benchmark::State& state) {
  runTool(state, "unzip -l");
}
void BM_ZipinfoNames100k(benchmark::State& state) {
  runTool(state, "zipinfo -1");
}
BENCHMARK(BM_UnzipList100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZipinfoNames100k)->Unit(benchmark::kMillisecond);

}  // namespace
