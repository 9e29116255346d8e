/*
 * Tests the parser for the user menu's text file and the loader that reads it from disk. In that
 * text P> gives the menu's title, E> begins an entry, D> sets a value of the menu or of the entry
 * begun last, and a plain line is that entry's command. Faults are reported through the dialogs,
 * so the tests compare the recorded log.
 */
#include "commands/defmen.h"

#include <gtest/gtest.h>

#include "test_support/recording_dialogs.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

TEST(UserMenuTest, TheSmallFile) {
  RecordingDialogs dialogs;
  // Key names match in either case, blanks around the equals sign are optional, and the blanks or
  // tab before a title or command are dropped.
  UserMenu menu = parseUserMenu(
      "# my menu\n"
      "P> Werkzeuge\n"
      "D> XPOS = 20\n"
      "D> ypos=5\n"
      "E> Verzeichnis breit\n"
      "D> WAIT=1\n"
      "   dir /w\n"
      "E>\tRekursiv\n"
      "D> PARAMETER = 1\n"
      "D> SWAP = 1\n"
      "dir /s %\n",
      dialogs);
  EXPECT_TRUE(dialogs.log.empty());
  EXPECT_EQ(menu.title, "Werkzeuge");
  EXPECT_EQ(menu.col, 20);
  EXPECT_EQ(menu.row, 5);
  ASSERT_EQ(menu.entries.size(), 2u);
  EXPECT_EQ(menu.entries[0].title, "Verzeichnis breit");
  EXPECT_EQ(menu.entries[0].wait, 1);
  EXPECT_EQ(menu.entries[0].swap, 0);
  EXPECT_EQ(menu.entries[0].command, "dir /w");
  EXPECT_EQ(menu.entries[1].title, "Rekursiv");
  EXPECT_EQ(menu.entries[1].parameter, 1);
  EXPECT_EQ(menu.entries[1].swap, 1);
  EXPECT_EQ(menu.entries[1].command, "dir /s %");
}

TEST(UserMenuTest, FaultyLines) {
  struct Case {
    const char* text;
    const char* message;
  };
  // One fault gives exactly one message. The line marker must be a capital, unlike the key names,
  // and an unknown key is reported by its name instead of the whole line.
  const Case cases[] = {
      {"E> a\nd> WAIT=1\n", "message: MENÜFILE ERROR \nd> WAIT=1"},
      {"E> a\nD> WIDTH=3\n", "message: DEFINITIONSFEHLER \nWIDTH"},
      {"E> a\nD> WAIT\n", "message: MENÜFILE ERROR \nD> WAIT"},
      {"X> what\n", "message: MENÜFILE ERROR \nX> what"},
      {"ls before any entry\n", "message: MENÜFILE ERROR \nls before any entry"},
  };
  for (const Case& c : cases) {
    RecordingDialogs dialogs;
    parseUserMenu(c.text, dialogs);
    EXPECT_EQ(dialogs.log, std::vector<std::string>{c.message}) << c.text;
  }
}

TEST(UserMenuTest, LaterCommandWinsCommentsAndLimits) {
  RecordingDialogs dialogs;
  std::string text =
      "E> a\nfirst\nsecond\n   # comment with blanks in front\nP> " + std::string(50, 't') + "\n";
  // With "a" there are 27 entries: "a" and e0 to e22 fill the 24 places, and e23 to e25 give one
  // message each.
  for (int i = 0; i < 26; ++i) text += "E> e" + std::to_string(i) + "\ncmd\nD> WAIT=1\n";
  UserMenu menu = parseUserMenu(text, dialogs);
  EXPECT_EQ(menu.entries[0].command, "second");
  EXPECT_EQ(menu.title, std::string(39, 't'));
  EXPECT_EQ(menu.entries.size(), 24u);
  EXPECT_EQ(dialogs.log.size(), 3u);  // the entries beyond 24, nothing for their lines
}

TEST(UserMenuTest, FileNames) {
  // With false the ending of the given file is replaced by .dat; with true the given name comes
  // back unchanged.
  EXPECT_EQ(userMenuFile("/home/u/.config/kavorex/kx2.SET", false), "/home/u/.config/kavorex/kx2.dat");
  EXPECT_EQ(userMenuFile("/x/tools.dat", true), "/x/tools.dat");
  RecordingDialogs dialogs;
  UserMenu menu;
  TempDir tmp;
  EXPECT_FALSE(loadUserMenu(tmp.path("none.dat"), menu, dialogs));
  EXPECT_EQ(dialogs.log, std::vector<std::string>{"message: Datei " + tmp.path("none.dat") +
                                                  " kann nicht geöffnet werden\n"});
  tmp.writeFile("m.dat", "E> x\necho %\n");
  EXPECT_TRUE(loadUserMenu(tmp.path("m.dat"), menu, dialogs));
  EXPECT_EQ(menu.entries.at(0).command, "echo %");
}

}  // namespace
}  // namespace kx
