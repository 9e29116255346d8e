// Internal command codes of the panels (from the pull-down menus and the
// key translation), and the codes that stand for a command on the current
// file or on the selection.
#pragma once

#include "platform/keycodes.h"

namespace kx::cmd {

inline constexpr KeyCode COPY_TREE = 4098;
inline constexpr KeyCode SPLIT = 4099;
inline constexpr KeyCode JOIN = 4100;
inline constexpr KeyCode COMMAND_PROCESSOR = 4101;
inline constexpr KeyCode FIND_FILES = 4102;
inline constexpr KeyCode PROGRAM_INFO = 4103;
inline constexpr KeyCode COMPARE_SELECTION = 4104;
inline constexpr KeyCode FILE_DIFFERENCES = 4105;
inline constexpr KeyCode TREE_TEXT_SEARCH = 4106;
inline constexpr KeyCode TREE_COMMAND = 4107;
inline constexpr KeyCode PAIR_ATTRIBUTES = 4108;
inline constexpr KeyCode PAIR_EDIT = 4109;
inline constexpr KeyCode PAIR_COPY = 4110;
inline constexpr KeyCode PAIR_DELETE = 4111;
inline constexpr KeyCode PAIR_MOVE = 4112;
inline constexpr KeyCode PAIR_TEXT_SEARCH = 4113;
inline constexpr KeyCode APPLY_LAYOUT = 4114;
inline constexpr KeyCode RESTART = 4116;
inline constexpr KeyCode PRINT_CURRENT = 4117;
inline constexpr KeyCode PRINT_SELECTION = 4118;
inline constexpr KeyCode RUN_COMMAND_LINE = 4120;
inline constexpr KeyCode SELECT_ITEM = 4130;  // menu item without a command
inline constexpr KeyCode OPEN_ARCHIVE = 4131;
inline constexpr KeyCode PACK_CURRENT = 4133;
inline constexpr KeyCode PACK_SELECTION = 4134;
inline constexpr KeyCode QUICK_SEARCH_LETTER = 4135;
inline constexpr KeyCode COMPARE_PANELS = 4136;
inline constexpr KeyCode DRIVE_INFORMATION = 4137;
inline constexpr KeyCode PAIR_WORD_PROCESSOR = 4144;
inline constexpr KeyCode PAIR_RUN = 4145;
inline constexpr KeyCode UNPACK = 4146;

// Panel run results.
inline constexpr int PANELS_RESTART = 170;
inline constexpr int PANELS_MENU_RESTART = 187;

}  // namespace kx::cmd

namespace kx {

// What the loop redraws at the start of its next cycle. The numbers are
// those the panel's pending state holds (the setup dialogs set it).
enum class Refresh {
  Idle = 0,
  NestedEnded = 1,  // a nested loop has ended: back to the remembered path
  DirectoryMayChange = 2,
  Read = 3,     // read the directory again
  Recount = 4,  // count the selection again and redraw
  Sort = 5,     // sort again and redraw
  Redraw = 6,   // redraw the page
};

// What the loop does to the other panel of the two-list layout.
enum class OtherPanel {
  Nothing = 0,
  Read = 1,        // read it again
  ReadIfSame = 2,  // read it again when it shows the same directory
  Redraw = 3,      // redraw it without reading
};

struct CommandPair {
  KeyCode code;
  KeyCode currentFile;
  KeyCode selection;
};

// The pair of commands a code stands for, or null when it is no pair code.
const CommandPair* findCommandPair(KeyCode code);

// Answers of the pop-up " ^Aktuelle Datei " / " ^Selektierte Dateien ".
inline constexpr int ANSWER_CURRENT = 'A';
inline constexpr int ANSWER_SELECTION = 'S';

// Resolves a pair code: without a selection the current-file command;
// with one, `ask` (the pop-up) decides and any other answer gives 0. Codes
// that are no pair come back unchanged.
template <typename Ask>
KeyCode resolveCommandPair(KeyCode code, bool hasSelection, Ask&& ask) {
  const CommandPair* pair = findCommandPair(code);
  if (!pair) return code;
  if (!hasSelection) return pair->currentFile;
  int answer = ask();
  if (answer == ANSWER_CURRENT) return pair->currentFile;
  if (answer == ANSWER_SELECTION) return pair->selection;
  return 0;
}

}  // namespace kx
