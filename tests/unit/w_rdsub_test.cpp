// Removing directory trees: counters, read-only entries, what blocks a
// removal, Esc, and the safety of the walk against links, swaps, other
// file systems and great depth.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "fileops/w_mdsub.h"
#include "fileops/w_rdsub.h"
#include "platform/drives.h"
#include "platform/fs.h"
#include "platform/testing/fault_injecting_fs.h"
#include "test_support/deep_tree.h"
#include "test_support/mounting_fs.h"
#include "test_support/recording_dialogs.h"
#include "test_support/scoped_mount.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

class DeleteTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialogs.noAnswer = Answer::No;
    policy.userLevel = LEVEL_ADVANCED;
  }
  void TearDown() override { setFileSystem(nullptr); }

  std::vector<std::string> messages() const { return dialogs.texts("message: "); }
  // Each question with its default answer: "|J" or "|N".
  std::vector<std::string> questions() const {
    std::vector<std::string> out = dialogs.texts("ask: ");
    for (size_t i = 0; i < out.size(); ++i) out[i] += dialogs.askDefaults[i] ? "|J" : "|N";
    return out;
  }
  std::vector<std::string> dirLines() const { return dialogs.texts("line 1: "); }
  std::vector<std::string> fileLines() const { return dialogs.texts("line 2: "); }
  int opened() const { return int(dialogs.entries("notice: ").size()); }
  int closed() const { return int(dialogs.entries("progress closed").size()); }
  void clearMessages() { drop("message: "); }
  void clearQuestions() {
    drop("ask: ");
    dialogs.askDefaults.clear();
  }

  TempDir dir;
  TempDir outside;
  RecordingDialogs dialogs;
  DialogPolicy policy;

 private:
  void drop(const std::string& prefix) {
    std::vector<std::string>& log = dialogs.log;
    log.erase(std::remove_if(log.begin(), log.end(),
                             [&](const std::string& l) { return l.compare(0, prefix.size(), prefix) == 0; }),
              log.end());
  }
};

TEST_F(DeleteTreeTest, CountsFilesAndDirectories) {
  dir.writeFile("top/f1", "1");
  dir.writeFile("top/a/f2", "2");
  dir.writeFile("top/a/b/f3", "3");
  DeleteCounters c;
  EXPECT_EQ(deleteTree(dir.path("top"), true, dialogs, policy, &c), 1);
  EXPECT_FALSE(dir.exists("top"));
  EXPECT_EQ(c.files, 3);
  EXPECT_EQ(c.directories, 3);
  EXPECT_EQ(fileLines().back(), " 3 Dateien gelöscht ");
  EXPECT_EQ(dirLines(),
            (std::vector<std::string>{" 1 Verzeichnisse gelöscht ! ", " 2 Verzeichnisse gelöscht ! ",
                                      " 3 Verzeichnisse gelöscht ! "}));
  EXPECT_EQ(messages(), (std::vector<std::string>{"3 Dateien und 3 Verzeichnisse gelöscht !"}));
  EXPECT_EQ(opened(), 1);
  EXPECT_EQ(closed(), 1);
}

TEST_F(DeleteTreeTest, ReadOnlyEntriesAreRemovedAtEveryLevel) {
  for (int level : {LEVEL_BEGINNER, LEVEL_ADVANCED, LEVEL_PROFESSIONAL}) {
    policy.userLevel = level;
    dir.writeFile("top/ro.txt", "x");
    dir.writeFile("top/locked/inner.txt", "y");
    ASSERT_EQ(::chmod(dir.path("top/ro.txt").c_str(), 0444), 0);
    ASSERT_EQ(::chmod(dir.path("top/locked").c_str(), 0555), 0);
    // The first removal is refused as it is for a user without write
    // permission on the directory (the tests may run as root).
    FaultInjectingFileSystem refusing(posixFileSystem());
    refusing.failCall(FsOp::Unlink, 1, EACCES);
    setFileSystem(&refusing);
    EXPECT_EQ(deleteTree(dir.path("top"), false, dialogs, policy), 1) << "level " << level;
    setFileSystem(nullptr);
    EXPECT_FALSE(dir.exists("top")) << "level " << level;
  }
  EXPECT_TRUE(messages().empty());
}

