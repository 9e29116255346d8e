// Removing directory trees: counters, read-only entries, what blocks a
// removal, Esc, and the safety of the walk against links, swaps, other
// file systems and great depth.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "fileops/w_mdsub.h"
#include "fileops/w_rdsub.h"
#include "platform/fs.h"
#include "platform/testing/fault_injecting_fs.h"
#include "test_support/mounting_fs.h"
#include "test_support/recording_dialogs.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

// Runs deletions in a temporary directory with dialogs that answer from a list and log what they
// were asked to show. The helpers below pick the log apart by prefix, so a test can compare
// messages, questions and progress lines separately. A second temporary directory, outside, holds
// data that no deletion may reach.
class DeleteTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialogs.noAnswer = Answer::No;
    policy.userLevel = LEVEL_ADVANCED;
  }
  // Tests install file systems that live on their own stack. If an ASSERT leaves a test early,
  // this keeps the global pointer from outliving them.
  void TearDown() override { setFileSystem(nullptr); }

  std::vector<std::string> messages() const { return dialogs.texts("message: "); }
  // Each question with its default answer: "|J" or "|N".
  std::vector<std::string> questions() const {
    std::vector<std::string> out = dialogs.texts("ask: ");
    // The n-th default belongs to the n-th "ask: " entry, so the two lists have to stay in step.
    for (size_t i = 0; i < out.size(); ++i) out[i] += dialogs.askDefaults[i] ? "|J" : "|N";
    return out;
  }
  std::vector<std::string> dirLines() const { return dialogs.texts("line 1: "); }
  std::vector<std::string> fileLines() const { return dialogs.texts("line 2: "); }
  int opened() const { return int(dialogs.entries("notice: ").size()); }
  int closed() const { return int(dialogs.entries("progress closed").size()); }
  void clearMessages() { drop("message: "); }
  // Clears the defaults together with the log entries; otherwise later questions would be paired
  // with the defaults of earlier ones.
  void clearQuestions() {
    drop("ask: ");
    dialogs.askDefaults.clear();
  }

  TempDir dir;
  TempDir outside;
  RecordingDialogs dialogs;
  DialogPolicy policy;

 private:
  // Removes the entries of one kind and keeps the order of the others. Tests with several rounds
  // use it to look at one round alone.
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
  // With true as second argument the call closes with a message of the totals; the tests that pass
  // false expect no such message.
  EXPECT_EQ(deleteTree(dir.path("top"), true, dialogs, policy, &c), 1);
  EXPECT_FALSE(dir.exists("top"));
  EXPECT_EQ(c.files, 3);
  // The start directory counts too: b, a and top make 3.
  EXPECT_EQ(c.directories, 3);
  EXPECT_EQ(fileLines().back(), " 3 Dateien gelöscht ");
  EXPECT_EQ(dirLines(),
            (std::vector<std::string>{" 1 Verzeichnisse gelöscht ! ", " 2 Verzeichnisse gelöscht ! ",
                                      " 3 Verzeichnisse gelöscht ! "}));
  EXPECT_EQ(messages(), (std::vector<std::string>{"3 Dateien und 3 Verzeichnisse gelöscht !"}));
  // One progress box is opened for the whole tree, not one per directory, and it is closed again.
  EXPECT_EQ(opened(), 1);
  EXPECT_EQ(closed(), 1);
}

