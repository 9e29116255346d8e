// Tree scan, tree file and tree removal on large fixtures, each beside the
// system tool that does the same work (find -type d, rm -rf).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "config/w_setup.h"
#include "disp/loadtree.h"
#include "fileops/w_rdsub.h"

namespace kx {
namespace {

std::string makeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kxbench.XXXXXX").string();
  // mkdtemp replaces the X's inside pattern's own buffer, so on success pattern already holds the
  // path of the new directory. On failure the result is an empty string.
  return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

// 10 x 100 x 100 directories (101,010 in all).
void makeDirectoryFixture(const std::string& root) {
  // Gives 10 + 1,000 + 100,000 directories; root is not counted and must already exist. Each
  // parent is made before its children because mkdir creates one level only.
  for (int a = 0; a < 10; ++a) {
    std::string pa = root + "/dir_a" + std::to_string(a);
    ::mkdir(pa.c_str(), 0755);
    for (int b = 0; b < 100; ++b) {
      std::string pb = pa + "/dir_b" + std::to_string(b);
      ::mkdir(pb.c_str(), 0755);
      for (int c = 0; c < 100; ++c) ::mkdir((pb + "/dir_c" + std::to_string(c)).c_str(), 0755);
    }
  }
}

// 100 directories of 1,000 empty files.
void makeFileFixture(const std::string& root) {
  ::mkdir(root.c_str(), 0755);
  for (int d = 0; d < 100; ++d) {
    std::string pd = root + "/d" + std::to_string(d);
    ::mkdir(pd.c_str(), 0755);
    int dirFd = ::open(pd.c_str(), O_RDONLY | O_DIRECTORY);
    for (int f = 0; f < 1000; ++f) {
      // Opening relative to dirFd means one name is resolved per file instead of the whole path.
      // Without O_TRUNC or a write, a new file stays empty.
      int fd = ::openat(dirFd, ("file_" + std::to_string(f)).c_str(), O_WRONLY | O_CREAT, 0644);
      if (fd >= 0) ::close(fd);
    }
    ::close(dirFd);
  }
}

// Owns both temporary directories for the run. Members are initialised in declaration order, and
// the constructor body then fills root.
struct DirectoryFixture {
  DirectoryFixture() : root(makeTempDir()), treeDir(makeTempDir()) { makeDirectoryFixture(root); }
  ~DirectoryFixture() {
    // The error_code overload reports a failed removal through ec instead of throwing from the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    std::filesystem::remove_all(treeDir, ec);
  }
  std::string root;
  // Kept apart from root, so the directory given to setTreeFileDirectory is not part of the tree
  // being scanned.
  std::string treeDir;
};

// The fixture is built on the first call and shared by the scan and tree file benchmarks, then
// removed at program exit. Callers make that first call before their timed loop, so building it is
// not measured.
DirectoryFixture& directories() {
  static DirectoryFixture fixture;
  return fixture;
}

// Call this before loadTree or readTreeFile: besides filling in the tree it sets the tree file
// directory, which is not held in the Tree object.
void prepareTree(Tree& tree) {
  setTreeFileDirectory(directories().treeDir);
  tree.drive = 'D';
  tree.rootPath = directories().root;
}

void BM_ScanTree(benchmark::State& state) {
  Tree tree;
  prepareTree(tree);
  for (auto _ : state) {
    // The scan state is shared between benchmarks, so each pass starts from a fresh one and then
    // turns recursion on.
    scanState() = ScanState{};
    scanState().recursive = true;
    tree.clear();
    // Taken after clear(), so the scan starts from the root of the emptied tree and not from a
    // node of the previous pass.
    scanState().lastNode = tree.root();
    scanDirectory(tree, tree.rootPath, 0, activeDialogs());
    benchmark::DoNotOptimize(tree.root()->next);
  }
  // Counts the nodes of the last pass outside the timing. Starting at root()->next leaves the root
  // out, as the fixture's 101,010 does.
  int n = 0;
  for (TreeNode* x = tree.root()->next; x; x = x->next) ++n;
  state.counters["directories"] = n;
}
BENCHMARK(BM_ScanTree)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FindTypeD(benchmark::State& state) {
  // The measured time includes starting a shell and find. find also lists root itself, and its
  // output is discarded.
  std::string command = "find '" + directories().root + "' -type d > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("find failed");
  }
}
BENCHMARK(BM_FindTypeD)->Unit(benchmark::kMillisecond)->Iterations(5);

// Scan with parents, prefixes and writing the tree file, as the tree
// window's F3 does.
void BM_LoadTreeByScan(benchmark::State& state) {
  Tree tree;
  prepareTree(tree);
  for (auto _ : state) {
    scanState() = ScanState{};
    scanState().recursive = true;
    loadTree(LOAD_TREE_SCAN, tree, 1, activeDialogs());
  }
}
BENCHMARK(BM_LoadTreeByScan)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadTreeFile(benchmark::State& state) {
  Tree tree;
  prepareTree(tree);
  scanState() = ScanState{};
  scanState().recursive = true;
  // This untimed scan writes the tree file that the loop reads, so the benchmark does not depend
  // on another one having run first.
  loadTree(LOAD_TREE_SCAN, tree, 1, activeDialogs());
  for (auto _ : state) {
    if (!readTreeFile(tree)) state.SkipWithError("tree file not read");
  }
}
BENCHMARK(BM_ReadTreeFile)->Unit(benchmark::kMillisecond)->Iterations(20);

// Reading the tree file and making parents and prefixes: the tree window's
// opening with a valid file.
void BM_LoadTreeFromFile(benchmark::State& state) {
  Tree tree;
  prepareTree(tree);
  scanState() = ScanState{};
  scanState().recursive = true;
  loadTree(LOAD_TREE_SCAN, tree, 1, activeDialogs());
  // Compared with BM_ReadTreeFile, the extra time here is mainly that of making parents and
  // prefixes.
  for (auto _ : state) loadTree(LOAD_TREE_USE_FILE, tree, 1, activeDialogs());
}
BENCHMARK(BM_LoadTreeFromFile)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_DeleteTree(benchmark::State& state) {
  // base stays for all passes; only victim below it is made and deleted, so the closing rmdir
  // finds an empty directory once the deletions have succeeded.
  std::string base = makeTempDir();
  for (auto _ : state) {
    // Deletion uses up the fixture, so its 100,000 files are made anew for each pass with the
    // clock stopped.
    state.PauseTiming();
    makeFileFixture(base + "/victim");
    state.ResumeTiming();
    if (deleteTree(base + "/victim", false, activeDialogs(), DialogPolicy{LEVEL_ADVANCED}) != 1)
      state.SkipWithError("not removed");
  }
  ::rmdir(base.c_str());
}
// The fixed count also limits the untimed rebuilding, which a count chosen by running time would
// not.
BENCHMARK(BM_DeleteTree)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RmRf(benchmark::State& state) {
  std::string base = makeTempDir();
  for (auto _ : state) {
    state.PauseTiming();
    makeFileFixture(base + "/victim");
    state.ResumeTiming();
    // Same fixture as BM_DeleteTree, but the time also covers starting a shell and rm.
    if (std::system(("rm -rf '" + base + "/victim'").c_str()) != 0) state.SkipWithError("rm failed");
  }
  ::rmdir(base.c_str());
}
BENCHMARK(BM_RmRf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kx
