#include "platform/posix/renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/unicode.h"

namespace kx {
namespace {

// A small screen, its buffer and the renderer that shows it. Each test
// starts from a terminal that already shows the blank screen (grey on
// black) with the cursor hidden, so the bytes compared are only those of
// the change under test.
class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override { start({}); }

  void start(const TerminalProfile& profile, int cols = 30, int rows = 8) {
    cols_ = cols;
    rows_ = rows;
    screen_.assign(static_cast<size_t>(cols * rows), Cell{U' ', 0x07});
    renderer_ = Renderer(cols, rows, profile);
    renderer_.setCursorShape(CursorShape::Hidden);
    showAll();
  }

  void put(int col, int row, std::u32string_view text, uint8_t attr = 0x07) {
    for (char32_t ch : text) screen_[static_cast<size_t>(row * cols_ + col++)] = Cell{ch, attr};
  }
  std::string showAll() { return renderer_.render(screen_.data(), 0, cols_ * rows_); }
  std::string showCells(int col, int row, int count) {
    return renderer_.render(screen_.data(), row * cols_ + col, count);
  }

  int cols_ = 0;
  int rows_ = 0;
  std::vector<Cell> screen_;
  Renderer renderer_;
};

TEST_F(RendererTest, NothingChangedWritesNothing) {
  EXPECT_EQ(showAll(), "");
  put(3, 2, U"x");
  showAll();
  EXPECT_EQ(showAll(), "");
}

TEST_F(RendererTest, OneChangedCellIsOneMoveAndOneCharacter) {
  put(4, 1, U"X");
  EXPECT_EQ(showAll(), "\x1b[2;5HX");
}

TEST_F(RendererTest, ShowWritesOnlyTheRequestedRange) {
  put(0, 0, U"ab");
  put(0, 3, U"cd");
  EXPECT_EQ(showCells(0, 3, 2), "\x1b[4Hcd");
  EXPECT_EQ(showCells(0, 0, 30), "\x1b[Hab");
}

TEST_F(RendererTest, ColourChangesSendOnlyTheChangedPart) {
  // From grey on black; PC colour numbers become ANSI ones (blue 1 -> 4,
  // red 4 -> 1, brown 6 -> 3), light colours use 90-97 and 100-107.
  struct Case {
    uint8_t attr;
    const char* sgr;
  } cases[] = {
      {0x17, "\x1b[44m"},    {0x0E, "\x1b[93m"},    {0x1E, "\x1b[93;44m"},
      {0x4F, "\x1b[97;41m"}, {0x08, "\x1b[90m"},    {0xF0, "\x1b[30;107m"},
      {0x3E, "\x1b[93;46m"}, {0x60, "\x1b[30;43m"}, {0x8C, "\x1b[91;100m"},
  };
  for (const Case& c : cases) {
    start({});
    put(0, 0, U"x", c.attr);
    EXPECT_EQ(showAll(), std::string("\x1b[H") + c.sgr + "x") << std::hex << int(c.attr);
  }
}

TEST_F(RendererTest, NeighboursInTheSameColourShareOneSgr) {
  put(2, 0, U"ab", 0x1E);
  put(4, 0, U"c", 0x17);
  EXPECT_EQ(showAll(), "\x1b[1;3H\x1b[93;44mab\x1b[37mc");
}

TEST_F(RendererTest, ShortUnchangedRunsAreRewrittenLongOnesSkipped) {
  put(0, 0, U"abcdefghijklmnopqrst");
  showAll();
  put(2, 0, U"X");
  put(4, 0, U"Y");
  put(15, 0, U"Z");
  // One unchanged cell costs one byte, a move over it three; the ten cells
  // before Z are cheaper to jump. (The cursor stands behind "t".)
  EXPECT_EQ(showAll(), "\x1b[3GXdY\x1b[10CZ");
}

TEST_F(RendererTest, UnchangedRunInAnotherColourIsSkippedNotRewritten) {
  put(3, 0, U"d", 0x1F);
  showAll();
  put(2, 0, U"X");
  put(4, 0, U"Y");
  // Rewriting "d" would need two colour changes. (The cursor stands behind
  // "d", the pen is still that of "d".)
  EXPECT_EQ(showAll(), "\x1b[2D\x1b[37;40mX\x1b[CY");
}

TEST_F(RendererTest, CursorMovesAreTheShortestForm) {
  struct Case {
    int fromCol, fromRow, toCol, toRow;
    const char* move;
  } cases[] = {
      {5, 0, 6, 0, ""},             // just continue
      {5, 0, 0, 1, "\r\n"},         // start of the next row
      {5, 0, 2, 0, "\x1b[4D"},      // back on the same row
      {5, 3, 6, 4, "\x1b[B"},       // straight down
      {5, 0, 0, 2, "\r\n\n"},       // a few rows down to column 0
      {5, 3, 20, 0, "\x1b[1;21H"},  // far: absolute position
      {15, 6, 16, 5, "\x1b[A"},     // straight up
      {28, 0, 2, 0, "\x1b[3G"},     // far left: absolute column
  };
  for (const Case& c : cases) {
    start({});
    put(c.fromCol, c.fromRow, U"A");
    showAll();
    put(c.toCol, c.toRow, U"B");
    EXPECT_EQ(showAll(), std::string(c.move) + "B")
        << c.fromCol << "," << c.fromRow << " -> " << c.toCol << "," << c.toRow;
  }
}

TEST_F(RendererTest, FirstFrameTurnsAutowrapOffAndResetsThePen) {
  Renderer fresh(4, 2);
  fresh.setCursorShape(CursorShape::Hidden);
  std::vector<Cell> cells(8, Cell{U'.', 0x07});
  std::string out = fresh.render(cells.data(), 0, 8);
  EXPECT_LT(out.find("\x1b[?7l"), out.find('.')) << out;
  EXPECT_NE(out.find("\x1b[0;37;40m"), std::string::npos) << out;
  EXPECT_EQ(out.find("\x1b[?7h"), std::string::npos) << out;
}

TEST_F(RendererTest, LastCellOfTheScreenNeverScrollsAndLeavesTheColumnUnknown) {
  renderer_.setCursorShape(CursorShape::Normal);
  renderer_.setCursorPos(5, 7);
  showAll();
  put(29, 7, U"Z");
  // Autowrap is off since the first frame, so writing the bottom-right cell
  // cannot scroll. Where the cursor then stands differs between
  // terminals: the way back is an absolute column, not a relative move.
  EXPECT_EQ(showAll(), "\x1b[24CZ\x1b[6G");

  renderer_.invalidate();
  std::string repaint = showAll();
  size_t autowrapOff = repaint.find("\x1b[?7l");
  ASSERT_NE(autowrapOff, std::string::npos);
  EXPECT_LT(autowrapOff, repaint.find('Z'));
}

TEST_F(RendererTest, RightEdgeOfAnyRowLeavesOnlyTheRowKnown) {
  put(29, 2, U"R");
  showAll();
  put(27, 2, U"L");
  EXPECT_EQ(showAll(), "\x1b[28GL");
}

TEST_F(RendererTest, WideCharacterTakesTwoCellsAndIsWrittenOnce) {
  put(2, 0, U"日");
  screen_[3] = Cell{WIDE_CONTINUATION, 0x07};
  put(4, 0, U"x");
  EXPECT_EQ(showAll(), "\x1b[1;3H日x");
  EXPECT_EQ(showAll(), "");
}

TEST_F(RendererTest, OverwrittenHalfOfAWideCharacterRepaintsTheOtherHalf) {
  struct Case {
    const char* what;
    int col;      // the cell overwritten with 'a'
    int showCol;  // the range shown afterwards (one cell)
    const char* bytes;
  } cases[] = {
      // The first half is overwritten; the orphaned second half becomes a
      // blank even though only the first cell was shown.
      {"first half", 2, 2, "\x1b[2Da "},
      // The second half is overwritten; the first half cannot stand alone.
      {"second half", 3, 3, "\x1b[2D a"},
  };
  for (const Case& c : cases) {
    start({});
    put(2, 0, U"日");
    screen_[3] = Cell{WIDE_CONTINUATION, 0x07};
    showAll();
    put(c.col, 0, U"a");
    EXPECT_EQ(showCells(c.showCol, 0, 1), c.bytes) << c.what;
    EXPECT_EQ(showAll(), "") << c.what;
  }
}

TEST_F(RendererTest, WideCharacterWithoutRoomIsShownAsBlank) {
  put(29, 0, U"日");
  put(0, 1, U"x");
  showAll();
  EXPECT_EQ(showCells(29, 0, 1), "");  // a blank over a blank: nothing to do
  put(28, 0, U"q");
  EXPECT_EQ(showAll(), "\x1b[1;29Hq");
}

TEST_F(RendererTest, LinuxConsoleShowsLightBackgroundsAsNormalOnes) {
  TerminalProfile linux = detectTerminalProfile("linux", "UTF-8");
  struct Case {
    uint8_t attr;
    const char* sgr;
  } cases[] = {
      {0x0F, "\x1b[1m"},        // light foreground as bold
      {0x70, "\x1b[30;47m"},    // normal background unchanged
      {0xF0, "\x1b[30;47m"},    // light grey background -> grey
      {0xF7, "\x1b[1;47m"},     // grey text on it would vanish: light
      {0x9E, "\x1b[1;33;44m"},  // yellow on light blue
      {0x87, ""},               // dark grey background -> black: as before
  };
  for (const Case& c : cases) {
    start(linux);
    put(0, 0, U"x", c.attr);
    EXPECT_EQ(showAll(), std::string("\x1b[H") + c.sgr + "x") << std::hex << int(c.attr);
  }
}

TEST_F(RendererTest, MonochromeTerminalShowsAttributesAsBoldAndReverse) {
  TerminalProfile mono = detectTerminalProfile("vt220", "UTF-8");
  ASSERT_TRUE(mono.monochrome);
  struct Case {
    uint8_t attr;
    const char* sgr;
  } cases[] = {
      {0x0F, "\x1b[1m"},  // light text: bold
      {0x70, "\x1b[7m"},  // dark on grey: reverse (the mono cursor bar)
      {0x78, "\x1b[7m"},  // dark grey on grey: reverse as well
      {0x17, ""},         // grey on blue reads as normal text
      {0x4F, "\x1b[1m"},  // white on red: bold
  };
  for (const Case& c : cases) {
    start(mono);
    put(0, 0, U"x", c.attr);
    EXPECT_EQ(showAll(), std::string("\x1b[H") + c.sgr + "x") << std::hex << int(c.attr);
  }
  start(mono);
  put(0, 0, U"ab", 0x70);
  put(2, 0, U"c", 0x0F);
  EXPECT_EQ(showAll(), "\x1b[H\x1b[7mab\x1b[1;27mc");
}

TEST_F(RendererTest, BlinkingModeTurnsTheLightBackgroundBitIntoBlink) {
  renderer_.setBrightBackgrounds(false);
  showAll();
  put(0, 0, U"x", 0x9F);
  EXPECT_EQ(showAll(), "\x1b[H\x1b[97;44;5mx");
}

TEST_F(RendererTest, AsciiProfileSubstitutesEveryNonAsciiGlyph) {
  TerminalProfile ascii;
  ascii.encoding = GlyphEncoding::Ascii;
  start(ascii);
  put(0, 0, U"╔═╗│░▓█►äß日");
  screen_[11] = Cell{WIDE_CONTINUATION, 0x07};
  put(12, 0, U"▼");
  EXPECT_EQ(showAll(), "\x1b[H+-+|###>as? v");
}

TEST_F(RendererTest, Latin1ProfileSendsLatin1BytesAndSubstitutesTheRest) {
  TerminalProfile latin1;
  latin1.encoding = GlyphEncoding::Latin1;
  start(latin1);
  put(0, 0, U"äÖ─┼");
  EXPECT_EQ(showAll(), "\x1b[H\xe4\xd6-+");
}

TEST_F(RendererTest, Utf8ProfileNeverSendsControlsOrLoneCombiningMarks) {
  put(0, 0, U"\u0007\u009b\u0301é");
  EXPECT_EQ(showAll(), "\x1b[H???é");
}

TEST_F(RendererTest, LargeFramesAreSynchronizedWhereSupported) {
  TerminalProfile sync;
  sync.synchronizedOutput = true;
  start(sync);
  for (int row = 0; row < rows_; ++row) put(0, row, U"0123456789abcdefghij", 0x1E);
  std::string large = showAll();
  EXPECT_EQ(large.rfind("\x1b[?2026h", 0), 0u);
  EXPECT_EQ(large.substr(large.size() - 8), "\x1b[?2026l");
  put(0, 0, U"Q");
  EXPECT_EQ(showAll(), "\x1b[H\x1b[37;40mQ");  // a small change needs no brackets
}

TEST_F(RendererTest, LargeFramesWithoutSynchronizationHideTheCursorWhileDrawing) {
  renderer_.setCursorShape(CursorShape::Normal);
  renderer_.setCursorPos(0, 0);
  showAll();
  for (int row = 0; row < rows_; ++row) put(0, row, U"0123456789abcdefghij", 0x1E);
  std::string large = showAll();
  EXPECT_EQ(large.rfind("\x1b[?25l", 0), 0u) << large;
  EXPECT_EQ(large.substr(large.size() - 9), "\x1b[H\x1b[?25h");
}

TEST_F(RendererTest, CursorShapePositionAndVisibility) {
  renderer_.setCursorShape(CursorShape::Normal);
  renderer_.setCursorPos(3, 1);
  EXPECT_EQ(renderer_.renderCursor(), "\x1b[2;4H\x1b[3 q\x1b[?25h");
  renderer_.setCursorShape(CursorShape::Insert);
  EXPECT_EQ(renderer_.renderCursor(), "\x1b[1 q");
  renderer_.setCursorPos(4, 1);
  EXPECT_EQ(renderer_.renderCursor(), " ");  // rewriting the blank is shortest
  renderer_.setCursorPos(0, 80);             // off the screen: hidden
  EXPECT_EQ(renderer_.renderCursor(), "\x1b[?25l");
  renderer_.setCursorPos(4, 1);
  EXPECT_EQ(renderer_.renderCursor(), "\x1b[?25h");
  renderer_.setCursorShape(CursorShape::Hidden);
  EXPECT_EQ(renderer_.renderCursor(), "\x1b[?25l");
}

TEST_F(RendererTest, LinuxConsoleCursorShapeHasNoIntermediateByte) {
  start(detectTerminalProfile("linux", "UTF-8"));
  renderer_.setCursorShape(CursorShape::Normal);
  renderer_.setCursorPos(0, 0);
  EXPECT_EQ(renderer_.renderCursor(), "\x1b[H\x1b[?2c\x1b[?25h");
  renderer_.setCursorShape(CursorShape::Insert);
  EXPECT_EQ(renderer_.renderCursor(), "\x1b[?6c");
}

TEST_F(RendererTest, InvalidateRewritesEveryShownCell) {
  put(0, 2, U"hello");
  showAll();
  renderer_.invalidate();
  std::string row = showCells(0, 2, 5);
  // Modes and cursor visibility are unknown too.
  EXPECT_EQ(row, "\x1b[3H\x1b[?7l\x1b[0;37;40mhello\x1b[?25l");
}

TEST_F(RendererTest, RepaintDrawsTheLastPictureAgain) {
  put(0, 0, U"top", 0x1E);
  put(27, 7, U"end");
  showAll();
  renderer_.invalidate();
  std::string out = renderer_.repaint();
  EXPECT_NE(out.find("\x1b[0;93;44mtop"), std::string::npos) << out;
  EXPECT_NE(out.find("end"), std::string::npos) << out;
  EXPECT_EQ(showAll(), "");
}

TEST_F(RendererTest, ResizeForgetsThePicture) {
  renderer_.resize(4, 1);
  std::vector<Cell> cells(4, Cell{U' ', 0x07});
  EXPECT_EQ(renderer_.render(cells.data(), 0, 4), "\x1b[H\x1b[?7l\x1b[0;37;40m    \x1b[?25l");
}

}  // namespace
}  // namespace kx