TEST_F(DeleteTreeTest, ReadOnlyEntriesAreRemovedAtEveryLevel) {
  // Inside a tree the user level makes no difference to read-only entries, unlike the deletion of
  // a single file, where a beginner gets no second try.
  for (int level : {LEVEL_BEGINNER, LEVEL_ADVANCED, LEVEL_PROFESSIONAL}) {
    policy.userLevel = level;
    dir.writeFile("top/ro.txt", "x");
    dir.writeFile("top/locked/inner.txt", "y");
    ASSERT_EQ(::chmod(dir.path("top/ro.txt").c_str(), 0444), 0);
    // Without write permission on locked, an ordinary user cannot unlink inner.txt, so the
    // permission must be widened before the removal can succeed.
    ASSERT_EQ(::chmod(dir.path("top/locked").c_str(), 0555), 0);
    // The first removal is refused as it is for a user without write
    // permission on the directory (the tests may run as root).
    FaultInjectingFileSystem refusing(posixFileSystem());
    // Only the first unlink fails, with EACCES; the second try at the same entry goes through, and
    // the tree is removed with no message.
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
  // The last argument makes the failure last: from the first unlink on, each one is refused, so
  // both files stay.
  refusing.failCall(FsOp::Unlink, 1, EPERM, true);
  setFileSystem(&refusing);
  EXPECT_EQ(deleteTree(dir.path("top"), false, dialogs, policy), 0);
  setFileSystem(nullptr);
  EXPECT_TRUE(dir.exists("top"));
  // Two messages for the files and one for the directory that could not be emptied. The walk goes
  // on after the first failure.
  ASSERT_EQ(messages().size(), 3u);
  EXPECT_EQ(messages().back(), "\nFehler : Dir " + dir.path("top") + " nicht gelöscht !");
  // Which file comes first depends on the order the directory is read in, so only the start of the
  // message up to the slash is compared.
  EXPECT_EQ(messages()[0].rfind("\nFehler : Datei " + dir.path("top") + "/", 0), 0u);
}

TEST_F(DeleteTreeTest, DotDirectoryBlocksItsParent) {
  dir.writeFile("top/.cfg/settings", "keep");
  dir.writeFile("top/plain", "x");
  dir.writeFile("top/sub/f", "x");
  // The directory .cfg is passed over without a message of its own; what is reported is top, which
  // cannot be removed while .cfg is in it. Counted are plain and sub/f as files and sub as
  // directory.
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
  // The hidden file is passed over, top is therefore not empty, and the result is 0. From
  // LEVEL_ADVANCED on, hidden files go with the rest, while directories with a leading dot stay
  // even then.
  EXPECT_EQ(deleteTree(dir.path("top"), false, dialogs, policy), 0);
  EXPECT_TRUE(dir.exists("top/.hidden"));
  policy.userLevel = LEVEL_ADVANCED;
  EXPECT_EQ(deleteTree(dir.path("top"), false, dialogs, policy), 1);
  EXPECT_FALSE(dir.exists("top"));
}

TEST_F(DeleteTreeTest, EscWithYesKeepsWhatWasDeleted) {
  for (int i = 0; i < 5; ++i) dir.writeFile("top/f" + std::to_string(i), "x");
  dir.writeFile("top/sub/g", "x");
  // The third time the deletion looks for Esc, it finds one.
  dialogs.escapeAtCall = {3};
  dialogs.answers = {Answer::Yes};
  DeleteCounters c;
  EXPECT_EQ(deleteTree(dir.path("top"), true, dialogs, policy, &c), 0);
  EXPECT_TRUE(c.abort);
  // The question about stopping has Yes as its default, whereas the questions before a deletion
  // have No.
  EXPECT_EQ(questions(), (std::vector<std::string>{" Wollen Sie abbrechen ? |J"}));
  EXPECT_TRUE(dir.exists("top"));
  // The Esc came before the third file: two files are gone, the rest stays.
  EXPECT_EQ(c.files, 2);
  int left = dir.exists("top/sub/g");
  for (int i = 0; i < 5; ++i) left += dir.exists("top/f" + std::to_string(i));
  // Six files were made and two are gone, wherever sub came in the order of reading.
  EXPECT_EQ(left, 4);
  // If sub was read early, g was one of the two files and sub itself was removed, which makes one
  // directory; otherwise the count is 0.
  EXPECT_EQ(c.directories, dir.exists("top/sub") ? 0 : 1);
  EXPECT_EQ(messages().back(), std::to_string(c.files) + " Dateien und " + std::to_string(c.directories) +
                                   " Verzeichnisse gelöscht !");

  // Esc answered with No goes on.
  dialogs.escapeCalls = 0;
  // The call count is back at 0, so the third check reports Esc again. Four files are left, enough
  // to reach that check.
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
  // The path may end in a slash. The result is 1 although .keep stays, because top itself is not
  // to be removed and so nothing is blocked. Counted are the files x and y and the directories a,
  // c and b.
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
  // Three cases: a link to a directory deep in the tree, a link to a file, and below a link given
  // as the start of the deletion itself. Following one of them would destroy the data in outside.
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
    // Compares with the bare name, since the walk opens entries by name relative to the descriptor
    // of their parent directory.
    if (when_ == Moment::BeforeOpen && path == "victim") swap();
    return FaultInjectingFileSystem::openAt(dirFd, path, flags, mode);
  }
  int unlinkAt(int dirFd, const std::string& path, bool dir) override {
    // The dir flag restricts this to the removal as a directory; unlinking an entry named victim
    // does not set off the swap.
    if (when_ == Moment::BeforeRemoval && dir && path == "victim") swap();
    return FaultInjectingFileSystem::unlinkAt(dirFd, path, dir);
  }
  // Lets the test make sure that the swap took place; without it the test could pass with nothing
  // having been tried.
  bool swapped() const { return swapped_; }

 private:
  // Moves the real directory aside and puts the link under its name. Once both steps have worked,
  // later calls leave things as they are.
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
  // Before the open, the walk must not enter the link in place of the directory. Before the
  // removal, the directory has already been emptied, and removing it by name now meets a link,
  // which must be refused.
  for (auto moment : {SwappingFileSystem::Moment::BeforeOpen, SwappingFileSystem::Moment::BeforeRemoval}) {
    outside.writeFile("precious/data", "keep");
    // An empty directory of the same name as bait: a removal by name in the wrong parent would
    // take it away.
    outside.makeDir("precious/victim");
    dir.writeFile("top/victim/inner/file", "x");
    dir.writeFile("top/other", "x");
    // The rename in the swap needs its target to be free, so a remainder of the round before is
    // cleared first.
    std::remove(dir.path("parked").c_str());
    SwappingFileSystem swapping(dir.path("top/victim"), dir.path("parked"), outside.path("precious"), moment);
    setFileSystem(&swapping);
    // 0 because the link under the name victim keeps top from being emptied. The neighbour other
    // is deleted all the same.
    EXPECT_EQ(deleteTree(dir.path("top"), false, dialogs, policy), 0);
    setFileSystem(nullptr);
    EXPECT_TRUE(swapping.swapped());
    EXPECT_EQ(outside.readFile("precious/data"), "keep");
    EXPECT_TRUE(outside.exists("precious/victim"));
    EXPECT_TRUE(dir.exists("top/victim"));  // the link stays; so does its parent
    EXPECT_FALSE(dir.exists("top/other"));
    ::unlink(dir.path("top/victim").c_str());
    // With the link gone, a second run removes what is left. The parked tree is then deleted too,
    // so that the next round can use the name.
    EXPECT_EQ(deleteTree(dir.path("top"), false, dialogs, policy), 1);
    deleteTree(dir.path("parked"), false, dialogs, policy);
  }
}

