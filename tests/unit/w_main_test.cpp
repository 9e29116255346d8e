/*
 * Exercises the checked allocator and the screens that report on it: the error window, hex and
 * heap dumps, screenshots and the free memory figure. Tests queue the keys first, run the call,
 * and then examine the screens captured at its waits for input. Tracked blocks, page mode, the
 * screenshot counter and the working directory belong to the whole process, so tests compare
 * against values taken at their start or put the state back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>

#include "platform/build_flavour.h"
#include "test_support/temp_dir.h"
#include "test_support/tui_screen_fixture.h"

namespace kx {
namespace {

using AllocTest = TuiScreenTest;

// Far more than any address space can supply, yet low enough that adding a header or rounding up
// to a page cannot wrap round to a small size that would succeed.
constexpr size_t kImpossible = SIZE_MAX / 4;

TEST_F(AllocTest, ImpossibleAllocationIsReportedAndTheCallerGoesOn) {
  paintPattern();
  const std::vector<Cell> before = bufferCells();
  const size_t heldBefore = trackedBytes();
  con->pushModifiers(true, false);  // a Ctrl press alone does not end the report
  con->pushKey(KEY_ENTER);
  // The allocation macro reports its own source line, so this statement has to stay directly above
  // the call.
  const int line = __LINE__ + 1;
  void* block = KX_ALLOC(kImpossible);
  EXPECT_EQ(block, nullptr);
  // One wait ends with the Ctrl press and is repeated; the second ends with Enter.
  ASSERT_EQ(con->shownAtInput.size(), 2u);
  // The ERROR window at (10,13), 60 x 8, came up without taking memory.
  EXPECT_EQ(con->capturedRow(0, 12, 9 + 27, 7), " ERROR ");
  // Captures count from 0 and window positions from 1: the corner (10,13) is column 9, row 12, and
  // the interior begins at column 10, row 13.
  EXPECT_EQ(con->capturedRow(0, 14, 10, 40), "Fehler bei Speicheralloc !, Abbruch     ");
  EXPECT_EQ(con->capturedRow(0, 15, 11, 20), "w_main_test.cpp     ");
  const std::string sizeLine = "Line " + std::to_string(line) + " Bytes " + std::to_string(kImpossible);
  EXPECT_EQ(con->capturedRow(0, 16, 11, static_cast<int>(sizeLine.size())), sizeLine);
  EXPECT_EQ(con->capturedCell(0, 30, 15).attr, colorSlots[COLOR_ERROR]);
  // Measured while the window is up; memory taken on opening and given back on hiding would escape
  // a check made afterwards.
  EXPECT_EQ(con->trackedAtInput[0], heldBefore);
  EXPECT_EQ(con->pendingInput(), 0u);
  // Hidden again: the screen is as it was, and the program goes on.
  EXPECT_EQ(bufferCells(), before);
  EXPECT_EQ(currentWindow, nullptr);
  void* fine = KX_ALLOC(100);
  ASSERT_NE(fine, nullptr);
  freeChecked(fine);
}

TEST_F(AllocTest, ErrorWindowKeepsItsTextUntilNewTextIsWritten) {
  openErrorWindow();
  // printText names no window and writes to the current one, so the error window has to be current
  // first.
  ASSERT_EQ(currentWindow, errorWindow);
  printText(2, 2, "erster Fehler", 40, 0);
  hideErrorWindow();
  EXPECT_EQ(rowText(14, 11, 13), std::string(13, ' '));
  openErrorWindow();
  EXPECT_EQ(rowText(14, 11, 13), "erster Fehler");
  EXPECT_EQ(shownText(14, 11, 13), "erster Fehler");
  hideErrorWindow();
}

TEST_F(AllocTest, BlocksAreZeroFilledAndTracked) {
  const size_t heldBefore = trackedBytes();
  const int line = __LINE__ + 1;
  auto* bytes = static_cast<unsigned char*>(KX_ALLOC(300));
  ASSERT_NE(bytes, nullptr);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(bytes[i], 0) << i;
  // The count grows by the requested size alone, without any bookkeeping or rounding.
  EXPECT_EQ(trackedBytes(), heldBefore + 300);
  bool listed = false;
  for (const BlockInfo& b : trackedBlocks())
    if (b.address == bytes) {
      listed = true;
      EXPECT_EQ(b.size, 300u);
      EXPECT_EQ(b.line, line);
      EXPECT_EQ(failureModuleName(b.sourceFile), "w_main_test.cpp");
    }
  EXPECT_TRUE(listed);
  freeChecked(bytes);
  freeChecked(nullptr);
  EXPECT_EQ(trackedBytes(), heldBefore);
}

TEST_F(AllocTest, ReallocKeepsTheContentsInEveryMode) {
  struct Case {
    bool page;
    size_t from, to;
  };
  // The pairs grow and shrink, cross between small blocks and 3 MiB in both directions, and repeat
  // growing and shrinking in page mode.
  const Case cases[] = {
      {false, 100, 5000},           {false, 5000, 10}, {false, 1000, size_t{3} << 20},
      {false, size_t{3} << 20, 64}, {true, 10, 9000},  {true, 9000, 100},
  };
  for (const Case& c : cases) {
    setPageMode(c.page);
    auto* block = static_cast<unsigned char*>(KX_ALLOC(c.from));
    ASSERT_NE(block, nullptr);
    // The pattern repeats only after 256 bytes, so a shifted copy is noticed: byte 0 holds 1, and
    // byte 37 holds 260 - 256 = 4.
    for (size_t i = 0; i < c.from; ++i) block[i] = static_cast<unsigned char>(i * 7 + 1);
    auto* moved = static_cast<unsigned char*>(KX_REALLOC(block, c.to));
    ASSERT_NE(moved, nullptr);
    // For 100 to 5000, bytes 0 to 99 are kept and 100 to 4999 must be zero; for 5000 to 10, ten
    // bytes are kept and the zero loop does not run.
    size_t kept = std::min(c.from, c.to);
    for (size_t i = 0; i < kept; ++i) ASSERT_EQ(moved[i], static_cast<unsigned char>(i * 7 + 1)) << i;
    for (size_t i = kept; i < c.to; ++i) ASSERT_EQ(moved[i], 0) << i;
    freeChecked(moved);
  }
  setPageMode(false);
}

TEST_F(AllocTest, FailedReallocLeavesTheOldBlock) {
  auto* block = static_cast<char*>(KX_ALLOC(16));
  ASSERT_NE(block, nullptr);
  std::strcpy(block, "bleibt");
  con->pushKey(KEY_ESC);
  // After a failure the caller still owns the old block, with its contents, and has to free it.
  EXPECT_EQ(KX_REALLOC(block, kImpossible), nullptr);
  EXPECT_STREQ(block, "bleibt");
  freeChecked(block);
}

TEST_F(AllocTest, PageModeBlockEndsAtItsGuardPage) {
  setPageMode(true);
  auto* block = static_cast<char*>(KX_ALLOC(13));
  ASSERT_NE(block, nullptr);
  std::memset(block, 'x', 13);  // every byte of the block is usable
  bool pageMapped = false;
  for (const BlockInfo& b : trackedBlocks())
    if (b.address == block) pageMapped = b.pageMapped;
  EXPECT_TRUE(pageMapped);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Byte 13 is the first one past the block and lies in the guard page, so with 4 KiB pages the
  // block starts at offset 4083. The write is volatile so that the compiler cannot drop it, and it
  // happens in a child process, which leaves the parent's block intact.
  EXPECT_DEATH(
      {
        volatile char* p = block;
        p[13] = 'y';
      },
      "");
  freeChecked(block);
  setPageMode(false);
}

TEST_F(AllocTest, AllocOrExitEndsTheProgramAfterTheReport) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement runs only in the child process, so the key that ends the report is queued there.
  EXPECT_EXIT(
      {
        con->pushKey(KEY_ENTER);
        KX_ALLOC_OR_EXIT(kImpossible);
      },
      ::testing::ExitedWithCode(255), "");
}

TEST(HexDumpLineTest, SixteenBytesPerLineWithBlankGroupsAfterTheEnd) {
  uint8_t data[20];
  // Bytes 0 to 9 are unprintable and appear as dots; from index 10 on the values are letters, 'A'
  // + 10 being 0x4b, 'K'.
  for (int i = 0; i < 20; ++i) data[i] = static_cast<uint8_t>(i < 10 ? i : 'A' + i);
  std::string first = hexDumpLine(data, 16);
  std::string second = hexDumpLine(data + 16, 4);
  EXPECT_EQ(first.substr(9), "00 01 02 03 04 05 06 07 08 09 4b 4c 4d 4e 4f 50 │ ..........KLMNOP");
  // Twelve missing bytes at three columns each leave 36 blanks, which keeps the text column
  // aligned.
  EXPECT_EQ(second.substr(9), "51 52 53 54 " + std::string(36, ' ') + "│ QRST");
  char address[16];
  std::snprintf(address, sizeof address, "%08x ",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(data + 16)));
  EXPECT_EQ(second.substr(0, 9), address);
  // Bytes of the upper half show their code page 850 glyph.
  uint8_t high[] = {0x81, 0xE1};
  EXPECT_EQ(hexDumpLine(high, 2).substr(9 + 48), "│ üß");
}

TEST_F(AllocTest, HexDumpOfTwentyBytesShowsTwoLines) {
  uint8_t data[20];
  for (int i = 0; i < 20; ++i) data[i] = static_cast<uint8_t>('a' + i);
  con->pushKey(KEY_ENTER);
  hexDump(data, 20, " Test ");
  // In a line starting at column 2 the address takes 9 columns, so the hex groups start at 11, the
  // bar stands at 59 and the text begins at 61.
  ASSERT_EQ(con->shownAtInput.size(), 1u);
  // Window at (2,2): the lines start at screen (2,2).
  EXPECT_EQ(con->capturedRow(0, 2, 11, 48), "61 62 63 64 65 66 67 68 69 6a 6b 6c 6d 6e 6f 70 ");
  EXPECT_EQ(con->capturedRow(0, 3, 11, 50), "71 72 73 74 " + std::string(36, ' ') + "│ ");
  EXPECT_EQ(con->capturedRow(0, 3, 61, 4), "qrst");
  EXPECT_EQ(con->capturedRow(0, 4, 2, 5), "█████");  // filled window, third line empty
  EXPECT_EQ(con->capturedRow(0, 24, 68, 12), "Hexdump Ende");
  EXPECT_EQ(currentWindow, nullptr);
}

TEST_F(AllocTest, HeapDumpShowsAHexDumpOnDAndReturnsToTheList) {
  auto* block = static_cast<char*>(KX_ALLOC(8));
  ASSERT_NE(block, nullptr);
  std::memcpy(block, "ABCDEFGH", 8);
  const std::vector<BlockInfo> list = trackedBlocks();
  size_t index = 0;
  while (list[index].address != block) ++index;
  // Continue up to our block, dump it, leave the hex dump, then stop.
  for (size_t i = 0; i < index; ++i) con->pushKey(' ');
  con->pushKeys({'d', KEY_ENTER});
  // When another block follows ours, the list waits again and Esc stops it before the closing
  // Enter; when ours is the last, Enter alone is left to answer. A wrong count would show up as
  // pending input.
  if (index + 1 < list.size()) con->pushKey(KEY_ESC);
  con->pushKey(KEY_ENTER);
  heapDump();
  EXPECT_EQ(con->pendingInput(), 0u);
  const size_t atD = index;        // the hint " Dump Memory" for our block
  const size_t inHex = index + 1;  // "Hexdump Ende"
  const size_t backInList = index + 2;
  char line[80];
  std::snprintf(line, sizeof line, "block at %p of size      8 Bytes", static_cast<void*>(block));
  // The list puts one block on each row, starting at row 3 below the title row.
  int row = 3 + static_cast<int>(index);
  EXPECT_NE(con->capturedRow(atD, row).find(line), std::string::npos) << con->capturedRow(atD, row);
  EXPECT_NE(con->capturedRow(atD, row).find("USED"), std::string::npos);
  EXPECT_EQ(con->capturedRow(atD, 24, 67, 13), " Dump Memory ");
  EXPECT_NE(con->capturedRow(inHex, 2).find("41 42 43 44 45 46 47 48"), std::string::npos);
  EXPECT_EQ(con->capturedRow(inHex, 24, 68, 12), "Hexdump Ende");
  EXPECT_NE(con->capturedRow(backInList, row).find(line), std::string::npos);
  EXPECT_NE(con->capturedRow(backInList, 2).find(" Dump allocated Memory Blocks "), std::string::npos);
  EXPECT_EQ(currentWindow, nullptr);
  freeChecked(block);
}

TEST_F(AllocTest, ThreeScreenshotsWriteThreeNumberedFiles) {
  TempDir dir;
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  // Screenshots go to the current directory, so the test moves into its own and returns before it
  // checks the files.
  ASSERT_EQ(chdir(dir.root().c_str()), 0);
  resetScreenshotCounterForTesting();
  putText("Größe", 1, 0, 4, PUT_ABSOLUTE);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(screenshot(), 0);
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(screenshotCounter(), 3);
  for (const char* name : {"__kx_00.pic", "__kx_01.pic", "__kx_02.pic"}) {
    std::ifstream in(dir.path(name));
    ASSERT_TRUE(in.good()) << name;
    std::string row;
    int rows = 0;
    std::string first;
    while (std::getline(in, row)) {
      if (rows == 0) first = row;
      ++rows;
    }
    EXPECT_EQ(rows, 25) << name;
    // Seven bytes for five characters, as ö and ß take two each in UTF-8.
    EXPECT_EQ(first.substr(0, 7), "Größe") << name;
  }
}

TEST_F(AllocTest, ScreenshotThatCannotBeWrittenKeepsTheCounter) {
  TempDir dir;
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir.root().c_str()), 0);
  resetScreenshotCounterForTesting();
  // A directory of that name blocks the file even for root, whom missing write permission would
  // not stop. The counter must stay at 0 so that no number is skipped.
  ASSERT_EQ(mkdir("__kx_00.pic", 0755), 0);  // a directory in the way
  EXPECT_LT(screenshot(), 0);
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(screenshotCounter(), 0);
}

TEST(FreeMemoryTest, MemAvailableInBytes) {
  // The figure is taken from MemAvailable, not MemFree, and turned from kB into bytes: 12345 *
  // 1024 = 12641280. Without that line the result is 0.
  EXPECT_EQ(parseMemAvailable("MemTotal:       16316412 kB\nMemFree:  1 kB\nMemAvailable:   12345 kB\n"),
            12345L * 1024);
  EXPECT_EQ(parseMemAvailable("MemTotal: 5 kB\n"), 0);
  EXPECT_GT(freeMemory(), 0);
}

TEST(FreeMemoryTest, ABuildMayCountItsOwnFreeMemory) {
  buildFlavour().freeMemory = [] { return 655360L; };
  const long own = freeMemory();
  // The hook is global, so it is removed before the expectations; the last one then shows that the
  // system's own figure is back.
  buildFlavour().freeMemory = nullptr;
  EXPECT_EQ(own, 655360L);
  EXPECT_NE(freeMemory(), 655360L);
}

}  // namespace
}  // namespace kx
