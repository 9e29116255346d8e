// The tree copy's files, copied inside the walker's open directories: what
// travels with a file, links, special files, targets that are there
// already, faults in the middle of a file, trees deeper than a path, files
// that change after the directory was read, and names on FAT.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "config/w_setup.h"
#include "fileops/easea.h"
#include "fileops/w_dosub.h"
#include "platform/fs.h"
#include "platform/testing/fault_injecting_fs.h"
#include "test_support/panel_builder.h"
#include "test_support/recording_dialogs.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

namespace stdfs = std::filesystem;

// At this level the walk also takes hidden files and names that begin with a dot, which the
// beginner's level leaves behind.
DialogPolicy advanced() {
  DialogPolicy p;
  p.userLevel = LEVEL_ADVANCED;
  return p;
}

// lstat gives the date of a link itself, not of the file behind it; -1 stands for a missing name.
int64_t mtimeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mtim.tv_sec : -1;
}

std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : stdfs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Some file systems refuse user attributes, so storing one is tried on a probe file. It lies
// beside b, not in it, and is removed again, so it cannot turn up in a copied tree.
bool userAttributesWork(const TempDir& dir) {
  dir.writeFile(".probe", "");
  bool ok = ::setxattr(dir.path(".probe").c_str(), "user.p", "x", 1, 0) == 0;
  stdfs::remove(dir.path(".probe"));
  return ok;
}

// The walk runs in the source's parent ("b/*.*"), so the copies land in
// target/b.
class TreeCopy : public ::testing::Test {
 protected:
  // A failed ASSERT can leave a test while its own file system is still installed; the global
  // pointer must not keep it.
  void TearDown() override { setFileSystem(nullptr); }
  // The pattern is relative, so the working directory has to be the source's root while the walk
  // runs. The target is dst as a whole, and the policy is the advanced one, so a test that needs
  // another level or target calls copyTree itself.
  int copy(const std::string& pattern = "b/*.*") {
    CurrentDirectory cwd(src.root());
    EXPECT_TRUE(cwd.ok());
    CopyRun run(dialogs, advanced());
    run.redrawIntervalMs = 0;
    return copyTree(run, pattern, dst.root(), 0);
  }
  std::vector<std::string> messages() const { return dialogs.entries("message: "); }

  TempDir src;
  TempDir dst;
  TempDir outside;
  RecordingDialogs dialogs;
};

TEST_F(TreeCopy, DataDateAttributesAndLinksTravel) {
  bool attributes = userAttributesWork(src);
  // 70000 bytes are more than one block of 61440, so the file is not done in a single block.
  src.writeFile("b/a", std::string(70000, 'a'));
  src.writeFile("b/empty", "");
  src.writeFile("b/sub/c", "deep");
  for (const char* name : {"b/a", "b/empty", "b/sub/c"})
    ASSERT_EQ(posixFileSystem().setTimesAt(AT_CWD, src.path(name), 1000000000, 1000000000), 0);
  // A text EA: type 0xFFFD, length 2, "hi".
  const unsigned char ea[] = {0xFD, 0xFF, 2, 0, 'h', 'i'};
  if (attributes) {
    ASSERT_EQ(::setxattr(src.path("b/a").c_str(), "user.SUBJECT", ea, sizeof ea, 0), 0);
  }
  stdfs::create_symlink("a", src.path("b/to_file"));
  stdfs::create_symlink("sub", src.path("b/to_dir"));
  stdfs::create_symlink(outside.path("nowhere"), src.path("b/dangling"));

  EXPECT_EQ(copy(), COPY_OK);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  // Compared inside EXPECT_TRUE, so that a failure does not print 70000 characters.
  EXPECT_TRUE(dst.readFile("b/a") == std::string(70000, 'a'));
  EXPECT_EQ(dst.readFile("b/empty"), "");
  EXPECT_EQ(dst.readFile("b/sub/c"), "deep");
  for (const char* name : {"b/a", "b/empty", "b/sub/c"})
    EXPECT_EQ(mtimeOf(dst.path(name)), 1000000000) << name;
  if (attributes) {
    unsigned char got[16] = {};
    ASSERT_EQ(::getxattr(dst.path("b/a").c_str(), "user.SUBJECT", got, sizeof got), 6);
    EXPECT_EQ(std::vector<unsigned char>(got, got + 6), std::vector<unsigned char>(ea, ea + 6));
  }
  // Links are made again as links, whatever they point at.
  struct Link {
    const char* name;
    std::string target;
  };
  for (const Link& l :
       {Link{"b/to_file", "a"}, Link{"b/to_dir", "sub"}, Link{"b/dangling", outside.path("nowhere")}}) {
    ASSERT_TRUE(stdfs::is_symlink(dst.path(l.name))) << l.name;
    EXPECT_EQ(stdfs::read_symlink(dst.path(l.name)).string(), l.target) << l.name;
  }
  EXPECT_EQ(namesIn(dst.path("b")),
            (std::vector<std::string>{"a", "dangling", "empty", "sub", "to_dir", "to_file"}));
}