TEST_F(DeleteTreeTest, DoesNotEnterAnotherFileSystem) {
  dir.writeFile("top/mnt/data", "keep");
  dir.writeFile("top/plain/f", "x");
  // Makes the directory mnt look like the root of another file system without a real mount, which
  // would need privileges.
  MountingFileSystem mounting("mnt");
  setFileSystem(&mounting);
  // The mount point is left with its contents, so top stays and the result is 0; the sibling plain
  // is still removed.
  EXPECT_EQ(deleteTree(dir.path("top"), false, dialogs, policy), 0);
  setFileSystem(nullptr);
  EXPECT_EQ(dir.readFile("top/mnt/data"), "keep");
  EXPECT_FALSE(dir.exists("top/plain"));
}

TEST_F(DeleteTreeTest, TreeDeeperThanPathMax) {
  // 12 characters and a slash make 13 per level, so 500 levels give a path of some 6500 bytes,
  // above the 4096 of PATH_MAX on Linux. A walk that builds full paths would fail with
  // ENAMETOOLONG.
  const std::string name = "level_of_500";
  int fd = ::open(dir.root().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::mkdirat(fd, "deep", 0755), 0);
  int top = ::openat(fd, "deep", O_RDONLY | O_DIRECTORY);
  ::close(fd);
  fd = top;
  // Built with calls relative to a descriptor, since the full path could not be passed to mkdir
  // either. The child is opened before its parent is closed, so the descriptors in use do not grow
  // with the depth.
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
  // The 500 levels and deep itself.
  EXPECT_EQ(c.directories, 501);
  EXPECT_EQ(c.files, 1);
  EXPECT_FALSE(dir.exists("deep"));
  EXPECT_TRUE(messages().empty());
}

