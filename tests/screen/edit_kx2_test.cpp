// The built-in editor inside kx2: `f` on a file, typing, F2 with its
// backup, F3 back to the panels; search; blocks; the editor opened from
// the hit window of the text search; keyword colours of a C file.
#include <gtest/gtest.h>

#include <string>

#include "harness/terminal.h"
#include "kx2_terminal.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

class EditInKx2 : public ::testing::Test {
 protected:
  void start() {
    ASSERT_TRUE(term_.start({KX_BIN_DIR "/kx2"}));
    ASSERT_TRUE(term_.waitForText(work_.root() + "/*.*"));
    ASSERT_TRUE(term_.waitSettled());
  }
  void cursorTo(const std::string& name) { test::moveCursorTo(term_, work_.path(name)); }
  // `f` on the file: the editor with the start line on row 1.
  void edit(const std::string& name) {
    cursorTo(name);
    term_.send("f");
    ASSERT_TRUE(term_.waitForText("DATEIANFANG")) << term_.dump();
    ASSERT_TRUE(term_.waitForText("Zeile 1 ")) << term_.dump();
    ASSERT_TRUE(term_.waitSettled());
  }
  void quit() { test::quitThroughTheQuestion(term_); }
  void key(int n) { term_.sendKey(test::functionKey(n)); }
  // Esc: the command field covers the path on the status row.
  void commandMode() {
    ASSERT_TRUE(term_.waitSettled());
    term_.sendKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(term_.waitUntil([&] { return term_.rowText(24).find(work_.root()) == std::string::npos; },
                                "the command field"))
        << term_.dump();
  }

  TempDir home_;
  TempDir work_;
  test::Terminal term_{test::kx2Options(home_, work_)};
};

TEST_F(EditInKx2, FTypingF2AndF3SaveTheFileWithItsBackup) {
  const std::string before = "erste Zeile\n\tzweite  \r\nohne Ende";
  work_.writeFile("notiz.txt", before);
  start();
  edit("notiz.txt");
  EXPECT_EQ(term_.text(0, 1, 46), " ═════════════════ DATEIANFANG ══════════════ ");
  EXPECT_EQ(term_.text(0, 2, 11), "erste Zeile");
  EXPECT_EQ(term_.text(0, 3, 14), "        zweite") << "the TAB stands to column 8";
  EXPECT_NE(term_.rowText(24).find(work_.path("notiz.txt")), std::string::npos) << term_.dump();
  EXPECT_NE(term_.rowText(24).find("Zeile 1     Spalte 1    EINFÜGEN"), std::string::npos) << term_.dump();
  term_.send("Neu ");
  ASSERT_TRUE(term_.waitForText("Neu erste Zeile")) << term_.dump();
  ASSERT_TRUE(term_.waitForText("Spalte 5 ")) << term_.dump();
  key(2);
  ASSERT_TRUE(term_.waitForText("Dateiname")) << term_.dump();
  term_.sendKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term_.waitUntil([&] { return work_.readFile("notiz.txt") != before; }, "the file saved"));
  EXPECT_EQ(work_.readFile("notiz.txt"), "Neu erste Zeile\n\tzweite  \r\nohne Ende");
  EXPECT_EQ(work_.readFile("notiz.BAK"), before);
  ASSERT_TRUE(term_.waitSettled());
  // Unchanged since the save: F3 closes without a question.
  key(3);
  ASSERT_TRUE(term_.waitForText(work_.root() + "/*.*")) << term_.dump();
  EXPECT_FALSE(term_.contains("DATEIANFANG"));
  // The panels' key bar comes back in place of the editor's status row.
  ASSERT_TRUE(term_.waitSettled());
  EXPECT_NE(term_.rowText(24).find("Att Cop Del"), std::string::npos) << term_.dump();
  EXPECT_EQ(term_.rowText(24).find("Spalte"), std::string::npos) << term_.dump();
  quit();
}