TEST_F(TreeCopy, HiddenFilesStayBehindAtTheBeginnersLevelOnly) {
  if (!userAttributesWork(src)) GTEST_SKIP() << "no user attributes in the temporary directory";
  src.writeFile("b/plain", "p");
  src.writeFile("b/archived", "a");
  src.writeFile("b/hidden", "h");
  src.writeFile("b/sub/hidden too", "h");
  src.writeFile("b/.dotted", "d");
  // Stores the text without its final NUL. An ASSERT in a lambda leaves only the lambda.
  auto store = [&](const char* name, const char* value) {
    ASSERT_EQ(::setxattr(src.path(name).c_str(), "user.DOSATTRIB", value, std::strlen(value), 0), 0) << name;
  };
  // Hidden is bit 0x02. 0x20 does not have it, 0x22 = 0x20 + 0x02 does, and the plain 2 is the
  // same bit written without the prefix.
  store("b/archived", "0x20");
  store("b/hidden", "0x22");
  store("b/sub/hidden too", "2");
  struct Case {
    int userLevel;
    std::vector<std::string> top;
    std::vector<std::string> sub;
  };
  // For a beginner the dotted name counts as hidden too. sub is still made although its only file
  // stays behind.
  const Case cases[] = {
      {LEVEL_BEGINNER, {"archived", "plain", "sub"}, {}},
      {LEVEL_ADVANCED, {".dotted", "archived", "hidden", "plain", "sub"}, {"hidden too"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.userLevel);
    stdfs::remove_all(dst.path("b"));
    CurrentDirectory cwd(src.root());
    DialogPolicy policy;
    policy.userLevel = c.userLevel;
    CopyRun run(dialogs, policy);
    EXPECT_EQ(copyTree(run, "b/*.*", dst.root(), 0), COPY_OK);
    EXPECT_EQ(namesIn(dst.path("b")), c.top);
    EXPECT_EQ(namesIn(dst.path("b/sub")), c.sub);
  }
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

// Records the names opened.
class OpenRecordingFileSystem : public FaultInjectingFileSystem {
 public:
  OpenRecordingFileSystem() : FaultInjectingFileSystem(posixFileSystem()) {}
  int openAt(int dirFd, const std::string& path, int flags, uint32_t mode) override {
    // Noted before the call, so an open that fails is recorded as well.
    opened.push_back(path);
    return FaultInjectingFileSystem::openAt(dirFd, path, flags, mode);
  }
  std::vector<std::string> opened;
};

TEST_F(TreeCopy, AFifoIsNeverOpened) {
  src.makeDir("b");
  ASSERT_EQ(::mkfifo(src.path("b/pipe").c_str(), 0644), 0);
  OpenRecordingFileSystem fs;
  setFileSystem(&fs);
  EXPECT_EQ(copy(), COPY_SOURCE_UNUSABLE);
  setFileSystem(nullptr);
  // Searching within the name finds the pipe whether it was opened by name alone or by a longer
  // path.
  for (const std::string& name : fs.opened) EXPECT_EQ(name.find("pipe"), std::string::npos) << name;
  EXPECT_EQ(messages(), std::vector<std::string>{"message: Datei " + src.path("b/pipe") +
                                                 " kann nicht geöffnet werden\n"});
  EXPECT_FALSE(dst.exists("b/pipe"));
}

TEST_F(TreeCopy, ATargetThatIsThereIsReplacedWholeButNeverTheSource) {
  struct Case {
    const char* what;
    bool hardLink;  // the target is a second name of the source
    int result;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"an older copy", false, COPY_OK, {}},
      {"the source itself",
       true,
       COPY_SAME_FILE,
       {"message: Datei kann nicht auf sich selbst kopiert werden !\n" + src.path("b/f")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stdfs::remove_all(dst.path("b"));
    dialogs.log.clear();
    src.writeFile("b/f", "the new contents");
    dst.makeDir("b");
    // With a hard link both names lead to the same data, so writing to the target would destroy
    // the source; the copy has to recognise this and leave both alone.
    if (c.hardLink)
      ASSERT_EQ(::link(src.path("b/f").c_str(), dst.path("b/f").c_str()), 0);
    else
      dst.writeFile("b/f", "old, and longer than the new contents");
    EXPECT_EQ(copy(), c.result);
    EXPECT_EQ(messages(), c.messages);
    EXPECT_EQ(src.readFile("b/f"), "the new contents");
    EXPECT_EQ(dst.readFile("b/f"), "the new contents");
    EXPECT_EQ(namesIn(dst.path("b")), std::vector<std::string>{"f"});  // no temporary file left
  }
}

TEST_F(TreeCopy, AFaultInAFileLeavesNoPartOfItAndKeepsAnOldCopy) {
  // More than one step of the kernel's copy (16 blocks), so that the
  // fault comes after a part was written.
  const std::string data(2 * 16 * 61440 + 17, 'n');
  struct Case {
    const char* what;
    FsOp op;
    int err;
    bool oldTarget;
    int result;
    const char* message;
  };
  const Case cases[] = {
      {"full disk, new target", FsOp::Write, ENOSPC, false, COPY_WRITE_ERROR, "message:  Schreibfehler ! "},
      {"full disk, old target", FsOp::Write, ENOSPC, true, COPY_WRITE_ERROR, "message:  Schreibfehler ! "},
      {"read error, new target", FsOp::Read, EIO, false, COPY_READ_ERROR, "message: READ ERROR 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stdfs::remove_all(dst.path("b"));
    dialogs.log.clear();
    src.writeFile("b/big", data);
    if (c.oldTarget) dst.writeFile("b/big", "old");
    // Declared inside the loop, so its call count starts at 0 for each case, and it must be taken
    // out again before the round ends.
    FaultInjectingFileSystem fs(posixFileSystem());
    // The first block goes through, every later one fails.
    fs.failCall(c.op, 2, c.err, true);
    setFileSystem(&fs);
    EXPECT_EQ(copy(), c.result);
    setFileSystem(nullptr);
    EXPECT_EQ(messages().back(), c.message);
    EXPECT_TRUE(src.readFile("b/big") == data);
    // The old copy stays until the new one is complete; without one, not even an empty big may
    // remain.
    if (c.oldTarget) {
      EXPECT_EQ(dst.readFile("b/big"), "old");
      EXPECT_EQ(namesIn(dst.path("b")), std::vector<std::string>{"big"});
    } else {
      EXPECT_EQ(namesIn(dst.path("b")), std::vector<std::string>{});
    }
  }
}

TEST_F(TreeCopy, ATreeDeeperThanAPathIsCopiedWhole) {
  // 80 levels of 60 characters: far longer than the longest path.
  const std::string part(60, 'd');
  // 80 * 61 characters, each slash counted, make 4880, above Linux's limit of 4096 for one path.
  const int levels = 80;
  // A path string for the lower levels would be refused, so the tree is built from descriptors: at
  // is the directory of the current level, and each round opens the next one below before closing
  // it.
  int at = ::open(src.root().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(::mkdirat(at, "b", 0755), 0);
  int next = ::openat(at, "b", O_RDONLY | O_DIRECTORY);
  ::close(at);
  at = next;
  for (int i = 0; i < levels; ++i) {
    int f = ::openat(at, "f", O_WRONLY | O_CREAT, 0644);
    // Each level has its own text and its own date, 1000000000 + i, so a file that landed at the
    // wrong depth is noticed.
    std::string text = std::to_string(i);
    ASSERT_EQ(::write(f, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    const struct timespec times[2] = {{1000000000 + i, 0}, {1000000000 + i, 0}};
    // Set after the write, which would otherwise replace the date.
    ASSERT_EQ(::futimens(f, times), 0);
    ::close(f);
    ASSERT_EQ(::mkdirat(at, part.c_str(), 0755), 0);
    next = ::openat(at, part.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(at);
    at = next;
  }
  ::close(at);

  EXPECT_EQ(copy(), COPY_OK);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  at = ::open(dst.path("b").c_str(), O_RDONLY | O_DIRECTORY);
  // The same way down in the copy. If a level is missing, at becomes negative and the loop ends;
  // the check after it then fails.
  for (int i = 0; i < levels && at >= 0; ++i) {
    SCOPED_TRACE(i);
    int f = ::openat(at, "f", O_RDONLY);
    ASSERT_GE(f, 0);
    char buf[16] = {};
    ssize_t n = ::read(f, buf, sizeof buf);
    struct stat st {};
    ASSERT_EQ(::fstat(f, &st), 0);
    ::close(f);
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), std::to_string(i));
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000 + i);
    next = ::openat(at, part.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(at);
    at = next;
  }
  // After the loop at is the deepest directory, which holds no file of its own and must be there
  // all the same.
  EXPECT_GE(at, 0);
  if (at >= 0) ::close(at);
}

// After the first directory was read: one file goes, another is swapped
// for a link to a file outside the tree.
class ChangingFileSystem : public FaultInjectingFileSystem {
 public:
  ChangingFileSystem(std::string dir, std::string far)
      : FaultInjectingFileSystem(posixFileSystem()), dir_(std::move(dir)), far_(std::move(far)) {}
  // The entries are read first and the disk is changed afterwards, so the walk gets a list that
  // still has gone and swapped as plain files. changed_ limits this to the first directory read.
  int readDir(int dirFd, std::vector<DirEntry>& entries) override {
    int rc = FaultInjectingFileSystem::readDir(dirFd, entries);
    if (!changed_) {
      changed_ = true;
      stdfs::remove(dir_ + "/gone");
      stdfs::remove(dir_ + "/swapped");
      stdfs::create_symlink(far_, dir_ + "/swapped");
    }
    return rc;
  }

 private:
  std::string dir_, far_;
  bool changed_ = false;
};

TEST_F(TreeCopy, WhatChangedSinceTheDirectoryWasReadIsCopiedAsItIsNow) {
  src.writeFile("b/stays", "S");
  src.writeFile("b/gone", "G");
  src.writeFile("b/swapped", "W");
  outside.writeFile("precious", "P");
  ChangingFileSystem fs(src.path("b"), outside.path("precious"));
  setFileSystem(&fs);
  // A file that has vanished since the listing is passed over without a message and does not spoil
  // the result.
  EXPECT_EQ(copy(), COPY_OK);
  setFileSystem(nullptr);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(dst.readFile("b/stays"), "S");
  EXPECT_FALSE(dst.exists("b/gone"));
  // The link is made again, not followed out of the tree.
  ASSERT_TRUE(stdfs::is_symlink(dst.path("b/swapped")));
  EXPECT_EQ(stdfs::read_symlink(dst.path("b/swapped")).string(), outside.path("precious"));
  EXPECT_EQ(outside.readFile("precious"), "P");
}

// Directories whose path holds "/fat" lie on a FAT file system of their
// own device, as a mounted stick would.
class FatMountFileSystem : public FaultInjectingFileSystem {
 public:
  FatMountFileSystem() : FaultInjectingFileSystem(posixFileSystem()) {}
  // A path under /proc/self/fd/ does not show the text /fat itself, so it is first resolved
  // through its link. If that fails the result is an empty string, which does not count as FAT.
  static bool onFat(const std::string& path) {
    std::error_code ec;
    std::string real = path.rfind("/proc/self/fd/", 0) == 0 ? stdfs::read_symlink(path, ec).string() : path;
    return real.find("/fat") != std::string::npos;
  }
  int fstat(int fd, FileStat& st) override {
    int rc = FaultInjectingFileSystem::fstat(fd, st);
    // XOR with a fixed number other than 0 gives a different device, and the same one for all FAT
    // directories of one disk.
    if (rc == 0 && onFat(descriptorPath(fd, ""))) st.device ^= 0x5A5A;
    return rc;
  }
  int fsTypeName(const std::string& path, std::string& type) override {
    int rc = FaultInjectingFileSystem::fsTypeName(path, type);
    if (rc == 0 && onFat(path)) type = "msdos";
    return rc;
  }
};

TEST_F(TreeCopy, NamesFitTheTargetFileSystemBothWays) {
  if (!userAttributesWork(src)) GTEST_SKIP() << "no user attributes in the temporary directory";
  src.writeFile("b/Program Files.txt", "pf");
  src.writeFile("b/sub/README.TXT", "rd");
  FatMountFileSystem fs;
  setFileSystem(&fs);
  {
    CurrentDirectory cwd(src.root());
    CopyRun run(dialogs, advanced());
    EXPECT_EQ(copyTree(run, "b/*.*", dst.path("fat"), 0), COPY_OK);
  }
  // The base name is cut to 8 characters, "Program ", and its blank becomes '_'; README.TXT
  // already fits and keeps its name.
  EXPECT_EQ(namesIn(dst.path("fat/b")), (std::vector<std::string>{"Program_.txt", "sub"}));
  EXPECT_EQ(dst.readFile("fat/b/Program_.txt"), "pf");
  EXPECT_EQ(dst.readFile("fat/b/sub/README.TXT"), "rd");
  std::string name;
  uint16_t type = 0;
  // The full name is kept with the short one, which is what makes the way back possible.
  EXPECT_EQ(readLongName(dst.path("fat/b/Program_.txt"), name, type), 0);
  EXPECT_EQ(name, "Program Files.txt");

  // And back from FAT: the long name returns.
  {
    // The FAT side is now the source, and the new target has no /fat in its path, so it takes long
    // names.
    CurrentDirectory cwd(dst.path("fat"));
    CopyRun run(dialogs, advanced());
    EXPECT_EQ(copyTree(run, "b/*.*", outside.path("back"), 0), COPY_OK);
  }
  setFileSystem(nullptr);
  EXPECT_EQ(namesIn(outside.path("back/b")), (std::vector<std::string>{"Program Files.txt", "sub"}));
  EXPECT_EQ(outside.readFile("back/b/Program Files.txt"), "pf");
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(TreeCopy, AMoveToFatDeletesTheSourceOfARenamedCopy) {
  if (!userAttributesWork(src)) GTEST_SKIP() << "no user attributes in the temporary directory";
  src.writeFile("b/Program Files.txt", "pf");
  FatMountFileSystem fs;
  setFileSystem(&fs);
  {
    CurrentDirectory cwd(src.root());
    CopyRun run(dialogs, advanced());
    // COPY_TREE_MOVING deletes the source after the copy. Here the copy is called Program_.txt, so
    // the deletion must not depend on finding the source's own name in the target.
    EXPECT_EQ(copyTree(run, "b/*.*", dst.path("fat"), COPY_TREE_MOVING), COPY_OK);
  }
  setFileSystem(nullptr);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(dst.readFile("fat/b/Program_.txt"), "pf");
  EXPECT_FALSE(src.exists("b/Program Files.txt"));
}

}  // namespace
}  // namespace kx