// The same fixture for deleteEntry, which asks the questions first and then deletes a single entry
// or a tree.
class DeleteEntryTest : public DeleteTreeTest {};

TEST_F(DeleteEntryTest, DirectoryAsksTwiceExceptForProfessionals) {
  struct Case {
    int level;
    std::deque<Answer> answers;
    size_t questionsAsked;
    int outcome;
  };
  // A No to the first question ends the matter, so the second is asked only after a Yes.
  // Professionals are spared the second question, not the first.
  const std::vector<Case> cases = {
      {LEVEL_ADVANCED, {Answer::Yes, Answer::Yes}, 2, DELETE_DONE},
      {LEVEL_ADVANCED, {Answer::Yes, Answer::No}, 2, DELETE_NOTHING},
      {LEVEL_BEGINNER, {Answer::No}, 1, DELETE_NOTHING},
      {LEVEL_PROFESSIONAL, {Answer::Yes}, 1, DELETE_DONE},
  };
  for (const Case& c : cases) {
    // Makes the tree anew after a round that deleted it; after a refused round it is still there.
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
      // main.c is the one file; src and proj are the two directories.
      EXPECT_EQ(messages(), (std::vector<std::string>{"1 Dateien und 2 Verzeichnisse gelöscht !"}));
    }
  }
}

TEST_F(DeleteEntryTest, DotDotAndArchiveDirectoriesAreLeftAlone) {
  // Two answers of Yes are ready, so it is not a No that protects these entries: they are turned
  // down before a question is asked.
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
  // The line feed, code 10, becomes U+25D9 and the tab, code 9, U+25CB, their glyphs in code page
  // 437.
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

  // 60 characters, too long for the question, which shows a tilde and the last 49: here 19 times l
  // and 30 times r. The two letters make it visible which end was cut.
  std::string longName = std::string(30, 'l') + std::string(30, 'r');
  dir.writeFile(longName, "x");
  dialogs.answers = {Answer::No};
  EXPECT_EQ(deleteEntry({dir.root(), longName, false, false, false}, dialogs, policy).outcome,
            DELETE_NOTHING);
  EXPECT_TRUE(dir.exists(longName));

  dialogs.answers = {Answer::Yes};
  // For a selection, Yes gives an outcome of its own instead of DELETE_DONE, so the caller can
  // tell that the selected files are still to be processed.
  EXPECT_EQ(deleteEntry({dir.root(), "", false, false, true}, dialogs, policy).outcome, DELETE_RUN_SELECTION);
  EXPECT_EQ(questions(), (std::vector<std::string>{
                             " Wollen Sie 'a.txt' löschen ? |N",
                             " Wollen Sie '~" + longName.substr(longName.size() - 49) + "' löschen ? |N",
                             " Wollen Sie 'alle selektierten Dateien' löschen ? |N",
                         }));

  clearQuestions();
  // A professional deletes a file without a question, though a directory still takes one.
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
    // Only the first unlink is refused, so the outcome shows whether there was a second try: a
    // beginner gets the error message, the advanced user gets the file deleted.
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