TEST_F(EditInKx2, SearchCommandFieldAndTheMessageWhenNothingIsFound) {
  work_.writeFile("suche.txt", "eins\nzwei Zwei\ndrei\nZWEI\n");
  start();
  edit("suche.txt");
  // Ctrl+S: the case counts.
  term_.sendChar('s', VTERM_MOD_CTRL);
  ASSERT_TRUE(term_.waitForText("Suche :")) << term_.dump();
  term_.send("Zwei\r");
  ASSERT_TRUE(term_.waitForText("Zeile 2     Spalte 6 ")) << term_.dump();
  ASSERT_TRUE(term_.waitSettled());
  // CTRL_F searches on: no further "Zwei" with this case.
  term_.sendChar('f', VTERM_MOD_CTRL);
  ASSERT_TRUE(term_.waitForText("String 'Zwei' nicht gefunden !")) << term_.dump();
  term_.send("\r");
  ASSERT_TRUE(term_.waitUntil([&] { return !term_.contains("nicht gefunden"); }, "message closed"));
  // The command field: "\" searches without regard to case, a number goes
  // to that line.
  commandMode();
  term_.send("\\zwei\r");
  ASSERT_TRUE(term_.waitForText("Zeile 4     Spalte 1 ")) << term_.dump();
  // A hit puts the cursor back into the text, its line on the cursor's
  // row; in the command field the last command is shown and the first
  // typed character replaces it.
  EXPECT_EQ(term_.cursorRow(), 2);
  EXPECT_EQ(term_.text(0, 2, 4), "ZWEI");
  commandMode();
  EXPECT_EQ(term_.text(0, 24, 5), "\\zwei");
  term_.send("3\r");
  ASSERT_TRUE(term_.waitForText("Zeile 3 ")) << term_.dump();
  ASSERT_TRUE(term_.waitSettled());
  key(3);
  ASSERT_TRUE(term_.waitForText(work_.root() + "/*.*")) << term_.dump();
  quit();
}

TEST_F(EditInKx2, MarkedLinesShowInTheirColourAndAreCopiedAfterTheCursor) {
  work_.writeFile("block.txt", "eins\nzwei\ndrei\n");
  start();
  edit("block.txt");
  const int plainBg = term_.cell(0, 2).bg;
  term_.sendChar('l', VTERM_MOD_ALT);
  term_.sendKey(VTERM_KEY_DOWN);
  term_.sendChar('l', VTERM_MOD_ALT);
  ASSERT_TRUE(term_.waitUntil([&] { return term_.cell(0, 3).bg != plainBg; }, "line 2 marked"))
      << term_.dump();
  EXPECT_NE(term_.cell(0, 2).bg, plainBg) << "line 1 is marked too";
  EXPECT_EQ(term_.cell(0, 4).bg, plainBg) << "line 3 is not";
  term_.sendKey(VTERM_KEY_DOWN);
  term_.sendChar('c', VTERM_MOD_ALT);
  ASSERT_TRUE(term_.waitUntil([&] { return term_.text(0, 5, 4) == "eins" && term_.text(0, 6, 4) == "zwei"; },
                              "the copy after line 3"))
      << term_.dump();
  EXPECT_EQ(term_.cell(0, 5).bg, plainBg) << "the copy is not marked";
  key(2);
  ASSERT_TRUE(term_.waitForText("Dateiname")) << term_.dump();
  term_.sendKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term_.waitUntil([&] { return work_.readFile("block.txt") == "eins\nzwei\ndrei\neins\nzwei\n"; },
                              "the file saved"))
      << work_.readFile("block.txt");
  ASSERT_TRUE(term_.waitSettled());
  key(3);
  ASSERT_TRUE(term_.waitForText(work_.root() + "/*.*")) << term_.dump();
  quit();
}

