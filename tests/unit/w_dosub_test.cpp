// The recursive walker: sizes, what a walk sees, mirrored copies, moving
// walks, commands per file, and its safety against links, swaps, other
// file systems and great depth.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/w_setup.h"
#include "fileops/w_dosub.h"
#include "platform/fs.h"
#include "platform/testing/fault_injecting_fs.h"
#include "test_support/mounting_fs.h"
#include "test_support/panel_builder.h"
#include "test_support/recording_dialogs.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

// Only the user level differs from a default DialogPolicy, so a result that changes between two
// calls of this comes from that level alone.
DialogPolicy level(int userLevel) {
  DialogPolicy p;
  p.userLevel = userLevel;
  return p;
}

// Several tests install a file system object that lives on their own stack. TearDown runs after
// the test body has ended, even when an ASSERT left it early, and drops the pointer so that it
// cannot reach into the next test.
class WalkerTest : public ::testing::Test {
 protected:
  void TearDown() override { setFileSystem(nullptr); }
  TempDir dir;
  TempDir outside;
  RecordingDialogs dialogs;
};

// Three files of 100 bytes on the first level and one of 50 a level below give 3 * 100 + 50 = 350
// bytes in 4 files. The same figures must come back three ways: as the return value, in the totals
// and in the message.
TEST_F(WalkerTest, DirectorySizeCountsFilesOfAllLevels) {
  dir.writeFile("d/a", std::string(100, 'a'));
  dir.writeFile("d/b", std::string(100, 'b'));
  dir.writeFile("d/c", std::string(100, 'c'));
  dir.writeFile("d/sub/e", std::string(50, 'e'));
  WalkTotals totals;
  EXPECT_EQ(directorySize(dialogs, level(LEVEL_ADVANCED), dir.path("d") + "/*.*", true, &totals), 350u);
  EXPECT_EQ(totals.files, 4);
  EXPECT_EQ(dialogs.entries("message: "),
            std::vector<std::string>{"message: 4 Dateien gefunden, Gesamtgröße 350 Bytes"});
  EXPECT_EQ(dialogs.entries("notice: "),
            std::vector<std::string>{"notice:  Ermittle Verzeichnisgröße !      "});
  EXPECT_EQ(dialogs.openProgressWindows, 0);
}

// What a walk sees: hidden files and dot directories not at the beginner
// level, links to directories never followed, other file systems
// not while counting.
TEST_F(WalkerTest, WhatTheCountSees) {
  dir.writeFile("d/plain", "12345");
  dir.writeFile("d/.hidden", "123");
  dir.writeFile("d/.cfg/inside", "1234567");
  dir.writeFile("d/marked", "12");
  outside.writeFile("far/x", std::string(1000, 'x'));
  std::filesystem::create_directory_symlink(outside.path("far"), dir.path("d/link"));
  // Setting a user attribute fails on file systems that do not support them. The outcome is kept
  // rather than asserted, because the beginner row below depends on it: without the attribute
  // "marked" is an ordinary visible file.
  bool storedHidden = ::setxattr(dir.path("d/marked").c_str(), "user.DOSATTRIB", "0x2", 3, 0) == 0;
  struct Case {
    int userLevel;
    int64_t files;
    uint64_t bytes;
  };
  // The link itself counts as a file of the length of its target.
  const uint64_t link = std::filesystem::read_symlink(dir.path("d/link")).string().size();
  // A beginner sees "plain" (5 bytes) and the link, plus the 2 bytes of "marked" if its attribute
  // could not be stored. The advanced level adds .hidden (3) and .cfg/inside (7), which makes 5
  // files. The 1000 bytes behind the link must not turn up in either row.
  const Case cases[] = {
      {LEVEL_BEGINNER, storedHidden ? 2 : 3, 5 + link + (storedHidden ? 0 : 2)},
      {LEVEL_ADVANCED, 5, 5 + 3 + 7 + 2 + link},
  };
  for (const Case& c : cases) {
    WalkTotals totals;
    directorySize(dialogs, level(c.userLevel), dir.path("d") + "/*.*", false, &totals);
    EXPECT_EQ(totals.files, c.files) << c.userLevel;
    EXPECT_EQ(totals.bytes, c.bytes) << c.userLevel;
  }
}