TEST_F(DeleteTreeTest, FileThatStaysIsReportedAndKeepsItsDirectory) {
  dir.writeFile("top/stuck", "x");
  dir.writeFile("top/other", "y");
  FaultInjectingFileSystem refusing(posixFileSystem());
  refusing.failCall(FsOp::Unlink, 1, EPERM, true);
  setFileSystem(&refusing);
  EXPECT_EQ(deleteTree(dir.path("top"), false, dialogs, policy), 0);
  setFileSystem(nullptr);
  EXPECT_TRUE(dir.exists("top"));
  ASSERT_EQ(messages().size(), 3u);
  EXPECT_EQ(messages().back(), "\nFehler : Dir " + dir.path("top") + " nicht gelöscht !");
  EXPECT_EQ(messages()[0].rfind("\nFehler : Datei " + dir.path("top") + "/", 0), 0u);
}

TEST_F(DeleteTreeTest, DotDirectoryBlocksItsParent) {
  dir.writeFile("top/.cfg/settings", "keep");
  dir.writeFile("top/plain", "x");
  dir.writeFile("top/sub/f", "x");
  EXPECT_EQ(deleteTree(dir.path("top"), true, dialogs, policy), 0);
  EXPECT_EQ(dir.readFile("top/.cfg/settings"), "keep");
  EXPECT_FALSE(dir.exists("top/plain"));
  EXPECT_FALSE(dir.exists("top/sub"));
  EXPECT_EQ(messages(), (std::vector<std::string>{"\nFehler : Dir " + dir.path("top") + " nicht gelöscht !",
                                                  "2 Dateien und 1 Verzeichnisse gelöscht !"}));
}

TEST_F(DeleteTreeTest, HiddenFilesAreNotSeenByBeginners) {
  dir.writeFile("top/.hidden", "x");
  policy.userLevel = LEVEL_BEGINNER;
  EXPECT_EQ(deleteTree(dir.path("top"), false, dialogs, policy), 0);
  EXPECT_TRUE(dir.exists("top/.hidden"));
  policy.userLevel = LEVEL_ADVANCED;
  EXPECT_EQ(deleteTree(dir.path("top"), false, dialogs, policy), 1);
  EXPECT_FALSE(dir.exists("top"));
}

TEST_F(DeleteTreeTest, EscWithYesKeepsWhatWasDeleted) {
  for (int i = 0; i < 5; ++i) dir.writeFile("top/f" + std::to_string(i), "x");
  dir.writeFile("top/sub/g", "x");
  dialogs.escapeAtCall = {3};
  dialogs.answers = {Answer::Yes};
  DeleteCounters c;
  EXPECT_EQ(deleteTree(dir.path("top"), true, dialogs, policy, &c), 0);
  EXPECT_TRUE(c.abort);
  EXPECT_EQ(questions(), (std::vector<std::string>{" Wollen Sie abbrechen ? |J"}));
  EXPECT_TRUE(dir.exists("top"));
  // The Esc came before the third file: two files are gone, the rest stays.
  EXPECT_EQ(c.files, 2);
  int left = dir.exists("top/sub/g");
  for (int i = 0; i < 5; ++i) left += dir.exists("top/f" + std::to_string(i));
  EXPECT_EQ(left, 4);
  EXPECT_EQ(c.directories, dir.exists("top/sub") ? 0 : 1);
  EXPECT_EQ(messages().back(), std::to_string(c.files) + " Dateien und " + std::to_string(c.directories) +
                                   " Verzeichnisse gelöscht !");

  // Esc answered with No goes on.
  dialogs.escapeCalls = 0;
  dialogs.answers = {Answer::No};
  clearQuestions();
  EXPECT_EQ(deleteTree(dir.path("top"), false, dialogs, policy), 1);
  EXPECT_FALSE(dir.exists("top"));
}

TEST_F(DeleteTreeTest, SubtreesGoFilesAndDirectoryStay) {
  dir.writeFile("top/own.txt", "mine");
  dir.writeFile("top/a/x", "x");
  dir.writeFile("top/b/c/y", "y");
  dir.makeDir("top/.keep/z");
  EXPECT_EQ(deleteSubtrees(dir.path("top/"), dialogs, policy), 1);
  EXPECT_EQ(dir.readFile("top/own.txt"), "mine");
  EXPECT_FALSE(dir.exists("top/a"));
  EXPECT_FALSE(dir.exists("top/b"));
  EXPECT_TRUE(dir.exists("top/.keep/z"));
  EXPECT_EQ(messages(), (std::vector<std::string>{"2 Dateien und 3 Verzeichnisse gelöscht !"}));
}

