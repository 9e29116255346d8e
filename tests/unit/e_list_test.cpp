#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "list/e_list.h"
#include "test_support/recording_dialogs.h"
#include "test_support/tui_input_fixture.h"

namespace kx {
namespace {

std::vector<std::string> linesOf(const EditFile& f) {
  std::vector<std::string> out;
  for (EditLine* l = f.startLine()->next(); l; l = l->next()) out.emplace_back(l->text());
  return out;
}

struct PositionInHistory {
  int32_t line = 0;
  int32_t column = 0;
  int32_t row = 0;
};

// The loop's files and programs, in memory: files to hand out on F8, what
// was saved, the commands that were run.
class MemoryEditorFiles : public EditorFiles {
 public:
  std::vector<std::unique_ptr<EditFile>> toOpen;     // handed out in order on F8
  std::vector<std::string> saved;                    // names saved under
  std::vector<std::vector<std::string>> savedLines;  // the lines of each save
  std::vector<std::string> commands;                 // "console: ls", "captured: ls"
  std::vector<std::string> positionsRecorded;
  int saveResult = 0;
  RecordingDialogs recording;

  EditFile* open(EditFileList& files, std::string& name) override {
    if (toOpen.empty()) return nullptr;
    std::unique_ptr<EditFile> f = std::move(toOpen.front());
    toOpen.erase(toOpen.begin());
    name = f->name;
    return files.append(std::move(f));
  }
  EditFile* openRecent(EditFileList&) override { return nullptr; }
  int save(EditFile& file, std::string& nameBuffer) override {
    saved.push_back(nameBuffer);
    savedLines.push_back(linesOf(file));
    return saveResult;
  }
  int writeBlock(const EditBlock&) override { return 0; }
  void printFile(EditFile&) override {}
  void printBlock(EditFile&) override {}
  // The position lookupPosition hands out (line 0: the history knows none).
  PositionInHistory position;
  bool lookupPosition(EditFile& file) override {
    if (position.line == 0) return false;
    file.lineNumber = position.line;
    file.column = position.column;
    file.row = position.row;
    return true;
  }
  void recordPosition(const EditFile& file) override { positionsRecorded.push_back(file.name); }
  void loadKeywords(const EditFile&) override {}
  void colourLine(const EditLine*, std::string_view text, uint8_t base, const EditSearchState&,
                  std::vector<uint8_t>& attrs) override {
    attrs.assign(text.size(), base);
  }
  std::string keywordFile() override { return "/kx2.COL"; }
  void runCommand(const std::string& command, bool captured) override {
    commands.push_back((captured ? "captured: " : "console: ") + command);
  }
  void commandProcessor() override { commands.push_back("processor"); }
  std::vector<std::string> blankedScreen() override { return {}; }
  Dialogs& dialogs() override { return recording; }
};

std::unique_ptr<EditFile> fileOf(const std::string& name, const std::vector<std::string>& lines) {
  auto f = std::make_unique<EditFile>();
  f->name = name;
  for (const std::string& l : lines) f->appendLine(l, LineEnd::Lf);
  return f;
}

class EditLoopTest : public TuiInputTest {
 protected:
  // Edits a file of lines with the keys, then saves it with F4 (which
  // closes it) and returns the lines as saved.
  std::vector<std::string> edit(const std::vector<std::string>& lines, std::initializer_list<KeyCode> keys,
                                KeyCode initialKey = KEY_NONE, bool restore = false) {
    EditFile* f = files.append(fileOf("/tmp/t.txt", lines));
    con->pushKeys(keys);
    con->pushKey(F4);
    runEditLoop(files, f, initialKey, restore, io, search);
    EXPECT_TRUE(files.empty());
    return io.savedLines.empty() ? std::vector<std::string>{} : io.savedLines.back();
  }
  // The screen row (0-based) as it stood when the last key was read.
  std::string lastShown(int row) const { return shownBefore(0, row); }
  // The same n keys before the last one.
  std::string shownBefore(size_t n, int row) const {
    return con->capturedRow(con->shownAtInput.size() - 1 - n, row);
  }
  std::string statusAtEnd() const { return lastShown(24); }

