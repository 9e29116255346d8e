// The tables of the panels' main menu bar.
#include "tui/w_menu.h"

namespace kx {

// The main menu bar. Result codes are key codes or command numbers from 4096
// on that the panel command loop carries out.

namespace {

// Holds the data of the main menu bar: the items, the four pull-downs that list them and the bar
// that lists the pull-downs. Items of the first three menus have no action, so choosing one closes
// the menu and its last field travels back through menuBar to the caller. Setup items instead all
// run one function, which passes the command number behind their argument to a registered handler
// while the menu is still open. The tables are writable because the menu code stores positions and
// the current selection in them.
int (*g_setupAction)(int command) = nullptr;

// The handler's return value goes straight to the menu: MENU_CHOSEN closes it, anything else
// leaves it open. Without a handler or an argument the result is 0, so it stays open.
int runSetupItem(void* argument) {
  if (!g_setupAction || !argument) return 0;
  return g_setupAction(*static_cast<int*>(argument));
}

// The last two numbers are the help topic and the result code: here topic 61 and command 4108. The
// topic is copied to the window while the item is selected.
MenuItem fileItem0 = {" ^Attribute", nullptr, 0, nullptr, 61, 4108};
MenuItem fileItem1 = {" ^Editieren", nullptr, 0, nullptr, 72, 4109};
MenuItem fileItem2 = {" ^Dateien suchen ", nullptr, 0, nullptr, 402, 4102};
MenuItem fileItem3 = {" ^Kopieren", nullptr, 0, nullptr, 62, 4110};
// The "^" need not stand before the first letter: this item answers to O, as K belongs to the item
// above. At 25 characters with the caret it is the longest label here and sets the pull-down's
// inner width.
MenuItem fileItem4 = {" K^opieren mit Unterverz.", nullptr, 0, nullptr, 73, 4098};
MenuItem fileItem5 = {" ^Löschen", nullptr, 0, nullptr, 63, 4111};
MenuItem fileItem6 = {" ^Move", nullptr, 0, nullptr, 71, 4112};
// 114 lies below 4096, so this is a key code and the command loop handles the item like that key.
MenuItem fileItem7 = {" ^Rename", nullptr, 0, nullptr, 68, 114};
MenuItem fileItem8 = {" Dru^cken", nullptr, 0, nullptr, 82, 4117};
MenuItem fileItem9 = {" ^Text suchen ", nullptr, 0, nullptr, 64, 4113};
MenuItem fileItem10 = {" Dateima^ske", nullptr, 0, nullptr, 66, 107};
MenuItem fileItem11 = {" ^Betriebssystem (OS/2)", nullptr, 0, nullptr, 50, 4101};
MenuItem fileItem12 = {" Auto^view", nullptr, 0, nullptr, 81, 42};
MenuItem fileItem13 = {" ^Hexview", nullptr, 0, nullptr, 80, 104};
MenuItem fileItem14 = {" ^Selektieren", nullptr, 0, nullptr, 83, 4130};
MenuItem fileItem15 = {" Te^xtverarbeitung", nullptr, 0, nullptr, 85, 16};
MenuItem fileItem16 = {" Ausfü^hren", nullptr, 0, nullptr, 86, 4145};
MenuItem fileItem17 = {" ^Ueber KAVOREX", nullptr, 0, nullptr, 51, 4103};
// 27 is also popupMenu's return value for Esc, but here it is a chosen result: menuBar returns 27
// for this item and 0 when the user merely leaves with Esc.
MenuItem fileItem18 = {" ^KAVOREX beenden", nullptr, 0, nullptr, 60, 27};
// The order here is the order on screen, whatever the variable names say. The null ends the list,
// and the menu code shows at most 31 entries.
MenuItem* fileItems[] = {&fileItem0,  &fileItem1,  &fileItem2,  &fileItem3,  &fileItem4,
                         &fileItem5,  &fileItem6,  &fileItem7,  &fileItem8,  &fileItem9,
                         &fileItem10, &fileItem11, &fileItem12, &fileItem13, &fileItem14,
                         &fileItem15, &fileItem16, &fileItem17, &fileItem18, nullptr};

// The key name at the right is plain text in the label; the menu doesn't act on it, so a changed
// key assignment must be edited here too. Spaces bring each label with a key name to 34
// characters, counting ö and ß as one each although they take two bytes.
MenuItem directoryItem0 = {" ^Verzeichnisgröße             F2 ", nullptr, 0, nullptr, 74, 316};
MenuItem directoryItem1 = {" ^Alle Verzeichnisgrößen SHIFT_F2 ", nullptr, 0, nullptr, 76, 341};
MenuItem directoryItem2 = {" ^Neu einlesen                 F3 ", nullptr, 0, nullptr, 75, 317};
MenuItem directoryItem3 = {" A^nzeigemodus wechseln  SHIFT_F3 ", nullptr, 0, nullptr, 79, 342};
MenuItem directoryItem4 = {" ^Weitere Dateiliste           F4 ", nullptr, 0, nullptr, 77, 318};
MenuItem directoryItem5 = {" V^erzeichnis anlegen    SHIFT_F5 ", nullptr, 0, nullptr, 78, 344};
MenuItem directoryItem6 = {" Ve^rzeichnisse vergleichen", nullptr, 0, nullptr, 84, 4136};
// With labels of 34 characters the window becomes 36 cells wide, frame included.
MenuItem* directoryItems[] = {&directoryItem0, &directoryItem1, &directoryItem2, &directoryItem3,
                              &directoryItem4, &directoryItem5, &directoryItem6, nullptr};

MenuItem specialItem0 = {" ^Dateien vergleichen", nullptr, 0, nullptr, 400, 4104};
MenuItem specialItem1 = {" Datei ^Unterschiede ", nullptr, 0, nullptr, 401, 4105};
MenuItem specialItem2 = {" ^Befehl rekursiv", nullptr, 0, nullptr, 404, 4107};
MenuItem specialItem3 = {" ^Text suchen rekursiv", nullptr, 0, nullptr, 405, 4106};
MenuItem specialItem4 = {" Datei T^eilen", nullptr, 0, nullptr, 406, 4099};
MenuItem specialItem5 = {" Datei ^Zusammensetzen", nullptr, 0, nullptr, 407, 4100};
// Key codes and command numbers mix freely in this menu: 281 here is a key code, while 4131 two
// items further on is a command.
MenuItem specialItem6 = {" Dateiliste ^schreiben      ALT_Y", nullptr, 0, nullptr, 408, 281};
MenuItem specialItem7 = {" ^Anwendermenü              ALT_F7", nullptr, 0, nullptr, 409, 366};
MenuItem specialItem8 = {" A^rchiv öffnen             ALT_O", nullptr, 0, nullptr, 410, 4131};
MenuItem specialItem9 = {" Dateien ^komprimieren      ALT_F5", nullptr, 0, nullptr, 411, 4134};
MenuItem specialItem10 = {" Dateien ^dekomprimieren    ALT_F6", nullptr, 0, nullptr, 414, 4146};
MenuItem specialItem11 = {" ^Laufwerksinformation      ?", nullptr, 0, nullptr, 412, 4137};
MenuItem* specialItems[] = {&specialItem0,  &specialItem1,  &specialItem2, &specialItem3, &specialItem4,
                            &specialItem5,  &specialItem6,  &specialItem7, &specialItem8, &specialItem9,
                            &specialItem10, &specialItem11, nullptr};

// Entry i belongs to setupItem i, so a new number must go in at the matching place or the indices
// below shift. The numbers are not in sequence: setupItem3 passes 10 and setupItem19 passes 11.
// The array can't be const, since its elements' addresses go into void* arguments.
int setupCommands[] = {0, 1, 2, 10, 8, 12, 13, 14, 15, 19, 16, 17, 18, 20, 22, 23, 24, 25, 26, 11};
// The result field is 0 and never reaches the caller: with an action set, a closing menu reports 0
// by itself.
MenuItem setupItem0 = {" ^Editor ", runSetupItem, 0, &setupCommands[0], 100, 0};
MenuItem setupItem1 = {" ^View ", runSetupItem, 0, &setupCommands[1], 101, 0};
MenuItem setupItem2 = {" ^Textverarbeitung", runSetupItem, 0, &setupCommands[2], 102, 0};
MenuItem setupItem3 = {" ^Datei Unterschiede", runSetupItem, 0, &setupCommands[3], 104, 0};
MenuItem setupItem4 = {" ^Farben", runSetupItem, 0, &setupCommands[4], 107, 0};
MenuItem setupItem5 = {" S^ortieren", runSetupItem, 0, &setupCommands[5], 109, 0};
MenuItem setupItem6 = {" Du^nkelschaltung", runSetupItem, 0, &setupCommands[6], 110, 0};
MenuItem setupItem7 = {" ^Anwenderebene", runSetupItem, 0, &setupCommands[7], 111, 0};
MenuItem setupItem8 = {" ^Preferences", runSetupItem, 0, &setupCommands[8], 113, 0};
// Passes command 19, although its neighbours pass 15 and 16: the position on screen and the
// command number are independent.
MenuItem setupItem9 = {" An^wendermenü definieren", runSetupItem, 0, &setupCommands[9], 52, 0};
MenuItem setupItem10 = {" Fun^ktionstasten", runSetupItem, 0, &setupCommands[10], 112, 0};
MenuItem setupItem11 = {" An^zeigemode", runSetupItem, 0, &setupCommands[11], 114, 0};
MenuItem setupItem12 = {" ^Uhranzeige", runSetupItem, 0, &setupCommands[12], 114, 0};
MenuItem setupItem13 = {" D^irectories", runSetupItem, 0, &setupCommands[13], 115, 0};
MenuItem setupItem14 = {" Dateian^zeige", runSetupItem, 0, &setupCommands[14], 117, 0};
MenuItem setupItem15 = {" Video^mode ", runSetupItem, 0, &setupCommands[15], 118, 0};
MenuItem setupItem16 = {" Dru^cker ", runSetupItem, 0, &setupCommands[16], 119, 0};
MenuItem setupItem17 = {" Emu^lation", runSetupItem, 0, &setupCommands[17], 120, 0};
MenuItem setupItem18 = {" Arc^hivprogramme", runSetupItem, 0, &setupCommands[18], 121, 0};
MenuItem setupItem19 = {" ^Setup sichern ", runSetupItem, 0, &setupCommands[19], 108, 0};
// Twenty items and the null; a new item also needs its entry in setupCommands.
MenuItem* setupItems[] = {&setupItem0,  &setupItem1,  &setupItem2,  &setupItem3,  &setupItem4,  &setupItem5,
                          &setupItem6,  &setupItem7,  &setupItem8,  &setupItem9,  &setupItem10, &setupItem11,
                          &setupItem12, &setupItem13, &setupItem14, &setupItem15, &setupItem16, &setupItem17,
                          &setupItem18, &setupItem19, nullptr};

}  // namespace

// Column and row are only starting values: the bar overwrites them each time it is laid out. With
// the present labels the four pull-downs land at columns 2, 9, 22 and 31 on row 2. titled is 0, so
// the label shows on the bar but not as a window title.
PopupMenu fileMenu = {1, 2, 0, 0, 0, " D^atei", 0, nullptr, nullptr, fileItems};
PopupMenu directoryMenu = {1, 2, 0, 0, 0, " Ve^rzeichnis", 0, nullptr, nullptr, directoryItems};
// The 20 is a lower bound for the width; the labels reach 34 characters, so they decide.
PopupMenu specialMenu = {1, 2, 20, 0, 0, " ^Sonder ", 0, nullptr, nullptr, specialItems};
PopupMenu setupMenu = {1, 2, 0, 0, 0, " Se^tup", 0, nullptr, nullptr, setupItems};

namespace {
// Left to right on the bar. Sideways moves wrap around, so LEFT from fileMenu reaches setupMenu.
PopupMenu* mainMenus[] = {&fileMenu, &directoryMenu, &specialMenu, &setupMenu, nullptr};
}  // namespace

// The width of 80 is replaced by the real screen width when the bar opens, so it spans wider
// screens too.
MenuBar mainMenuBar = {1, 1, 80, 0, 0, mainMenus};

// Replaces any earlier handler; null makes the setup items idle again. The handler runs while the
// menu window is still open.
void setSetupMenuAction(int (*action)(int command)) {
  g_setupAction = action;
}

}  // namespace kx