TEST_F(DeleteTreeTest, LinksToTheOutsideAreRemovedAsLinks) {
  outside.writeFile("precious/data", "keep");
  outside.writeFile("single", "keep");
  dir.makeDir("top/sub");
  ASSERT_EQ(::symlink(outside.path("precious").c_str(), dir.path("top/sub/dirlink").c_str()), 0);
  ASSERT_EQ(::symlink(outside.path("single").c_str(), dir.path("top/filelink").c_str()), 0);
  ASSERT_EQ(::symlink(outside.path("precious").c_str(), dir.path("toplink").c_str()), 0);
  EXPECT_EQ(deleteTree(dir.path("top"), false, dialogs, policy), 1);
  EXPECT_FALSE(dir.exists("top"));
  // Deleting a link that stands for a directory removes the link only.
  EXPECT_EQ(deleteTree(dir.path("toplink"), false, dialogs, policy), 1);
  EXPECT_FALSE(dir.exists("toplink"));
  EXPECT_EQ(outside.readFile("precious/data"), "keep");
  EXPECT_EQ(outside.readFile("single"), "keep");
}

// Replaces the directory `victim` by a link to the outside at a chosen
// moment: just before it is opened(), or just before it is removed.
class SwappingFileSystem : public FaultInjectingFileSystem {
 public:
  enum class Moment { BeforeOpen, BeforeRemoval };
  SwappingFileSystem(std::string victimPath, std::string parkPath, std::string target, Moment when)
      : FaultInjectingFileSystem(posixFileSystem()),
        victim_(std::move(victimPath)),
        park_(std::move(parkPath)),
        target_(std::move(target)),
        when_(when) {}
  int openAt(int dirFd, const std::string& path, int flags, uint32_t mode) override {
    if (when_ == Moment::BeforeOpen && path == "victim") swap();
    return FaultInjectingFileSystem::openAt(dirFd, path, flags, mode);
  }
  int unlinkAt(int dirFd, const std::string& path, bool dir) override {
    if (when_ == Moment::BeforeRemoval && dir && path == "victim") swap();
    return FaultInjectingFileSystem::unlinkAt(dirFd, path, dir);
  }
  bool swapped() const { return swapped_; }

 private:
  void swap() {
    if (swapped_) return;
    swapped_ =
        ::rename(victim_.c_str(), park_.c_str()) == 0 && ::symlink(target_.c_str(), victim_.c_str()) == 0;
  }
  std::string victim_, park_, target_;
  Moment when_;
  bool swapped_ = false;
};

TEST_F(DeleteTreeTest, DirectorySwappedForALinkDoesNotLeadOutside) {
  for (auto moment : {SwappingFileSystem::Moment::BeforeOpen, SwappingFileSystem::Moment::BeforeRemoval}) {
    outside.writeFile("precious/data", "keep");
    outside.makeDir("precious/victim");
    dir.writeFile("top/victim/inner/file", "x");
    dir.writeFile("top/other", "x");
    std::remove(dir.path("parked").c_str());
    SwappingFileSystem swapping(dir.path("top/victim"), dir.path("parked"), outside.path("precious"), moment);
    setFileSystem(&swapping);
    EXPECT_EQ(deleteTree(dir.path("top"), false, dialogs, policy), 0);
    setFileSystem(nullptr);
    EXPECT_TRUE(swapping.swapped());
    EXPECT_EQ(outside.readFile("precious/data"), "keep");
    EXPECT_TRUE(outside.exists("precious/victim"));
    EXPECT_TRUE(dir.exists("top/victim"));  // the link stays; so does its parent
    EXPECT_FALSE(dir.exists("top/other"));
    ::unlink(dir.path("top/victim").c_str());
    EXPECT_EQ(deleteTree(dir.path("top"), false, dialogs, policy), 1);
    deleteTree(dir.path("parked"), false, dialogs, policy);
  }
}

