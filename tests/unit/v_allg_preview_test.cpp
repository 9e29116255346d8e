// The preview window beside the panels on the in-memory console: it
// never holds the panel up and reads one buffer per rest of the cursor.
#include <gtest/gtest.h>

#include <string>

#include "test_support/recording_dialogs.h"
#include "test_support/temp_dir.h"
#include "test_support/tui_screen_fixture.h"
#include "platform/testing/fault_injecting_fs.h"
#include "view/v_allg.h"
#include "view/v_allg_preview.h"

namespace kx {
namespace {

class PreviewTest : public TuiScreenTest {
 protected:
  void SetUp() override {
    TuiScreenTest::SetUp();
    std::string text;
    for (int i = 1; i <= 100; ++i) text += "Zeile " + std::to_string(i) + "\n";
    dir.writeFile("t.txt", text);
    // Installed after the file has been written, so that reads() starts from zero for the
    // preview's own work.
    setFileSystem(&counting);
    ASSERT_EQ(preview.open(41, 3, 40, 12, "t.txt"), 0);
  }
  void TearDown() override {
    // The preview is closed while the counting file system is still in place. The global pointer
    // is then cleared before the member it points to is destroyed.
    preview.close();
    setFileSystem(nullptr);
    TuiScreenTest::TearDown();
  }
  std::string path() const { return dir.path("t.txt"); }
  int reads() const { return counting.callCount(FsOp::Read); }

  TempDir dir;
  RecordingDialogs dialogs;
  FaultInjectingFileSystem counting{posixFileSystem()};
  Preview preview;
};

// A waiting key means the cursor is not at rest: the first DOWN is returned and the second stays
// queued for the caller.
TEST_F(PreviewTest, KeysTypedAheadComeBackWithoutReadingTheFile) {
  con->pushKeys({DOWN, DOWN});
  EXPECT_EQ(preview.rest(dialogs, path(), false), DOWN);
  EXPECT_EQ(reads(), 0);
  EXPECT_EQ(con->pendingInput(), 1u);
}

TEST_F(PreviewTest, ARestingCursorIsShownOnceWithOneBufferRead) {
  EXPECT_EQ(preview.rest(dialogs, path(), false), KEY_NONE);
  EXPECT_EQ(rowText(3, 41, 8), "Zeile 1 ");
  EXPECT_EQ(reads(), 1);
  // The same path in the same mode is still on screen, so no read follows. Another file costs one
  // read, and so does the same file after forget().
  EXPECT_EQ(preview.rest(dialogs, path(), false), KEY_NONE);
  EXPECT_EQ(reads(), 1);  // still shown: not read again
  dir.writeFile("u.bin", "hex");
  EXPECT_EQ(preview.rest(dialogs, dir.path("u.bin"), true), KEY_NONE);
  EXPECT_EQ(rowText(3, 41, 12), "00000000 68 ");
  EXPECT_EQ(reads(), 2);
  preview.forget();
  EXPECT_EQ(preview.rest(dialogs, dir.path("u.bin"), true), KEY_NONE);
  EXPECT_EQ(reads(), 3);
}

TEST_F(PreviewTest, EnteringScrollsInsideUntilTab) {
  Window* panel = currentWindow;
  con->pushKeys({DOWN, DOWN, KEY_TAB});
  EXPECT_EQ(preview.enter(dialogs, path(), false), VIEW_DRAWN);
  EXPECT_EQ(rowText(3, 41, 8), "Zeile 3 ");
  EXPECT_EQ(currentWindow, panel);
  EXPECT_EQ(con->cellAt(40, 2).ch, U'┌');  // the frame is single again
  preview.close();
  EXPECT_FALSE(preview.isOpen());
}

}  // namespace
}  // namespace kx