// The directory "d" holds 1 byte itself and 2 more below "mnt". A result of 1 rather than 3 shows
// that the count did not enter the directory that MountingFileSystem was given by name.
TEST_F(WalkerTest, CountStaysOnTheFileSystemOfTheStart) {
  dir.writeFile("d/a", "1");
  dir.writeFile("d/mnt/b", "22");
  MountingFileSystem fs("mnt");
  setFileSystem(&fs);
  WalkTotals totals;
  EXPECT_EQ(directorySize(dialogs, level(LEVEL_ADVANCED), dir.path("d") + "/*.*", false, &totals), 1u);
}

// Counts the directory descriptors open at once.
class CountingFileSystem : public FaultInjectingFileSystem {
 public:
  CountingFileSystem() : FaultInjectingFileSystem(posixFileSystem()) {}
  int openAt(int dirFd, const std::string& path, int flags, mode_t mode) override {
    int fd = FaultInjectingFileSystem::openAt(dirFd, path, flags, mode);
    // The order of the condition matters: a failed open stops at the first test and leaves the
    // counter alone, so only descriptors that were really handed out are counted. The peak is
    // raised here and never lowered.
    if (fd >= 0 && ++open_ > most) most = open_;
    return fd;
  }
  int close(int fd) override {
    // Each close takes one off, whatever the base class returns, so open_ is the number of
    // successful opens minus the closes that went through this object.
    --open_;
    return FaultInjectingFileSystem::close(fd);
  }
  int most = 0;

 private:
  int open_ = 0;
};

TEST_F(WalkerTest, DeepTreeKeepsFewDescriptorsOpen) {
  CurrentDirectory cwd(dir.root());
  ASSERT_TRUE(cwd.ok());
  // 3000 levels, far beyond the length of a path.
  int fd = ::open(".", O_RDONLY | O_DIRECTORY);
  // The tree is built with calls relative to the parent's descriptor, because a path such as
  // deep/s/s/... with 3000 parts of two characters is longer than the 4096 bytes Linux accepts in
  // one call.
  ASSERT_GE(::mkdirat(fd, "deep", 0755), 0);
  int at = ::openat(fd, "deep", O_RDONLY | O_DIRECTORY);
  ::close(fd);
  // Each pass leaves a file of 2 bytes and one subdirectory in the current level, then steps down
  // into it. The parent is closed before the next pass, so building the tree needs only a handful
  // of descriptors itself.
  for (int i = 0; i < 3000; ++i) {
    int f = ::openat(at, "f", O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::write(f, "ab", 2), 2);
    ::close(f);
    ASSERT_EQ(::mkdirat(at, "s", 0755), 0);
    int next = ::openat(at, "s", O_RDONLY | O_DIRECTORY);
    ::close(at);
    at = next;
  }
  ::close(at);
  CountingFileSystem fs;
  setFileSystem(&fs);
  WalkTotals totals;
  // 3000 files of 2 bytes make 6000. The start path is relative and short; the walk has to find
  // its own way to the levels whose full path is too long to be passed to the system.
  EXPECT_EQ(directorySize(dialogs, level(LEVEL_ADVANCED), "deep/*.*", false, &totals), 6000u);
  EXPECT_EQ(totals.files, 3000);
  // "deep" itself counts along with the 3000 directories named "s", the last of which is empty.
  EXPECT_EQ(totals.directories, 3001);
  // A walk that kept one descriptor per level would reach about 3000 here, above the limit of 1024
  // that many systems set for a process. The bound fails long before that and does not depend on
  // the limit of the machine.
  EXPECT_LT(fs.most, 64);
  setFileSystem(nullptr);
  // The deep tree can be removed by the test's own clean-up.
  std::filesystem::remove_all(dir.path("deep"));
}

