// What the terminal console paints, read back from a real terminal
// emulation: every colour pair, the CP850 frame and shade glyphs, wide
// characters.
#include <string>

#include "screen/tool_terminal.h"

namespace kx::test {
namespace {

constexpr int kGridTop = 1;
constexpr int kGlyphRow = 17;
constexpr int kWideRow = 18;

// The colour pairs whose cell does not show them, as "fg/bg: saw fg/bg".
std::string wrongColourPairs(const Terminal& term) {
  std::string wrong;
  for (int bg = 0; bg < 16; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      ScreenCell cell = term.cell(fg, kGridTop + bg);
      std::string digit(1, "0123456789ABCDEF"[fg]);
      if (cell.fg == sgrColour(fg) && cell.bg == sgrColour(bg) && cell.text == digit) continue;
      wrong += std::to_string(fg) + "/" + std::to_string(bg) + ": saw " + std::to_string(cell.fg) + "/" +
               std::to_string(cell.bg) + " '" + cell.text + "'\n";
    }
  }
  return wrong;
}

TEST(ConsolePaint, AllColourPairsReadBackWithTheirColours) {
  for (const char* termName : {"xterm-256color", "xterm"}) {
    Terminal term(toolOptions(termName));
    ASSERT_TRUE(term.start({toolPath("kx_paint")}));
    ASSERT_TRUE(term.waitForRowText(19, "ready"));
    EXPECT_EQ(wrongColourPairs(term), "") << termName << "\n" << term.dump();
  }
}

// The Linux console has no light backgrounds: they fall back to their
// normal counterparts, and text stays readable on them.
TEST(ConsolePaint, LinuxConsoleShowsLightColoursItCanShow) {
  Terminal term(toolOptions("linux"));
  ASSERT_TRUE(term.start({toolPath("kx_paint")}));
  ASSERT_TRUE(term.waitForRowText(19, "ready"));
  EXPECT_FALSE(term.altScreen());
  std::string wrong;
  for (int bg = 0; bg < 16; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      ScreenCell cell = term.cell(fg, kGridTop + bg);
      bool ok = cell.bg == sgrColour(bg & 7) && (bg >= 8 || cell.fg == sgrColour(fg)) &&
                (fg == bg || cell.fg != cell.bg);
      if (!ok)
        wrong += std::to_string(fg) + "/" + std::to_string(bg) + ": saw " + std::to_string(cell.fg) + "/" +
                 std::to_string(cell.bg) + "\n";
    }
  }
  EXPECT_EQ(wrong, "") << term.dump();
}

TEST(ConsolePaint, Cp850FrameAndShadeBytesShowAsTheirGlyphs) {
  // 0xC9 0xBB 0xCD 0xBA 0xDA 0xBF 0xC4 0xB3 0xB0 0xB1 0xB2 0xDB 0xDF 0xDC
  const char* const glyphs[] = {"╔", "╗", "═", "║", "┌", "┐", "─", "│", "░", "▒", "▓", "█", "▀", "▄"};
  Terminal term(toolOptions());
  ASSERT_TRUE(term.start({toolPath("kx_paint")}));
  ASSERT_TRUE(term.waitForRowText(19, "ready"));
  for (int i = 0; i < static_cast<int>(std::size(glyphs)); ++i) {
    ScreenCell cell = term.cell(i, kGlyphRow);
    EXPECT_EQ(cell.text, glyphs[i]) << "cell " << i;
    EXPECT_EQ(cell.width, 1) << "cell " << i;
    EXPECT_EQ(cell.fg, 15) << "cell " << i;
    EXPECT_EQ(cell.bg, sgrColour(1)) << "cell " << i;
  }
  EXPECT_EQ(term.rowText(kGlyphRow), "╔╗═║┌┐─│░▒▓█▀▄");
}

TEST(ConsolePaint, WideCharacterTakesTwoCells) {
  Terminal term(toolOptions());
  ASSERT_TRUE(term.start({toolPath("kx_paint")}));
  ASSERT_TRUE(term.waitForRowText(19, "ready"));
  ScreenCell wide = term.cell(0, kWideRow);
  EXPECT_EQ(wide.text, "日");
  EXPECT_EQ(wide.width, 2);
  EXPECT_EQ(wide.fg, sgrColour(14));
  EXPECT_EQ(term.cell(1, kWideRow).ch, 0U);
  ScreenCell after = term.cell(2, kWideRow);
  EXPECT_EQ(after.text, "x");
  EXPECT_EQ(after.fg, 7);
  EXPECT_EQ(term.rowText(kWideRow), "日x");
}

}  // namespace
}  // namespace kx::test
