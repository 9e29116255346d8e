// The editor's files on a 100 MB text file: opening it (the memory it then
// takes against its size, and the colours of the first screen) against
// vim's start on it in a pseudo-terminal; End (the last line and its
// number) and counting line numbers; saving it unchanged and with
// one line changed against cp. Two kinds of text: the program's own
// sources (about 34 bytes a line) and prose (about 74). The files live in
// KX_BENCH_DIR (default: the temporary directory).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "list/e_allg.h"
#include "list/e_kett.h"
#include "list/e_save.h"
#include "list/e_save_write.h"
#include "platform/fs.h"
#include "tui/dialogs.h"
#include "tui/w_main.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kFileBytes = 100u * 1000 * 1000;

std::string benchDir() {
  const char* d = std::getenv("KX_BENCH_DIR");
  fs::path base = d && *d ? fs::path(d) : fs::temp_directory_path();
  fs::path dir = base / "kx_edit_bench";
  fs::create_directories(dir);
  return dir.string();
}

// The program's own C++ sources over and over (about 34 bytes a line), or
// lines of prose (about 74), made once.
const std::string& textFile(bool prose) {
  static std::string paths[2];
  std::string& path = paths[prose ? 1 : 0];
  if (!path.empty()) return path;
  path = benchDir() + (prose ? "/prose.txt" : "/code.cpp");
  std::error_code ec;
  if (fs::exists(path, ec) && fs::file_size(path, ec) >= kFileBytes) return path;
  std::string sources;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(KX_SHARE_DIR) / ".." / "src")) {
    std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    sources.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static const char* const kWords[] = {"Der",   "Editor", "liest",  "die",      "Datei",
                                       "ganz",  "in",     "den",    "Speicher", "und",
                                       "zeigt", "ihre",   "Zeilen", "mit",      "Farben"};
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string block;
  uint64_t written = 0;
  for (uint64_t line = 0; written < kFileBytes; ++line) {
    if (prose) {
      size_t words = 8 + line % 9;
      for (size_t w = 0; w < words; ++w) {
        block += kWords[(line * 7 + w * 3) % 15];
        block += ' ';
      }
      block += std::to_string(line) + ".\n";
    } else {
      block = sources;
    }
    if (block.size() >= (1 << 20)) {
      out << block;
      written += block.size();
      block.clear();
    }
  }
  return path;
}

long residentKiB() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  in >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Opened {
  EditFileList files;
  EditFile* file = nullptr;
};

std::unique_ptr<Opened> openText(const std::string& path) {
  auto opened = std::make_unique<Opened>();
  std::string name = path;
  if (openEditFile(opened->files, name, activeDialogs(), nullptr, &opened->file) != EDIT_OPEN_READ)
    return nullptr;
  return opened;
}