TEST_F(WalkerTest, CopyWithMaskMirrorsEveryDirectory) {
  CurrentDirectory cwd(dir.root());
  dir.writeFile("b/a.c", "int a;");
  dir.writeFile("b/b.txt", "text");
  dir.writeFile("b/sub/x.txt", "x");
  dir.writeFile("b/sub2/y.c", "int y;");
  dir.writeFile("b/.git/z.c", "hidden dir");
  CopyRun run(dialogs, level(LEVEL_ADVANCED));
  // The mask selects files only, never directories: "sub" holds no .c file and is still created,
  // empty. The last directory of the source path is kept too, so the files arrive below x/b and
  // not directly in x, which the copy has to create.
  EXPECT_EQ(copyTree(run, "b/*.c", dir.path("x"), 0), 0);
  EXPECT_EQ(dir.readFile("x/b/.git/z.c"), "hidden dir");  // shown, so copied
  EXPECT_EQ(dir.readFile("x/b/a.c"), "int a;");
  EXPECT_EQ(dir.readFile("x/b/sub2/y.c"), "int y;");
  EXPECT_TRUE(std::filesystem::is_directory(dir.path("x/b/sub")));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path("x/b/sub")));
  EXPECT_FALSE(dir.exists("x/b/b.txt"));
  EXPECT_TRUE(dir.exists("b/a.c"));  // a copy leaves the source

  CopyRun beginner(dialogs, level(LEVEL_BEGINNER));
  EXPECT_EQ(copyTree(beginner, "b/*.c", dir.path("y"), 0), 0);
  EXPECT_EQ(dir.readFile("y/b/a.c"), "int a;");
  EXPECT_FALSE(dir.exists("y/b/.git"));  // hidden at this level
}

TEST_F(WalkerTest, MovingWalkEmptiesTheSourceBottomUp) {
  CurrentDirectory cwd(dir.root());
  dir.writeFile("b/a", "A");
  dir.writeFile("b/s/t/deep", "D");
  dir.writeFile("b/keep/.hidden", "H");
  struct Case {
    int userLevel;
    bool hiddenMoved;
  };
  // A moving walk uses up its source, so each level gets a fresh source and target. For the
  // beginner .hidden is not moved and b/keep stays because of it; at the advanced level the file
  // goes and the emptied directory goes with it.
  for (Case c : {Case{LEVEL_BEGINNER, false}, Case{LEVEL_ADVANCED, true}}) {
    SCOPED_TRACE(c.userLevel);
    TempDir target;
    TempDir src;
    src.writeFile("b/a", "A");
    src.writeFile("b/s/t/deep", "D");
    src.writeFile("b/keep/.hidden", "H");
    CurrentDirectory inSource(src.root());
    CopyRun run(dialogs, level(c.userLevel));
    EXPECT_EQ(copyTree(run, "b/*.*", target.root(), COPY_TREE_MOVING), 0);
    EXPECT_EQ(target.readFile("b/a"), "A");
    EXPECT_EQ(target.readFile("b/s/t/deep"), "D");
    EXPECT_FALSE(src.exists("b/a"));
    EXPECT_FALSE(src.exists("b/s"));  // emptied, removed from the bottom up
    EXPECT_EQ(target.exists("b/keep/.hidden"), c.hiddenMoved);
    EXPECT_EQ(src.exists("b/keep"), !c.hiddenMoved);  // what still holds a file stays
  }
}

