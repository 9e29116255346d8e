// Moving and renaming: one-step renames, existing targets, moves across
// file systems and their failures, moves into oneself, the rename command
// with its name rules, and the list after a move.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/w_setup.h"
#include "fileops/w_move.h"
#include "platform/fs.h"
#include "platform/testing/fault_injecting_fs.h"
#include "test_support/panel_builder.h"
#include "test_support/recording_dialogs.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

// Changes only the user level and leaves the rest of the policy at its defaults.
DialogPolicy level(int userLevel) {
  DialogPolicy p;
  p.userLevel = userLevel;
  return p;
}

int64_t mtimeOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_mtime;
}

// Every rename of a name into another place fails as between two file
// systems; other calls go through (and can be made to fail).
class CrossDeviceFileSystem : public FaultInjectingFileSystem {
 public:
  CrossDeviceFileSystem() : FaultInjectingFileSystem(posixFileSystem()) {}
  // Errors travel as negative errno values. This one is what a rename between two mounted file
  // systems gives, so a move has to copy the data and then delete the source.
  int renameAt(int, const std::string&, int, const std::string&) override { return -EXDEV; }
};

// The member order matters: cwd is built from dir, and run from dialogs, so those two have to be
// declared first.
class MoveTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(cwd.ok()); }
  // Also runs after a failed assertion, so no later test goes through a file system object that
  // lived on the stack of an earlier one.
  void TearDown() override { setFileSystem(nullptr); }
  TempDir dir;
  CurrentDirectory cwd{dir.root()};
  RecordingDialogs dialogs;
  CopyRun run{dialogs, level(LEVEL_ADVANCED)};
};

TEST_F(MoveTest, RenameInOneStepKeepsDateAndAttributes) {
  dir.writeFile("a/x.txt", "data");
  dir.makeDir("b");
  // Dated 50 hours back, since a file written anew during the move would carry the current time
  // and be noticed.
  std::filesystem::last_write_time(dir.path("a/x.txt"),
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(50));
  int64_t before = mtimeOf(dir.path("a/x.txt"));
  // Not every file system takes user attributes; where setting one fails, the check further down
  // is skipped instead of failing.
  bool xattrs = ::setxattr(dir.path("a/x.txt").c_str(), "user.kx", "v", 1, 0) == 0;
  struct stat st {};
  ::stat(dir.path("a/x.txt").c_str(), &st);
  // The source is given as a bare name, so the test has to stand in its directory.
  CurrentDirectory inA(dir.path("a"));
  EXPECT_EQ(moveFile(run, "x.txt", dir.path("b"), 0).result, COPY_OK);
  EXPECT_FALSE(dir.exists("a/x.txt"));
  EXPECT_EQ(dir.readFile("b/x.txt"), "data");
  EXPECT_EQ(mtimeOf(dir.path("b/x.txt")), before);
  struct stat after {};
  ::stat(dir.path("b/x.txt").c_str(), &after);
  EXPECT_EQ(after.st_ino, st.st_ino);  // the same file, not a copy
  if (xattrs) {
    char value[4] = {};
    EXPECT_EQ(::getxattr(dir.path("b/x.txt").c_str(), "user.kx", value, sizeof value), 1);
  }
  EXPECT_TRUE(dialogs.log.empty());
}

// An existing target is replaced only on Ja to the move-worded question,
// on one file system and across file systems alike.
TEST_F(MoveTest, ExistingTargetOnlyOnJa) {
  struct Case {
    bool crossDevice;
    Answer answer;
    bool replaced;
  };
  // Cancel must protect the old target just as No does; only Yes lets the move go on.
  const Case cases[] = {{false, Answer::No, false},
                        {false, Answer::Cancel, false},
                        {false, Answer::Yes, true},
                        {true, Answer::No, false},
                        {true, Answer::Yes, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.crossDevice) + "/" + std::to_string(int(c.answer)));
    // Both files are written again for each case, because a move that went through has taken the
    // source away.
    dir.writeFile("x.txt", "new");
    dir.writeFile("t/x.txt", "old");
    FaultInjectingFileSystem same(posixFileSystem());
    CrossDeviceFileSystem other;
    setFileSystem(c.crossDevice ? static_cast<FileSystem*>(&other) : &same);
    RecordingDialogs d;
    d.answers = {c.answer};
    CopyRun r(d, level(LEVEL_ADVANCED));
    MoveOutcome out = moveFile(r, "x.txt", dir.path("t"), 0);
    // Put back before the checks and before the two local file systems go out of scope.
    setFileSystem(nullptr);
    ASSERT_FALSE(d.entries("ask:  DATEI EXISTIERT SCHON").empty());
    EXPECT_NE(d.entries("ask: ")[0].find("Soll Funktion ausgeführt werden ?"), std::string::npos);
    EXPECT_EQ(out.result == COPY_OK, c.replaced);
    EXPECT_EQ(dir.readFile("t/x.txt"), c.replaced ? "new" : "old");
    EXPECT_EQ(dir.exists("x.txt"), !c.replaced);
  }
}