  EditFileList files;
  MemoryEditorFiles io;
  EditSearchState search;
};

using Lines = std::vector<std::string>;

TEST_F(EditLoopTest, EnterSplitsOrOpensALineWithInsertOnAndOnlyMovesWithItOff) {
  // At the end of an indented line: a new empty line, the cursor at the
  // indentation (the blanks are not put into the text until typed on).
  EXPECT_EQ(edit({"  abc", "z"}, {END, KEY_ENTER, 'x'}), (Lines{"  abc", "  x", "z"}));
  // Inside a line the rest goes to the new line.
  EXPECT_EQ(edit({"abcdef"}, {RIGHT, RIGHT, RIGHT, KEY_ENTER, '1'}), (Lines{"abc", "1def"}));
  // Overwrite mode: Enter only moves on, and on the last line it does nothing.
  EXPECT_EQ(edit({"a", "b"}, {INS, KEY_ENTER, 'x', KEY_ENTER, HOME, 'y'}), (Lines{"a", "y"}));
}

// Typing on the new line after Enter indents it with the characters of
// the line above: a Makefile's recipe lines stay TAB-indented.
TEST_F(EditLoopTest, TypingAfterEnterIndentsWithTheCharactersOfTheLineAbove) {
  struct Case {
    Lines lines;
    std::initializer_list<KeyCode> keys;
    Lines saved;
  };
  const Case cases[] = {
      {{"all: x", "\tcc -o x x.c"}, {DOWN, END, KEY_ENTER, 'r', 'm'}, {"all: x", "\tcc -o x x.c", "\trm"}},
      {{"\t  \tdeep"}, {END, KEY_ENTER, 'z'}, {"\t  \tdeep", "\t  \tz"}},
      {{"    four"}, {END, KEY_ENTER, 'z'}, {"    four", "    z"}},
      // Moved on from the indentation, the fill is blanks to where the
      // cursor went.
      {{"\tx"}, {END, KEY_ENTER, RIGHT, 'z'}, {"\tx", "         z"}},
      {{"\tx"}, {END, KEY_ENTER, LEFT, 'z'}, {"\tx", "       z"}},
      // Enter inside a line: the rest stays at the start of the new line.
      {{"\tab"}, {RIGHT, RIGHT, KEY_ENTER, 'z'}, {"\ta", "b       z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.front());
    EXPECT_EQ(edit(c.lines, c.keys), c.saved);
  }
}

TEST_F(EditLoopTest, UpFromLineOneReachesTheStartLineWhereTypingChangesNothing) {
  EXPECT_EQ(edit({"a"}, {UP, 'q', 'r'}), (Lines{"a"}));
  // Enter there with insert mode on puts a new first line in.
  EXPECT_EQ(edit({"a"}, {UP, KEY_ENTER, 'n'}), (Lines{"n", "a"}));
  // And Up on the start line stays there.
  EXPECT_EQ(edit({"a", "b"}, {UP, UP, UP, DOWN, DOWN, 'c'}), (Lines{"a", "cb"}));
}

TEST_F(EditLoopTest, TabFromColumn77ScrollsColumn80OntoTheLastCell) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += static_cast<char>('A' + i % 26);
  for (int i = 0; i < 77; ++i) con->pushKey(RIGHT);
  Lines saved = edit({text}, {KEY_TAB, 'z'});
  EXPECT_EQ(saved.at(0).substr(78, 4), std::string("ABz") + text[80]) << "z typed at column 80";
  // When z was typed the window started at column 1 of the text: screen
  // row 2 is line 1, shown from its second character, and column 80 was
  // the last cell.
  EXPECT_EQ(shownBefore(1, 2).substr(0, 3), "BCD");
  EXPECT_NE(shownBefore(1, 24).find("Spalte 81"), std::string::npos) << shownBefore(1, 24);
}

TEST_F(EditLoopTest, TabsStayTabsAndTheCursorStepsOverThem) {
  // Right goes over the TAB in one step: 'x' lands at column 8.
  EXPECT_EQ(edit({"a\tb"}, {RIGHT, RIGHT, 'x'}), (Lines{"a\txb"}));
  // The TAB is shown as blanks up to the next stop.
  EXPECT_EQ(edit({"a\tb", "c"}, {DOWN}), (Lines{"a\tb", "c"}));
  EXPECT_EQ(lastShown(2).substr(0, 10), "a       b ");
  // Trailing blanks and a line end that differs stay as they are.
  EXPECT_EQ(edit({"keep  ", "x"}, {DOWN, END, '!'}), (Lines{"keep  ", "x!"}));
  // Beyond the end of a line typing fills up with blanks.
  EXPECT_EQ(edit({"ab"}, {END, KEY_TAB, 'c'}), (Lines{"ab      c"}));
}

TEST_F(EditLoopTest, F3ClosesAnUnchangedFileAtOnceAndTheOtherComesBackWithItsCursor) {
  io.toOpen.push_back(fileOf("/tmp/second.txt", {"s1", "s2"}));
  // In the first file go to line 3, open the second one, close it unchanged:
  // the first comes back on line 3, where 'x' lands.
  Lines saved = edit({"l1", "l2", "l3"}, {DOWN, DOWN, F8, DOWN, F3, 'x'});
  EXPECT_EQ(saved, (Lines{"l1", "l2", "xl3"}));
  EXPECT_TRUE(io.recording.log.empty()) << "no question for an unchanged file";
  // A changed file asks, and only J closes it.
  io.toOpen.push_back(fileOf("/tmp/second.txt", {"s1"}));
  io.recording.answers = {Answer::No, Answer::Yes};
  saved = edit({"l1"}, {F8, 'c', F3, F3, 'y'});
  EXPECT_EQ(saved, (Lines{"yl1"}));
  EXPECT_EQ(io.recording.log,
            (std::vector<std::string>{"ask:  Änderungen verwerfen ? ", "ask:  Änderungen verwerfen ? "}));
}

TEST_F(EditLoopTest, F10AndShiftF10GoRoundTheOpenFiles) {
  io.toOpen.push_back(fileOf("/tmp/b.txt", {"b"}));
  io.toOpen.push_back(fileOf("/tmp/c.txt", {"c"}));
  // Three files a, b, c; c is current. F10 after the last goes to the
  // first; SHIFT_F10 before the first goes to the last.
  EXPECT_EQ(edit({"a"}, {F8, F8, F10, '1', SHIFT_F1 + 9, SHIFT_F1 + 9, F10, '2', F10, F4, F4}),
            (Lines{"2c"}));
  ASSERT_EQ(io.savedLines.size(), 3u);
  EXPECT_EQ(io.savedLines[0], (Lines{"1a"}));
  EXPECT_EQ(io.savedLines[1], (Lines{"b"}));
  EXPECT_EQ(io.saved[0], "/tmp/t.txt");
  EXPECT_EQ(io.saved[1], "/tmp/b.txt");
  EXPECT_EQ(io.saved[2], "/tmp/c.txt");
}

// The status row names the file that has just become current, before the
// next key is typed into it.
TEST_F(EditLoopTest, TheStatusRowNamesTheFileThatBecameCurrentAtOnce) {
  struct Case {
    std::vector<KeyCode> keys;  // 'x' is typed into the file named
    const char* name;
  };
  const Case cases[] = {
      {{F8, 'x', F4}, "/tmp/b.txt"},
      {{F8, F10, 'x', F4}, "/tmp/t.txt"},
      {{F8, SHIFT_F1 + 9, 'x', F4}, "/tmp/t.txt"},
      {{F8, F3, 'x'}, "/tmp/t.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    io.toOpen.push_back(fileOf("/tmp/b.txt", {"b"}));
    EditFile* f = files.append(fileOf("/tmp/t.txt", {"t"}));
    for (KeyCode k : c.keys) con->pushKey(k);
    con->pushKey(F4);
    runEditLoop(files, f, KEY_NONE, false, io, search);
    ASSERT_TRUE(files.empty());
    // The keys read after 'x': those after it in the list and the last F4.
    const size_t after = static_cast<size_t>(c.keys.end() - std::find(c.keys.begin(), c.keys.end(), 'x'));
    const std::string status = shownBefore(after, 24);
    EXPECT_EQ(status.rfind(c.name, 0), 0u) << status;
  }
}

TEST(CommandFieldTest, NumbersGoToLinesAndEverythingElseIsSearchOrCommand) {
  struct Case {
    const char* typed;
    CommandFieldAction::Kind kind;
    const char* text;
    int64_t line;
  } cases[] = {
      {"12", CommandFieldAction::GoToLine, "", 12},
      {" \t12abc", CommandFieldAction::GoToLine, "", 12},
      {"+7", CommandFieldAction::GoToLine, "", 7},
      {"-3", CommandFieldAction::GoToLine, "", -3},
      {"0", CommandFieldAction::Run, "0", 0},
      {"x", CommandFieldAction::Run, "x", 0},
      {"/Suche", CommandFieldAction::Search, "Suche", 0},
      {"\\such", CommandFieldAction::SearchIgnoreCase, "such", 0},
      {"make all~NSWP", CommandFieldAction::RunCaptured, "make all", 0},
      {"ls ~nswp rest", CommandFieldAction::RunCaptured, "ls ", 0},
      {"ls ~NSW", CommandFieldAction::Run, "ls ~NSW", 0},
      {"   ", CommandFieldAction::None, "", 0},
  };
  for (const Case& c : cases) {
    CommandFieldAction a = parseCommandField(c.typed);
    EXPECT_EQ(a.kind, c.kind) << c.typed;
    EXPECT_EQ(a.text, c.text) << c.typed;
    EXPECT_EQ(a.line, c.line) << c.typed;
  }
}

TEST_F(EditLoopTest, TheCommandFieldGoesToALineOrRunsTheCommand) {
  Lines lines;
  for (int i = 1; i <= 30; ++i) lines.push_back("L" + std::to_string(i));
  con->pushKey(KEY_ESC);
  con->pushText("12");
  // Back in text mode after the command field, insert mode is off.
  Lines saved = edit(lines, {KEY_ENTER, '#'});
  EXPECT_EQ(saved.at(11), "#12");
  // A line that does not exist changes nothing and leaves the command
  // field up; 0 and x are commands, and ~NSWP runs the part before it
  // captured.
  con->pushKey(KEY_ESC);
  for (const char* typed : {"99", "0", "x", "ls -l~NSWP"}) {
    con->pushText(typed);
    con->pushKey(KEY_ENTER);
  }
  saved = edit({"a", "b"}, {KEY_ESC, '#'});
  EXPECT_EQ(saved, (Lines{"#", "b"}));
  EXPECT_EQ(io.commands, (std::vector<std::string>{"console: 0", "console: x", "captured: ls -l"}));
}

TEST_F(EditLoopTest, SearchFindsDownwardsFromAfterTheCursorWithTheCaseRule) {
  // CTRL_I ignores case, CTRL_S does not; CTRL_F searches on. The prompt
  // leaves insert mode off, so the typed digits overwrite.
  con->pushKey(CTRL_I);
  con->pushText("abc");
  Lines saved = edit({"xx ABC", "abc"}, {KEY_ENTER, '1', CTRL_F, '2'});
  EXPECT_EQ(saved, (Lines{"xx 1BC", "2bc"}));
  EXPECT_TRUE(search.ignoreCase);
  con->pushKey(CTRL_S);
  con->pushText("abc");
  saved = edit({"ABC abc"}, {KEY_ENTER, INS, '!'});
  EXPECT_EQ(saved, (Lines{"ABC !abc"}));
  EXPECT_FALSE(search.ignoreCase);
  // Not found: the message, the cursor stays.
  io.recording.log.clear();
  saved = edit({"abc", "none"}, {DOWN, CTRL_F, '?'});
  EXPECT_EQ(saved, (Lines{"abc", "?none"}));
  EXPECT_EQ(io.recording.log, (std::vector<std::string>{"message: String 'abc' nicht gefunden ! "}));
}

TEST_F(EditLoopTest, OpenedWithCtrlFTheEditorIsOnTheTextAtOnceEvenAtTheVeryStart) {
  search.text = "needle";
  search.ignoreCase = false;
  EXPECT_EQ(edit({"needle one", "two needle"}, {'>'}, CTRL_F), (Lines{">needle one", "two needle"}));
  EXPECT_EQ(edit({"one needle", "two needle"}, {CTRL_F, '>'}, CTRL_F), (Lines{"one needle", "two >needle"}))
      << "the second CTRL_F searches on from after the cursor";
}

TEST(BracketMatchTest, NestingCountsEveryBracketForwardsAndBackwards) {
  EditFile f;
  f.appendLine("f(a[1], (b))", LineEnd::Lf);
  f.appendLine("{ x;", LineEnd::Lf);
  f.appendLine("}", LineEnd::Lf);
  EditLine* l1 = f.startLine()->next();
  EditLine* l2 = l1->next();
  EditLine* l3 = l2->next();
  struct Case {
    EditLine* line;
    size_t at;
    EditLine* wantLine;
    size_t wantAt;
  } cases[] = {
      {l1, 1, l1, 11},      // ( ... ) over the inner pair
      {l1, 11, l1, 1},      // and back
      {l1, 3, l1, 5},       // [ ]
      {l2, 0, l3, 0},       // { finds } on the next line
      {l3, 0, l2, 0},       // and } the { on the line above
      {l1, 0, nullptr, 0},  // not a bracket
  };
  for (const Case& c : cases) {
    TextHit hit = matchBracket(c.line, c.at);
    EXPECT_EQ(hit.line, c.wantLine) << c.at;
    if (c.wantLine) {
      EXPECT_EQ(hit.byte, c.wantAt) << c.at;
    }
  }
  f.appendLine("(unclosed", LineEnd::Lf);
  EXPECT_EQ(matchBracket(l3->next(), 0).line, nullptr);
}

TEST_F(EditLoopTest, AltKMovesToThePartnerOrSaysItIsMissing) {
  // END then LEFT stands on the {; its partner is on line 3.
  EXPECT_EQ(edit({"if (a) {", "  b;", "}"}, {END, LEFT, ALT_K, '^'}), (Lines{"if (a) {", "  b;", "^}"}));
  // At the end of the line there is no bracket under the cursor.
  EXPECT_EQ(edit({"(a)"}, {END, ALT_K, '^'}), (Lines{"(a)^"}));
  Lines saved = edit({"(", "x"}, {ALT_K, DOWN, '.'});
  EXPECT_EQ(io.recording.log.back(), "message: String ')' nicht gefunden ! ");
  EXPECT_EQ(saved, (Lines{"(", ".x"}));
}

TEST_F(EditLoopTest, BlocksAreMarkedCopiedMovedAndDeletedAtTheCursor) {
  // Mark lines 2-3, copy after line 4.
  EXPECT_EQ(edit({"1", "2", "3", "4"}, {DOWN, ALT_L, DOWN, ALT_L, DOWN, ALT_C}),
            (Lines{"1", "2", "3", "4", "2", "3"}));
  // Move line 1 after line 3; the cursor stays on its line.
  EXPECT_EQ(edit({"1", "2", "3"}, {ALT_L, DOWN, DOWN, ALT_M, 'x'}), (Lines{"2", "x3", "1"}));
  // Delete a block; nothing marked says so.
  io.recording.log.clear();
  EXPECT_EQ(edit({"1", "2", "3"}, {DOWN, ALT_L, ALT_D, ALT_D, ALT_C}), (Lines{"1", "3"}));
  EXPECT_EQ(io.recording.log,
            (std::vector<std::string>{"message: Nichts markiert !", "message: Nichts markiert !"}));
}

TEST_F(EditLoopTest, CtrlEndAndCtrlHomeKeepTheLineNumberWithoutCounting) {
  Lines lines(500, "t");
  Lines saved = edit(lines, {CTRL_END, 'e', CTRL_HOME, DOWN, 'h'});
  EXPECT_EQ(saved.front(), "ht");
  EXPECT_EQ(saved.back(), "et");
  EXPECT_NE(shownBefore(3, 24).find("Zeile 500"), std::string::npos) << shownBefore(3, 24);
}

TEST_F(EditLoopTest, AClickMovesTheCursorThereAndARightClickMarksTheLine) {
  // Screen row 4 is line 3 (row 2 holds line 1); column 5 of the screen is
  // column 5 of the text.
  con->pushMouse(5, 4, MOUSE_BUTTON_LEFT);
  con->pushMouse(5, 4, 0);
  Lines saved = edit({"aaaaaaaa", "bbbbbbbb", "cccccccc"}, {'1'});
  EXPECT_EQ(saved, (Lines{"aaaaaaaa", "bbbbbbbb", "ccccc1ccc"}));
  // Below the last line the cursor stops on it; the right click marks.
  con->pushMouse(0, 10, MOUSE_BUTTON_RIGHT);
  con->pushMouse(0, 10, 0);
  saved = edit({"x", "y"}, {UP, ALT_C});
  EXPECT_EQ(saved, (Lines{"x", "y", "y"}));
  // In command mode a click is Down.
  con->pushKey(KEY_ESC);
  con->pushMouse(5, 10, MOUSE_BUTTON_LEFT);
  con->pushMouse(5, 10, 0);
  saved = edit({"x", "y", "z"}, {KEY_ESC, 'w'});
  EXPECT_EQ(saved, (Lines{"x", "w", "z"})) << "insert mode is off after the command field";
}

TEST_F(EditLoopTest, CtrlBackspaceDeletesTheLineAndAltJJoinsWithTheNext) {
  EXPECT_EQ(edit({"1", "2", "3"}, {DOWN, CTRL_BACKSPACE, 'x'}), (Lines{"1", "x3"}));
  EXPECT_EQ(edit({"1", "2"}, {DOWN, CTRL_BACKSPACE, 'x'}), (Lines{"x1"})) << "the last line: the one before";
  EXPECT_EQ(edit({"ab", "\tcd"}, {ALT_J}), (Lines{"ab\tcd"}));
}

TEST_F(EditLoopTest, MenusAndTheStatusRowHandTheLoopTheirKeys) {
  io.toOpen.push_back(fileOf("/tmp/second.txt", {"zwei"}));
  // A click on the left of the status row is F8: the second file opens.
  con->pushMouse(3, 24, MOUSE_BUTTON_LEFT);
  con->pushMouse(3, 24, 0);
  EXPECT_EQ(edit({"eins"}, {'2', F4}), (Lines{"eins"}));
  ASSERT_EQ(io.saved.size(), 2u);
  EXPECT_EQ(io.saved[0], "/tmp/second.txt");
  EXPECT_EQ(io.savedLines[0], (Lines{"2zwei"}));
  // Datei / Sichern (its first item) is F2: the file is saved without
  // closing, and each save records the position.
  io.savedLines.clear();
  io.positionsRecorded.clear();
  EXPECT_EQ(edit({"a", "b"}, {ALT_A, KEY_ENTER, DOWN, 'x'}), (Lines{"a", "xb"}));
  ASSERT_EQ(io.savedLines.size(), 2u);
  EXPECT_EQ(io.savedLines[0], (Lines{"a", "b"}));
  EXPECT_EQ(io.positionsRecorded.size(), 2u);
}

TEST_F(EditLoopTest, ALineOfTenThousandCharactersStaysWholeAndScrollsSideways) {
  std::string line(9999, 'a');
  line += 'Z';
  // End: the window shows the line's last 79 characters, the cursor on the
  // cell after them; Home goes back to the start.
  Lines saved = edit({line, "next"}, {END, '!', HOME, 'H'});
  EXPECT_EQ(saved.at(0), "H" + line + "!");
  EXPECT_EQ(saved.at(1), "next");
  EXPECT_EQ(shownBefore(3, 2).substr(0, 79), line.substr(10000 - 79)) << "when ! was typed";
  EXPECT_NE(shownBefore(3, 24).find("Spalte 10001"), std::string::npos) << shownBefore(3, 24);
  EXPECT_EQ(lastShown(2).substr(0, 3), "Haa");
}

TEST_F(EditLoopTest, TheCursorComesBackWhereThePositionHistoryLeftIt) {
  io.position = {3, 2, 6};
  EXPECT_EQ(edit({"l1", "l2", "l3x", "l4"}, {'#'}, KEY_NONE, true), (Lines{"l1", "l2", "l3#x", "l4"}));
  // The saved row is kept as far as there are lines above: line 3 can be
  // on row 4 at most (the start line on row 1).
  EXPECT_EQ(lastShown(4).substr(0, 4), "l3#x");
  EXPECT_NE(lastShown(1).find("DATEIANFANG"), std::string::npos);
  // Without restoring, or for a line the file no longer has, line 1.
  EXPECT_EQ(edit({"a", "b"}, {'#'}), (Lines{"#a", "b"}));
  io.position = {9, 0, 2};
  EXPECT_EQ(edit({"a", "b"}, {'#'}, KEY_NONE, true), (Lines{"#a", "b"}));
}

TEST_F(EditLoopTest, ABlockMovedOutOfAnotherFileLeavesThatFilesCursorRightlyNumbered) {
  io.toOpen.push_back(fileOf("/tmp/second.txt", {"b1", "b2", "b3"}));
  // In the second file: mark lines 1-2, stand on line 3, go to the first
  // file and move the block there; back in the second its line 3 is line 1.
  Lines saved = edit({"a1"}, {F8, ALT_L, DOWN, ALT_L, DOWN, F10, ALT_M, F10, '#', F4});
  EXPECT_EQ(saved, (Lines{"a1", "b1", "b2"}));
  ASSERT_EQ(io.savedLines.size(), 2u);
  EXPECT_EQ(io.savedLines[0], (Lines{"#b3"}));
  EXPECT_NE(shownBefore(2, 24).find("Zeile 1 "), std::string::npos) << shownBefore(2, 24);
}

}  // namespace
}  // namespace kx
