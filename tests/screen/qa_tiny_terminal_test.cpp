// kx2 survives being squeezed into a terminal too small for its panels
// and fills the terminal again when it grows back.
#include <gtest/gtest.h>

#include <string>

#include "harness/terminal.h"
#include "kx2_terminal.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

// Takes a running kx2 through ten terminal sizes down to a single cell and up again, then shows
// that it still works by listing a file, opening and closing the tree, and quitting through its
// question.
TEST(TinyTerminalInKx2, SqueezedAndGrownBackStillWorks) {
  TempDir home;
  TempDir work;
  for (const char* name : {"eins.txt", "zwei.txt", "drei"}) work.writeFile(name, "x");
  test::TerminalOptions o = test::kx2Options(home, work);
  test::Terminal term(o);
  ASSERT_TRUE(term.start({KX_BIN_DIR "/kx2"}));
  ASSERT_TRUE(term.waitForText(work.root() + "/*.*"));
  struct Size {
    int cols, rows;
  } sizes[] = {{40, 12}, {12, 6}, {8, 12}, {7, 12}, {6, 12}, {6, 4}, {3, 3}, {1, 1}, {200, 60}, {80, 25}};
  // Settling after each resize lets kx2 react to that size before the next one comes, so the small
  // ones are not skipped on the way to 80x25.
  for (const Size& s : sizes) {
    SCOPED_TRACE(std::to_string(s.cols) + "x" + std::to_string(s.rows));
    ASSERT_TRUE(term.resize(s.cols, s.rows));
    ASSERT_TRUE(term.waitSettled());
  }
  ASSERT_TRUE(term.waitForText("eins    .txt"));
  ASSERT_TRUE(term.waitSettled(500));
  term.send("t");
  ASSERT_TRUE(term.waitForText("F2=Anlegen F3=Lesen F4=Weiter"));
  term.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.waitForText("Att Cop Del"));
  // Esc closes the tree but asks to quit on the panels, so the key bar must be back before this
  // second one.
  term.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.waitForText("Wollen Sie das Programm beenden ?"));
  term.send("J");
  test::ExitStatus status;
  ASSERT_TRUE(term.waitExit(status));
  EXPECT_TRUE(status.exited) << status.describe();
}

}  // namespace
}  // namespace kx
