// kx2 in emulation 1: Ctrl+Q puts the panels in the upper half of the
// screen, and the rows they give up show nothing of the taller layouts.
#include <gtest/gtest.h>

#include <string>

#include "harness/terminal.h"
#include "kx2_terminal.h"
#include "test_support/temp_dir.h"

namespace kx::test {
namespace {

TEST(HalfScreenInKx2, TheRowsBelowTheHalfScreenPanelsAreEmpty) {
  TempDir home, work;
  work.writeFile("alpha", "x");
  Terminal term(kx2Options(home, work));
  ASSERT_TRUE(term.start({KX_BIN_DIR "/kx2", "/NC"}));
  ASSERT_TRUE(term.waitForText("alpha"));
  ASSERT_TRUE(term.waitSettled(300));
  // 25 rows: the half-screen panels take rows 2-16, the command line is
  // row 24 (0-based 1-15 and 23).
  auto lowerRowsEmpty = [&] {
    for (int row = 16; row <= 22; ++row)
      if (!term.rowText(row).empty()) return false;
    return true;
  };
  for (int layoutSteps : {0, 2}) {
    SCOPED_TRACE("after " + std::to_string(layoutSteps) + " layout steps");
    for (int i = 0; i < layoutSteps; ++i) {
      term.sendKey(functionKey(3), VTERM_MOD_SHIFT);
      ASSERT_TRUE(term.waitSettled(300));
    }
    term.send("\x11");  // Ctrl+Q
    ASSERT_TRUE(term.waitUntil([&] { return term.text(0, 15, 1) == "╚"; }, "the half-screen panels"))
        << term.dump();
    ASSERT_TRUE(term.waitSettled(300));
    EXPECT_TRUE(lowerRowsEmpty()) << term.dump();
    term.send("\x11");
    ASSERT_TRUE(term.waitUntil([&] { return term.text(0, 22, 1) == "╚"; }, "the full-height panels"))
        << term.dump();
  }
}

}  // namespace
}  // namespace kx::test
