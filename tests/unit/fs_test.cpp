/*
 * Checks the file system layer against real temporary directories, partly through a wrapper that
 * makes chosen calls fail. Results are 0 or a negated errno. Tests that need a failure inside
 * library code install the wrapper globally and remove it again before they look at the outcome.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "platform/fs.h"
#include "platform/testing/fault_injecting_fs.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

TEST(FileSystemTest, RenameNeverReplacesAnExistingTarget) {
  TempDir dir;
  dir.writeFile("a", "first");
  dir.writeFile("b", "second");
  FileSystem& fs = fileSystem();
  // Plain POSIX rename would silently replace "b"; this layer has to refuse and leave both files
  // as they were.
  EXPECT_EQ(fs.renameAt(AT_CWD, dir.path("a"), AT_CWD, dir.path("b")), -EEXIST);
  EXPECT_EQ(dir.readFile("a"), "first");
  EXPECT_EQ(dir.readFile("b"), "second");
  EXPECT_EQ(fs.renameAt(AT_CWD, dir.path("a"), AT_CWD, dir.path("c")), 0);
  EXPECT_EQ(dir.readFile("c"), "first");
}

TEST(FileSystemTest, AtomicWriteKeepsTheOldFileWhenTheWriteFails) {
  TempDir dir;
  dir.writeFile("setup", "old contents");
  FaultInjectingFileSystem faulty(posixFileSystem());
  faulty.failCall(FsOp::Write, 1, ENOSPC);
  setFileSystem(&faulty);
  int rc = writeFileAtomically(dir.path("setup"), "new contents");
  // Reset before the checks, since faulty is a local object and the later write must reach the
  // real file system.
  setFileSystem(nullptr);
  EXPECT_EQ(rc, -ENOSPC);
  EXPECT_EQ(dir.readFile("setup"), "old contents");
  // No temporary file is left behind.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.root())) (void)e, ++files;
  EXPECT_EQ(files, 1);
  EXPECT_EQ(writeFileAtomically(dir.path("setup"), "new contents"), 0);
  EXPECT_EQ(dir.readFile("setup"), "new contents");
}

TEST(FileSystemTest, FaultRulesCountPerOperationKind) {
  TempDir dir;
  dir.writeFile("x", "1");
  FaultInjectingFileSystem faulty(posixFileSystem());
  // Counting starts at 1, so the first call passes and the second and later ones fail: three
  // calls, two failures.
  faulty.failCall(FsOp::Stat, 2, EIO, /*repeat=*/true);
  FileStat st;
  EXPECT_EQ(faulty.statAt(AT_CWD, dir.path("x"), st, false), 0);
  EXPECT_EQ(faulty.statAt(AT_CWD, dir.path("x"), st, false), -EIO);
  EXPECT_EQ(faulty.statAt(AT_CWD, dir.path("x"), st, false), -EIO);
  EXPECT_EQ(faulty.callCount(FsOp::Stat), 3);
  EXPECT_EQ(faulty.failures(), 2);
}

TEST(FileSystemTest, ReadDirListsEntriesWithoutDotAndDotDot) {
  TempDir dir;
  dir.writeFile("one", "");
  dir.makeDir("two");
  UniqueFd fd(fileSystem().openAt(AT_CWD, dir.root(), OPEN_READ | OPEN_DIRECTORY));
  ASSERT_TRUE(fd.valid());
  std::vector<DirEntry> entries;
  ASSERT_EQ(fileSystem().readDir(fd.get(), entries), 0);
  std::vector<std::string> names;
  for (auto& e : entries) names.push_back(e.name);
  // Directory order is not defined, so the names are sorted before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"one", "two"}));
}

}  // namespace
}  // namespace kx
