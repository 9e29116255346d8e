// The editor's position history: the record layout, the newest-first rule
// with 70 old records kept beside the new one, looking a file up, the
// names beside the setup file, and the choice among the recent files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list/e_kett.h"
#include "list/e_pick.h"
#include "list/e_save.h"
#include "platform/fs.h"
#include "platform/testing/fault_injecting_fs.h"
#include "test_support/recording_dialogs.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

// Each test gets a fresh temporary directory with a setup file and a history beside it. Tests
// either write raw records through writeHistory or go through recordPosition, and read the result
// back with names.
class PositionHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The setup file has to exist before editorFilePaths is called; without it the paths would
    // point to the fallback directory instead of this one.
    dir.writeFile("kx2.SET", std::string(3066, '\0'));
    paths = editorFilePaths(dir.path("kx2.SET"));
  }
  // Runs after a failed assertion too, so a file system installed by one test cannot leak into the
  // next.
  void TearDown() override { setFileSystem(nullptr); }

  // A history of count records named /f/1 ... /f/count, newest first.
  void writeHistory(int count) {
    std::string all;
    for (int i = 1; i <= count; ++i) all += encodePosition({"/f/" + std::to_string(i), i, i + 1, i + 2});
    dir.writeFile("kx2.EST", all);
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    // The limit of 1000 is above anything these tests write, so the list shows the whole file and
    // not just the 70 records a save or lookup reads.
    for (const PositionRecord& r : readHistory(paths.history, 1000)) out.push_back(r.name);
    return out;
  }
  void save(const std::string& name, int column, int row, int line) {
    EditFile file;
    file.name = name;
    file.column = column;
    file.row = row;
    file.lineNumber = line;
    // A fatal assertion in a helper leaves only the helper; the calling test carries on.
    ASSERT_EQ(recordPosition(file, paths), 0);
  }

  TempDir dir;
  EditorFilePaths paths;
};

TEST(EditorFilePaths, BesideTheSetupFileOrInTheFallbackDirectory) {
  TempDir dir;
  dir.writeFile("cfg/kx2.SET", "x");
  EditorFilePaths beside = editorFilePaths(dir.path("cfg/kx2.SET"));
  EXPECT_EQ(beside.keywords, dir.path("cfg/kx2.COL"));
  EXPECT_EQ(beside.history, dir.path("cfg/kx2.EST"));
  EXPECT_EQ(beside.historyTemp, dir.path("cfg/kx2.ETM"));

  ::setenv("XDG_CONFIG_HOME", dir.path("xdg").c_str(), 1);
  // missing.SET was never created, and that alone selects the fallback. The variable is needed
  // only during this call, since the result holds finished paths.
  EditorFilePaths fixed = editorFilePaths(dir.path("cfg/missing.SET"));
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(fixed.keywords, dir.path("xdg/kavorex/KXE.COL"));
  EXPECT_EQ(fixed.history, dir.path("xdg/kavorex/KXE.SET"));
  EXPECT_EQ(fixed.historyTemp, dir.path("xdg/kavorex/___QZ___.SET"));
}

TEST(PositionRecord, LayoutOf272LittleEndianBytes) {
  std::string bytes = encodePosition({"/home/u/x.c", 12, -3, 70000});
  ASSERT_EQ(bytes.size(), 272u);
  EXPECT_EQ(bytes.substr(0, 11), "/home/u/x.c");
  // The name field is filled with NULs up to byte 255; the first byte that is not NUL after the
  // name is the column's 0x0c at 256.
  EXPECT_EQ(bytes.find_first_not_of('\0', 11), 256u);
  EXPECT_EQ(bytes.substr(256, 4), std::string("\x0c\0\0\0", 4));
  EXPECT_EQ(bytes.substr(260, 4), std::string("\xfd\xff\xff\xff", 4));
  // 70000 is 0x00011170, stored low byte first as 70 11 01 00.
  EXPECT_EQ(bytes.substr(264, 4), std::string("\x70\x11\x01\0", 4));
  EXPECT_EQ(bytes.substr(268, 4), std::string(4, '\0'));
  PositionRecord back = decodePosition(bytes.data());
  EXPECT_EQ(back.name, "/home/u/x.c");
  EXPECT_EQ(back.column, 12);
  EXPECT_EQ(back.row, -3);
  EXPECT_EQ(back.lineNumber, 70000);
  // 255 characters still leave room for one NUL in the 256-byte field. A longer name gives an
  // empty string, not a shortened record.
  EXPECT_EQ(encodePosition({std::string(255, 'n'), 0, 0, 0}).size(), 272u);
  EXPECT_TRUE(encodePosition({std::string(256, 'n'), 0, 0, 0}).empty());
}

