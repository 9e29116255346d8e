/*
 * Checks how a file panel turns its nodes into text: name fields, size and date columns, marks,
 * colours, whole pages, the frame line and the list written to a file. The functions that return
 * text are checked against exact strings; those that draw go through an opened window and are read
 * back from the fake screen. Both halves share the terminal fixture as base, and each derived
 * fixture runs the base set-up first and the base tear-down last. Globals such as the key
 * emulation, the setup data and the drive table are changed here, so they have to be put back for
 * the next test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "config/w_setup.h"
#include "panels/w_sellst_display.h"
#include "platform/posix/drives.h"
#include "test_support/temp_dir.h"
#include "test_support/tui_screen_fixture.h"
#include "tui/w_inter.h"

namespace kx {
namespace {

// date/time in the packed form
uint32_t packDate(int y, int m, int d) {
  // Year since 1980 from bit 9 up, month in bits 5 to 8, day in bits 0 to 4: 1 January 2000 is 20
  // << 9 | 1 << 5 | 1 = 10273.
  return static_cast<uint32_t>(((y - 1980) << 9) | (m << 5) | d);
}
uint32_t packTime(int h, int mi, int s = 0) {
  // Hour from bit 11, minute from bit 5, seconds in steps of two, so an odd second is rounded
  // down: 13:05 gives 26624 + 160 = 26784.
  return static_cast<uint32_t>((h << 11) | (mi << 5) | (s / 2));
}

// Holds one panel, its settings and the nodes the tests make. A node belongs to nodes_ until
// giveTo hands it to a list.
class PanelDisplayTest : public TuiScreenTest {
 protected:
  void SetUp() override {
    TuiScreenTest::SetUp();
    // The emulation is kept twice, as a global and in the settings; both get the same value so
    // that no expected column depends on which one is read.
    keyEmulation = EMULATION_OWN;
    settings_.dayFirstDates = true;
    settings_.emulation = EMULATION_OWN;
    panel_.caseFlag = 0;
    panel_.layoutKind = PANEL_ONE_OF_TWO;
  }
  // Frees the nodes no list has taken, and does its own clearing while the base fixture's screen
  // still stands, since closing a window needs it.
  void TearDown() override {
    for (FileNode* n : nodes_) freeNode(n);
    if (window_) closeWindow(window_);
    gSetup = SetupData{};
    TuiScreenTest::TearDown();
  }
  // The nodes linked into a list are the list's from now on.
  void giveTo(const FileList& list) {
    // Dropping the nodes from nodes_ keeps TearDown from freeing them a second time. The walk
    // follows the next links, so call this after the last node has been linked; later ones would
    // stay with the fixture.
    for (FileNode* n = list.first; n; n = n->next)
      nodes_.erase(std::remove(nodes_.begin(), nodes_.end(), n), nodes_.end());
  }
  // Every node gets the same stamp, 1 January 2000 13:05, which is why the expected strings below
  // repeat 01.01.00 13:05. The fixture keeps ownership of the node returned.
  FileNode* node(const char* name, int64_t size = 0, uint32_t attributes = 0, uint32_t marks = 0) {
    FileNode* n = newNode();
    n->entry->name = newName(name, std::strlen(name));
    n->entry->size = size;
    n->entry->attributes = attributes;
    n->entry->date = packDate(2000, 1, 1);
    n->entry->time = packTime(13, 5);
    n->marks = marks;
    nodes_.push_back(n);
    return n;
  }
  // A framed window 60 wide at the top left; interior row r is screen row r.
  void openPanelWindow(int width = 60, int height = 20) {
    ASSERT_EQ(openWindow(&window_, 1, 1, width, height, 0x17, 0x1F, WIN_DOUBLE | WIN_CLEAR, nullptr), 0);
  }
  Panel panel_;
  ListSettings settings_;
  std::vector<FileNode*> nodes_;
  // Null while a test has opened no window; TearDown then has nothing to close.
  Window* window_ = nullptr;
};

// A name with a single dot and a stem of up to eight cells has the stem padded to eight, so
// extensions line up. Names with more dots, a leading dot or a longer stem stay as they are. 日本語
// takes six cells and gets two blanks, while 日本語です takes ten and gets none.
TEST_F(PanelDisplayTest, NameAlignmentAndCase) {
  struct Case {
    const char* name;
    int caseFlag;
    const char* shown;
  } cases[] = {
      {"readme", 0, "README"},
      {"ab.txt", 0, "AB      .TXT"},
      {"a.b.c", 0, "A.B.C"},
      {"..", 0, ".."},
      {".profile", 0, ".PROFILE"},
      {"longername1.c", 0, "LONGERNAME1.C"},
      {"MixedCase.Txt", 1, "MixedCase.Txt"},
      {"abcdefgh.c", 0, "ABCDEFGH.C"},
      {"abcdefg.c", 0, "ABCDEFG .C"},
      // Alignment counts cells: a wide character takes two.
      {"日本語.txt", 1, "日本語  .txt"},
      {"日本語です.c", 1, "日本語です.c"},
  };
  for (const Case& c : cases) EXPECT_EQ(alignEntryName(shownName(c.name, c.caseFlag)), c.shown) << c.name;
  panel_.caseFlag = 1;
  panel_.displayFlags = DISPLAY_SHORT;
  // Eight cells of stem, four of extension and two blanks make 14 cells, the column of 15 less its
  // mark cell, although the string has more bytes than that.
  EXPECT_EQ(entryLine(node("日本語.txt"), 1, 15, false, panel_, 60, settings_).name, "日本語  .txt  ");
}

TEST_F(PanelDisplayTest, ShortFormatLineWithMarkCell) {
  panel_.displayFlags = DISPLAY_SHORT;
  FileNode* f = node("ab.txt", 5, 0, MARK_NO_COUNTERPART);
  EntryLine line = entryLine(f, 1, 15, false, panel_, 60, settings_);
  EXPECT_EQ(line.name, "AB      .TXT  ");
  EXPECT_EQ(line.markCol, 15);
  EXPECT_EQ(line.mark, "-");
  EXPECT_TRUE(line.detail.empty());
  // The cursor mark takes the place of the compare mark "-" in the same cell.
  line = entryLine(f, 1, 15, true, panel_, 60, settings_);
  EXPECT_EQ(line.mark, "\u25C4");  // the cursor mark of a file
  FileNode* d = node("sub", 0, ATTR_DIRECTORY);
  EXPECT_EQ(entryLine(d, 1, 15, true, panel_, 60, settings_).mark, "+");
  // The last column that touches the right frame gets no mark cell, and
  // its name field is one cell shorter.
  line = entryLine(f, 46, 15, false, panel_, 61, settings_);
  // 46 plus 14 name cells would put the mark on column 60, which is the right frame of a window 61
  // wide. A markCol of 0 stands for no mark cell.
  EXPECT_EQ(line.markCol, 0);
  EXPECT_EQ(line.name.size(), 13u);
}

// Links in the long formats carry "@" after the name, "!" when the target
// is missing; the short format keeps its columns as they are.
TEST_F(PanelDisplayTest, SymbolicLinksAreMarkedInTheLongFormats) {
  struct Case {
    uint32_t flags;
    const char* name;
    uint32_t attributes;
    std::string shown;
  } cases[] = {
      {DISPLAY_LONG, "ab.txt", ATTR_LINK, "ab      .txt@"},
      {DISPLAY_LONG, "ab.txt", ATTR_LINK | ATTR_DANGLING, "ab      .txt!"},
      {DISPLAY_LONG, "lib", ATTR_LINK | ATTR_DIRECTORY, "lib@"},
      {DISPLAY_LONG_NO_DATE, "ab.txt", ATTR_LINK, "ab      .txt@"},
      {DISPLAY_LONG, "ab.txt", 0, "ab      .txt"},
      {DISPLAY_SHORT, "ab.txt", ATTR_LINK, "ab      .txt"},
      // A name that fills the field gives way to the mark.
      {DISPLAY_LONG, "a-very-long-name-of-a-link", ATTR_LINK, "a-very-long-name-of-a-link"},
  };
  panel_.caseFlag = 1;
  for (const Case& c : cases) {
    panel_.displayFlags = c.flags;
    EntryLine line = entryLine(node(c.name, 7, c.attributes), 1, 15, false, panel_, 60, settings_);
    // The name field is padded with blanks; they are cut off so that the table can give the bare
    // name and its link mark.
    std::string trimmed = line.name.substr(0, line.name.find_last_not_of(' ') + 1);
    // The overlong name is judged by its field instead of by the shown column: 14 cells in all,
    // the last one taken by "@".
    if (std::strlen(c.name) > 13) {
      EXPECT_EQ(textWidth(line.name), 14) << c.name;
      EXPECT_EQ(line.name.back(), '@') << c.name;
    } else {
      EXPECT_EQ(trimmed, c.shown) << c.name << " " << c.flags;
    }
  }
}

TEST_F(PanelDisplayTest, LongFormatWithDateAndAttributes) {
  panel_.displayFlags = DISPLAY_LONG;
  FileNode* f = node("x.c", 1234, ATTR_HIDDEN | ATTR_ARCHIVE, MARK_OLDER);
  EntryLine line = entryLine(f, 1, 58, false, panel_, 60, settings_);
  EXPECT_EQ(line.detailCol, 15);
  // The text proper is 33 cells: 8 for the size, 16 for date and time, 4 for the attributes and 5
  // for the mark. Blanks fill it up to 43, so the details cover columns 15 to 57 and leave column
  // 58 to the cursor mark.
  EXPECT_EQ(line.detail, "    1234 01.01.00 13:05 H..A  ALT" + std::string(60 - 17 - 33, ' '));
  FileNode* d = node("dir", 0, ATTR_DIRECTORY);
  EXPECT_EQ(entryLine(d, 1, 58, false, panel_, 60, settings_).detail.substr(0, 24),
            "   <DIR> 01.01.00 13:05 ");
  // Once the size of a directory is known, the number replaces <DIR> in the same eight cells.
  d->marks = MARK_SIZE_KNOWN;
  d->entry->size = 4096;
  EXPECT_EQ(entryLine(d, 1, 58, false, panel_, 60, settings_).detail.substr(0, 8), "    4096");
  // One list in the own key layout: the details stand further right.
  panel_.layoutKind = PANEL_ONE_LIST;
  EXPECT_EQ(entryLine(f, 1, 58, false, panel_, 60, settings_).detailCol, 27);
  line = entryLine(f, 1, 58, true, panel_, 60, settings_);
  EXPECT_EQ(line.markCol, 58);
}

// Sizes of any 64-bit length keep the date, time and attributes in place:
// past eight digits the size is given in K, M, G, … (1024 steps).
TEST_F(PanelDisplayTest, LargeSizesKeepTheColumnsInPlace) {
  // The size is divided by 1024 until number and letter fit into eight cells, and the remainder is
  // dropped. 1234567890123 would still need ten digits in K, so it becomes 1177375M; INT64_MAX is
  // just under 8388608T and shows as 8388607T.
  struct Case {
    int64_t size;
    const char* field;
  };
  const Case cases[] = {
      {99999999, "99999999"},
      {100000000, " 97656K"},
      {1234567890123, "1177375M"},
      {INT64_MAX, "8388607T"},
  };
  for (const Case& c : cases) {
    FileNode* f = node("big", c.size);
    std::string field = sizeField(f);
    EXPECT_EQ(field.size(), 8u) << c.size;
    // The expected text is compared with the right end of the field, so the table can leave out
    // leading blanks.
    EXPECT_EQ(field.substr(8 - std::strlen(c.field)), c.field) << c.size;
    panel_.displayFlags = DISPLAY_LONG;
    // Date and time start right after the eight size cells; a size one cell too wide would shift
    // this slice.
    EXPECT_EQ(entryLine(f, 1, 58, false, panel_, 60, settings_).detail.substr(8, 16), " 01.01.00 13:05 ")
        << c.size;
    panel_.displayFlags = DISPLAY_LONG_NO_DATE;
    EXPECT_EQ(entryLine(f, 1, 58, false, panel_, 60, settings_).detailCol, 60 - 17) << c.size;
  }
}

TEST_F(PanelDisplayTest, AmericanDatesAndClampedYears) {
  struct Case {
    int hour, minute;
    bool german;
    const char* text;
  } cases[] = {
      {12, 5, false, " 01-01-00 12:05a"}, {0, 30, false, " 01-01-00 00:30a"},
      {13, 5, false, " 01-01-00 01:05p"}, {23, 59, false, " 01-01-00 11:59p"},
      {13, 5, true, " 01.01.00 13:05 "},
  };
  FileEntry e{};
  e.date = packDate(2000, 1, 1);
  for (const Case& c : cases) {
    e.time = packTime(c.hour, c.minute);
    EXPECT_EQ(dateTimeField(&e, c.german), c.text);
  }
  // The packed year has seven bits and so reaches from 1980 to 2107. 1979 is raised to 1980 and
  // 2108 lowered to 2107 instead of wrapping round.
  for (auto [year, shown] : {std::pair{1979, "80"}, std::pair{2108, "07"}}) {
    struct tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 4;
    tm.tm_hour = 12;
    // Lets mktime find out itself whether summer time applies, so the hour does not depend on the
    // zone the test runs in.
    tm.tm_isdst = -1;
    packLocalTime(mktime(&tm), e.date, e.time);
    EXPECT_EQ(dateTimeField(&e, true).substr(7, 2), shown) << year;
  }
}

TEST_F(PanelDisplayTest, LongFormatWithoutDateIsRightAligned) {
  panel_.displayFlags = DISPLAY_LONG_NO_DATE;
  FileNode* f = node("x.c", 77, ATTR_READONLY, MARK_NEWER);
  EntryLine line = entryLine(f, 1, 58, false, panel_, 60, settings_);
  EXPECT_EQ(line.detail, "      77 ..R. \u00AB");
  // The details are 15 cells here: size 8, a blank, attributes 4, a blank and the mark. They end
  // at column 57, next to the cursor mark's column 58.
  EXPECT_EQ(line.detailCol, 60 - 15 - 2);
  // A global list shows the full path in this format, without alignment.
  DirRecord* dir = newDirRecord("/data/src", 1);
  FileNode* found = newNodeInDir(dir);
  found->entry = newEntry();
  *found->entry = *f->entry;
  // The copied entry gets a name of its own, so that it does not rely on the one belonging to f.
  found->entry->name = newName("x.c", 3);
  found->marks = f->marks;
  panel_.displayFlags = DISPLAY_LONG_NO_DATE | DISPLAY_GLOBAL_LIST;
  panel_.caseFlag = 1;
  EXPECT_EQ(entryLine(found, 1, 58, false, panel_, 60, settings_).name.substr(0, 14), "/data/src/x.c ");
  // This node was not made by node(), so TearDown does not know it and it is freed here, before
  // the directory record it was made for.
  freeNode(found);
  freeDirRecords(dir);
}

// The first row carries two marks at once: the date mark wins over the size mark in all four
// formats. A node that is merely selected gives blanks of the full mark width, which keeps the
// columns after it in place.
TEST_F(PanelDisplayTest, CompareMarksForEveryFormat) {
  struct Case {
    uint32_t marks;
    const char* shortMark;
    const char* longMark;
    const char* noDate;
    const char* list;
  } cases[] = {
      {MARK_OLDER | MARK_LARGER, "\u2193", " ALT", "\u00BB", "A"},
      {MARK_NEWER, "\u2191", " NEU", "\u00AB", "N"},
      {MARK_NO_COUNTERPART, "-", " ---", "-", "-"},
      {MARK_SMALLER, "<", " <<<", "<", "<"},
      {MARK_LARGER, ">", " >>>", ">", ">"},
      {MARK_SELECTED, " ", "    ", " ", " "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shortCompareMark(c.marks), c.shortMark);
    EXPECT_EQ(longCompareMark(c.marks), c.longMark);
    EXPECT_EQ(noDateCompareMark(c.marks), c.noDate);
    EXPECT_EQ(listFileCompareMark(c.marks), c.list);
  }
}

// The order of the checks shows in the rows: directory and selection come before hidden, and
// hidden before program, so a hidden prog.exe is not shown in the program colour. Flipping bit
// 0x08 turns 0x17 into 0x1F, the bright form of the same colour. Under the bar a directory looks
// the same whether selected or not.
TEST_F(PanelDisplayTest, ColoursByKindSelectionAndBar) {
  const uint8_t text = 0x17;
  struct Case {
    const char* name;
    uint32_t attributes;
    uint32_t marks;
    uint8_t plain;
    uint8_t bar;
  } cases[] = {
      {"dir", ATTR_DIRECTORY, MARK_SELECTED, slotAttr(COLOR_SELECTED_FILE), slotAttr(COLOR_SELECTED_DIR)},
      {"dir", ATTR_DIRECTORY, 0, slotAttr(COLOR_DIRECTORY), slotAttr(COLOR_SELECTED_DIR)},
      {"f.txt", 0, MARK_SELECTED, slotAttr(COLOR_SELECTED_FILE), slotAttr(COLOR_QUESTION)},
      {".hidden", ATTR_HIDDEN, 0, text ^ 0x08, slotAttr(COLOR_CURRENT)},
      {"prog.exe", ATTR_HIDDEN, 0, text ^ 0x08, slotAttr(COLOR_CURRENT)},
      {"prog.EXE", 0, 0, slotAttr(COLOR_PROGRAM), slotAttr(COLOR_CURRENT)},
      {"run.sh", ATTR_EXECUTABLE, 0, slotAttr(COLOR_PROGRAM), slotAttr(COLOR_CURRENT)},
      {"x.bat", 0, 0, text, slotAttr(COLOR_CURRENT)},
      {"plain", 0, 0, text, slotAttr(COLOR_CURRENT)},
  };
  for (const Case& c : cases) {
    FileNode* n = node(c.name, 0, c.attributes, c.marks);
    EXPECT_EQ(entryColour(n, text, false), c.plain) << c.name;
    EXPECT_EQ(entryColour(n, text, true), c.bar) << c.name;
  }
  // Only with this value does a .bat file count as a program. The variable is global, so it goes
  // back to 0 before the next test.
  systemGeneration = 2;
  EXPECT_EQ(entryColour(node("x.bat"), text, false), slotAttr(COLOR_PROGRAM));
  systemGeneration = 0;
}

TEST_F(PanelDisplayTest, DrawEntryWritesTheLineInItsColourAndKeepsTheWindowColour) {
  openPanelWindow();
  panel_.displayFlags = DISPLAY_SHORT;
  FileNode* f = node("prog.exe", 1);
  drawEntry(f, 1, 2, 15, 0x17, 0, panel_, settings_);
  // Mind the argument order: shownText takes the row first, while drawEntry and shownAt take the
  // column first.
  EXPECT_EQ(shownText(2, 1, 15), "PROG    .EXE   ");
  EXPECT_EQ(con->shownAt(1, 2).attr, slotAttr(COLOR_PROGRAM));
  // The entry was drawn in the program colour, yet the window's own attribute must come back, or
  // later text would take on that colour.
  EXPECT_EQ(window_->textAttr, 0x17);
  drawEntry(f, 1, 2, 15, 0x17, 1, panel_, settings_);
  EXPECT_EQ(con->shownAt(1, 2).attr, slotAttr(COLOR_CURRENT));
  EXPECT_EQ(shownText(2, 15, 1), "\u25C4");
}

TEST_F(PanelDisplayTest, PageFillsColumnsSkipsPlaceholdersAndBlanksTheRest) {
  // With columns 13 wide, entries start at screen columns 1, 14 and 27. a to d fill the first, e
  // and f the second, and the third stays empty.
  openPanelWindow(40, 6);  // 4 rows per column
  panel_.displayFlags = DISPLAY_SHORT;
  FileList list;
  FileNode* last = nullptr;
  FileNode* b = nullptr;
  for (const char* n : {"a", "b", "c", "d", "e", "f"}) {
    FileNode* x = node(n);
    linkAfter(list, last, x);
    last = x;
    if (std::strcmp(n, "b") == 0) b = x;
  }
  // Linked between b and c, so a row wrongly given to it would push c from row 3 to row 4.
  FileNode* hole = node("Error:  18");
  hole->marks = MARKS_PLACEHOLDER;
  linkAfter(list, b, hole);
  giveTo(list);
  // Leftover text on the last row, reaching into the third column; the page has to blank it where
  // no entry stands.
  putText("XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX", 1, 4, 34, 0);
  drawPage(list.first, 1, 1, 13, 1, 40, 6, nullptr, "*.*", panel_, settings_);
  EXPECT_EQ(shownText(1, 1, 13), "A            ");
  EXPECT_EQ(shownText(3, 1, 1), "C");  // the placeholder took no row
  EXPECT_EQ(shownText(1, 14, 1), "E");
  EXPECT_EQ(shownText(2, 14, 1), "F");
  EXPECT_EQ(shownText(3, 14, 12), std::string(12, ' '));
  EXPECT_EQ(shownText(4, 27, 12), std::string(12, ' '));
}

// Every row of a page is drawn whole: nothing of an earlier page, format or
// cursor stays, mark cells and the cells right of the last column included.
TEST_F(PanelDisplayTest, EveryRowOfAPageIsDrawnWhole) {
  openPanelWindow(44, 6);  // interior columns 1-42, rows 1-4
  FileList list;
  FileNode* last = nullptr;
  for (const char* n : {"a", "b", "c", "d", "e"}) {
    FileNode* x = node(n);
    linkAfter(list, last, x);
    last = x;
  }
  giveTo(list);
  // Three columns of 13 cover only columns 1 to 39, so the X in 40 to 42 vanish only if the rest
  // of the row is cleared too.
  for (int row = 1; row <= 4; ++row) putText(std::string(42, 'X'), 1, row, 41, 0);
  panel_.displayFlags = DISPLAY_SHORT;
  drawPage(list.first, 1, 1, 13, 1, 44, 6, nullptr, "*.*", panel_, settings_);
  for (int row = 1; row <= 4; ++row) EXPECT_EQ(shownText(row, 1, 42).find('X'), std::string::npos) << row;

  // The long format's cursor mark goes with the cursor.
  panel_.displayFlags = DISPLAY_LONG;
  drawPage(list.first, 1, 1, 41, 1, 44, 6, nullptr, "*.*", panel_, settings_);
  drawEntry(list.first, 1, 1, 41, 0x17, 1, panel_, settings_);
  // In the long format the mark stands in the last interior column, 42 in a window 44 wide, just
  // past the 41 cells of the entry.
  EXPECT_EQ(shownText(1, 42, 1), "\u25C4");
  drawEntry(list.first, 1, 1, 41, 0x17, 0, panel_, settings_);
  EXPECT_EQ(shownText(1, 42, 1), " ");
  // Back to the short format after a cursor mark on the last row.
  drawEntry(list.first->next->next->next, 1, 4, 41, 0x17, 1, panel_, settings_);
  panel_.displayFlags = DISPLAY_SHORT;
  // Starting at the second entry, b to e fill exactly the four rows, so row 4 is drawn with an
  // entry and not merely blanked as an empty row.
  drawPage(list.first->next, 1, 1, 13, 1, 44, 6, nullptr, "*.*", panel_, settings_);
  EXPECT_EQ(shownText(4, 1, 42).find("\u25C4"), std::string::npos);
}

// A terminal a few cells wide leaves no room for a column: the page is
// left alone instead of looping over columns that never advance.
TEST_F(PanelDisplayTest, PageWithoutRoomForAColumnDrawsNothing) {
  openPanelWindow(6, 6);
  panel_.displayFlags = DISPLAY_SHORT;
  FileList list;
  linkAfter(list, nullptr, node("a"));
  giveTo(list);
  putText("XXXX", 1, 1, 3, 0);
  // Zero would keep the next column at the same place and a negative width would move it left, so
  // the right edge would never be reached.
  for (int width : {0, -1, -3}) {
    SCOPED_TRACE(width);
    drawPage(list.first, 1, 1, width, 1, 3, 6, nullptr, "*.*", panel_, settings_);
    EXPECT_EQ(shownText(1, 1, 4), "XXXX");
  }
}

TEST_F(PanelDisplayTest, TwoListCountersKeepTheBottomFrameWholeWithoutALabel) {
  openPanelWindow(40, 12);
  // The nesting counter and the label stand in the bottom frame line.
  const int bottom = 11;
  // Without a label the eleven label cells keep the frame's double line; with one they are
  // overwritten, and DATEN is padded with six blanks to the same eleven cells.
  drawInfo(window_, nullptr, panel_, settings_, 1);
  EXPECT_EQ(shownText(bottom, 1, 3), "[1]");
  EXPECT_EQ(shownText(bottom, 20, 11), "═══════════");
  panel_.volumeLabel = "DATEN";
  drawInfo(window_, nullptr, panel_, settings_, 1);
  EXPECT_EQ(shownText(bottom, 20, 11), "DATEN      ");
}

TEST_F(PanelDisplayTest, ListFileInAllFormats) {
  FileList list;
  FileNode* d = node("sub", 0, ATTR_DIRECTORY);
  FileNode* f = node("ab.txt", 42, ATTR_READONLY, MARK_NEWER);
  linkAfter(list, nullptr, d);
  linkAfter(list, d, f);
  giveTo(list);
  // Each line: a line feed, the name in 15 columns, two blanks, the details.
  const std::string sub = "\nSUB            ";
  const std::string ab = "\nAB.TXT         ";
  panel_.displayFlags = DISPLAY_SHORT;
  // Unlike the panel, the list file does not align extensions: AB.TXT keeps its dot next to the
  // stem. The directory has no compare mark, so its line ends in a blank where the file has N.
  EXPECT_EQ(listFileText(list.first, panel_, settings_), sub + "   " + ab + "  N");
  panel_.displayFlags = DISPLAY_LONG;
  EXPECT_EQ(listFileText(list.first, panel_, settings_),
            sub + "     <DIR> 01.01.00 13:05 ....     " + ab + "        42 01.01.00 13:05 ..R.  NEU");
  panel_.layoutKind = PANEL_ONE_LIST;
  settings_.dayFirstDates = false;
  // Starting at f leaves the directory out, because the text runs from the given node to the end
  // of the list. In this layout the American form has two blanks before the date and two before
  // the time.
  EXPECT_EQ(listFileText(f, panel_, settings_), ab + "        42  01-01-00  01:05p ..R.  NEU");
  panel_.displayFlags = DISPLAY_LONG_NO_DATE;
  EXPECT_EQ(listFileText(f, panel_, settings_), ab + "        42 ..R. N");
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// Maps drive D to a temporary directory, so that the root of the panel's drive is a place the test
// may write to.
class WriteListTest : public TuiScreenTest {
 protected:
  void SetUp() override {
    TuiScreenTest::SetUp();
    resetInput();
    // The drive table is shared by the whole program, so it has to be saved before the next line
    // replaces it; TearDown puts it back.
    saved_ = driveTable();
    setDriveTable(buildDriveTable("", "D=" + dir_.root()));
    panel_.path = dir_.root();
    panel_.caseFlag = 1;
    panel_.displayFlags = DISPLAY_SHORT;
    FileNode* n = newNode();
    n->entry->name = newName("notes.txt", 9);
    n->marks = MARK_NO_COUNTERPART;
    linkAfter(panel_.list, nullptr, n);
  }
  void TearDown() override {
    // Here the panel's list owns the node, so it is cleared through the list and not node by node.
    clearList(panel_.list, panel_);
    setDriveTable(saved_);
    TuiScreenTest::TearDown();
  }
  TempDir dir_;
  Panel panel_;
  std::vector<DriveMapping> saved_;
};

TEST_F(WriteListTest, EnterWritesTheListAtTheRootOfTheDrive) {
  // The key is queued beforehand because writeList reads the answer itself before it writes.
  con->pushKeys({KEY_ENTER});
  writeList(panel_.list.first, panel_, "_KX_.LST", ListSettings{});
  // The nine letters of the name are padded to 15 columns, then come two blanks and the compare
  // mark, which makes eight blanks before "-".
  EXPECT_EQ(dir_.readFile("_KX_.LST"), "\nnotes.txt        -");
}

TEST_F(WriteListTest, AnyOtherKeyWritesNothing) {
  // Esc stands for the keys other than Enter; the file must not even be created empty.
  con->pushKeys({KEY_ESC});
  writeList(panel_.list.first, panel_, "_KX_.LST", ListSettings{});
  EXPECT_FALSE(dir_.exists("_KX_.LST"));
}

}  // namespace
}  // namespace kx