TEST_F(MoveTest, AcrossFileSystemsTheSourceGoesAfterItsCopy) {
  // Two shapes are moved: a single file of 200000 bytes, and a tree with a nested directory that
  // must arrive whole before its source is removed.
  dir.writeFile("x.txt", std::string(200000, 'x'));
  dir.writeFile("tree/a", "A");
  dir.writeFile("tree/sub/b", "B");
  dir.makeDir("t");
  CrossDeviceFileSystem fs;
  setFileSystem(&fs);
  EXPECT_EQ(moveFile(run, "x.txt", dir.path("t"), 0).result, COPY_OK);
  EXPECT_EQ(moveFile(run, "tree", dir.path("t"), ATTR_DIRECTORY).result, COPY_OK);
  setFileSystem(nullptr);
  // Compared inside EXPECT_TRUE so that a failure does not print 200000 characters.
  EXPECT_TRUE(dir.readFile("t/x.txt") == std::string(200000, 'x'));
  EXPECT_EQ(dir.readFile("t/tree/a"), "A");
  EXPECT_EQ(dir.readFile("t/tree/sub/b"), "B");
  EXPECT_FALSE(dir.exists("x.txt"));
  EXPECT_FALSE(dir.exists("tree"));
  EXPECT_TRUE(dialogs.entries("message: ").empty());
}

// Failures across file systems lose nothing: a full disk halfway through
// the copy keeps the source whole and leaves no partial target; a delete
// that fails after the copy leaves the file in both places.
TEST_F(MoveTest, FailuresAcrossFileSystemsLoseNothing) {
  // Large enough for several steps of the kernel's copy as well.
  const std::string data(3 * 1024 * 1024 + 7, 'd');
  // One fault per case: the call numbered nth of the kind op fails with err. targetStays says
  // whether the copy may be found at the target afterwards.
  struct Case {
    FsOp op;
    int nth;
    int err;
    int result;
    bool targetStays;
    const char* message;
  };
  // The two faults hit different stages. A failed write leaves the copy incomplete, so the target
  // has to go; a failed delete comes when the copy is complete, so both files stay. In the message
  // E is the errno, 5 for EIO, but 0 after the write error.
  const Case cases[] = {
      {FsOp::Write, 2, ENOSPC, COPY_WRITE_ERROR, false, "MOVE ERROR (R=3,E=0)"},
      {FsOp::Unlink, 1, EIO, MOVE_FAILED, true, "MOVE ERROR (R=-1,E=5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    dir.writeFile("big", data);
    std::filesystem::remove_all(dir.path("t"));
    dir.makeDir("t");
    CrossDeviceFileSystem fs;
    // The first write goes through, so there is a partial target to clean up when the second one
    // fails. The last argument makes the fault lasting for writes, while the delete fails once.
    fs.failCall(c.op, c.nth, c.err, c.op == FsOp::Write);  // a full disk stays full
    setFileSystem(&fs);
    RecordingDialogs d;
    CopyRun r(d, level(LEVEL_ADVANCED));
    MoveOutcome out = moveFile(r, "big", dir.path("t"), 0);
    setFileSystem(nullptr);
    EXPECT_EQ(out.result, c.result);
    EXPECT_TRUE(dir.readFile("big") == data);
    EXPECT_EQ(dir.exists("t/big"), c.targetStays);
    if (c.targetStays) {
      EXPECT_TRUE(dir.readFile("t/big") == data);
    }
    // Only the last message is checked, since the copy may have reported its own error before the
    // move does.
    std::vector<std::string> messages = d.entries("message: ");
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().find(std::string("message: ") + c.message), 0u) << messages.back();
  }
}

TEST_F(MoveTest, NeverIntoItself) {
  dir.writeFile("x.txt", "x");
  dir.writeFile("a/sub/f", "f");
  struct Case {
    const char* source;
    std::string target;
    uint32_t attributes;
    const char* message;
  };
  // Three ways to hit oneself: a file into the directory it is already in, a directory into
  // itself, and a directory into its own subdirectory. All give the same result code, but files
  // and directories have different messages.
  const Case cases[] = {
      {"x.txt", dir.root(), 0, "message: Datei kann nicht auf sich selbst kopiert werden !\n"},
      {"a", dir.path("a"), ATTR_DIRECTORY, "message:  Zyklische Kopie nicht möglich ! "},
      {"a", dir.path("a/sub"), ATTR_DIRECTORY, "message:  Zyklische Kopie nicht möglich ! "},
  };
  for (const Case& c : cases) {
    RecordingDialogs d;
    CopyRun r(d, level(LEVEL_ADVANCED));
    EXPECT_EQ(moveFile(r, c.source, c.target, c.attributes).result, COPY_SAME_FILE) << c.target;
    // Asserted, as the next line reads the first entry of the log.
    ASSERT_FALSE(d.log.empty());
    EXPECT_EQ(d.log[0].find(c.message), 0u) << d.log[0];
  }
  EXPECT_EQ(dir.readFile("a/sub/f"), "f");
  EXPECT_EQ(dir.readFile("x.txt"), "x");
}

