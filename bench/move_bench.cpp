// Moving and measuring trees, each beside the system tool that does the
// same work: 10,000 files moved within one file system (mv), the size of a
// 100,000-file tree (du -sb), and a 1 GiB tree moved to another file
// system (mv into /dev/shm, when that is a file system of its own).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fileops/w_dosub.h"
#include "fileops/w_move.h"
#include "platform/fs.h"

namespace kx {
namespace {

std::string makeTempDir(const std::string& base) {
  std::string pattern = base + "/kxbench.XXXXXX";
  return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

void writeFile(int dirFd, const std::string& name, size_t size) {
  int fd = ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  static const std::string block(1 << 20, 'k');
  while (size > 0) {
    size_t n = std::min(size, block.size());
    if (::write(fd, block.data(), n) != static_cast<ssize_t>(n)) break;
    size -= n;
  }
  ::close(fd);
}

// dirs directories of files files of size bytes each below root.
void makeFixture(const std::string& root, int dirs, int files, size_t size) {
  ::mkdir(root.c_str(), 0755);
  for (int d = 0; d < dirs; ++d) {
    std::string pd = dirs == 1 ? root : root + "/d" + std::to_string(d);
    ::mkdir(pd.c_str(), 0755);
    int dirFd = ::open(pd.c_str(), O_RDONLY | O_DIRECTORY);
    for (int f = 0; f < files; ++f) writeFile(dirFd, "file_" + std::to_string(f), size);
    ::close(dirFd);
  }
}

void removeAll(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

bool run(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

// --- 10,000 files within one file system ---

void BM_MoveFiles(benchmark::State& state) {
  std::string base = makeTempDir("/tmp");
  Dialogs& dialogs = activeDialogs();  // the silent set: nothing shown, nothing asked
  CopyRun copy(dialogs, DialogPolicy{1, false, false});
  for (auto _ : state) {
    state.PauseTiming();
    makeFixture(base + "/src", 1, 10000, 0);
    ::mkdir((base + "/dst").c_str(), 0755);
    std::vector<std::string> names;
    for (int f = 0; f < 10000; ++f) names.push_back("file_" + std::to_string(f));
    char old[4096];
    if (!::getcwd(old, sizeof old) || ::chdir((base + "/src").c_str()) != 0) state.SkipWithError("no cwd");
    state.ResumeTiming();
    for (const std::string& n : names)
      if (moveFile(copy, n, base + "/dst", 0).result != 0) state.SkipWithError("not moved");
    state.PauseTiming();
    (void)::chdir(old);
    removeAll(base + "/src");
    removeAll(base + "/dst");
    state.ResumeTiming();
  }
  removeAll(base);
}
BENCHMARK(BM_MoveFiles)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MvFiles(benchmark::State& state) {
  std::string base = makeTempDir("/tmp");
  for (auto _ : state) {
    state.PauseTiming();
    makeFixture(base + "/src", 1, 10000, 0);
    ::mkdir((base + "/dst").c_str(), 0755);
    state.ResumeTiming();
    if (!run("cd '" + base + "/src' && mv -- * ../dst/")) state.SkipWithError("mv failed");
    state.PauseTiming();
    removeAll(base + "/src");
    removeAll(base + "/dst");
    state.ResumeTiming();
  }
  removeAll(base);
}
BENCHMARK(BM_MvFiles)->Unit(benchmark::kMillisecond)->Iterations(5);

// --- the size of 100,000 files ---

struct SizeFixture {
  SizeFixture() : root(makeTempDir("/tmp")) { makeFixture(root + "/t", 100, 1000, 10); }
  ~SizeFixture() { removeAll(root); }
  std::string root;
};
SizeFixture& sizeFixture() {
  static SizeFixture f;
  return f;
}

void BM_DirectorySize(benchmark::State& state) {
  Dialogs& dialogs = activeDialogs();  // the silent set: nothing shown, nothing asked
  uint64_t bytes = 0;
  (void)sizeFixture();  // made before the clock runs
  for (auto _ : state)
    bytes = directorySize(dialogs, DialogPolicy{1, false, false}, sizeFixture().root + "/t/*.*", false);
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_DirectorySize)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DuSb(benchmark::State& state) {
  std::string command = "du -sb '" + sizeFixture().root + "/t' > /dev/null";
  if (!run(command)) state.SkipWithError("du failed");  // the same warm caches as the walk
  for (auto _ : state)
    if (!run(command)) state.SkipWithError("du failed");
}
BENCHMARK(BM_DuSb)->Unit(benchmark::kMillisecond)->Iterations(10);

// --- 1 GiB to another file system ---

bool otherFileSystem() {
  struct stat a {
  }, b{};
  return ::stat("/tmp", &a) == 0 && ::stat("/dev/shm", &b) == 0 && a.st_dev != b.st_dev;
}

// 4 directories of 16 files of 16 MiB.
void makeGibTree(const std::string& root) {
  makeFixture(root, 4, 16, 16u << 20);
}

void BM_MoveTreeAcross(benchmark::State& state) {
  if (!otherFileSystem()) {
    state.SkipWithError("/dev/shm is not a file system of its own");
    return;
  }
  std::string base = makeTempDir("/tmp");
  std::string target = makeTempDir("/dev/shm");
  Dialogs& dialogs = activeDialogs();  // the silent set: nothing shown, nothing asked
  for (auto _ : state) {
    state.PauseTiming();
    makeGibTree(base + "/tree");
    ::sync();
    char old[4096];
    if (!::getcwd(old, sizeof old) || ::chdir(base.c_str()) != 0) state.SkipWithError("no cwd");
    CopyRun copy(dialogs, DialogPolicy{1, false, false});
    state.ResumeTiming();
    if (moveFile(copy, "tree", target, 0x10).result != 0) state.SkipWithError("not moved");
    state.PauseTiming();
    (void)::chdir(old);
    removeAll(target + "/tree");
    removeAll(base + "/tree");
    state.ResumeTiming();
  }
  removeAll(base);
  removeAll(target);
}
BENCHMARK(BM_MoveTreeAcross)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MvTreeAcross(benchmark::State& state) {
  if (!otherFileSystem()) {
    state.SkipWithError("/dev/shm is not a file system of its own");
    return;
  }
  std::string base = makeTempDir("/tmp");
  std::string target = makeTempDir("/dev/shm");
  for (auto _ : state) {
    state.PauseTiming();
    makeGibTree(base + "/tree");
    ::sync();
    state.ResumeTiming();
    if (!run("mv '" + base + "/tree' '" + target + "/'")) state.SkipWithError("mv failed");
    state.PauseTiming();
    removeAll(target + "/tree");
    removeAll(base + "/tree");
    state.ResumeTiming();
  }
  removeAll(base);
  removeAll(target);
}
BENCHMARK(BM_MvTreeAcross)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kx