// Opening and the colours of a first screen of 23 rows.
void BM_EditOpen100MB(benchmark::State& state) {
  const std::string& path = textFile(state.range(0) == 1);
  KeywordTable table;
  (void)loadKeywords(std::string(KX_SHARE_DIR) + "/kx2.COL", path, table, activeDialogs());
  size_t trackedBefore = trackedBytes();
  size_t trackedOpen = 0;
  long rssBefore = residentKiB();
  long rssOpen = 0;
  int32_t lines = 0;
  for (auto _ : state) {
    std::unique_ptr<Opened> opened = openText(path);
    if (!opened) {
      state.SkipWithError("open failed");
      return;
    }
    size_t cells = 0;
    const EditLine* line = opened->file->startLine();
    for (int row = 0; row < 23 && line; ++row, line = line->next()) {
      std::vector<uint8_t> colours = colourLine(line->text(), startsInComment(table, line), line->marked(),
                                                table, {"", true}, LineColours{});
      cells += colours.size();
    }
    benchmark::DoNotOptimize(cells);
    trackedOpen = trackedBytes() - trackedBefore;
    rssOpen = residentKiB() - rssBefore;
    lines = opened->file->lineCount();
  }
  double size = static_cast<double>(fs::file_size(path));
  state.counters["lines"] = lines;
  state.counters["bytes_per_line"] = size / lines;
  state.counters["memory_ratio_tracked"] = static_cast<double>(trackedOpen) / size;
  state.counters["memory_ratio_rss"] = static_cast<double>(rssOpen) * 1024.0 / size;
}
BENCHMARK(BM_EditOpen100MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// vim reading the same file in a pseudo-terminal and quitting.
void BM_EditOpen100MB_vim(benchmark::State& state) {
  const std::string& path = textFile(state.range(0) == 1);
  std::string command =
      "TERM=xterm script -qec \"vim -u NONE -N -n -i NONE -c q '" + path + "'\" /dev/null >/dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("vim failed");
}
BENCHMARK(BM_EditOpen100MB_vim)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// End: the last line and its number, as the command loop asks for them.
void BM_EditEnd(benchmark::State& state) {
  std::unique_ptr<Opened> opened = openText(textFile(false));
  if (!opened) return state.SkipWithError("open failed");
  EditFile& file = *opened->file;
  for (auto _ : state) {
    file.currentLine = file.lastLine();
    benchmark::DoNotOptimize(file.lineNumber = file.indexOf(file.currentLine));
  }
}
BENCHMARK(BM_EditEnd);

// Counting a line number: the line before the last (End, then Up), and the
// worst case, the line in the middle.
void BM_EditIndexWalk(benchmark::State& state) {
  std::unique_ptr<Opened> opened = openText(textFile(false));
  if (!opened) return state.SkipWithError("open failed");
  EditFile& file = *opened->file;
  const EditLine* line =
      state.range(0) == 0 ? file.lastLine()->prev() : file.nth(file.startLine(), file.lineCount() / 2);
  for (auto _ : state) benchmark::DoNotOptimize(file.indexOf(line));
  state.counters["lines"] = file.lineCount();
}
BENCHMARK(BM_EditIndexWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Saving (temporary file, flush to disk, backup by rename), unchanged or
// with one line in the middle changed.
void BM_EditSave100MB(benchmark::State& state) {
  std::string path = benchDir() + "/save.c";
  fs::copy_file(textFile(false), path, fs::copy_options::overwrite_existing);
  std::unique_ptr<Opened> opened = openText(path);
  if (!opened) return state.SkipWithError("open failed");
  EditFile& file = *opened->file;
  if (state.range(0) == 1)
    (void)file.replaceText(file.nth(file.startLine(), file.lineCount() / 2), "changed");
  for (auto _ : state)
    if (writeEditFile(file, path, activeDialogs()) != 0) state.SkipWithError("save failed");
}
BENCHMARK(BM_EditSave100MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// The text alone: every line written to /dev/null, unchanged or with one
// line in the middle changed (the part of saving that is the editor's own;
// the rest is the file system's writing, flushing and deleting).
void BM_EditWriteLines100MB(benchmark::State& state) {
  std::unique_ptr<Opened> opened = openText(textFile(false));
  if (!opened) return state.SkipWithError("open failed");
  EditFile& file = *opened->file;
  if (state.range(0) == 1)
    (void)file.replaceText(file.nth(file.startLine(), file.lineCount() / 2), "changed");
  UniqueFd sink(fileSystem().openAt(AT_CWD, "/dev/null", OPEN_WRITE));
  for (auto _ : state) {
    uint64_t total = 0;
    if (writeLines(sink.get(), file.startLine()->next(), false, total) != 0)
      state.SkipWithError("write failed");
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_EditWriteLines100MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// cp of the same file, and cp followed by a flush of that file to disk.
void BM_EditSave100MB_cp(benchmark::State& state) {
  std::string target = benchDir() + "/save.cp";
  std::string command = "cp '" + textFile(false) + "' '" + target + "'";
  if (state.range(0) == 1) command += " && sync '" + target + "'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
}
BENCHMARK(BM_EditSave100MB_cp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace kx
