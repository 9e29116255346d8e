// The key table of the panel command loop: one row per command, looked up
// by the dispatch after the key has passed the menu bar, the pending key,
// the pair table and the checks before the dispatch (see CommandLoop::run).
//
// Adding a command takes one row and one handler:
//   1. Declare the handler beside the others in w_select_loop.h, e.g.
//        void copyEntry(KeyCode key);
//      and write it in a file of its own (w_select_copy.cpp, say). It works
//      on the loop's panel, cursor and list and tells the next cycle what to
//      redraw through refresh_ and otherState_ (Refresh::Read after the
//      directory changed, OtherPanel::ReadIfSame when the other panel may
//      show it, and so on). It talks to the user through activeDialogs()
//      (tui/dialogs.h) and hands a file operation that dialog face and
//      policy().
//   2. Add its row below: the first and last key it answers (the same key
//      for one), a short name, and the handler:
//        {'c', 'c', "copy", &CommandLoop::copyEntry},
//   A key with a current-file and a selection form (c / ALT_C) gets two
//   rows; menu codes that stand for both are resolved by the pair table of
//   w_select_codes.cpp before the lookup. Keys without a row do nothing.
#include "shell/w_selalg_keybars.h"
#include "shell/w_select_codes.h"
#include "shell/w_select_loop.h"