TEST_F(PositionHistoryTest, SeventyOldRecordsAndTheNewOne) {
  writeHistory(70);
  save("/new/a", 1, 2, 3);
  std::vector<std::string> after = names();
  ASSERT_EQ(after.size(), 71u);
  EXPECT_EQ(after.front(), "/new/a");
  EXPECT_EQ(after[1], "/f/1");
  EXPECT_EQ(after.back(), "/f/70");
  // The next save reads 70 of the 71: the oldest falls out.
  save("/new/b", 0, 0, 0);
  after = names();
  ASSERT_EQ(after.size(), 71u);
  EXPECT_EQ(after[0], "/new/b");
  EXPECT_EQ(after[1], "/new/a");
  EXPECT_EQ(after.back(), "/f/69");
  EXPECT_FALSE(dir.exists("kx2.ETM"));
}

TEST_F(PositionHistoryTest, ASavedFileMovesToTheHeadOnce) {
  writeHistory(5);
  save("/f/3", 7, 8, 9);
  // The old /f/3 record is taken out as the new one goes in front, so five records stay five.
  EXPECT_EQ(names(), (std::vector<std::string>{"/f/3", "/f/1", "/f/2", "/f/4", "/f/5"}));
  EditFile file;
  file.name = "/f/3";
  ASSERT_EQ(lookupPosition(file, paths), 1);
  EXPECT_EQ(file.column, 7);
  EXPECT_EQ(file.row, 8);
  EXPECT_EQ(file.lineNumber, 9);
}

TEST_F(PositionHistoryTest, LookupFindsOnlyTheFirst70) {
  writeHistory(75);
  EditFile file;
  file.name = "/f/70";
  ASSERT_EQ(lookupPosition(file, paths), 1);
  EXPECT_EQ(file.lineNumber, 72);
  file.name = "/f/71";
  EXPECT_EQ(lookupPosition(file, paths), 0);
  // Names differing in case are different files on this file system.
  file.name = "/F/1";
  EXPECT_EQ(lookupPosition(file, paths), 0);
}

TEST_F(PositionHistoryTest, WithoutAHistoryLookupMakesOne) {
  EditFile file;
  file.name = "/some/file.txt";
  file.column = 4;
  EXPECT_EQ(lookupPosition(file, paths), 0);
  // The lookup still reports 0, although the file now has a record of its own.
  EXPECT_EQ(names(), (std::vector<std::string>{"/some/file.txt"}));
}

TEST_F(PositionHistoryTest, AFailedRewriteKeepsTheOldHistory) {
  writeHistory(3);
  const std::string before = dir.readFile("kx2.EST");
  struct Case {
    FsOp op;
    int nth;
    int err;
  };
  // Reading the old history, creating the new one, writing it, renaming it.
  const Case cases[] = {{FsOp::Open, 1, EIO},
                        {FsOp::Read, 1, EIO},
                        {FsOp::Open, 2, ENOSPC},
                        {FsOp::Write, 1, ENOSPC},
                        {FsOp::Rename, 1, EIO}};
  for (const Case& c : cases) {
    // A new wrapper for each case starts the call counts again, so nth counts from the start of
    // this one save.
    FaultInjectingFileSystem fs(posixFileSystem());
    fs.failCall(c.op, c.nth, c.err);
    setFileSystem(&fs);
    EditFile file;
    file.name = "/new";
    EXPECT_NE(recordPosition(file, paths), 0);
    // The wrapper dies at the end of this pass, so it must be uninstalled first.
    setFileSystem(nullptr);
    EXPECT_EQ(dir.readFile("kx2.EST"), before);
    EXPECT_FALSE(dir.exists("kx2.ETM"));
  }
}

TEST_F(PositionHistoryTest, RecentFilesOfferTheHistoryAndOpenTheChoice) {
  dir.writeFile("doc.txt", "text\n");
  // No /f/2 is created, yet it is offered below: the list comes from the records, whether or not
  // the files exist.
  std::string all = encodePosition({dir.path("doc.txt"), 0, 0, 0}) + encodePosition({"/f/2", 0, 0, 0});
  dir.writeFile("kx2.EST", all);
  RecentFiles recent(paths.history);
  EditFileList files;
  RecordingDialogs dialogs;
  std::vector<std::string> offered;
  EditFile* opened = nullptr;
  int result = pickRecentFile(
      files, recent, dialogs,
      [&](FileListSource source) {
        // The picker gets a function that supplies the names, not the list itself, and answers
        // with the chosen name.
        offered = source();
        return std::optional<std::string>(offered.front());
      },
      &opened);
  EXPECT_EQ(result, EDIT_OPEN_READ);
  EXPECT_EQ(offered, (std::vector<std::string>{dir.path("doc.txt"), "/f/2"}));
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->name, dir.path("doc.txt"));
  // Read once: a later change of the history is not seen.
  dir.writeFile("kx2.EST", "");
  EXPECT_EQ(recent.names().size(), 2u);
  EXPECT_EQ(pickRecentFile(
                files, recent, dialogs, [](FileListSource) { return std::optional<std::string>(); }, &opened),
            EDIT_OPEN_FAILED);
  // An empty choice counts as a failed open and adds no file, so only doc.txt is in the list.
  EXPECT_EQ(files.size(), 1);

  // A history that does not exist gives an empty list.
  RecentFiles none(dir.path("nothing.EST"));
  EXPECT_TRUE(none.names().empty());
}

}  // namespace
}  // namespace kx
