/*
 * Runs command lines against real files, a real shell and a memory console, then checks
 * directories, files, dialogs and screen rows. The fixture opens one output window and remembers
 * the process's directory, because cd changes it for the whole process. The tests go from commands
 * handled inside the program, over lists split at semicolons, to captured runs drawn in the window
 * and console runs that hand over the terminal. The program hooks, the drive table and the build's
 * starter are global, so the fixture or the test that sets them puts them back.
 */
#include "commands/w_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/build_flavour.h"
#include "platform/drives.h"
#include "test_support/recording_dialogs.h"
#include "test_support/temp_dir.h"
#include "test_support/tui_screen_fixture.h"
#include "tui/string_params.h"

namespace kx {
namespace {

class RunProgramsTest : public TuiScreenTest {
 protected:
  void SetUp() override {
    TuiScreenTest::SetUp();
    start = currentDirectory();
    openWindow(&window, 1, 1, 80, 20, slotAttr(COLOR_NORMAL), slotAttr(COLOR_NORMAL), WIN_CLEAR, nullptr);
  }
  void TearDown() override {
    closeWindowSlot(&window);
    // tmp is destroyed only after TearDown, so the process has already left that directory by
    // then.
    EXPECT_EQ(changeDirectory(start), 0);
    // The hooks can hold lambdas that refer to a test's local vector; left in place they would
    // dangle in the next test.
    internalPrograms() = InternalPrograms{};
    TuiScreenTest::TearDown();
  }
  // Searches row by row, so a text that wraps onto the next row is not found.
  bool screenShows(const std::string& text) {
    for (int row = 0; row < 25; ++row)
      if (rowText(row).find(text) != std::string::npos) return true;
    return false;
  }

