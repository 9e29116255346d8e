// viewFile on the in-memory console: the full-screen view with its menu
// bar and status line, the quick view and the panel view into a window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "test_support/recording_dialogs.h"
#include "test_support/temp_dir.h"
#include "test_support/tui_screen_fixture.h"
#include "view/v_allg.h"

namespace kx {
namespace {

class ViewScreenTest : public TuiScreenTest {
 protected:
  void SetUp() override {
    TuiScreenTest::SetUp();
    // The settings outlive a single view, so one test's changes would otherwise carry over into
    // the next.
    viewSettings() = ViewSettings{};
    std::string text;
    for (int i = 1; i <= 100; ++i) text += "Zeile " + std::to_string(i) + "\n";
    dir.writeFile("t.txt", text);
    size = text.size();
  }
  std::string path() const { return dir.path("t.txt"); }

  TempDir dir;
  RecordingDialogs dialogs;
  size_t size = 0;
};

TEST_F(ViewScreenTest, FullScreenShowsMenuTextAndStatusAndRestoresTheScreen) {
  paintPattern();
  std::vector<Cell> before = bufferCells();
  con->pushKeys({PGDN, END, HOME, KEY_ESC});
  EXPECT_EQ(viewFile(dialogs, path(), nullptr, ViewMode::FullScreen, false), VIEW_CLOSED);
  // One picture for each key read: number 0 is the view before PgDn, 1 after it, 2 after End and 3
  // after Home.
  ASSERT_EQ(con->shownAtInput.size(), 4u);
  EXPECT_NE(con->capturedRow(0, 0).find("Filter"), std::string::npos);
  EXPECT_NE(con->capturedRow(0, 0).find("Position"), std::string::npos);
  EXPECT_EQ(con->capturedRow(0, 1, 0, 8), "Zeile 1 ");
  // Row 0 holds the menu and row 24 the status line, which leaves rows 1 to 23 for text.
  EXPECT_EQ(con->capturedRow(0, 23, 0, 9), "Zeile 23 ");
  char status[128];
  std::snprintf(status, sizeof status, "%-30s Delta %6d Size %6zu", path().c_str(), 0, size);
  EXPECT_EQ(con->capturedRow(0, 24).substr(0, std::string(status).size()), status);
  EXPECT_EQ(con->capturedRow(0, 24, 76, 4), "▲▼▀▄");
  // PgDn moves the page less one line: line 23 is now on top.
  EXPECT_EQ(con->capturedRow(1, 1, 0, 9), "Zeile 23 ");
  std::snprintf(status, sizeof status, "Delta %6d", 9 * 8 + 13 * 9);
  EXPECT_NE(con->capturedRow(1, 24).find(status), std::string::npos);
  // End: the last line one row above the bottom.
  EXPECT_EQ(con->capturedRow(2, 22, 0, 10), "Zeile 100 ");
  EXPECT_EQ(con->capturedRow(3, 1, 0, 8), "Zeile 1 ");
  EXPECT_EQ(bufferCells(), before);
  EXPECT_TRUE(dialogs.log.empty());
}

TEST_F(ViewScreenTest, MenuItemsDeliverTheirKeys) {
  con->pushKeys({ALT_F, 'H', KEY_ESC});
  EXPECT_EQ(viewFile(dialogs, path(), nullptr, ViewMode::FullScreen, false), VIEW_CLOSED);
  // Alt-F opens the menu and 'H' picks the hex item. The third picture, taken when Esc is read,
  // therefore shows the dump, whose first bytes spell "Zeile ".
  ASSERT_GE(con->shownAtInput.size(), 3u);
  EXPECT_EQ(con->capturedRow(2, 1, 0, 27), "00000000 5a 65 69 6c 65 20 ");
}

TEST_F(ViewScreenTest, QuickViewDrawsTheFirstPageWithoutReadingAKey) {
  Window* w = nullptr;
  ASSERT_EQ(
      openWindow(&w, 41, 2, 40, 10, slotAttr(COLOR_MAIN), slotAttr(COLOR_MAIN_FRAME), WIN_DOUBLE, nullptr),
      0);
  con->pushKey('q');  // stays waiting: the quick view reads no key
  EXPECT_EQ(viewFile(dialogs, path(), w, ViewMode::Quick, true), VIEW_DRAWN);
  EXPECT_EQ(con->pendingInput(), 1u);
  EXPECT_EQ(currentWindow, w);
  EXPECT_EQ(rowText(2, 41, 27), "00000000 5a 65 69 6c 65 20 ");
  // Each dump row covers 16 bytes, so the second address is 10 in hex.
  EXPECT_EQ(rowText(3, 41, 9), "00000010 ");
  closeWindow(w);
}

TEST_F(ViewScreenTest, PanelViewScrollsUntilAClosingKey) {
  Window* w = nullptr;
  ASSERT_EQ(
      openWindow(&w, 41, 2, 40, 10, slotAttr(COLOR_MAIN), slotAttr(COLOR_MAIN_FRAME), WIN_DOUBLE, nullptr),
      0);
  con->pushKeys({DOWN, DOWN, 'z'});
  EXPECT_EQ(viewFile(dialogs, path(), w, ViewMode::Panel, false), 'z');
  EXPECT_EQ(rowText(2, 41, 8), "Zeile 3 ");
  con->pushKeys({KEY_TAB});
  EXPECT_EQ(viewFile(dialogs, path(), w, ViewMode::Panel, false), VIEW_DRAWN);
  con->pushKeys({KEY_ENTER});
  EXPECT_EQ(viewFile(dialogs, path(), w, ViewMode::Panel, false), DOWN);
  closeWindow(w);
}

TEST_F(ViewScreenTest, UnopenableFilesAreReportedAndNothingIsShown) {
  std::string fifo = dir.path("fifo");
  // Opening a FIFO for reading waits for a writer, so a view that tried it would hang here instead
  // of reporting.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::vector<Cell> before = bufferCells();
  for (const std::string& p : {fifo, dir.path("missing"), dir.root()}) {
    // Cleared on each pass, so that exactly one message has to come from each of the three paths.
    dialogs.log.clear();
    EXPECT_EQ(viewFile(dialogs, p, nullptr, ViewMode::FullScreen, false), VIEW_OPEN_FAILED);
    ASSERT_EQ(dialogs.log.size(), 1u);
    EXPECT_EQ(dialogs.log[0], "message: Datei " + p + " kann nicht geöffnet werden\n");
  }
  EXPECT_EQ(bufferCells(), before);
}

// A terminal made smaller while a key is read.
class ShrinkingConsole : public CapturingConsole {
 public:
  using CapturingConsole::CapturingConsole;
  bool pollEvent(InputEvent& event) override {
    // Three keys are queued, so two are left once DOWN has been read. The terminal then shrinks
    // just before PgDn arrives.
    if (pendingInput() == shrinkWhenLeft) {
      requestSize(40, 10);
      shrinkWhenLeft = 0;
    }
    return CapturingConsole::pollEvent(event);
  }
  size_t shrinkWhenLeft = 2;
};

TEST_F(ViewScreenTest, AfterTheTerminalShrinksPagesAreDrawnAtItsNewSize) {
  resetScreenForTesting();
  // The assignment destroys the console that the fixture made, so the new one must be registered
  // before initScreen uses it.
  con = std::make_unique<ShrinkingConsole>(80, 25);
  setConsole(con.get());
  resetScreenForTesting();
  initScreen(1);
  con->pushKeys({DOWN, PGDN, KEY_ESC});
  EXPECT_EQ(viewFile(dialogs, path(), nullptr, ViewMode::FullScreen, false), VIEW_CLOSED);
  EXPECT_EQ(screenCols, 40);
  EXPECT_EQ(screenRows, 10);
  // PgDn drew into the smaller screen row by row at its own width.
  ASSERT_EQ(con->shownAtInput.size(), 3u);
  EXPECT_EQ(con->capturedRow(2, 1, 0, 9), "Zeile 24 ");
  EXPECT_EQ(con->capturedRow(2, 2, 0, 9), "Zeile 25 ");
  EXPECT_EQ(con->capturedRow(2, 9, 0, 9), "Zeile 32 ");
}

TEST_F(ViewScreenTest, ByNameOpensTheFullScreenView) {
  con->pushKey(KEY_ESC);
  EXPECT_EQ(viewFileByName(dialogs, path()), VIEW_CLOSED);
  ASSERT_EQ(con->shownAtInput.size(), 1u);
  EXPECT_EQ(con->capturedRow(0, 1, 0, 8), "Zeile 1 ");
}

}  // namespace
}  // namespace kx