// Puts another directory in the place of `victim` just before it is
// opened: a rename, no link, so only its identity gives it away.
class RenamingFileSystem : public FaultInjectingFileSystem {
 public:
  RenamingFileSystem(std::string victim, std::string park, std::string intruder)
      : FaultInjectingFileSystem(posixFileSystem()),
        victim_(std::move(victim)),
        park_(std::move(park)),
        intruder_(std::move(intruder)) {}
  int openAt(int dirFd, const std::string& path, int flags, mode_t mode) override {
    if (path == "victim" && !swapped_)
      swapped_ =
          ::rename(victim_.c_str(), park_.c_str()) == 0 && ::rename(intruder_.c_str(), victim_.c_str()) == 0;
    return FaultInjectingFileSystem::openAt(dirFd, path, flags, mode);
  }
  bool swapped() const { return swapped_; }

 private:
  std::string victim_, park_, intruder_;
  bool swapped_ = false;
};

TEST_F(DeleteTreeTest, DirectorySwappedForAnotherDirectoryIsLeftAlone) {
  dir.writeFile("top/victim/inner", "x");
  dir.writeFile("intruder/sub/precious", "keep");
  RenamingFileSystem renaming(dir.path("top/victim"), dir.path("parked"), dir.path("intruder"));
  setFileSystem(&renaming);
  EXPECT_EQ(deleteTree(dir.path("top"), false, dialogs, policy), 0);
  setFileSystem(nullptr);
  ASSERT_TRUE(renaming.swapped());
  EXPECT_EQ(dir.readFile("top/victim/sub/precious"), "keep");
  EXPECT_EQ(messages(),
            (std::vector<std::string>{"\nFehler : Dir " + dir.path("top/victim") + " nicht gelöscht !"}));
}

// The tree window removes below a node by its path; a node whose directory
// became a link (the tree file is older) must not empty the link's target,
// wherever on the path the link stands.
TEST_F(DeleteTreeTest, SubtreesOfAPathThroughALinkAreLeftAlone) {
  outside.writeFile("precious/sub/data", "keep");
  dir.makeDir("top");
  ASSERT_EQ(::symlink(outside.path("precious").c_str(), dir.path("top/node").c_str()), 0);
  ASSERT_EQ(::symlink(outside.root().c_str(), dir.path("top/mid").c_str()), 0);
  for (const std::string& path : {dir.path("top/node"), dir.path("top/mid/precious")}) {
    SCOPED_TRACE(path);
    clearMessages();
    EXPECT_EQ(deleteSubtrees(path, dialogs, policy), 0);
    EXPECT_EQ(outside.readFile("precious/sub/data"), "keep");
    EXPECT_EQ(messages().front(), "\nFehler : Dir " + path + " nicht gelöscht !");
  }
}

// Paths that name more than the user chose: the parent through "..", the
// directory itself through ".", the panel's own directory or one above it,
// the root of a drive.
TEST_F(DeleteTreeTest, RefusesDotNamesRootsAndTheDirectoriesAboveThePanel) {
  dir.writeFile("drive/top/sub/f", "keep");
  dir.writeFile("drive/top/other/g", "keep");
  std::vector<DriveMapping> drives = driveTable();
  drives.push_back(DriveMapping{'Q', dir.path("drive"), "tmpfs", "test"});
  setDriveTable(drives);
  dialogs.answers.clear();
  struct Case {
    const char* what;
    std::function<int()> run;
  };
  const std::vector<Case> cases = {
      {"tree ending in ..", [&] { return deleteTree(dir.path("drive/top/sub/.."), false, dialogs, policy); }},
      {"tree ending in .", [&] { return deleteTree(dir.path("drive/top/."), false, dialogs, policy); }},
      {"subtrees ending in ..",
       [&] { return deleteSubtrees(dir.path("drive/top/sub/.."), dialogs, policy); }},
      {"subtrees of a drive root", [&] { return deleteSubtrees(dir.path("drive"), dialogs, policy); }},
      {"tree of a drive root", [&] { return deleteTree(dir.path("drive"), false, dialogs, policy); }},
      {"the panel's own directory",
       [&] {
         dialogs.answers = {Answer::Yes, Answer::Yes};
         return deleteEntry({dir.path("drive/top/sub"), "../sub", true, false, false}, dialogs, policy)
             .outcome;
       }},
      {"the panel's parent",
       [&] {
         dialogs.answers = {Answer::Yes, Answer::Yes};
         return deleteEntry({dir.path("drive/top/sub"), "../../top", true, false, false}, dialogs, policy)
             .outcome;
       }},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.run(), 0) << c.what;
    EXPECT_EQ(dir.readFile("drive/top/sub/f"), "keep") << c.what;
    EXPECT_EQ(dir.readFile("drive/top/other/g"), "keep") << c.what;
  }
  reloadDriveTable();
}

