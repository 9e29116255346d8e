// The window layer on a real terminal emulator: glyphs, colours of the
// default colour table, restoring on close, and a message box that waits.
#include <string>
#include <vector>

#include "harness/terminal.h"

namespace kx::test {
namespace {

const std::string kDemo = std::string(KX_TOOLS_DIR) + "/kx_tuidemo";

// The screen without its last row (the demo's stage line).
std::string screenAbove(const Terminal& term) {
  std::string all;
  for (int r = 0; r + 1 < term.rows(); ++r) all += term.text(0, r, term.cols()) + "\n";
  return all;
}

void expectColours(const Terminal& term, int col, int row, int fg, int bg, const char* what) {
  ScreenCell cell = term.cell(col, row);
  EXPECT_EQ(cell.fg, fg) << what << " at " << col << "," << row;
  EXPECT_EQ(cell.bg, bg) << what << " at " << col << "," << row;
}

TEST(TuiWindowScreen, FramedWindowWithShadowAndTitleAndRestoringOnClose) {
  Terminal term;
  ASSERT_TRUE(term.start({kDemo}));
  ASSERT_TRUE(term.waitForRowText(24, "Stufe 1"));
  const std::string before = screenAbove(term);
  EXPECT_EQ(term.text(0, 0, 3), "███");
  expectColours(term, 0, 0, 7, 4, "background (0x17)");

  ASSERT_TRUE(term.send("x"));
  ASSERT_TRUE(term.waitForRowText(24, "Stufe 2"));
  // 40 x 10 at (11,5): corners, sides and the centred title.
  EXPECT_EQ(term.text(10, 4, 1), "╔");
  EXPECT_EQ(term.text(49, 4, 1), "╗");
  EXPECT_EQ(
      term.text(10, 13, 40), "╚" + [] {
        std::string line;
        for (int i = 0; i < 38; ++i) line += "═";
        return line;
      }() + "╝");
  EXPECT_EQ(term.text(10, 7, 1), "║");
  EXPECT_EQ(term.text(23, 4, 14), " Demo-Fenster ");
  EXPECT_EQ(term.text(11, 5, 17), "Inhalt mit Hotkey");
  // Frame in slot 3 (0x1E: yellow on blue), interior slot 2 (0x17), the
  // hotkey letter in slot 15 (0x0B: light cyan on black), shadow 0x08.
  expectColours(term, 10, 4, 11, 4, "frame");
  expectColours(term, 25, 4, 11, 4, "title");
  expectColours(term, 12, 6, 7, 4, "interior");
  expectColours(term, 22, 5, 14, 0, "hotkey");
  expectColours(term, 50, 6, 8, 0, "shadow right");
  expectColours(term, 30, 14, 8, 0, "shadow below");
  EXPECT_EQ(term.text(50, 6, 1), "█");  // the shadow keeps the characters
  EXPECT_EQ(term.text(19, 14, 8), "████████");

  ASSERT_TRUE(term.send("x"));
  ASSERT_TRUE(term.waitForRowText(24, "Stufe 3"));
  EXPECT_EQ(screenAbove(term), before);
  expectColours(term, 50, 6, 7, 4, "restored shadow cell");
}

TEST(TuiWindowScreen, MessageBoxWaitsForAKeyButNotForCtrlAlone) {
  Terminal term;
  ASSERT_TRUE(term.start({kDemo}));
  ASSERT_TRUE(term.waitForRowText(24, "Stufe 1"));
  ASSERT_TRUE(term.send("xx"));
  ASSERT_TRUE(term.waitForRowText(24, "Stufe 3"));
  const std::string before = screenAbove(term);
  ASSERT_TRUE(term.send("x"));
  ASSERT_TRUE(term.waitForText("Beliebige Taste betätigen !"));
  // 30 x 4 at (25,15): block frame, message colour (0x1E).
  EXPECT_EQ(term.text(25, 15, 20), "Eine Meldung für Sie");
  EXPECT_EQ(term.text(24, 14, 30), [] {
    std::string line;
    for (int i = 0; i < 30; ++i) line += "▀";
    return line;
  }());
  expectColours(term, 30, 15, 11, 4, "message text");

  // Ctrl pressed and released alone (kitty keyboard reports).
  ASSERT_TRUE(term.send("\x1b[57442;5u"));
  ASSERT_TRUE(term.send("\x1b[57442;1:3u"));
  ASSERT_TRUE(term.waitSettled(300));
  EXPECT_TRUE(term.contains("Beliebige Taste betätigen !"));
  EXPECT_NE(term.rowText(24).find("Stufe 3"), std::string::npos);

  ASSERT_TRUE(term.send("q"));
  ASSERT_TRUE(term.waitForRowText(24, "Stufe 4: Taste 113"));
  EXPECT_EQ(screenAbove(term), before);
  ASSERT_TRUE(term.send("x"));
  ExitStatus status;
  ASSERT_TRUE(term.waitExit(status));
  EXPECT_TRUE(status.exited);
  EXPECT_EQ(status.code, 0);
}

TEST(TuiWindowScreen, AsciiFramesAndBlankFill) {
  Terminal term;
  ASSERT_TRUE(term.start({kDemo, "/ASC"}));
  ASSERT_TRUE(term.waitForRowText(24, "Stufe 1"));
  EXPECT_EQ(term.text(0, 0, 3), "   ");
  ASSERT_TRUE(term.send("x"));
  ASSERT_TRUE(term.waitForRowText(24, "Stufe 2"));
  EXPECT_EQ(term.text(10, 4, 13), "+------------");
  EXPECT_EQ(term.text(10, 5, 1), "|");
  EXPECT_EQ(term.text(49, 13, 1), "+");
}

}  // namespace
}  // namespace kx::test