namespace kx {

// clang-format off
const CommandLoop::Command CommandLoop::COMMANDS[] = {
    {DOWN, DOWN, "cursor down", &CommandLoop::cursorDown},
    {UP, UP, "cursor up", &CommandLoop::cursorUp},
    {RIGHT, RIGHT, "next column", &CommandLoop::cursorPageDown},
    {PGDN, PGDN, "page down", &CommandLoop::cursorPageDown},
    {LEFT, LEFT, "previous column", &CommandLoop::cursorPageUp},
    {PGUP, PGUP, "page up", &CommandLoop::cursorPageUp},
    {HOME, HOME, "first entry", &CommandLoop::cursorHome},
    {END, END, "last entry", &CommandLoop::cursorEnd},
    {KEY_ENTER, KEY_ENTER, "enter directory / toggle selection", &CommandLoop::enterKey},
    {KEY_BACKSPACE, KEY_BACKSPACE, "parent directory", &CommandLoop::parentDirectory},
    {CTRL_BACKSPACE, CTRL_BACKSPACE, "root directory", &CommandLoop::rootDirectory},
    {KEY_TAB, KEY_TAB, "switch panels / enter the preview", &CommandLoop::tabKey},
    {SHIFT_TAB, SHIFT_TAB, "switch panels / enter the preview", &CommandLoop::tabKey},
    {KEY_ESC, KEY_ESC, "end the loop", &CommandLoop::askToQuit, 60, 1, "ESC=Beenden"},
    {' ', ' ', "next display format", &CommandLoop::nextDisplayFormat, 0, 1, "LEER"},
    {'!', '!', "toggle selection", &CommandLoop::toggleAndDown},
    {'-', '-', "invert selection", &CommandLoop::invertAll},
    {'/', '/', "user menu", &CommandLoop::endForUserMenu},
    {'?', '?', "drive information", &CommandLoop::driveInformation},
    {cmd::DRIVE_INFORMATION, cmd::DRIVE_INFORMATION, "drive information", &CommandLoop::driveInformation},
    {'l', 'l', "drive box", &CommandLoop::driveBox},
    {'L', 'L', "drive box", &CommandLoop::driveBox, 0, 1, "CTR^L-"},
    {'n', 'n', "invers select", &CommandLoop::invertByMask, 69, 2, "I^nv"},
    {'N', 'N', "invers select", &CommandLoop::invertByMask, 69},
    {'s', 's', "select", &CommandLoop::selectByMask, 69, 2, "^Sel"},
    {'S', 'S', "select", &CommandLoop::selectByMask, 69},
    {'u', 'u', "clear selection", &CommandLoop::clearAll, 0, 2, "^Unsel"},
    {'U', 'U', "clear selection", &CommandLoop::clearAll},
    {F3, F3, "read again", &CommandLoop::readAgain},
    {F4, F4, "nested panels", &CommandLoop::nestedRun},
    {SHIFT_F3, SHIFT_F3, "next layout", &CommandLoop::nextLayoutKey, 0, 1, "SH_F3"},
    {cmd::APPLY_LAYOUT, cmd::APPLY_LAYOUT, "layout of the setup", &CommandLoop::applySetupLayout},
    {ALT_G, ALT_G, "repeat quick search", &CommandLoop::repeatQuickSearch},
    {cmd::QUICK_SEARCH_LETTER, cmd::QUICK_SEARCH_LETTER, "quick search", &CommandLoop::quickSearchLetter},
    {ALT_Y, ALT_Y, "write the list", &CommandLoop::writeListFile},
    {cmd::COMPARE_PANELS, cmd::COMPARE_PANELS, "compare directories", &CommandLoop::compareWithOther},
    {'k', 'k', "file mask", &CommandLoop::fileMask, 66, 1, "Mas^ke"},
    {'K', 'K', "file mask", &CommandLoop::fileMask, 66},
    {'g', 'g', "go to", &CommandLoop::goTo, 0, 2, "^Go"},
    {'G', 'G', "go to", &CommandLoop::goTo},
    {'.', '.', "stored directories", &CommandLoop::editStoredDirectories, 0, 1, "."},
    {CTRL_F1, CTRL_F1 + 9, "go to stored directory", &CommandLoop::storedDirectory},
    {CTRL_A, CTRL_A + 25, "change drive", &CommandLoop::changeDrive},
    {'t', 't', "directory tree", &CommandLoop::tree, 2, 2, "^Tree"},
    {'T', 'T', "directory tree", &CommandLoop::tree, 2},
    {'d', 'd', "delete", &CommandLoop::deleteCursorEntry, 63, 2, "^Del"},
    {'D', 'D', "delete", &CommandLoop::deleteCursorEntry, 63},
    {DEL, DEL, "delete", &CommandLoop::deleteCursorEntry, 63},
    {SHIFT_F5, SHIFT_F5, "make directory path", &CommandLoop::makeDirectoryPath, 78},
    {'c', 'c', "copy", &CommandLoop::copyCursorEntry, 62, 2, "^Cop"},
    {'C', 'C', "copy", &CommandLoop::copyCursorEntry, 62},
    {cmd::COPY_TREE, cmd::COPY_TREE, "copy with subdirectories", &CommandLoop::copyCursorEntry, 62},
    {'p', 'p', "print", &CommandLoop::printCursorEntry, 0, 1, "^Print"},
    {'P', 'P', "print", &CommandLoop::printCursorEntry},
    {cmd::PRINT_CURRENT, cmd::PRINT_CURRENT, "print", &CommandLoop::printCursorEntry},
    {cmd::PROGRAM_INFO, cmd::PROGRAM_INFO, "program information", &CommandLoop::programInformation},
    {'m', 'm', "move", &CommandLoop::moveCursorEntry, 71, 2, "^Move"},
    {'M', 'M', "move", &CommandLoop::moveCursorEntry, 71},
    {'r', 'r', "rename", &CommandLoop::renameCursorEntry, 68, 2, "^Ren"},
    {'R', 'R', "rename", &CommandLoop::renameCursorEntry, 68},
    {ALT_C, ALT_C, "copy the selection", &CommandLoop::selectionOperation},
    {ALT_M, ALT_M, "move the selection", &CommandLoop::selectionOperation},
    {ALT_D, ALT_D, "delete the selection", &CommandLoop::selectionOperation, 63},
    {cmd::COMPARE_SELECTION, cmd::COMPARE_SELECTION, "compare the selection", &CommandLoop::selectionOperation},
    {cmd::FILE_DIFFERENCES, cmd::FILE_DIFFERENCES, "file differences", &CommandLoop::selectionOperation},
    {ALT_V, ALT_V, "viewer program on the selection", &CommandLoop::selectionOperation},
    {ALT_E, ALT_E, "editor program on the selection", &CommandLoop::selectionOperation},
    {ALT_X, ALT_X, "command on the selection", &CommandLoop::selectionOperation, 70},
    {ALT_W, ALT_W, "word processor on the selection", &CommandLoop::selectionOperation},
    {ALT_A, ALT_A, "attributes of the selection", &CommandLoop::selectionOperation},
    {ALT_I, ALT_I, "text search in the selection", &CommandLoop::selectionOperation, 64},
    {cmd::PACK_SELECTION, cmd::PACK_SELECTION, "pack the selection", &CommandLoop::selectionOperation},
    {cmd::PRINT_SELECTION, cmd::PRINT_SELECTION, "print the selection", &CommandLoop::selectionOperation},
    {F2, F2, "directory size", &CommandLoop::directorySizeOfCursor},
    {SHIFT_F1 + 1, SHIFT_F1 + 1, "all directory sizes", &CommandLoop::directorySizesOfAll},
    {cmd::TREE_COMMAND, cmd::TREE_COMMAND, "command on a tree", &CommandLoop::recursiveCommand},
    {'a', 'a', "attributes", &CommandLoop::attributes, 61, 2, "^Att"},
    {'A', 'A', "attributes", &CommandLoop::attributes, 61},
    {ALT_Q, ALT_Q, "attributes and extended attributes", &CommandLoop::attributes},
    {cmd::SPLIT, cmd::JOIN, "split / join", &CommandLoop::splitOrJoin},
    {'i', 'i', "text search", &CommandLoop::textSearch, 64, 2, "f^Ind"},
    {'I', 'I', "text search", &CommandLoop::textSearch, 64},
    {cmd::FIND_FILES, cmd::FIND_FILES, "find files", &CommandLoop::findFilesInTree},
    {cmd::TREE_TEXT_SEARCH, cmd::TREE_TEXT_SEARCH, "text search in a tree", &CommandLoop::searchTextInTree},
    {cmd::RESTART, cmd::RESTART, "rebuild the screen", &CommandLoop::endForRestart},
    {MOUSE_LEFT, MOUSE_LEFT, "click on an entry", &CommandLoop::clickMoved},
    {MOUSE_RIGHT, MOUSE_RIGHT, "right click on an entry", &CommandLoop::clickToggled},
    {KEY_WHEEL_UP, KEY_WHEEL_DOWN, "mouse wheel", &CommandLoop::wheelScroll},
    {ALT_O, ALT_O, "open as archive", &CommandLoop::openArchive},
    {cmd::OPEN_ARCHIVE, cmd::OPEN_ARCHIVE, "open as archive", &CommandLoop::openArchive},
    {ALT_F1 + 4, ALT_F1 + 4, "pack into an archive", &CommandLoop::packCursorFile},
    {cmd::PACK_CURRENT, cmd::PACK_CURRENT, "pack into an archive", &CommandLoop::packCursorFile},
    {ALT_F1 + 5, ALT_F1 + 5, "unpack the archive", &CommandLoop::unpackCursorArchive},
    {cmd::UNPACK, cmd::UNPACK, "unpack the archive", &CommandLoop::unpackCursorArchive},
    {'f', 'f', "built-in editor", &CommandLoop::editCursorFile, 3, 2, "^Fed"},
    {'F', 'F', "built-in editor", &CommandLoop::editCursorFile, 3},
    {ALT_F, ALT_F, "built-in editor on the selection", &CommandLoop::selectionOperation},
    {'e', 'e', "editor program", &CommandLoop::externalProgram, 0, 2, "^Ed"},
    {'E', 'E', "editor program", &CommandLoop::externalProgram},
    {'v', 'v', "viewer program", &CommandLoop::externalProgram, 0, 2, "^View"},
    {'V', 'V', "viewer program", &CommandLoop::externalProgram},
    {'w', 'w', "word processor", &CommandLoop::externalProgram, 0, 2, "^Word"},
    {'W', 'W', "word processor", &CommandLoop::externalProgram},
    {'q', 'q', "open by extension", &CommandLoop::openByExtension, 67, 2, "^Qck"},
    {'Q', 'Q', "open by extension", &CommandLoop::openByExtension, 67},
    {'o', 'o', "command with the file", &CommandLoop::commandWithFile, 65, 2, "c^Om"},
    {'O', 'O', "command with the file", &CommandLoop::commandWithFile, 65},
    {ALT_F1 + 7, ALT_F1 + 7, "command history", &CommandLoop::historyCommand},
    {'x', 'x', "run the file", &CommandLoop::runCursorFile, 0, 2, "e^Xe"},
    {'X', 'X', "run the file", &CommandLoop::runCursorFile},
    {cmd::COMMAND_PROCESSOR, cmd::COMMAND_PROCESSOR, "command processor", &CommandLoop::commandProcessor},
    {cmd::RUN_COMMAND_LINE, cmd::RUN_COMMAND_LINE, "run the command line", &CommandLoop::runCommanderLine},
    {INS, INS, "function-key set", &CommandLoop::nextFunctionKeySet, 0, 1, "Insert"},
    {F5, F10, "user function key", &CommandLoop::userFunctionKey},
    {'z', 'z', "view the file", &CommandLoop::viewCursorFile},
    {'Z', 'Z', "view the file", &CommandLoop::viewCursorFile},
    {'h', 'h', "view the file in hex", &CommandLoop::viewCursorFile},
    {'H', 'H', "view the file in hex", &CommandLoop::viewCursorFile},
    {'*', '*', "autoview on/off", &CommandLoop::toggleAutoview, 0, 1, "*"},
    {cmd::PROGRAM_INFO, cmd::PROGRAM_INFO, "about the program", &CommandLoop::aboutProgram},
};
// clang-format on

const CommandLoop::Command* CommandLoop::commandFor(KeyCode key) {
  // The first row whose range holds the key wins, so the order of the rows decides wherever ranges
  // overlap: a row for one key inside a wider range has to stand before that range. Both ends
  // count, so JOIN (4100) is still taken by the row that runs from SPLIT (4099) to JOIN. A range
  // needs its lower code first, since with the ends swapped no key could pass both comparisons.
  for (const Command& c : COMMANDS)
    if (key >= c.first && key <= c.last) return &c;
  // Null is an ordinary answer for a code without a command. The comparison is exact and does not
  // fold case: a letter with a lower-case row alone would end up here when typed as a capital. A
  // pair code such as PAIR_COPY has no row either, so it finds its command only after
  // resolveCommandPair has turned it into 'c' or ALT_C.
  return nullptr;
}

// Runs one command from start to end: the key 'c' finds the row "copy", opens a help scope with
// topic 62 and calls copyCursorEntry('c'). Nothing is returned, as handlers leave their outcome in
// the loop's members: refresh_ and otherState_ for the redraw, quit_ for the end of the loop. The
// key has to arrive in its final form, since nothing is translated here.
void CommandLoop::dispatch(KeyCode key) {
  // The pointer goes into the constant table, so it stays valid while the handler runs, even when
  // the handler starts a nested loop with dispatches of its own, as openArchive and showFound do.
  // The help scopes then nest as well and end in reverse order.
  const Command* c = commandFor(key);
  // A key without a row returns before the help scope is made, so refresh_ and otherState_ keep
  // the values they had.
  if (!c) return;
  // This has to be a named local: it then lives until dispatch returns and covers the whole
  // handler with the dialogs it opens, whichever way the handler is left. An unnamed temporary
  // would be destroyed at the end of its own statement, before the handler starts. The handler is
  // given the key because rows can share a handler: splitOrJoin tells SPLIT from JOIN by it, and
  // attributes calls eaView for ALT_Q alone.
  HelpTopicScope help(c->helpTopic);
  (this->*c->run)(key);
}

// Takes the bar labels from the table the lookup uses, so a label and its command are changed in
// one place. The keys come out in table order with the two bar rows mixed: "CTR^L-" of row 1 is
// followed by "I^nv" of row 2, and "SH_F3" of row 1 comes later again. A caller that wants one bar
// row has to pick by the row number, and moving a table row can change the order of the labels as
// well as the lookup.
std::vector<BarKey> commandBarKeys() {
  std::vector<BarKey> keys;
  // Bar row 0 marks a table row without a label. Where several rows lead to one command, a single
  // one carries the label: for copying, 'c' has bar row 2 and "^Cop" while 'C' and COPY_TREE have
  // none, so the label appears once. Only the first key of a range is passed on, which is enough
  // while each labelled row answers one key; a label on the row F5 to F10 would stand for F5
  // alone.
  for (const CommandLoop::Command& c : CommandLoop::COMMANDS)
    if (c.barRow != 0) keys.push_back(BarKey{c.barRow, c.barLabel, c.first});
  // The result depends on the table alone, not on the state of a panel: "^Att" is in it even when
  // the active panel shows an archive, where attributes returns at once.
  return keys;
}

}  // namespace kx