TEST_F(EditInKx2, EInTheHitWindowOpensTheEditorOnTheHit) {
  work_.writeFile("notes.txt", "first line\nthe secret word\nlast line\n");
  start();
  cursorTo("notes.txt");
  term_.send("i");
  ASSERT_TRUE(term_.waitForText("Datei/Textsuche parametrieren")) << term_.dump();
  term_.send("secret\r");
  ASSERT_TRUE(term_.waitForText("Weiter suchen mit beliebiger Taste")) << term_.dump();
  term_.send("e");
  ASSERT_TRUE(term_.waitForText("Zeile 2     Spalte 5 ")) << term_.dump();
  ASSERT_TRUE(term_.waitSettled());
  // The hit's line takes the cursor's row: line 2 on the row of line 1,
  // the window from line 1 on; the hit in the colour of search hits.
  EXPECT_EQ(term_.text(0, 1, 10), "first line");
  EXPECT_EQ(term_.text(0, 2, 15), "the secret word");
  EXPECT_NE(term_.cell(4, 2).bg, term_.cell(0, 2).bg);
  EXPECT_EQ(term_.cursorRow(), 2);
  EXPECT_EQ(term_.cursorCol(), 4);
  key(3);
  ASSERT_TRUE(term_.waitForText(work_.root() + "/*.*")) << term_.dump();
  quit();
}

TEST_F(EditInKx2, KeywordsOfACFileShowInTheirClassColours) {
  work_.writeFile("prog.c", "int main() {\n  return 0; /* int\nreturn */ x\n}\n");
  start();
  edit("prog.c");
  // Screen rows 2-5 are lines 1-4.
  const int plain = term_.cell(4, 2).fg;  // "main"
  EXPECT_EQ(term_.cell(0, 2).fg, 14) << "int, class 1: bright cyan\n" << term_.dump();
  EXPECT_EQ(term_.cell(2, 2).fg, 14);
  EXPECT_EQ(term_.cell(2, 3).fg, 13) << "return, class 0: bright magenta";
  // The comment runs over the line end in the plain colour.
  EXPECT_EQ(term_.cell(16, 3).fg, plain) << "int inside the comment";
  EXPECT_EQ(term_.cell(0, 4).fg, plain) << "return inside the comment";
  EXPECT_EQ(term_.cell(10, 4).fg, plain) << "x after the comment";
  EXPECT_NE(plain, 14);
  key(3);
  ASSERT_TRUE(term_.waitForText(work_.root() + "/*.*")) << term_.dump();
  quit();
}

TEST_F(EditInKx2, AFileNamedOnTheCommandLineIsEditedAndF3EndsTheProgram) {
  work_.writeFile("start.txt", "vom Start\n");
  ASSERT_TRUE(term_.start({KX_BIN_DIR "/kx2", work_.path("start.txt")}));
  ASSERT_TRUE(term_.waitForText("DATEIANFANG")) << term_.dump();
  ASSERT_TRUE(term_.waitForText("vom Start")) << term_.dump();
  ASSERT_TRUE(term_.waitSettled());
  key(3);
  test::ExitStatus status;
  ASSERT_TRUE(term_.waitExit(status)) << term_.dump();
}

TEST_F(EditInKx2, QOnACFileOpensTheEditorThroughItsKxeditRule) {
  work_.writeFile("regel.c", "/* per q */\n");
  start();
  cursorTo("regel.c");
  term_.send("q");
  ASSERT_TRUE(term_.waitForText("DATEIANFANG")) << term_.dump();
  ASSERT_TRUE(term_.waitForText("/* per q */")) << term_.dump();
  ASSERT_TRUE(term_.waitSettled());
  key(3);
  ASSERT_TRUE(term_.waitForText(work_.root() + "/*.*")) << term_.dump();
  quit();
}

TEST_F(EditInKx2, AltFEditsEachSelectedFileInTurn) {
  work_.writeFile("a.txt", "Datei A\n");
  work_.writeFile("b.txt", "Datei B\n");
  start();
  cursorTo("a.txt");
  term_.send("!!");
  ASSERT_TRUE(term_.waitForText("SEL-AZ:          2")) << term_.dump();
  term_.sendChar('f', VTERM_MOD_ALT);
  ASSERT_TRUE(term_.waitForText("Mit Einzelbestätigung ?")) << term_.dump();
  term_.send("N");
  ASSERT_TRUE(term_.waitForText("Datei A")) << term_.dump();
  ASSERT_TRUE(term_.waitForText("DATEIANFANG")) << term_.dump();
  ASSERT_TRUE(term_.waitSettled());
  key(3);
  ASSERT_TRUE(term_.waitForText("Datei B")) << term_.dump();
  ASSERT_TRUE(term_.waitSettled());
  key(3);
  ASSERT_TRUE(term_.waitForText(work_.root() + "/*.*")) << term_.dump();
  ASSERT_TRUE(term_.waitUntil([&] { return !term_.contains("DATEIANFANG"); }, "the panels back"))
      << term_.dump();
  quit();
}