// A directory swapped for a link to somewhere else while a moving walk
// runs: the walk neither follows the link nor deletes anything outside.
class SwappingFileSystem : public FaultInjectingFileSystem {
 public:
  SwappingFileSystem(std::string dir, std::string far)
      : FaultInjectingFileSystem(posixFileSystem()), dir_(std::move(dir)), far_(std::move(far)) {}
  // The listing is read before the swap, so the caller is told that "sub" is a directory although
  // a link stands there by the time it acts on the entry. This is the gap between looking and
  // opening that the test needs.
  int readDir(int dirFd, std::vector<DirEntry>& entries) override {
    int rc = FaultInjectingFileSystem::readDir(dirFd, entries);
    // The swap happens on the first listing only. A second attempt would try to rename the link
    // that the first one put in place.
    if (!swapped_) {
      swapped_ = true;
      std::filesystem::rename(dir_ + "/sub", dir_ + "/sub.moved");
      std::filesystem::create_directory_symlink(far_, dir_ + "/sub");
    }
    return rc;
  }

 private:
  std::string dir_, far_;
  bool swapped_ = false;
};

TEST_F(WalkerTest, SwappedDirectoryLeadsNowhere) {
  CurrentDirectory cwd(dir.root());
  dir.writeFile("b/a", "A");
  dir.writeFile("b/sub/inner", "I");
  outside.writeFile("precious", "P");
  TempDir target;
  SwappingFileSystem fs(dir.path("b"), outside.root());
  setFileSystem(&fs);
  CopyRun run(dialogs, level(LEVEL_ADVANCED));
  // The swapped directory does not turn the result into an error: the walk returns 0 and still
  // moves b/a.
  EXPECT_EQ(copyTree(run, "b/*.*", target.root(), COPY_TREE_MOVING), 0);
  setFileSystem(nullptr);
  EXPECT_EQ(outside.readFile("precious"), "P");
  EXPECT_FALSE(target.exists("b/sub/precious"));
  // The renamed directory was not in the listing, which was taken before it got this name, so its
  // file stays where it is. The link is left standing as well, neither followed nor removed.
  EXPECT_EQ(dir.readFile("b/sub.moved/inner"), "I");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path("b/sub")));
  EXPECT_EQ(target.readFile("b/a"), "A");
}

TEST_F(WalkerTest, CommandRunsOncePerMatchingFile) {
  CurrentDirectory cwd(dir.root());
  dir.writeFile("src/a.c", "");
  dir.writeFile("src/b.h", "");
  dir.writeFile("src/lib/it's.c", "");
  std::vector<std::string> lines;
  // The callback only collects the finished lines and runs nothing. b.h fails the mask, and each
  // path is put in single quotes for the shell. A quote inside a name closes the string, adds an
  // escaped quote and opens it again: it's.c becomes 'it'\''s.c'.
  EXPECT_EQ(runRecursive(dialogs, level(LEVEL_ADVANCED), "src/*.c", "type",
                         [&](const std::string& line) { lines.push_back(line); }),
            0);
  EXPECT_EQ(lines, (std::vector<std::string>{"type 'src/a.c'", "type 'src/lib/it'\\''s.c'"}));
}

TEST_F(WalkerTest, EscAndJaStopsTheWalk) {
  CurrentDirectory cwd(dir.root());
  dir.writeFile("src/a", "");
  dir.writeFile("src/b", "");
  dir.writeFile("src/c", "");
  // Esc shows up at the second check for it, and the question that follows is answered with Yes.
  // By then one command has been passed on, so one line is collected out of three files, and the
  // result is 1 where a completed walk gives 0.
  dialogs.escapeAtCall = {2};
  dialogs.answers = {Answer::Yes};
  std::vector<std::string> lines;
  EXPECT_EQ(runRecursive(dialogs, level(LEVEL_ADVANCED), "src/*.*", "x",
                         [&](const std::string& line) { lines.push_back(line); }),
            1);
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(dialogs.entries("ask: "), std::vector<std::string>{"ask:  Wollen Sie abbrechen ? "});
}

}  // namespace
}  // namespace kx