// Real mounts (root only): a bind mount of the same file system below the
// tree is not entered, and a mount point given as the target is refused
// with nothing inside it removed.
TEST_F(DeleteTreeTest, MountsBelowTheTreeAndMountPointsAsTargetsAreLeftAlone) {
  outside.writeFile("precious/data", "keep");
  outside.writeFile("precious/deeper/more", "keep");
  dir.writeFile("top/plain/f", "x");
  dir.makeDir("top/bound");
  dir.makeDir("mnt");
  ScopedMount bound = ScopedMount::bind(outside.path("precious"), dir.path("top/bound"));
  ScopedMount fresh = ScopedMount::tmpfs(dir.path("mnt"));
  if (!bound.available() || !fresh.available()) GTEST_SKIP() << "mounting needs root";
  dir.writeFile("mnt/inner/file", "keep");

  EXPECT_EQ(deleteTree(dir.path("top"), false, dialogs, policy), 0);
  EXPECT_EQ(outside.readFile("precious/data"), "keep");
  EXPECT_EQ(outside.readFile("precious/deeper/more"), "keep");
  EXPECT_FALSE(dir.exists("top/plain"));
  EXPECT_EQ(messages().front(), "\nFehler : Dir " + dir.path("top/bound") + " nicht gelöscht !");

  for (const std::string& target : {dir.path("top/bound"), dir.path("mnt")}) {
    clearMessages();
    EXPECT_EQ(deleteTree(target, false, dialogs, policy), 0) << target;
    EXPECT_EQ(messages(), (std::vector<std::string>{"\nFehler : Dir " + target + " nicht gelöscht !"}));
  }
  EXPECT_EQ(outside.readFile("precious/deeper/more"), "keep");
  EXPECT_EQ(dir.readFile("mnt/inner/file"), "keep");
}

TEST_F(DeleteTreeTest, DoesNotEnterAnotherFileSystem) {
  dir.writeFile("top/mnt/data", "keep");
  dir.writeFile("top/plain/f", "x");
  MountingFileSystem mounting("mnt");
  setFileSystem(&mounting);
  EXPECT_EQ(deleteTree(dir.path("top"), false, dialogs, policy), 0);
  setFileSystem(nullptr);
  EXPECT_EQ(dir.readFile("top/mnt/data"), "keep");
  EXPECT_FALSE(dir.exists("top/plain"));
}

TEST_F(DeleteTreeTest, TreeDeeperThanPathMax) {
  const std::string name = "level_of_500";
  int fd = ::open(dir.root().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::mkdirat(fd, "deep", 0755), 0);
  int top = ::openat(fd, "deep", O_RDONLY | O_DIRECTORY);
  ::close(fd);
  fd = top;
  for (int i = 0; i < 500; ++i) {
    ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
    int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = child;
    ASSERT_GE(fd, 0);
  }
  int file = ::openat(fd, "bottom.txt", O_WRONLY | O_CREAT, 0644);
  ::close(file);
  ::close(fd);
  DeleteCounters c;
  EXPECT_EQ(deleteTree(dir.path("deep"), false, dialogs, policy, &c), 1);
  EXPECT_EQ(c.directories, 501);
  EXPECT_EQ(c.files, 1);
  EXPECT_FALSE(dir.exists("deep"));
  EXPECT_TRUE(messages().empty());
}

// 3000 levels, as deep as a user's tree may go, with the descriptor limit
// far below that: the walk keeps few descriptors open, and a failure deep
// down is one message, not one for every level above it.
TEST_F(DeleteTreeTest, DeepTreeUnderALowDescriptorLimit) {
  ASSERT_TRUE(makeDeepChain(dir.root() + "/", "deep", 1));
  ASSERT_TRUE(makeDeepChain(dir.path("deep"), "d", 2999, "bottom.txt"));
  DeleteCounters c;
  {
    ScopedDescriptorLimit limit(40);
    ASSERT_TRUE(limit.active());
    EXPECT_EQ(deleteTree(dir.path("deep"), false, dialogs, policy, &c), 1);
  }
  EXPECT_EQ(c.directories, 3000);
  EXPECT_EQ(c.files, 1);
  EXPECT_FALSE(dir.exists("deep"));
  EXPECT_TRUE(messages().empty()) << messages().size() << " messages, the first: " << messages().front();
}