// A terminal resized while the editor is up: the text window, the status
// row and the menu row take the new size at once, editing goes on there,
// and the panels come back in that size too.
TEST_F(EditInKx2, AResizedTerminalLaysTheEditorOutAgain) {
  work_.writeFile("gross.txt", "eins\nzwei\ndrei\n");
  start();
  edit("gross.txt");
  struct Size {
    int cols, rows;
  };
  for (Size size : {Size{100, 30}, Size{70, 20}}) {
    SCOPED_TRACE(std::to_string(size.cols) + "x" + std::to_string(size.rows));
    ASSERT_TRUE(term_.resize(size.cols, size.rows));
    const int last = size.rows - 1;
    ASSERT_TRUE(term_.waitUntil(
        [&] { return term_.rowText(last).find(work_.path("gross.txt")) != std::string::npos; },
        "the status row on the new last row"))
        << term_.dump();
    EXPECT_NE(term_.rowText(last).find("Zeile 1 "), std::string::npos) << term_.dump();
    EXPECT_NE(term_.rowText(0).find("Datei"), std::string::npos) << "the menu row" << term_.dump();
    EXPECT_EQ(term_.text(0, 1, 15), " ══════════════") << term_.dump();
    EXPECT_EQ(term_.text(0, 2, 4), "eins") << term_.dump();
    EXPECT_EQ(term_.text(0, 4, 4), "drei") << term_.dump();
    for (int row = 5; row < last; ++row)
      EXPECT_EQ(term_.rowText(row).find_first_not_of(' '), std::string::npos)
          << "row " << row << term_.dump();
  }
  term_.send("X");
  ASSERT_TRUE(term_.waitUntil(
      [&] {
        return term_.text(0, 2, 5) == "Xeins" && term_.rowText(19).find("Spalte 2 ") != std::string::npos;
      },
      "the typed character and its column"))
      << term_.dump();
  // The command field on the new status row.
  ASSERT_TRUE(term_.waitSettled());
  term_.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term_.waitUntil([&] { return term_.rowText(19).find(work_.root()) == std::string::npos; },
                              "the command field"))
      << term_.dump();
  key(3);
  ASSERT_TRUE(term_.waitForText("Änderungen verwerfen")) << term_.dump();
  term_.send("J");
  // The panels are built anew for 70x20: their frame closes on row 17 and
  // the key bar is the last row.
  ASSERT_TRUE(term_.waitUntil([&] { return term_.text(0, 16, 1) == "╚" && term_.text(0, 19, 3) == "Att"; },
                              "the panels in 70x20"))
      << term_.dump();
  ASSERT_TRUE(term_.waitSettled());
  quit();
}

// F5 lists the files edited before by their full names alone: the list
// knows no size or date of them.
TEST_F(EditInKx2, F5ListsTheRecentFilesByTheirNamesAndOpensTheOneChosen) {
  work_.writeFile("eins.txt", "vorher\n");
  work_.writeFile("zwei.txt", "jetzt\n");
  start();
  edit("eins.txt");
  key(3);
  ASSERT_TRUE(term_.waitForText(work_.root() + "/*.*")) << term_.dump();
  ASSERT_TRUE(term_.waitSettled());
  edit("zwei.txt");
  key(5);
  int col = 0;
  int row = 0;
  ASSERT_TRUE(
      term_.waitUntil([&] { return term_.find(work_.path("eins.txt"), col, row); }, "the recent list"))
      << term_.dump();
  const std::string entry = term_.rowText(row);
  EXPECT_EQ(entry.find("00.00.80"), std::string::npos) << entry;
  EXPECT_EQ(entry.find(" 0 "), std::string::npos) << entry;
  term_.sendKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term_.waitUntil([&] { return term_.rowText(24).find(work_.path("eins.txt")) == 0; },
                              "the chosen file current"))
      << term_.dump();
  EXPECT_NE(term_.screenText().find("vorher"), std::string::npos);
}

}  // namespace
}  // namespace kx
