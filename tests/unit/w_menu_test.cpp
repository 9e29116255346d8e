/*
 * Drives pop-up menus and the menu bar with scripted keys and mouse clicks, then checks the
 * returned codes, the remembered item and the cells on the screen. Input is queued before
 * popupMenu() or menuBar() is called, because the call reads it until a choice, a closing key or
 * an action ends it. A menu keeps its current index between calls, so a test either builds a fresh
 * menu or counts on where the last call stopped. The last tests turn to the program's own menu
 * tables, which are shared globals, and look up their help topics in the shipped help file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "test_support/tui_input_fixture.h"
#include "tui/w_help.h"
#include "tui/w_menu.h"

namespace kx {
namespace {

using MenuTest = TuiInputTest;

int g_actionCalls = 0;
// Returning 0 tells the menu to stay open. The argument is the item's own pointer and may be null;
// when set, it counts the calls for that item.
int keepOpen(void* argument) {
  ++g_actionCalls;
  if (argument) ++*static_cast<int*>(argument);
  return 0;
}
// Returning MENU_CHOSEN closes the menu, but the caller then sees 0 as the result and not the
// number stored in the item.
int closeMenu(void*) {
  ++g_actionCalls;
  return MENU_CHOSEN;
}

// Five items closed by a null pointer. The last number of an item is its result and the one before
// it its help topic. The tables point to members of the same object, so a copied CopyMenu would
// still refer to the original.
struct CopyMenu {
  MenuItem copy{"^Kopieren", nullptr, 0, nullptr, 62, 4110};
  MenuItem copyTree{"K^opieren mit Unterverz.", nullptr, 0, nullptr, 73, 4098};
  MenuItem del{"^Löschen", nullptr, 0, nullptr, 63, 4111};
  // counter is declared further down, but only its address is stored here, so the order does no
  // harm.
  MenuItem colour{"^Farbe", keepOpen, 0, &counter, 107, 0};
  MenuItem done{"^Ende", closeMenu, 0, nullptr, 60, 99};
  MenuItem* items[6] = {&copy, &copyTree, &del, &colour, &done, nullptr};
  PopupMenu menu{10, 5, 0, 0, 0, "Test", 1, nullptr, nullptr, items};
  int counter = 0;
};

// The hotkey is a character code and not a byte: "ä" takes several bytes in the text yet gives the
// single code of its capital. Later carets are ignored, and 0 stands for no hotkey, also when the
// caret ends the text.
TEST(MenuHotkeyTest, LetterAfterTheFirstCaretInUpperCase) {
  EXPECT_EQ(menuHotkey("^Kopieren"), 'K');
  EXPECT_EQ(menuHotkey("K^opieren mit Unterverz."), 'O');
  EXPECT_EQ(menuHotkey(" Ausfü^hren"), 'H');
  EXPECT_EQ(menuHotkey("^ändern ^x"), 0xC4);  // Ä
  EXPECT_EQ(menuHotkey("ohne"), 0);
  EXPECT_EQ(menuHotkey("^"), 0);
}

TEST_F(MenuTest, HotkeysChooseTheFirstItemWithThatLetter) {
  struct Case {
    KeyCode key;
    int result;
  } cases[] = {{'k', 4110}, {'K', 4110}, {'o', 4098}, {'O', 4098}, {'l', 4111}, {0xF6, 0}};
  for (const Case& c : cases) {
    // A fresh menu for each key, so the index left by one case cannot influence the next.
    CopyMenu m;
    int result = -1;
    con->pushKey(c.key);
    if (c.result == 0) con->pushKey(KEY_ESC);  // ö is no hotkey: beep, then Esc
    int rc = popupMenu(&m.menu, &result);
    EXPECT_EQ(rc, c.result ? MENU_CHOSEN : KEY_ESC) << c.key;
    if (c.result) {
      EXPECT_EQ(result, c.result) << c.key;
    }
  }
  // The five matching keys are silent; only the unknown one beeps.
  EXPECT_EQ(con->beeps.size(), 1u);
}

TEST_F(MenuTest, UpWrapsToTheLastItemAndTheIndexIsKept) {
  CopyMenu m;
  int result = 0;
  // UP from index 0 goes to index 4, whose action closes the menu. The next call starts there, so
  // its DOWN wraps to index 0.
  con->pushKeys({UP, KEY_ENTER});
  EXPECT_EQ(popupMenu(&m.menu, &result), MENU_CHOSEN);
  EXPECT_EQ(result, 0) << "the last item's action closed the menu";
  EXPECT_EQ(m.menu.current, 4);
  con->pushKeys({DOWN, KEY_ENTER});
  EXPECT_EQ(popupMenu(&m.menu, &result), MENU_CHOSEN);
  EXPECT_EQ(result, 4110) << "DOWN on the last wraps to the first";
  // END goes to index 4 and two UP steps lead to index 2, the item with result 4111.
  con->pushKeys({END, UP, UP, KEY_ENTER});
  popupMenu(&m.menu, &result);
  EXPECT_EQ(result, 4111);
  con->pushKeys({HOME, KEY_ENTER});
  popupMenu(&m.menu, &result);
  EXPECT_EQ(result, 4110);
}

TEST_F(MenuTest, ActionReturningZeroKeepsTheMenuOpenAtTheSameItem) {
  CopyMenu m;
  g_actionCalls = 0;
  int result = -1;
  // The letter moves to index 3 and runs the action at once, Enter runs it again, and Esc ends the
  // menu: two calls.
  con->pushKeys({'f', KEY_ENTER, KEY_ESC});
  EXPECT_EQ(popupMenu(&m.menu, &result), KEY_ESC);
  EXPECT_EQ(g_actionCalls, 2);
  EXPECT_EQ(m.counter, 2);
  EXPECT_EQ(m.menu.current, 3);
}

TEST_F(MenuTest, MouseClicksChooseItemsAndAClickOutsideIsEsc) {
  CopyMenu m;
  // The menu window is at (10,5): items on screen rows 5..9 from column 10.
  int result = 0;
  // A click is a press followed by a release. With the first item on row 5, row 7 is the third
  // one.
  con->pushMouse(12, 7, MOUSE_BUTTON_LEFT);
  con->pushMouse(12, 7, 0);
  EXPECT_EQ(popupMenu(&m.menu, &result), MENU_CHOSEN);
  EXPECT_EQ(result, 4111) << "the third item";
  // Time moves on so that the second press does not come at the same instant as the first.
  clock.advance(1000);
  con->pushMouse(12, 20, MOUSE_BUTTON_LEFT);
  con->pushMouse(12, 20, 0);
  EXPECT_EQ(popupMenu(&m.menu, &result), KEY_ESC);
}

TEST_F(MenuTest, MenuIsDrawnWithItsColoursAndRestoresTheScreen) {
  // With a pattern behind the menu, any cell that is not restored shows up in the comparison at
  // the end.
  paintPattern();
  std::vector<Cell> before = shownCells();
  CopyMenu m;
  m.menu.current = 1;
  con->pushKey(KEY_ESC);
  int result = 0;
  EXPECT_EQ(popupMenu(&m.menu, &result), KEY_ESC);
  ASSERT_FALSE(con->shownAtInput.empty());
  // Window at (10,5) 1-based: frame at 0-based column 9, row 4; title.
  EXPECT_EQ(con->capturedRow(0, 5, 10, 9), "Kopieren ");
  // The caret itself takes no cell: "K" stands in the first column in the hotkey colour and the
  // rest in the menu colour. In the highlighted row below, "K" has the bar colour, but the hotkey
  // "o" keeps its own.
  EXPECT_EQ(con->capturedCell(0, 10, 5).attr, colorSlots[COLOR_HOTKEY]);
  EXPECT_EQ(con->capturedCell(0, 11, 5).attr, colorSlots[COLOR_MENU]);
  EXPECT_EQ(con->capturedCell(0, 10, 6).attr, colorSlots[COLOR_MENU_BAR]) << "current item highlighted";
  EXPECT_EQ(con->capturedCell(0, 11, 6).attr, colorSlots[COLOR_HOTKEY]);
  EXPECT_EQ(con->capturedCell(0, 9, 4).attr, colorSlots[COLOR_MENU_FRAME]);
  EXPECT_NE(con->capturedRow(0, 4).find("Test"), std::string::npos);
  EXPECT_EQ(shownCells(), before);
}

TEST_F(MenuTest, F1ShowsTheHighlightedItemsHelp) {
  CopyMenu m;
  int result = 0;
  // Two steps down reach the item with topic 63; the blank closes the help and Esc then closes the
  // menu.
  con->pushKeys({DOWN, DOWN, F1, ' ', KEY_ESC});
  EXPECT_EQ(popupMenu(&m.menu, &result), KEY_ESC);
  EXPECT_TRUE(everShown("HELP 63"));
  EXPECT_TRUE(everShown("Löschen"));
}

TEST_F(MenuTest, SideKeysCloseUnlessKept) {
  CopyMenu m;
  int result = 0;
  con->pushKey(RIGHT);
  EXPECT_EQ(popupMenu(&m.menu, &result), RIGHT);
  // A global switch: while it is on, LEFT and RIGHT no longer end the menu and only Esc does. It
  // must be switched off again or later tests would hang on to it.
  setMenusKeepSideKeys(1);
  con->pushKeys({LEFT, RIGHT, KEY_ESC});
  EXPECT_EQ(popupMenu(&m.menu, &result), KEY_ESC);
  setMenusKeepSideKeys(0);
}

// A bar with three pull-downs. Their positions start at 0 because menuBar() fills them in from the
// label widths.
struct TestBar {
  MenuItem a1{" ^Eins", nullptr, 0, nullptr, 0, 11};
  MenuItem a2{" ^Zwei", nullptr, 0, nullptr, 0, 12};
  MenuItem b1{" ^Drei", nullptr, 0, nullptr, 0, 21};
  MenuItem c1{" ^Vier", nullptr, 0, nullptr, 0, 31};
  MenuItem* aItems[3] = {&a1, &a2, nullptr};
  MenuItem* bItems[2] = {&b1, nullptr};
  MenuItem* cItems[2] = {&c1, nullptr};
  PopupMenu a{0, 0, 0, 0, 0, " ^Datei", 0, nullptr, nullptr, aItems};
  PopupMenu b{0, 0, 0, 0, 0, " ^Block", 0, nullptr, nullptr, bItems};
  PopupMenu c{0, 0, 0, 0, 0, " ^Suchen", 0, nullptr, nullptr, cItems};
  PopupMenu* menus[4] = {&a, &b, &c, nullptr};
  MenuBar bar{1, 1, 80, 0, 0, menus};
};

TEST_F(MenuTest, BarLaysOutLabelsAndPlacesPulldownsBelowThem) {
  TestBar t;
  EXPECT_EQ(menuBar(&t.bar, 1, 0), 0);
  // Display only: the bar stays on the screen.
  EXPECT_EQ(shownText(0, 0, 22), "  Datei  Block  Suchen");
  // Columns count from 1. " Datei" begins at 2 and is six wide, and one free column follows, so
  // the next label begins at 2 + 6 + 1 = 9 and the third at 9 + 6 + 1 = 16.
  EXPECT_EQ(t.a.col, 2);
  EXPECT_EQ(t.b.col, 9);
  EXPECT_EQ(t.c.col, 16);
  EXPECT_EQ(t.a.row, 2);
}

TEST_F(MenuTest, RightInAPulldownOpensTheNextAndWraps) {
  TestBar t;
  // ALT_D opens " ^Datei"; RIGHT: Block, RIGHT: Suchen, RIGHT: Datei again.
  con->pushKeys({RIGHT, RIGHT, RIGHT, DOWN, KEY_ENTER});
  // Three steps right come back to the first pull-down, where DOWN reaches its second item, hence
  // 12.
  EXPECT_EQ(menuBar(&t.bar, 0, ALT_D), 12);
  EXPECT_TRUE(everShown(" Vier"));
  // LEFT from the first wraps to the last.
  con->pushKeys({LEFT, KEY_ENTER});
  EXPECT_EQ(menuBar(&t.bar, 0, ALT_D), 31);
}

TEST_F(MenuTest, BarKeysUnknownHotkeyEscAndClicks) {
  TestBar t;
  paintPattern();
  std::vector<Cell> before = shownCells();
  // A key the bar does not know is handed back unchanged, so the caller can act on it.
  EXPECT_EQ(menuBar(&t.bar, 0, ALT_Q), ALT_Q);
  EXPECT_EQ(menuBar(&t.bar, 0, F5), F5);
  EXPECT_EQ(shownCells(), before) << "nothing is drawn for a foreign key";
  // Esc in a pull-down opened by its hotkey leaves the bar.
  con->pushKey(KEY_ESC);
  EXPECT_EQ(menuBar(&t.bar, 0, ALT_B), 0);
  EXPECT_EQ(shownCells(), before);
  // Opened with Enter from the bar, Esc in the pull-down keeps the bar.
  t.bar.current = 0;
  con->pushKeys({KEY_ENTER, KEY_ESC, RIGHT, KEY_ENTER, KEY_ENTER});
  // Enter opens the first pull-down, Esc returns to the bar, RIGHT moves to the second label, and
  // the last two Enter keys open it and take its item, 21.
  EXPECT_EQ(menuBar(&t.bar, 0, 0), 21);
  // A click on a label opens its pull-down; Esc on the bar leaves it.
  con->pushMouse(15, 0, MOUSE_BUTTON_LEFT);
  con->pushMouse(15, 0, 0);
  con->pushKey(KEY_ENTER);
  // Mouse columns count from 0, so 15 is the first cell of the third label, whose column is 16
  // when counted from 1.
  EXPECT_EQ(menuBar(&t.bar, 0, 0), 31);
  con->pushKeys({'x', KEY_ESC});
  EXPECT_EQ(menuBar(&t.bar, 0, 0), 0);
  EXPECT_EQ(con->beeps.size(), 1u) << "x is no hotkey of the bar";
  EXPECT_EQ(shownCells(), before);
}

TEST_F(MenuTest, MainMenuTablesCarryTheirCodesAndTopics) {
  struct Case {
    PopupMenu* menu;
    int index;
    const char* text;
    int result;
    int topic;
  } cases[] = {
      {&fileMenu, 0, " ^Attribute", 4108, 61},
      {&fileMenu, 4, " K^opieren mit Unterverz.", 4098, 73},
      {&fileMenu, 7, " ^Rename", 114, 68},
      {&fileMenu, 18, " ^KAVOREX beenden", 27, 60},
      {&directoryMenu, 0, " ^Verzeichnisgröße             F2 ", 316, 74},
      {&directoryMenu, 6, " Ve^rzeichnisse vergleichen", 4136, 84},
      {&specialMenu, 7, " ^Anwendermenü              ALT_F7", 366, 409},
      {&specialMenu, 11, " ^Laufwerksinformation      ?", 4137, 412},
      {&setupMenu, 0, " ^Editor ", 0, 100},
      {&setupMenu, 19, " ^Setup sichern ", 0, 108},
  };
  for (const Case& c : cases) {
    MenuItem* item = c.menu->items[c.index];
    // Asserted before use, because a table that has become shorter could give its closing null
    // pointer here.
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->text, c.text);
    EXPECT_EQ(item->result, c.result) << c.text;
    EXPECT_EQ(item->helpTopic, c.topic) << c.text;
  }
  EXPECT_EQ(specialMenu.minWidth, 20);
  // The bar holds four menus, and loops over it rely on this null pointer to stop.
  EXPECT_EQ(mainMenuBar.menus[4], nullptr);
}

int g_setupCommand = -1;
int recordSetup(int command) {
  g_setupCommand = command;
  return MENU_CHOSEN;
}

TEST_F(MenuTest, MainBarOpensDateiWithAltDAndSetupItemsRunTheSetupAction) {
  // The main tables keep their index from earlier calls, so it is reset to make Enter take the
  // first item.
  mainMenuBar.current = 0;
  fileMenu.current = 0;
  con->pushKey(KEY_ENTER);
  EXPECT_EQ(menuBar(&mainMenuBar, 0, ALT_A), 4108);
  EXPECT_EQ(menuBar(&mainMenuBar, 0, ALT_Q), ALT_Q);
  setSetupMenuAction(recordSetup);
  setupMenu.current = 0;
  con->pushKey('f');
  // Setup items have no result of their own: the bar returns 0, and the command number reaches the
  // program through the installed action.
  EXPECT_EQ(menuBar(&mainMenuBar, 0, ALT_T), 0);
  EXPECT_EQ(g_setupCommand, 8);
  setSetupMenuAction(nullptr);
}

// Every help topic of the main menu has a text in the shipped help file.
TEST(MainMenuHelpTest, EveryItemsTopicHasText) {
  std::ifstream in(KX_SHARE_DIR "/kx2.hlp");
  ASSERT_TRUE(in);
  std::map<int, int> linesOfTopic;
  int topic = -1;
  for (std::string line; std::getline(in, line);) {
    size_t i = line.find_first_not_of(' ');
    // A topic starts at a line whose first character after blanks is ">", with the number behind
    // it. Text before the first topic and empty lines are not counted.
    if (i != std::string::npos && line[i] == '>') {
      topic = std::stoi(line.substr(i + 1));
      linesOfTopic[topic];
    } else if (topic >= 0 && !line.empty()) {
      ++linesOfTopic[topic];
    }
  }
  for (PopupMenu** m = mainMenuBar.menus; *m; ++m) {
    for (MenuItem** item = (*m)->items; *item; ++item) {
      // Looking up an unknown topic in the map yields 0, so a topic that is absent fails just like
      // one without text.
      EXPECT_GT(linesOfTopic[(*item)->helpTopic], 0) << (*item)->text;
    }
  }
}

}  // namespace
}  // namespace kx