  std::string start;
  Window* window = nullptr;
  TempDir tmp;
  RecordingDialogs dialogs;
};

TEST_F(RunProgramsTest, InternalCommands) {
  std::vector<std::string> opened;
  internalPrograms().edit = [&](const std::string& p) { opened.push_back("edit " + p); };
  internalPrograms().view = [&](const std::string& p) { opened.push_back("view " + p); };
  struct Case {
    std::string command;
    int handled;
  };
  const Case cases[] = {
      {"  cd " + tmp.root() + "  ", 1},
      {"[KXVIEW] /x/README.TXT", 1},
      {"[kxedit] x.c", 1},
      {"0COPY A B", 0},
      {"   ", 0},
      {"cdx", 0},
  };
  // The cases share one process: the first moves to tmp.root(), and the directory check below also
  // proves that the later ones, such as "cdx", did not move it again.
  for (const Case& c : cases) EXPECT_EQ(runInternalCommand(c.command), c.handled) << c.command;
  EXPECT_EQ(currentDirectory(), std::filesystem::canonical(tmp.root()).string());
  EXPECT_EQ(opened, (std::vector<std::string>{"view /x/README.TXT", "edit x.c"}));
}

TEST_F(RunProgramsTest, DriveLetterChangesTheDrive) {
  std::filesystem::create_directories(tmp.path("e/sub"));
  std::vector<DriveMapping> saved = driveTable();
  // E: lies inside the tree of C:, so one directory can be reached through both drives. "e:" in
  // lower case must still find the entry 'E', and the "cd sub" after it is relative to that
  // drive's directory.
  setDriveTable({{'C', "/", "", ""}, {'E', std::filesystem::canonical(tmp.path("e")).string(), "", ""}});
  EXPECT_EQ(runInternalCommand("e:"), 1);
  EXPECT_EQ(currentDirectory(), std::filesystem::canonical(tmp.path("e")).string());
  EXPECT_EQ(runInternalCommand("cd sub"), 1);
  EXPECT_EQ(currentDirectory(), std::filesystem::canonical(tmp.path("e/sub")).string());
  setDriveTable(saved);
}

TEST_F(RunProgramsTest, CommandListRunsItsPartsInTurnWithTheFile) {
  tmp.writeFile("it's here.txt", "x");
  // The cd must take effect for the later parts, because copy.txt and done.txt are relative names
  // that are read back from tmp. The file name has a blank and an apostrophe, so % only works if
  // it reaches the shell quoted as one word.
  std::string line = "cd " + tmp.root() + "; cat % > copy.txt; echo done > done.txt";
  runCommandLine(line, "it's here.txt", false, false, SUBSTITUTE_KEEP, dialogs);
  EXPECT_TRUE(dialogs.log.empty());
  EXPECT_EQ(tmp.readFile("copy.txt"), "x");
  EXPECT_EQ(tmp.readFile("done.txt"), "done\n");
  // Each part kept the screen: what it wrote is gone again.
  EXPECT_FALSE(screenShows("done"));
}

TEST_F(RunProgramsTest, AFailedSubstitutionEndsTheList) {
  // The middle part is the only one with both a % and 5000 more characters. The first file exists
  // and the third does not, so parts are run as they come and not all substituted beforehand.
  std::string line =
      "touch " + tmp.path("first") + ";echo %" + std::string(5000, 'x') + ";touch " + tmp.path("third");
  runCommandLine(line, "f", false, false, SUBSTITUTE_KEEP, dialogs);
  EXPECT_TRUE(std::filesystem::exists(tmp.path("first")));
  EXPECT_FALSE(std::filesystem::exists(tmp.path("third")));
  EXPECT_EQ(dialogs.log.back(), "message: ERROR");
}

TEST_F(RunProgramsTest, CapturedOutputIsDrawnWholeAndCtrlCReachesTheChild) {
  // "Ende" goes to standard error, so both streams must reach the window.
  runCaptured("for i in 1 2 3; do echo \"Zeile $i Grüße\"; done; echo Ende >&2", false, false);
  EXPECT_TRUE(screenShows("Zeile 1 Grüße"));
  EXPECT_TRUE(screenShows("Zeile 3 Grüße"));
  EXPECT_TRUE(screenShows("Ende"));
  // The key is queued before the run starts, as runCaptured returns only when the child has ended.
  con->pushKey(1024 + 3);  // Ctrl+C while the child sleeps
  runCaptured("sleep 30; echo not interrupted", false, false);
  EXPECT_FALSE(screenShows("not interrupted"));
}

TEST_F(RunProgramsTest, LongOutputLeavesItsLastLinesInOrder) {
  // Far more lines than the window holds, in pieces of every size.
  runCaptured("seq 1 100000", false, false);
  // The window is 20 rows; the last line's end leaves an empty last row.
  for (int row = 0; row < 19; ++row) {
    // Row 0 shows 99982 and row 18 shows 100000, each after one blank column. The padding to 8
    // cells proves that no digits of an earlier, scrolled line are left behind.
    std::string want = " " + std::to_string(99982 + row);
    EXPECT_EQ(rowText(row, 0, 8), want + std::string(8 - want.size(), ' ')) << row;
  }
  EXPECT_EQ(rowText(19, 0, 10), std::string(10, ' '));
}

// A build that starts its children itself (the DOS build).
class ScriptedStarter : public CommandStarter {
 public:
  // Records each line and whether an output callback came with it; a console run passes none. The
  // length given to the callback counts bytes, so ü and ß count as two each in UTF-8.
  int run(const std::string& line, const std::function<void(const char*, size_t)>& output) override {
    lines.push_back(line);
    withOutput.push_back(output != nullptr);
    if (output) output("vom Kind: Grüße\n", std::string("vom Kind: Grüße\n").size());
    return rc;
  }
  std::vector<std::string> lines;
  std::vector<bool> withOutput;
  int rc = 0;
};

TEST_F(RunProgramsTest, ABuildsOwnStarterRunsTheLinesAndAFailedStartIsShown) {
  ScriptedStarter starter;
  // Points to a local object, so it must be set back to nullptr before the test returns.
  buildFlavour().starter = &starter;
  runCaptured("dir /w", false, false);
  EXPECT_TRUE(screenShows("vom Kind: Grüße"));
  runOnConsole("ver", true, false, false);
  // The captured run before this one did not suspend the console; the single suspend belongs to
  // runOnConsole.
  EXPECT_EQ(con->suspends, 1);
  starter.rc = 0x0502;
  // Queued in advance, so that the error message finds its key and does not wait.
  con->pushKey(KEY_ENTER);
  runCaptured("dir", false, false);
  buildFlavour().starter = nullptr;
  EXPECT_EQ(starter.lines, (std::vector<std::string>{"dir /w", "ver", "dir"}));
  EXPECT_EQ(starter.withOutput, (std::vector<bool>{true, false, true}));
  bool shown = false;
  // The message is gone once its key is read, so the search goes through the screens recorded at
  // each wait for input.
  for (size_t n = 0; n < con->shownAtInput.size(); ++n)
    for (int row = 0; row < 25; ++row)
      shown |= con->capturedRow(n, row).find("Interner Swapfehler 0502") != std::string::npos;
  EXPECT_TRUE(shown);
  // A child's own return value is no start error.
  EXPECT_FALSE(screenShows("Swapfehler"));
}

TEST_F(RunProgramsTest, ConsoleRunGivesTheTerminalAwayAndBack) {
  runOnConsole("touch " + tmp.path("ran"), true, false, false);
  EXPECT_TRUE(std::filesystem::exists(tmp.path("ran")));
  EXPECT_EQ(con->suspends, 1);
  EXPECT_EQ(con->resumes, 1);
}

TEST_F(RunProgramsTest, SavedDirectoryComesBack) {
  saveDirectory();
  runCommandLine("cd " + tmp.root(), "", false, false, SUBSTITUTE_KEEP, dialogs);
  EXPECT_NE(currentDirectory(), start);
  restoreDirectory();
  EXPECT_EQ(currentDirectory(), start);
}

}  // namespace
}  // namespace kx
