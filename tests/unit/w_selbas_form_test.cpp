/*
 * Drives the selection form with queued keys and checks which files end up marked, then checks the
 * text lines that describe the drives. The form tests share a panel of four files of 10 bytes
 * each; keys must be queued before the form runs, since the call returns only when the form is
 * closed. The drive tests swap the global drive table, and one also sets a hook for the line
 * format, so both put the old state back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "panels/w_selbas.h"
#include "platform/build_flavour.h"
#include "platform/dos/dos_bios.h"
#include "platform/posix/drives.h"
#include "test_support/temp_dir.h"
#include "test_support/tui_screen_fixture.h"
#include "tui/string.h"
#include "tui/w_inter.h"

namespace kx {
namespace {

class SelectFormTest : public TuiScreenTest {
 protected:
  void SetUp() override {
    TuiScreenTest::SetUp();
    resetInput();
    // A null predecessor makes the first node the head of the list; each later one is linked
    // behind the last.
    FileNode* last = nullptr;
    for (const char* name : {"a.c", "b.c", "c.h", "d.txt"}) {
      FileNode* n = newNode();
      n->entry->name = newName(name, std::strlen(name));
      n->entry->size = 10;
      linkAfter(panel_.list, last, n);
      last = n;
    }
    panel_.caseFlag = 1;
    panel_.x = 1;
    panel_.path = "/";
  }
  void TearDown() override {
    // The list is emptied while the screen fixture is still up, in reverse order of SetUp.
    clearList(panel_.list, panel_);
    TuiScreenTest::TearDown();
  }
  std::string selected() const {
    std::string out;
    for (FileNode* n = panel_.list.first; n; n = n->next)
      if (n->marks & MARK_SELECTED) out += std::string(n->entry->name) + " ";
    return out;
  }
  Panel panel_;
};

TEST_F(SelectFormTest, SelectWithAddingKeepsTheEarlierSelectionAndTheAnswers) {
  // Only the mark is set, not the counters. The final count of 3 and size of 30 therefore show
  // that applying the form counts this file too.
  panel_.list.first->next->next->next->marks = MARK_SELECTED;  // d.txt
  std::string mask;
  int add = 0;
  con->pushText("*.c");
  // Tab leaves the mask field, Space turns the add answer from 0 to 1, and Enter accepts. Both
  // answers come back through the reference arguments.
  con->pushKeys({KEY_TAB, KEY_SPACE, KEY_ENTER});
  EXPECT_EQ(runSelectForm(panel_, false, mask, add), KEY_ENTER);
  EXPECT_EQ(mask, "*.c");
  EXPECT_EQ(add, 1);
  EXPECT_EQ(selected(), "a.c b.c d.txt ");
  EXPECT_EQ(panel_.selectedCount, 3);
  EXPECT_EQ(panel_.selectedSize, 30);
}

TEST_F(SelectFormTest, InvertedSelectWithoutAddingSelectsTheOthers) {
  std::string mask = "*.c";
  int add = 0;
  // Enter alone accepts the mask handed in; the inversion then picks the two files that "*.c" does
  // not match.
  con->pushKeys({KEY_ENTER});
  EXPECT_EQ(runSelectForm(panel_, true, mask, add), KEY_ENTER);
  EXPECT_EQ(selected(), "c.h d.txt ");
}

TEST_F(SelectFormTest, EscChangesNothing) {
  std::string mask = "*.c";
  int add = 0;
  con->pushKeys({KEY_ESC});
  EXPECT_EQ(runSelectForm(panel_, false, mask, add), KEY_ESC);
  EXPECT_EQ(selected(), "");
}

TEST(DriveInformationTest, OneLinePerReadyDrive) {
  TempDir dir;
  auto saved = driveTable();
  setDriveTable(buildDriveTable("", "D=" + dir.root() + ";E=" + dir.path("missing")));
  std::string lines = driveInformationLines();
  // Restored before the checks, because a failing ASSERT leaves the test at once and would keep
  // the changed table for later tests.
  setDriveTable(saved);
  EXPECT_NE(lines.find("[C:],L,"), std::string::npos);
  size_t d = lines.find("[D:],");
  ASSERT_NE(d, std::string::npos);
  // Cuts out the line of D: alone, so that the F and T fields of another drive cannot satisfy the
  // checks.
  std::string line = lines.substr(d, lines.find('\n', d) - d);
  EXPECT_NE(line.find(",F "), std::string::npos);
  EXPECT_NE(line.find(",T "), std::string::npos);
  EXPECT_EQ(lines.find("[E:]"), std::string::npos);  // does not answer: left out
}

TEST(DriveInformationTest, TheDosBuildHasItsOwnLine) {
  TempDir dir;
  auto saved = driveTable();
  setDriveTable(buildDriveTable("", "D=" + dir.root()));
  buildFlavour().driveLine = dos::driveInformationLine;
  std::string lines = driveInformationLines();
  buildFlavour().driveLine = nullptr;
  setDriveTable(saved);
  size_t d = lines.find("[D:],'");
  ASSERT_NE(d, std::string::npos) << lines;
  std::string line = lines.substr(d, lines.find('\n', d) - d);
  // Drive, label in 12, free and total in 10 cells each, file system.
  ASSERT_GT(line.size(), 42u) << line;
  // The prefix [D:],' fills positions 0-5 and the label 6-17, so the closing quote is at 18. ",F:"
  // takes 19-21 and its ten cells 22-31, ",T:" takes 32-34 and its cells 35-44, and the file
  // system's bracket follows at 46.
  EXPECT_EQ(line[18], '\'');
  EXPECT_EQ(line.substr(19, 3), ",F:");
  EXPECT_EQ(line.substr(32, 3), ",T:");
  EXPECT_EQ(line.substr(45, 2), ",[");
  EXPECT_EQ(line.back(), ']');
}

}  // namespace
}  // namespace kx
