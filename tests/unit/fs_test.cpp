#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>
#include <vector>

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

mode_t modeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// Notes the mode and flags every new file is created with.
class CreationWatchingFileSystem : public FaultInjectingFileSystem {
 public:
  CreationWatchingFileSystem() : FaultInjectingFileSystem(posixFileSystem()) {}
  int openAt(int dirFd, const std::string& path, int flags, mode_t mode) override {
    if (flags & OPEN_CREATE) created.push_back({flags, mode});
    return FaultInjectingFileSystem::openAt(dirFd, path, flags, mode);
  }
  std::vector<std::pair<int, mode_t>> created;
};

// A setup or tree file that the user made a link (to keep it elsewhere)
// stays a link; the file it points at gets the contents and keeps its mode.
TEST(FileSystemTest, AtomicWriteThroughALinkKeepsTheLinkAndTheMode) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name, link text
    std::string file;                                        // where the contents end up
  };
  const std::vector<Case> cases = {
      {"relative link", {{"kx2.SET", "store/real.SET"}}, "store/real.SET"},
      {"absolute link", {{"kx2.SET", "@/store/real.SET"}}, "store/real.SET"},
      {"chain of links", {{"kx2.SET", "middle.SET"}, {"middle.SET", "store/real.SET"}}, "store/real.SET"},
      {"plain file", {}, "kx2.SET"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.writeFile(c.file, "old");
    ASSERT_EQ(::chmod(dir.path(c.file).c_str(), 0640), 0);
    for (const auto& [name, text] : c.links) {
      std::string target = text[0] == '@' ? dir.root() + text.substr(1) : text;
      ASSERT_EQ(::symlink(target.c_str(), dir.path(name).c_str()), 0);
    }
    CreationWatchingFileSystem watching;
    setFileSystem(&watching);
    EXPECT_EQ(writeFileAtomically(dir.path("kx2.SET"), "new"), 0);
    setFileSystem(nullptr);
    EXPECT_EQ(dir.readFile(c.file), "new");
    EXPECT_EQ(modeOf(dir.path(c.file)) & 07777, 0640u);
    for (const auto& link : c.links) EXPECT_TRUE(S_ISLNK(modeOf(dir.path(link.first)))) << link.first;
    ASSERT_EQ(watching.created.size(), 1u);
    EXPECT_EQ(watching.created[0].first & (OPEN_EXCLUSIVE | OPEN_NO_FOLLOW), OPEN_EXCLUSIVE | OPEN_NO_FOLLOW);
    EXPECT_EQ(watching.created[0].second, 0600u);
  }
}

// A link planted where the temporary file will be made is never written
// through.
TEST(FileSystemTest, AtomicWriteDoesNotFollowALinkAtTheTemporaryName) {
  TempDir dir;
  dir.writeFile("victim", "keep");
  dir.writeFile("kx2.SET", "old");
  std::string tmp = dir.path("kx2.SET") + ".tmp" + std::to_string(::getpid());
  ASSERT_EQ(::symlink(dir.path("victim").c_str(), tmp.c_str()), 0);
  EXPECT_EQ(writeFileAtomically(dir.path("kx2.SET"), "new"), 0);
  EXPECT_EQ(dir.readFile("kx2.SET"), "new");
  EXPECT_EQ(dir.readFile("victim"), "keep");
  EXPECT_TRUE(S_ISLNK(modeOf(tmp)));
}

TEST(FileSystemTest, FaultRulesCountPerOperationKind) {
  TempDir dir;
  dir.writeFile("x", "1");
  FaultInjectingFileSystem faulty(posixFileSystem());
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
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"one", "two"}));
}

}  // namespace
}  // namespace kx
