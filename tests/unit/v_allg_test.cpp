// The viewer's buffer, line moves and row formatting, without a screen.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/unicode.h"
#include "test_support/temp_dir.h"
#include "platform/testing/fault_injecting_fs.h"
#include "view/v_allg_lines.h"
#include "view/v_allg_state.h"

namespace kx {
namespace {

// A wide character fills two cells, the second holding WIDE_CONTINUATION. Leaving that one out
// lets rows be compared as plain UTF-8 strings.
std::string text(const ViewRow& row) {
  std::string out;
  for (char32_t ch : row.cells)
    if (ch != WIDE_CONTINUATION) appendUtf8(out, ch);
  return out;
}

// A file in a temporary directory opened in a viewer of rows x width.
struct Viewed {
  TempDir dir;
  ViewBuffer buffer;
  ViewSettings settings;
  // Keeps using the buffer and settings above. It is declared after them, so it is destroyed
  // before them.
  std::unique_ptr<ViewState> view;
  std::vector<ViewRow> rows;

  explicit Viewed(const std::string& contents, bool hex = false, int rows_ = 10, int width = 40) {
    dir.writeFile("f", contents);
    open(hex, rows_, width);
  }
  void open(bool hex, int rows_, int width) {
    EXPECT_EQ(buffer.open(dir.path("f")), 0);
    view = std::make_unique<ViewState>(buffer, settings, rows_, width, hex);
    view->home();
  }
  std::vector<std::string> shown() {
    view->format(rows);
    std::vector<std::string> out;
    for (const ViewRow& r : rows) out.push_back(text(r));
    return out;
  }
  // Outcomes are dropped, as these tests look at the state afterwards. The cast keeps a byte above
  // 127 from turning into a negative key code.
  void keys(const std::string& typed) {
    for (char c : typed) view->handleKey(static_cast<unsigned char>(c), ViewMode::FullScreen);
  }
};

// Builds the row a dump should show: address, sixteen groups of three columns, a bar and the
// characters. For "hello" there are five hex pairs, then 11 x 3 = 33 blanks before the bar. The
// dash after the eighth byte appears only when that byte exists.
std::string hexRowOf(const std::string& address, const std::string& bytes, const std::string& chars) {
  std::string row = address + " ";
  for (size_t i = 0; i < 16; ++i) {
    if (i < bytes.size()) {
      char b[4];
      std::snprintf(b, sizeof b, "%02x", static_cast<unsigned char>(bytes[i]));
      row += b;
      row += i == 7 ? "-" : " ";
    } else {
      row += "   ";
    }
  }
  return row + "\u2502 " + chars;
}

// --- what a fresh view shows -----------------------------------------------

struct FirstPageCase {
  const char* name;
  std::string contents;
  bool hex;
  bool wrap;
  int width;
  std::vector<std::string> rows;  // the first rows shown; the rest is checked empty
};

class FirstPage : public ::testing::TestWithParam<FirstPageCase> {};

TEST_P(FirstPage, ShowsTheFileAsFormatted) {
  const FirstPageCase& c = GetParam();
  Viewed v(c.contents, c.hex, 4, c.width);
  // Set after the view was built. It still counts, because the rows are formatted in shown() with
  // the settings as they are then.
  v.settings.wrap = c.wrap;
  std::vector<std::string> shown = v.shown();
  ASSERT_EQ(shown.size(), 4u);
  for (size_t i = 0; i < shown.size(); ++i) {
    std::string expected = i < c.rows.size() ? c.rows[i] : "";
    // A dump marks rows past the end of the file with a dashed address, while text rows there are
    // empty.
    if (c.hex && i >= c.rows.size()) expected = hexRowOf("--------", "", "");
    EXPECT_EQ(shown[i], expected) << "row " << i;
  }
  EXPECT_EQ(v.view->topOffset(), 0u);
  EXPECT_EQ(v.buffer.fileSize(), c.contents.size());
}

// Must stand above the parameter list, which copies it while static objects are initialised in the
// order they are written. Its 1200 characters split into rows of 998 and 202.
const std::string kLong(1200, 'x');

// Tab stops lie 8 columns apart, so a tab at column 5 leads to 8. At width 7 a tab at column 6
// fills the one cell left and X starts the next row. In the backspace case "ab\bc" leaves "ac",
// two more backspaces empty it and the third finds nothing to take. At width 8 "Grüße " takes 6
// cells and 中 the last two, so 文 wraps.
INSTANTIATE_TEST_SUITE_P(
    Viewer, FirstPage,
    ::testing::Values(
        FirstPageCase{"EmptyText", "", false, false, 40, {}},
        FirstPageCase{"EmptyHex", "", true, false, 40, {}},
        FirstPageCase{"FiveByteHexRow", "hello", true, false, 40, {hexRowOf("00000000", "hello", "hello")}},
        FirstPageCase{
            "HexRowsOfSixteen",
            "0123456789abcdefXY",
            true,
            false,
            40,
            {hexRowOf("00000000", "0123456789abcdef", "0123456789abcdef"), hexRowOf("00000010", "XY", "XY")}},
        FirstPageCase{"LongLineWithoutWrapGoesOnAfter998",
                      kLong + "\nz",
                      false,
                      false,
                      40,
                      {std::string(998, 'x'), std::string(202, 'x'), "z"}},
        FirstPageCase{"LongLineWrapsAtTheWidth",
                      std::string(90, 'x') + "\nz",
                      false,
                      true,
                      40,
                      {std::string(40, 'x'), std::string(40, 'x'), std::string(10, 'x'), "z"}},
        FirstPageCase{
            "TabFromColumnZeroAndFive", "\tX\nabcde\tY", false, false, 40, {"        X", "abcde   Y"}},
        FirstPageCase{"TabAtTheWrapLimitEndsTheRow", "abcdef\tX", false, true, 7, {"abcdef ", "X"}},
        FirstPageCase{"CrOnlyLinesAreRows", "one\rtwo\rthree\r", false, false, 40, {"one", "two", "three"}},
        FirstPageCase{"CrLfIsOneLineEnd", "a\r\nb\n\nc", false, false, 40, {"a", "b", "", "c"}},
        FirstPageCase{"BackspaceTakesBackACharacter", "ab\bc\b\b\bd", false, false, 40, {"d"}},
        FirstPageCase{"Utf8CharactersAndWideOnes",
                      "Gr\xc3\xbc\xc3\x9f\x65 \xe4\xb8\xad\xe6\x96\x87|",
                      false,
                      true,
                      8,
                      {"Grüße 中", "文|"}},
        FirstPageCase{"InvalidBytesShowAsCp850", "\x81\x94\xe1\x01\x7f", false, false, 40, {"üöß☺⌂"}}),
    [](const auto& p) { return std::string(p.param.name); });

// An offset of 2 starts in the second half of 中, which becomes a blank. A width of 4 from offset 0
// ends in the first half of 文, which is blanked as well. Offset 5 leaves only b, and the rest of
// the row is filled with blanks.
TEST(ViewPaint, ColumnOffsetCutsWideCharactersToBlanksAtTheEdges) {
  Viewed v("a中文b\n");  // a 中 文 b: cells a, 中, -, 文, -, b
  v.view->format(v.rows);
  struct {
    int offset;
    int width;
    std::u32string shown;
  } cases[] = {{0, 6, U"a中文b"}, {2, 4, U" 文b"}, {0, 4, U"a中 "}, {1, 3, U"中 "}, {5, 3, U"b  "}};
  for (const auto& c : cases) {
    std::vector<Cell> cells(static_cast<size_t>(c.width));
    paintRows(cells.data(), c.width, c.width, 1, 0x17, v.rows, c.offset);
    std::u32string got;
    for (const Cell& cell : cells) {
      EXPECT_EQ(cell.attr, 0x17);
      if (cell.ch != WIDE_CONTINUATION) got += cell.ch;
    }
    EXPECT_EQ(got, c.shown) << c.offset << "/" << c.width;
  }
}

// --- filters ---------------------------------------------------------------

TEST(ViewFilters, AsciiAndPrintFilterToggleThroughNone) {
  Viewed v(std::string("a\x01\x80\x81\xc3\xa4z"));
  EXPECT_EQ(v.shown()[0], "a☺Çüäz");
  v.keys("*");
  EXPECT_EQ(v.settings.filter, ViewFilter::Print);
  EXPECT_EQ(v.shown()[0], "a.Çüäz");
  v.keys("a");  // any filter: off, not on to the ASCII filter
  EXPECT_EQ(v.settings.filter, ViewFilter::None);
  v.keys("a");
  EXPECT_EQ(v.settings.filter, ViewFilter::Ascii);
  // 0x80 is exactly 128 and stays as Ç, while 0x81 and the decoded ä lie above it and vanish, as
  // does the control byte.
  EXPECT_EQ(v.shown()[0], "aÇz");  // below 32 and above 128 take no column
  v.keys("*");
  EXPECT_EQ(v.settings.filter, ViewFilter::None);
}

TEST(ViewFilters, PrintFilterDotsControlBytesInTheHexCharacters) {
  Viewed v(std::string("a\x01\n", 3), true);
  v.keys("*");
  EXPECT_EQ(v.shown()[0], hexRowOf("00000000", "a\x01\n", "a.."));
  // The first press switches the print filter off, and only the second sets the ASCII filter.
  v.keys("a");
  v.keys("a");  // the ASCII filter leaves the dump alone
  EXPECT_EQ(v.shown()[0], hexRowOf("00000000", "a\x01\n", "a☺◙"));
}

// --- moves -----------------------------------------------------------------

TEST(ViewMoves, DownOnTheLastLineLeavesAnEmptyPageAndUpBringsItBack) {
  Viewed v("one\ntwo\nthree\n", false, 5);
  v.view->down();
  v.view->down();
  EXPECT_EQ(v.shown()[0], "three");
  v.view->down();
  // The three lines take 4 + 4 + 6 = 14 bytes, so the top now stands at the end of the file with
  // nothing below it. A further page down stays there.
  EXPECT_EQ(v.view->topOffset(), 14u);
  for (const std::string& row : v.shown()) EXPECT_EQ(row, "");
  v.view->up();
  EXPECT_EQ(v.shown()[0], "three");
  v.view->pageDown();
  EXPECT_EQ(v.view->topOffset(), 14u);
  v.view->pageUp();
  EXPECT_EQ(v.shown()[0], "one");
}

// Rows on the screen end at a CR too, but moves look for line feeds. With none in the file, one
// step down passes all 14 bytes and one step up returns to 0.
TEST(ViewMoves, CrOnlyFileMovesToTheBufferEndAndBack) {
  Viewed v("one\rtwo\rthree\r", false, 5);
  v.view->down();
  EXPECT_EQ(v.view->topOffset(), 14u);  // no LF: the whole buffer is one line
  EXPECT_EQ(v.buffer.bufferStart(), 14u);
  v.view->up();
  EXPECT_EQ(v.view->topOffset(), 0u);
  EXPECT_EQ(v.shown()[0], "one");
}

TEST(ViewMoves, HexOnAfterCrLfStartsAtTheCr) {
  // Enough lines after it that Down moves inside the buffer.
  std::string more;
  for (int i = 0; i < 20; ++i) more += "more\n";
  Viewed v("ab\r\ncd\n" + more);
  v.view->down();
  EXPECT_EQ(v.view->topOffset(), 4u);
  // The third line starts at 4. Switching to hex steps back over the line end before it, to the CR
  // at 2, so that the dump shows the CR and LF as well.
  v.keys("h");
  EXPECT_TRUE(v.view->hexMode());
  EXPECT_EQ(v.view->topOffset(), 2u);
  EXPECT_EQ(v.shown()[0], hexRowOf("00000002", "\r\ncd\nmore\nmore\nm", "♪◙cd◙more◙more◙m"));
  v.keys("h");  // off again: top stays, even inside a line
  EXPECT_EQ(v.view->topOffset(), 2u);
}

TEST(ViewMoves, EndInAShortHexFileStartsAtZero) {
  Viewed v("short file\n", true, 10);
  v.view->end();
  // The file has 11 bytes, less than one page of dump rows, so the top is held at 0 instead of
  // falling below it.
  EXPECT_EQ(v.view->topOffset(), 0u);
  EXPECT_EQ(v.shown()[0], hexRowOf("00000000", "short file\n", "short file◙"));
}

TEST(ViewMoves, HorizontalScrollKeys) {
  Viewed v("0123456789abcdefghij");
  ViewState& s = *v.view;
  s.handleKey(RIGHT, ViewMode::FullScreen);
  EXPECT_EQ(s.columnOffset(), 1);
  s.handleKey(KEY_TAB, ViewMode::FullScreen);
  // Tab moves by 8 columns, from 1 to 9. Going back twice gives 1 and then stops at 0, since the
  // offset does not become negative.
  EXPECT_EQ(s.columnOffset(), 9);
  s.handleKey(SHIFT_TAB, ViewMode::FullScreen);
  s.handleKey(SHIFT_TAB, ViewMode::FullScreen);
  EXPECT_EQ(s.columnOffset(), 0);
  s.handleKey(LEFT, ViewMode::FullScreen);
  EXPECT_EQ(s.columnOffset(), 0);
  s.handleKey(RIGHT, ViewMode::FullScreen);
  s.home();
  EXPECT_EQ(s.columnOffset(), 0);
}

struct KeyCase {
  KeyCode key;
  ViewMode mode;
  ViewKeyOutcome::Kind kind;
  int result;
};

class ViewKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ViewKeys, CloseIgnoreOrBeep) {
  const KeyCase& c = GetParam();
  Viewed v("x\n");
  ViewKeyOutcome o = v.view->handleKey(c.key, c.mode);
  EXPECT_EQ(o.kind, c.kind);
  // A result belongs to a closing key; for the other outcomes the 0 in the table is a filler and
  // is not compared.
  if (c.kind == ViewKeyOutcome::Close) {
    EXPECT_EQ(o.result, c.result);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Viewer, ViewKeys,
    ::testing::Values(KeyCase{KEY_ESC, ViewMode::FullScreen, ViewKeyOutcome::Close, 42},
                      KeyCase{CTRL_F2, ViewMode::Panel, ViewKeyOutcome::Close, 42},
                      KeyCase{KEY_ENTER, ViewMode::FullScreen, ViewKeyOutcome::Close, DOWN},
                      KeyCase{KEY_TAB, ViewMode::Panel, ViewKeyOutcome::Close, 0},
                      KeyCase{KEY_TAB, ViewMode::FullScreen, ViewKeyOutcome::Redraw, 0},
                      KeyCase{'z', ViewMode::Panel, ViewKeyOutcome::Close, 'z'},
                      KeyCase{'Z', ViewMode::Panel, ViewKeyOutcome::Close, 'Z'},
                      KeyCase{'z', ViewMode::FullScreen, ViewKeyOutcome::Ignored, 0},
                      KeyCase{KEY_SHIFT_CHANGE, ViewMode::FullScreen, ViewKeyOutcome::Ignored, 0},
                      KeyCase{CTRL_HOME, ViewMode::FullScreen, ViewKeyOutcome::Ignored, 0},
                      KeyCase{CTRL_S, ViewMode::FullScreen, ViewKeyOutcome::Ignored, 0},
                      KeyCase{'q', ViewMode::FullScreen, ViewKeyOutcome::Beep, 0},
                      KeyCase{F5, ViewMode::Panel, ViewKeyOutcome::Beep, 0}));

// --- sliding through a file larger than the buffer --------------------------

// Lines of varying length, so that a move by a wrong count shows.
struct Lines {
  std::string contents;
  std::vector<uint64_t> starts;
  explicit Lines(size_t bytes) {
    for (int i = 0; contents.size() < bytes; ++i) {
      starts.push_back(contents.size());
      // Up to 36 dots are added in a repeating pattern, so neighbouring lines differ in length and
      // a position worked out from an average length would miss.
      contents += "line " + std::to_string(i) + std::string(static_cast<size_t>(i % 37), '.') + "\n";
    }
  }
  // Gives -1 for an offset inside a line, so a move that lands between two line starts fails the
  // comparison as well.
  long indexOf(uint64_t offset) const {
    for (size_t i = 0; i < starts.size(); ++i)
      if (starts[i] == offset) return static_cast<long>(i);
    return -1;
  }
};

TEST(ViewSliding, UpAndPgUpMoveExactlyAcrossRefills) {
  Lines lines(200 * 1024);
  Viewed v(lines.contents, false, 24, 80);
  // A page is one line less than the 24 rows, so 200 pages go 4600 lines down, which the file is
  // long enough to hold.
  const int page = v.view->page();
  // Far down: every PgDn moves a page of lines; some of them refill.
  uint64_t fills = v.buffer.fills();
  for (int i = 0; i < 200; ++i) {
    long before = lines.indexOf(v.view->topOffset());
    // The check after it is an ASSERT, because each later move starts from this position and would
    // fail as well.
    v.view->pageDown();
    ASSERT_EQ(lines.indexOf(v.view->topOffset()), before + page) << "PgDn " << i;
  }
  ASSERT_GT(v.buffer.fills(), fills);
  // Back with Up only, then down again and back with PgUp only: some of
  // the moves need what lies before the buffer.
  auto back = [&](bool byPage) {
    int refilled = 0;
    while (v.view->topOffset() > 0) {
      uint64_t fillsBefore = v.buffer.fills();
      long before = lines.indexOf(v.view->topOffset());
      if (byPage)
        v.view->pageUp();
      else
        v.view->up();
      long expected = byPage ? std::max(0L, before - page) : before - 1;
      EXPECT_EQ(lines.indexOf(v.view->topOffset()), expected)
          << (byPage ? "PgUp from " : "Up from ") << before;
      // Leaves at the first wrong move. A view that no longer moved would otherwise keep this loop
      // running for ever.
      if (lines.indexOf(v.view->topOffset()) != expected) return refilled;
      refilled += v.buffer.fills() > fillsBefore;
    }
    return refilled;
  };
  // A count above 0 proves that at least one move crossed a refill; without it the test could pass
  // on moves inside one buffer.
  EXPECT_GT(back(false), 0);
  for (int i = 0; i < 200; ++i) v.view->pageDown();
  EXPECT_GT(back(true), 0);
}

TEST(ViewSliding, BufferEndsAtALineEndAfterTheBlock) {
  Lines lines(200 * 1024);
  Viewed v(lines.contents);
  size_t end = v.buffer.dataEnd();
  // The data runs past the block to a line end but stays within the fill size, so that a refill
  // does not cut a line of ordinary length.
  EXPECT_GT(end, VIEW_BLOCK_BYTES);
  EXPECT_LE(end, VIEW_FILL_BYTES);
  EXPECT_EQ(v.buffer.at(end - 1), '\n');
}

TEST(ViewSliding, HexMovesByRowsAndRefillsAtTheEndOfData) {
  Lines lines(200 * 1024);
  Viewed v(lines.contents, true, 10, 80);
  for (int i = 0; i < 1000; ++i) v.view->pageDown();
  // 1000 pages of 9 rows with 16 bytes each make 144000, still inside the 200 KiB file.
  EXPECT_EQ(v.view->topOffset(), 1000u * 9 * 16);
  EXPECT_GT(v.buffer.bufferStart(), 0u);
  for (int i = 0; i < 10; ++i) v.view->up();
  EXPECT_EQ(v.view->topOffset(), 1000u * 9 * 16 - 160);
  v.view->end();
  uint64_t size = lines.contents.size();
  // End counts back from the exact size, so the top need not be a multiple of 16.
  EXPECT_EQ(v.view->topOffset(), size - 9 * 16);
  // Nine steps reach the end of the file; the other eleven must leave the top there.
  for (int i = 0; i < 20; ++i) v.view->down();
  EXPECT_EQ(v.view->topOffset(), size);  // an empty dump at the end of the file
  EXPECT_EQ(v.shown()[0], hexRowOf("--------", "", ""));
}

// --- UTF-8 across the end of a buffer ---------------------------------------

struct SplitCase {
  const char* name;
  std::string character;
  size_t bytesBefore;  // of the line, before the character
  char32_t expected;
};

class ViewSplitCharacter : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ViewSplitCharacter, ShowsWholeAfterTheRefill) {
  const SplitCase& c = GetParam();
  // One line longer than the buffer, with the character across its end.
  std::string contents = std::string(c.bytesBefore, 'x') + c.character + "tail\n";
  Viewed v(contents, false, 3, 80);
  // With VIEW_FILL_BYTES - 2 bytes before a three-byte character, a full read brings two of its
  // bytes. They are kept out of the data, so the next fill starts with the whole character.
  EXPECT_EQ(v.buffer.dataEnd(), c.bytesBefore);  // the unfinished character waits
  v.view->down();                                // no LF in the buffer: to its end, refilled
  EXPECT_EQ(v.view->topOffset(), c.bytesBefore);
  v.view->format(v.rows);
  ASSERT_FALSE(v.rows[0].cells.empty());
  EXPECT_EQ(v.rows[0].cells[0], c.expected);
  EXPECT_EQ(text(v.rows[0]), std::string(c.character) + "tail");
}

INSTANTIATE_TEST_SUITE_P(
    Viewer, ViewSplitCharacter,
    ::testing::Values(SplitCase{"Umlaut", "\xc3\xa4", VIEW_FILL_BYTES - 1, U'ä'},
                      SplitCase{"CjkOneByteIn", "\xe4\xb8\xad", VIEW_FILL_BYTES - 1, U'中'},
                      SplitCase{"CjkTwoBytesIn", "\xe4\xb8\xad", VIEW_FILL_BYTES - 2, U'中'}),
    [](const auto& p) { return std::string(p.param.name); });

// Counts the bytes at the end that begin a character but do not complete it: two for "\xe4\xb8",
// which lacks its third byte. Continuation bytes without a lead byte count as 0, because no later
// byte could complete them.
TEST(ViewSplitCharacter, TailCountOfUnfinishedSequences) {
  struct {
    std::string bytes;
    size_t tail;
  } cases[] = {{"a", 0},
               {"\xc3", 1},
               {"\xc3\xa4", 0},
               {"\xe4\xb8", 2},
               {"\xe4\xb8\xad", 0},
               {"\xf0\x9f\x98", 3},
               {"\x80\x80", 0},
               {"", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(unfinishedUtf8Tail(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.tail)
        << c.bytes.size();
}

// --- large, changing and special files -------------------------------------

TEST(ViewLargeFiles, EndInATenGigabyteSparseFileLandsOnItsLastPage) {
  TempDir dir;
  const uint64_t size = 10ull << 30;
  std::string path = dir.path("sparse");
  {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The text written below has 22 bytes, so the file ends at exactly `size`. What lies before it
    // is a hole, which on file systems with sparse files takes no disk space.
    ASSERT_EQ(::ftruncate(fileno(f), static_cast<off_t>(size - 22)), 0);
    ASSERT_EQ(std::fseek(f, 0, SEEK_END), 0);
    std::fputs("\na\nb\nc\nlast line here\n", f);
    std::fclose(f);
  }
  ViewBuffer buffer;
  ViewSettings settings;
  ASSERT_EQ(buffer.open(path), 0);
  EXPECT_EQ(buffer.fileSize(), size);
  ViewState view(buffer, settings, 5, 80, false);
  view.home();
  view.end();
  // End reads just the last VIEW_FILL_BYTES, so the ten gigabytes before them are not scanned.
  EXPECT_EQ(buffer.bufferStart(), size - VIEW_FILL_BYTES);
  std::vector<ViewRow> rows;
  view.format(rows);
  EXPECT_EQ(text(rows[3]), "last line here");
  // An offset kept in 32 bits would have wrapped and come out below this limit.
  EXPECT_GT(view.topOffset(), 4ull << 30);
  view.toggleHex();
  view.end();
  EXPECT_EQ(view.topOffset(), size - 4 * 16);
  view.format(rows);
  char address[24];
  // %08llx sets a least width, not a limit: the last row at 0x280000000 - 16 has the nine digits
  // 27ffffff0.
  std::snprintf(address, sizeof address, "%08llx", static_cast<unsigned long long>(size - 16));
  EXPECT_EQ(text(rows[3]).substr(0, 10), std::string(address) + " ");
  EXPECT_EQ(text(rows[3]).substr(0, 9), "27ffffff0");
}

TEST(ViewLargeFiles, AFileThatShrinksWhileShownEndsAtWhatArrived) {
  Lines lines(200 * 1024);
  Viewed v(lines.contents, false, 10, 80);
  ASSERT_EQ(::truncate(v.dir.path("f").c_str(), 1000), 0);
  v.view->end();  // the size taken at open lies beyond the new end
  // End still counts back from the size taken at open, which lies past the 1000 bytes left, so the
  // read brings nothing and the page is empty. home() then reads what is really there.
  EXPECT_EQ(v.buffer.dataEnd(), 0u);
  for (const std::string& row : v.shown()) EXPECT_EQ(row, "");
  v.view->home();
  EXPECT_EQ(v.buffer.dataEnd(), 1000u);
  for (int i = 0; i < 200; ++i) v.view->pageDown();
  EXPECT_LE(v.view->topOffset(), 1000u);
  // Growing again: nothing beyond one buffer is read at a time.
  v.dir.writeFile("f", lines.contents + lines.contents);
  v.view->end();
  EXPECT_LE(v.buffer.dataEnd(), VIEW_FILL_BYTES);
  // The file is now twice as long, yet the position still follows from the size taken at open.
  EXPECT_EQ(v.buffer.bufferStart(), lines.contents.size() - VIEW_FILL_BYTES);
}

TEST(ViewLargeFiles, SpecialFilesAndDirectoriesAreRefusedWithoutOpening) {
  TempDir dir;
  std::string fifo = dir.path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ViewBuffer buffer;
  EXPECT_LT(buffer.open(fifo), 0);  // would wait for a writer if it were opened
  EXPECT_LT(buffer.open("/dev/null"), 0);
  EXPECT_LT(buffer.open(dir.root()), 0);
  EXPECT_LT(buffer.open(dir.path("missing")), 0);
  EXPECT_FALSE(buffer.isOpen());
}

TEST(ViewLargeFiles, AReadErrorEndsTheDataWhereItHappened) {
  Viewed v("some text\n");
  FaultInjectingFileSystem faults(posixFileSystem());
  // The view has already been opened through the real file system, so the first read seen here is
  // the one made by end().
  faults.failCall(FsOp::Read, 1, EIO, true);
  setFileSystem(&faults);
  v.view->end();
  // Taken out before `faults` goes out of scope. The home() below then reads the file again, which
  // shows that the error does not stick to the buffer.
  setFileSystem(nullptr);
  EXPECT_EQ(v.buffer.dataEnd(), 0u);
  v.view->home();
  EXPECT_EQ(v.shown()[0], "some text");
}

// --- line scans ---------------------------------------------------------------

TEST(ViewLineScans, BackwardStepsOverTheLineEndAndReportsWhatIsMissing) {
  const std::string s = "ab\n\ncd\nef";
  auto bytes = reinterpret_cast<const uint8_t*>(s.data());
  // From 7 the scan passes the line feed at 6 and stops after the one at 3, giving 4. From 8,
  // inside "ef", one step leads to the start of that line at 7. From 3 no earlier line feed is
  // left, so it stops at 0 with one line missing, which may lie before the buffer. From 7 by 5 it
  // reaches 4 and 3, and three remain.
  struct {
    size_t from;
    int n;
    size_t pos;
    int missing;
  } cases[] = {{7, 1, 4, 0}, {4, 1, 3, 0}, {3, 1, 0, 1}, {7, 2, 3, 0},
               {7, 5, 0, 3}, {8, 1, 7, 0}, {0, 1, 0, 1}};
  for (const auto& c : cases) {
    LineScan scan = linesBack(bytes, c.from, c.n);
    EXPECT_EQ(scan.pos, c.pos) << c.from << " back " << c.n;
    EXPECT_EQ(scan.missing, c.missing) << c.from << " back " << c.n;
  }
  LineScan forward = linesForward(bytes, s.size(), 0, 5);
  EXPECT_EQ(forward.pos, s.size());
  // The bytes hold three line feeds, so two of the five lines asked for are missing and the scan
  // stops at the end.
  EXPECT_EQ(forward.missing, 2);
  EXPECT_EQ(countLineFeeds(bytes, s.size(), 0, 10), 3);
}

}  // namespace
}  // namespace kx