TEST_F(DeleteTreeTest, FailureDeepDownIsOneMessageAndEscStopsTheWalk) {
  ASSERT_TRUE(makeDeepChain(dir.root(), "deep", 3000));
  FaultInjectingFileSystem exhausted(posixFileSystem());
  exhausted.failCall(FsOp::Open, 200, EMFILE, true);
  setFileSystem(&exhausted);
  EXPECT_EQ(deleteTree(dir.path("deep"), false, dialogs, policy), 0);
  setFileSystem(nullptr);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].rfind("\nFehler : Dir " + dir.path("deep/deep/deep"), 0), 0u);

  // Esc in a tree of directories only: asked before entering each one.
  clearMessages();
  dialogs.escapeCalls = 0;
  dialogs.escapeAtCall = {50};
  dialogs.answers = {Answer::Yes};
  DeleteCounters c;
  EXPECT_EQ(deleteTree(dir.path("deep"), false, dialogs, policy, &c), 0);
  EXPECT_TRUE(c.abort);
  EXPECT_EQ(questions(), (std::vector<std::string>{" Wollen Sie abbrechen ? |J"}));
  EXPECT_TRUE(dir.exists("deep"));
  EXPECT_TRUE(messages().empty());

  dialogs.escapeAtCall.clear();
  EXPECT_EQ(deleteTree(dir.path("deep"), false, dialogs, policy), 1);
  EXPECT_FALSE(dir.exists("deep"));
}

