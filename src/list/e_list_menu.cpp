// The editor's menu bar with its four pull-downs, and the mouse zones of
// the editor's screen.
#include "list/e_list_internal.h"

namespace kx {

namespace {

// clang-format off
MenuItem fileSave = {" ^Sichern             F2", nullptr, 0, nullptr, 200, F2};
// The last value of each item in these menus is a key that EditLoop::COMMANDS also lists, so an
// item and its key lead to the same handler. A new item needs an entry there as well.
MenuItem fileExit = {" ^Exit                F3", nullptr, 0, nullptr, 201, F3};
MenuItem fileSaveExit = {" Sichern+^Verlassen   F4", nullptr, 0, nullptr, 202, F4};
MenuItem fileRename = {" ^Rename              F7", nullptr, 0, nullptr, 203, F7};
MenuItem fileLoad = {" ^Lade                F8", nullptr, 0, nullptr, 204, F8};
MenuItem fileNext = {" ^Nächste Datei       F10", nullptr, 0, nullptr, 205, F10};
// SHIFT F10 is formed as SHIFT_F1 + 9 exactly as in the key table; the two expressions must stay
// equal for the item to find previousFile.
MenuItem filePrevious = {" ^Vorige Datei        SHIFT F10 ", nullptr, 0, nullptr, 205, SHIFT_F1 + 9};
MenuItem fileCommandMode = {" ^Kommandomode        ESC", nullptr, 0, nullptr, 206, KEY_ESC};
// The key table gives F5 the same handler, though the title names only ALT_P.
MenuItem fileRecent = {" Editierte ^Dateien   ALT_P", nullptr, 0, nullptr, 243, ALT_P};
MenuItem filePrint = {" Dru^cken", nullptr, 0, nullptr, 208, EDIT_CMD_PRINT_FILE};
MenuItem fileKeywords = {" ^Schlüsselworte definieren ", nullptr, 0, nullptr, 209, EDIT_CMD_KEYWORD_FILE};
MenuItem fileSystem = {" Betriebssystem  (OS/2)", nullptr, 0, nullptr, 207, EDIT_CMD_COMMAND_PROCESSOR};
// The pull-down reaches its items through this array, so an item defined above but not listed here
// would not appear. The array carries no count; the nullptr marks its end and has to stay last.
MenuItem* fileItems[] = {&fileSave, &fileExit, &fileSaveExit, &fileRename, &fileLoad, &fileNext, &filePrevious,
                         &fileCommandMode, &fileRecent, &filePrint, &fileKeywords, &fileSystem, nullptr};

MenuItem blockCopy = {" ^Kopieren        ALT_C", nullptr, 0, nullptr, 220, ALT_C};
MenuItem blockDelete = {" ^Löschen         ALT_D", nullptr, 0, nullptr, 221, ALT_D};
MenuItem blockMove = {" ^Bewegen         ALT_M", nullptr, 0, nullptr, 222, ALT_M};
MenuItem blockMark = {" ^Markieren       ALT_L", nullptr, 0, nullptr, 223, ALT_L};
MenuItem blockUnmark = {" ^Entmarkieren    ALT_U", nullptr, 0, nullptr, 224, ALT_U};
MenuItem blockWrite = {" ^Schreiben       ALT_W", nullptr, 0, nullptr, 225, ALT_W};
// Leads to printBlock, which takes a block of the current file only, while copying, moving and
// writing also accept one held by another open file.
MenuItem blockPrint = {" Dru^cken", nullptr, 0, nullptr, 226, EDIT_CMD_PRINT_BLOCK};
MenuItem* blockItems[] = {&blockCopy, &blockDelete, &blockMove, &blockMark, &blockUnmark, &blockWrite, &blockPrint,
                          nullptr};

MenuItem lineDelete = {" ^Zeile löschen        CTRL_BS ", nullptr, 0, nullptr, 230, CTRL_BACKSPACE};
MenuItem lineGoTo = {" ^Positioniere auf Zeile  ALT_G", nullptr, 0, nullptr, 232, ALT_G};
MenuItem* lineItems[] = {&lineDelete, &lineGoTo, nullptr};

MenuItem searchCase = {" ^Suchen  (G/K)     CTRL_S ", nullptr, 0, nullptr, 240, CTRL_S};
MenuItem searchIgnore = {" S^uchen  (Ignore)  CTRL_I ", nullptr, 0, nullptr, 241, CTRL_I};
// Searches on with the text and the case setting that the last search left, without a prompt;
// while that text is empty it does nothing.
MenuItem searchAgainItem = {" ^Nochmal suchen    CTRL_F ", nullptr, 0, nullptr, 242, CTRL_F};
MenuItem searchBracket = {" ^Klammer suchen    ALT_K", nullptr, 0, nullptr, 244, ALT_K};
MenuItem* searchItems[] = {&searchCase, &searchIgnore, &searchAgainItem, &searchBracket, nullptr};

PopupMenu fileMenuOfEditor = {1, 2, 0, 0, 0, "D^atei", 0, nullptr, nullptr, fileItems};
PopupMenu blockMenu = {1, 2, 0, 0, 0, " ^Block ", 0, nullptr, nullptr, blockItems};
PopupMenu lineMenu = {1, 2, 0, 0, 0, " ^Zeile ", 0, nullptr, nullptr, lineItems};
PopupMenu searchMenu = {1, 2, 0, 0, 0, " ^Suchen ", 0, nullptr, nullptr, searchItems};
// The order matches the first four zones in installZones, whose ALT keys repeat the letters marked
// with ^: A, B, Z and S. The columns of those zones are fixed numbers, so a changed title or order
// has to be followed there.
PopupMenu* editorMenus[] = {&fileMenuOfEditor, &blockMenu, &lineMenu, &searchMenu, nullptr};
MenuBar editorBar = {1, 1, 80, 0, 0, editorMenus};
// clang-format on

}  // namespace

MenuBar* editorMenuBar() {
  // The bar is static and lasts for the whole program; the caller gets a pointer to it and must
  // not free it.
  return &editorBar;
}

// The menu titles, the insert switch and the scroll symbols of the status
// row, a click in the text, and the path at the left of the status row.
void EditLoop::installZones() {
  // Rows and columns count from 0: a screen of 80 by 25 has its last row at 24 and its last column
  // at 79.
  const int last = screenRows - 1;
  const int right = screenCols - 1;
  // The zones depend on the screen size and have to be built again when it changes. At 80 by 25
  // the text covers rows 1 to 23, the insert switch columns 68 to 75 of row 24, and the four
  // scroll symbols columns 76 to 79.
  zones_ = {screenRegion(2, 0, 6, 0, ALT_A),
            screenRegion(7, 0, 13, 0, ALT_B),
            screenRegion(15, 0, 21, 0, ALT_Z),
            screenRegion(23, 0, 31, 0, ALT_S),
            screenRegion(right - 11, last, right - 4, last, INS, ALT_P),
            screenRegion(0, 1, right, last - 1, MOUSE_LEFT, MOUSE_RIGHT),
            screenRegion(0, last, 20, last, F8, F10, REGION_REPEAT),
            screenRegion(right - 3, last, right - 3, last, PGUP, UP, REGION_REPEAT),
            screenRegion(right - 2, last, right - 2, last, PGDN, DOWN, REGION_REPEAT),
            screenRegion(right - 1, last, right - 1, last, CTRL_HOME),
            screenRegion(right, last, right, last, CTRL_END, CTRL_F),
            REGION_TERMINATOR};
  // Only a pointer is passed, so the terminator must stay the last entry. The array is a member
  // and lives on after this method returns.
  installedZones_.install(zones_.data());
}

}  // namespace kx
