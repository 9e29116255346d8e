// The viewer inside kx2: `z` and `h` on the cursor file, the moves of the
// full-screen view, Esc back to the panels as they were, and the autoview
// preview following the cursor.
#include <gtest/gtest.h>

#include <string>

#include "harness/terminal.h"
#include "kx2_terminal.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

class ViewInKx2 : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string lines;
    for (int i = 1; i <= 200; ++i) lines += "Zeile " + std::to_string(i) + " von zweihundert\n";
    work_.writeFile("lang.txt", lines);
    work_.writeFile("kurz.txt", "Nur eine Zeile\n");
  }
  void start() {
    ASSERT_TRUE(term_.start({KX_BIN_DIR "/kx2"}));
    ASSERT_TRUE(term_.waitForText(work_.root() + "/*.*"));
    ASSERT_TRUE(term_.waitSettled());
  }
  // Moves the cursor down until the status line names the file.
  void cursorTo(const std::string& name) { test::moveCursorTo(term_, work_.path(name)); }
  void quit() { test::quitThroughTheQuestion(term_); }
  // The screen without what the panels change by themselves: the clock at
  // the right of the menu row, the counters with the free space of the
  // drive, and the nesting mark "[1]" that the loop puts back into the
  // bottom frame where the scroll bar's arrow was.
  std::string panelsText() const {
    std::string out = term_.rowText(0).substr(0, 36);
    for (int row = 1; row < term_.rows(); ++row) {
      if (row >= 18 && row <= 20) continue;
      out += "\n" + (row == 21 ? term_.text(5, row, term_.cols() - 5) : term_.rowText(row));
    }
    return out;
  }
  std::string status(uint64_t delta, uint64_t size) const {
    char text[256];
    std::snprintf(text, sizeof text, "%-30s Delta %6llu Size %6llu", work_.path("lang.txt").c_str(),
                  static_cast<unsigned long long>(delta), static_cast<unsigned long long>(size));
    return text;
  }

  TempDir home_;
  TempDir work_;
  test::Terminal term_{test::kx2Options(home_, work_)};
};

TEST_F(ViewInKx2, ZShowsTheFileFullScreenAndEscRestoresThePanels) {
  start();
  cursorTo("lang.txt");
  ASSERT_TRUE(term_.waitSettled(300));
  std::string panels = panelsText();
  uint64_t size = work_.readFile("lang.txt").size();
  term_.send("z");
  ASSERT_TRUE(term_.waitForText("Delta")) << term_.dump();
  ASSERT_TRUE(term_.waitSettled());
  EXPECT_EQ(term_.text(0, 1, 28), "Zeile 1 von zweihundert     ") << term_.dump();
  EXPECT_EQ(term_.text(0, 23, 24), "Zeile 23 von zweihundert");
  EXPECT_EQ(term_.rowText(24).substr(0, status(0, size).size()), status(0, size));
  EXPECT_EQ(term_.text(76, 24, 4), "▲▼▀▄");
  EXPECT_NE(term_.rowText(0).find("Filter"), std::string::npos);
  EXPECT_NE(term_.rowText(0).find("Position"), std::string::npos);

  term_.sendKey(VTERM_KEY_PAGEDOWN);
  ASSERT_TRUE(term_.waitForText("Delta    541")) << term_.dump();  // 9 lines of 24 bytes, 13 of 25
  EXPECT_EQ(term_.text(0, 1, 24), "Zeile 23 von zweihundert");
  term_.sendKey(VTERM_KEY_END);
  ASSERT_TRUE(term_.waitForText("Zeile 200 von zweihundert")) << term_.dump();
  EXPECT_EQ(term_.text(0, 22, 25), "Zeile 200 von zweihundert");
  EXPECT_EQ(term_.text(0, 1, 25), "Zeile 179 von zweihundert");
  term_.sendKey(VTERM_KEY_HOME);
  ASSERT_TRUE(term_.waitForText("Delta      0")) << term_.dump();
  EXPECT_EQ(term_.text(0, 1, 23), "Zeile 1 von zweihundert");

  term_.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term_.waitUntil([&] { return panelsText() == panels; }, "the panels as they were"))
      << "before:\n"
      << panels << "\nnow:\n"
      << panelsText() << "\n"
      << term_.dump();
  quit();
}

TEST_F(ViewInKx2, HShowsTheHexDumpWithItsOffsets) {
  start();
  cursorTo("lang.txt");
  term_.send("h");
  ASSERT_TRUE(
      term_.waitForText("00000000 5a 65 69 6c 65 20 31 20-76 6f 6e 20 7a 77 65 69 │ Zeile 1 von zwei"))
      << term_.dump();
  EXPECT_EQ(term_.text(0, 2, 9), "00000010 ");
  term_.sendKey(VTERM_KEY_DOWN);
  ASSERT_TRUE(term_.waitForText("Delta     16")) << term_.dump();
  EXPECT_EQ(term_.text(0, 1, 9), "00000010 ");
  term_.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term_.waitForText(work_.root() + "/*.*"));
  quit();
}

TEST_F(ViewInKx2, AutoviewFollowsTheCursor) {
  start();
  cursorTo("kurz.txt");
  term_.send("*");
  ASSERT_TRUE(term_.waitForText("Nur eine Zeile")) << term_.dump();
  cursorTo("lang.txt");
  ASSERT_TRUE(term_.waitForText("Zeile 1 von zweihundert")) << term_.dump();
  EXPECT_FALSE(term_.contains("Nur eine Zeile"));
  // Tab goes into the preview: the keys scroll it until Tab again.
  term_.sendKey(VTERM_KEY_TAB);
  term_.waitSettled(100);
  term_.sendKey(VTERM_KEY_DOWN);
  ASSERT_TRUE(term_.waitUntil([&] { return term_.text(41, 3, 23) == "Zeile 2 von zweihundert"; },
                              "the preview scrolled"))
      << term_.dump();
  EXPECT_EQ(term_.text(40, 2, 1), "╔");  // the preview has the keys
  term_.sendKey(VTERM_KEY_TAB);
  ASSERT_TRUE(term_.waitUntil([&] { return term_.text(40, 2, 1) == "┌" && term_.text(0, 2, 1) == "╔"; },
                              "back in the panel"))
      << term_.dump();
  term_.send("*");
  ASSERT_TRUE(
      term_.waitUntil([&] { return !term_.contains("Zeile 1 von zweihundert"); }, "the preview closed"))
      << term_.dump();
  quit();
}

}  // namespace
}  // namespace kx