// The permissions changed to get an entry out are given back when it
// stays after all.
TEST_F(DeleteTreeTest, FailedRemovalKeepsTheModes) {
  dir.writeFile("top/locked/stuck", "x");
  ASSERT_EQ(::chmod(dir.path("top/locked").c_str(), 0555), 0);
  dir.writeFile("ro.txt", "x");
  ASSERT_EQ(::chmod(dir.path("ro.txt").c_str(), 0444), 0);
  FaultInjectingFileSystem refusing(posixFileSystem());
  refusing.failCall(FsOp::Unlink, 1, EPERM, true);
  setFileSystem(&refusing);
  EXPECT_EQ(deleteTree(dir.path("top"), false, dialogs, policy), 0);
  dialogs.answers = {Answer::Yes};
  EXPECT_EQ(deleteEntry({dir.root(), "ro.txt", false, false, false}, dialogs, policy).outcome,
            DELETE_NOTHING);
  setFileSystem(nullptr);
  struct stat st {};
  ASSERT_EQ(::stat(dir.path("top/locked").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0555u);
  ASSERT_EQ(::stat(dir.path("ro.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

class DeleteEntryTest : public DeleteTreeTest {};

TEST_F(DeleteEntryTest, DirectoryAsksTwiceExceptForProfessionals) {
  struct Case {
    int level;
    std::deque<Answer> answers;
    size_t questionsAsked;
    int outcome;
  };
  const std::vector<Case> cases = {
      {LEVEL_ADVANCED, {Answer::Yes, Answer::Yes}, 2, DELETE_DONE},
      {LEVEL_ADVANCED, {Answer::Yes, Answer::No}, 2, DELETE_NOTHING},
      {LEVEL_BEGINNER, {Answer::No}, 1, DELETE_NOTHING},
      {LEVEL_PROFESSIONAL, {Answer::Yes}, 1, DELETE_DONE},
  };
  for (const Case& c : cases) {
    dir.writeFile("proj/src/main.c", "x");
    clearQuestions();
    clearMessages();
    dialogs.answers = c.answers;
    policy.userLevel = c.level;
    DeleteEntryResult r = deleteEntry({dir.root(), "proj", true, false, false}, dialogs, policy);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(dir.exists("proj"), c.outcome != DELETE_DONE);
    ASSERT_EQ(questions().size(), c.questionsAsked);
    EXPECT_EQ(questions()[0], " Wollen Sie alle Verzeichnisse unter ' proj ' löschen ? |N");
    if (c.questionsAsked == 2) {
      EXPECT_EQ(questions()[1], " ACHTUNG, ALLE DATEIEN UND VERZEICHNISSE AB\n 'proj' WERDEN GELöSCHT !|N");
    }
    if (c.outcome == DELETE_DONE) {
      EXPECT_EQ(messages(), (std::vector<std::string>{"1 Dateien und 2 Verzeichnisse gelöscht !"}));
    }
  }
}

TEST_F(DeleteEntryTest, DotDotAndArchiveDirectoriesAreLeftAlone) {
  dialogs.answers = {Answer::Yes, Answer::Yes};
  EXPECT_EQ(deleteEntry({dir.root(), "..", true, false, false}, dialogs, policy).outcome, DELETE_NOTHING);
  EXPECT_EQ(deleteEntry({dir.root(), "sub", true, true, false}, dialogs, policy).outcome, DELETE_NOTHING);
  EXPECT_TRUE(questions().empty());
}

// A name with control characters stays on one line of the question: they
// are shown as the list shows them.
TEST_F(DeleteEntryTest, ControlCharactersOfANameAreShownAsGlyphs) {
  dir.writeFile("two\nlines", "x");
  dir.makeDir("tab\tdir");
  dialogs.answers = {Answer::No, Answer::No};
  deleteEntry({dir.root(), "two\nlines", false, false, false}, dialogs, policy);
  deleteEntry({dir.root(), "tab\tdir", true, false, false}, dialogs, policy);
  EXPECT_EQ(questions(), (std::vector<std::string>{
                             " Wollen Sie 'two\u25D9lines' löschen ? |N",
                             " Wollen Sie alle Verzeichnisse unter ' tab\u25CBdir ' löschen ? |N",
                         }));
  EXPECT_TRUE(dir.exists("two\nlines"));
}

TEST_F(DeleteEntryTest, FileAndSelectionQuestions) {
  dir.writeFile("a.txt", "x");
  dialogs.answers = {Answer::Yes};
  EXPECT_EQ(deleteEntry({dir.root(), "a.txt", false, false, false}, dialogs, policy).outcome, DELETE_DONE);
  EXPECT_FALSE(dir.exists("a.txt"));

  std::string longName = std::string(30, 'l') + std::string(30, 'r');
  dir.writeFile(longName, "x");
  dialogs.answers = {Answer::No};
  EXPECT_EQ(deleteEntry({dir.root(), longName, false, false, false}, dialogs, policy).outcome,
            DELETE_NOTHING);
  EXPECT_TRUE(dir.exists(longName));

  dialogs.answers = {Answer::Yes};
  EXPECT_EQ(deleteEntry({dir.root(), "", false, false, true}, dialogs, policy).outcome, DELETE_RUN_SELECTION);
  EXPECT_EQ(questions(), (std::vector<std::string>{
                             " Wollen Sie 'a.txt' löschen ? |N",
                             " Wollen Sie '~" + longName.substr(longName.size() - 49) + "' löschen ? |N",
                             " Wollen Sie 'alle selektierten Dateien' löschen ? |N",
                         }));

  clearQuestions();
  policy.userLevel = LEVEL_PROFESSIONAL;
  EXPECT_EQ(deleteEntry({dir.root(), longName, false, false, false}, dialogs, policy).outcome, DELETE_DONE);
  EXPECT_TRUE(questions().empty());
}

TEST_F(DeleteEntryTest, FileRetryAfterDroppingReadOnlyExceptForBeginners) {
  for (int level : {LEVEL_BEGINNER, LEVEL_ADVANCED}) {
    dir.writeFile("ro.txt", "x");
    ASSERT_EQ(::chmod(dir.path("ro.txt").c_str(), 0444), 0);
    clearMessages();
    dialogs.answers = {Answer::Yes};
    policy.userLevel = level;
    FaultInjectingFileSystem refusing(posixFileSystem());
    refusing.failCall(FsOp::Unlink, 1, EACCES);
    setFileSystem(&refusing);
    int outcome = deleteEntry({dir.root(), "ro.txt", false, false, false}, dialogs, policy).outcome;
    setFileSystem(nullptr);
    if (level == LEVEL_BEGINNER) {
      EXPECT_EQ(outcome, DELETE_NOTHING);
      EXPECT_EQ(messages(),
                (std::vector<std::string>{"\nFehler : Datei " + dir.path("ro.txt") + " nicht gelöscht !"}));
      ::unlink(dir.path("ro.txt").c_str());
    } else {
      EXPECT_EQ(outcome, DELETE_DONE);
      EXPECT_FALSE(dir.exists("ro.txt"));
    }
  }
}

}  // namespace
}  // namespace kx