TEST_F(MoveTest, MoveEntryTakesTheNodeOffTheList) {
  dir.writeFile("p/one", "1");
  dir.writeFile("p/two", "22");
  dir.makeDir("t");
  CurrentDirectory inP(dir.path("p"));
  BuiltPanel b(dir.path("p"));
  b.add("one", false);
  FileNode* two = b.add("two", true);
  // "two" holds 2 bytes and "one" holds 1, so the total must drop from 3 to 1. Since "two" was the
  // selected entry, both selection counters must return to 0.
  EntryCommandResult r = moveEntry(run, b.panel, two, dir.path("t"));
  EXPECT_TRUE(r.done);
  EXPECT_EQ(b.names(), std::vector<std::string>{"one"});
  EXPECT_EQ(r.cursor, b.find("one"));  // the last one went: the previous one
  EXPECT_EQ(b.panel.entryCount, 1);
  EXPECT_EQ(b.panel.totalSize, 1);
  EXPECT_EQ(b.panel.selectedCount, 0);
  EXPECT_EQ(b.panel.selectedSize, 0);
  EXPECT_EQ(dir.readFile("t/two"), "22");
}

class RenameTest : public MoveTest {};

// The name rules of the user level, an existing name, and names the file
// system takes as they are.
TEST_F(RenameTest, NamesByUserLevel) {
  struct Case {
    int userLevel;
    std::string typed;
    bool renamed;
    std::string message;
  };
  // Beginners may not type wildcards, "|" or ";", but a colon passes: "C:X.TXT" is then a plain
  // file name and not a path on a drive. The last row tries a name that is in use.
  const Case cases[] = {
      {LEVEL_BEGINNER, "b*.txt", false, "message: \nFehler in Namen b*.txt"},
      {LEVEL_BEGINNER, "a|b;c", false, "message: \nFehler in Namen a|b;c"},
      {LEVEL_BEGINNER, "C:X.TXT", true, ""},
      {LEVEL_ADVANCED, "A:B.TXT", true, ""},
      {LEVEL_ADVANCED, "Übergrößenträger.txt", true, ""},
      {LEVEL_ADVANCED, "taken", false, "message: Rename Fehler old -> taken "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Each case works in a new directory, so a file renamed in one cannot be in the way of the
    // next.
    TempDir p;
    p.writeFile("old", "content");
    p.writeFile("taken", "other");
    BuiltPanel b(p.root());
    FileNode* node = b.add("old", false);
    b.add("taken", false);
    RecordingDialogs d;
    d.inputs = {c.typed};
    EntryCommandResult r = renameEntry(d, level(c.userLevel), b.panel, node);
    EXPECT_EQ(r.done, c.renamed);
    // "taken" exists from the start, so finding it says nothing about whether the rename took
    // place.
    EXPECT_EQ(p.exists(c.typed), c.renamed || c.typed == "taken");
    EXPECT_EQ(p.exists("old"), !c.renamed);
    EXPECT_EQ(p.readFile("taken"), "other");  // never replaced
    // The list entry may change only together with the file; after a refusal it must still say
    // "old".
    EXPECT_EQ(std::string(node->entry->name), c.renamed ? c.typed : "old");
    std::vector<std::string> messages = d.entries("message: ");
    EXPECT_EQ(messages.empty() ? "" : messages[0], c.message);
  }
}

TEST_F(RenameTest, EscRenamesNothingAndLowerCaseOnlyWhereNamesAreKeptSo) {
  dir.writeFile("Old.TXT", "x");
  BuiltPanel b(dir.root());
  FileNode* node = b.add("Old.TXT", false);
  dialogs.inputs = {"\x1b"};
  EXPECT_FALSE(renameEntry(dialogs, level(LEVEL_ADVANCED), b.panel, node).done);
  EXPECT_TRUE(dir.exists("Old.TXT"));
  // The same node is renamed again below, which works only if its entry already carries the new
  // name.
  dialogs.inputs = {"Keep.TXT"};
  EXPECT_TRUE(renameEntry(dialogs, level(LEVEL_ADVANCED), b.panel, node).done);
  EXPECT_EQ(std::string(node->entry->name), "Keep.TXT");
  DialogPolicy fat = level(LEVEL_ADVANCED);
  // With this policy the typed name is converted before the rename: "New.TXT" ends up as
  // "new.txt", while "Keep.TXT" above kept its capitals.
  fat.lowerCaseNames = true;
  dialogs.inputs = {"New.TXT"};
  EXPECT_TRUE(renameEntry(dialogs, fat, b.panel, node).done);
  EXPECT_EQ(std::string(node->entry->name), "new.txt");
}

}  // namespace
}  // namespace kx
