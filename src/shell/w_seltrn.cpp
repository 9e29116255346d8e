/*
 * Turns a key of the commander emulation into the code the command loop acts on, taking the panel
 * situation from CommanderState and doing side effects through CommanderHost.
 * translateCommanderKey first lets reserved function keys through, then tries its table, and last
 * treats Alt letters as quick search. Some keys ask the user or change host state before the code
 * is returned. A result of 0 means that no command follows, either because the host has done the
 * work or because the user declined.
 */
#include "shell/w_seltrn.h"

#include <cctype>

#include "shell/w_selcmd.h"

namespace kx {

// Relies on the Alt codes running without gaps along each keyboard row: ALT_A + 2 is offset 2 in
// the second row and gives 'D'. A code outside the three rows gives 0.
char letterOfAltCode(KeyCode code) {
  static const char* const rows[3] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static const int bases[3] = {ALT_Q, ALT_A, ALT_Z};
  for (int r = 0; r < 3; ++r) {
    int length = int(std::char_traits<char>::length(rows[r]));
    if (code >= bases[r] && code < bases[r] + length) return rows[r][code - bases[r]];
  }
  return 0;
}

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// A line of blanks and tabs counts as empty, so Enter then acts on the cursor entry instead of
// running it.
bool hasCommand(const std::string& line) {
  for (char c : line)
    if (!isBlank(c)) return true;
  return false;
}

// Takes the part after the last dot, so "A.TAR.GZ" gives "gz"; a name without a dot gives an empty
// string.
std::string lowerExtension(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// Enter on a file opens it by its extension; archives the program reads
// itself open as panels, the others toggle the selection.
KeyCode enterOnFile(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return 'q';
  std::string ext = lowerExtension(name);
  if (ext == "zip" || ext == "arj") return ALT_O;
  if (ext == "lha" || ext == "zoo") return KEY_ENTER;
  return 'q';
}

// The order matters: typed text is run even while the panels are hidden, and only with an empty
// line does the cursor entry count, provided it can be seen.
KeyCode enter(const std::string& commandLine, const CommanderState& s) {
  if (hasCommand(commandLine)) return cmd::RUN_COMMAND_LINE;
  if (s.panelsHidden) return 0;
  if (s.cursorIsDirectory) return KEY_ENTER;
  return enterOnFile(s.cursorName);
}

// Asks only when a selection exists; an answer that is neither choice gives 0, so nothing is done.
KeyCode pick(const CommanderState& s, CommanderHost& host, KeyCode current, KeyCode selection) {
  if (!s.hasSelection) return current;
  int answer = host.askCurrentOrSelection();
  if (answer == ANSWER_CURRENT) return current;
  if (answer == ANSWER_SELECTION) return selection;
  return 0;
}

// Renaming returns at once and never asks about the selection. Upper-casing the answer lets 'r'
// and 'm' serve as well.
KeyCode renameOrMove(CommanderHost& host) {
  int answer = std::toupper(host.askRenameOrMove());
  if (answer == 'R') return 'r';
  if (answer != 'M') return 0;
  // The move always asks whether the selection is meant; no choice moves
  // the current file.
  return host.askCurrentOrSelection() == ANSWER_SELECTION ? ALT_M : 'm';
}

KeyCode sortBy(CommanderHost& host, int order) {
  host.setSortOrder(order);
  host.setPendingState(5);
  return 0;
}

}  // namespace

KeyCode translateCommanderKey(CommanderKey in, std::string& commandLine, const CommanderState& s,
                              CommanderHost& host) {
  KeyCode key = in.key;
  // This test must stay ahead of the switch, which would otherwise translate F5 to F10 into file
  // commands.
  if (s.functionKeySetActive && key >= F5 && key <= F10) return key;
  switch (key) {
    case KEY_ESC:
      return KEY_ESC;
    case KEY_ENTER:
      return enter(commandLine, s);
    case CTRL_ENTER:
      if (!s.panelsHidden) {
        commandLine += ' ';
        commandLine += s.cursorName;
      }
      return 0;
    case F2:
      return ALT_F7;
    case F3:
      return 'v';
    case F4:
      return 'e';
    case F5:
      return pick(s, host, 'c', ALT_C);
    case F6:
      return renameOrMove(host);
    case F7:
      return SHIFT_F5;
    case F8:
    case DEL:
      return pick(s, host, DEL, ALT_D);
    case F9:
      return ALT_A;
    case F10:
      return KEY_ESC;
    case UP:
      if (!s.panelsHidden) return UP;
      host.historyPrevious();
      return 0;
    case DOWN:
      if (!s.panelsHidden) return DOWN;
      host.historyNext();
      return 0;
    case INS:
      return s.cursorIsDirectory ? '!' : KEY_ENTER;
    case CTRL_F1:
      host.toggleSetupLayout();
      return cmd::APPLY_LAYOUT;
    case CTRL_F1 + 1:
      return '*';
    // The order numbers do not follow the keys: the five keys from here on set 0, 3, 2, 1 and 5.
    case CTRL_F1 + 2:
      return sortBy(host, 0);
    case CTRL_F1 + 3:
      return sortBy(host, 3);
    case CTRL_F1 + 4:
      return sortBy(host, 2);
    case CTRL_F1 + 5:
      return sortBy(host, 1);
    case CTRL_F1 + 6:
      return sortBy(host, 5);
    case CTRL_F1 + 7:
      return SHIFT_F3;
    case CTRL_F1 + 8:
      return pick(s, host, cmd::PRINT_CURRENT, cmd::PRINT_SELECTION);
    case CTRL_F1 + 9:
      return INS;
    case ALT_F1:
      return ' ';
    case ALT_F1 + 1:
      return 'l';
    case ALT_F7:
      return cmd::TREE_TEXT_SEARCH;
    case ALT_F1 + 7:
      return ALT_F1 + 7;
    case ALT_F9:
      return '.';
    case ALT_F10:
      return 't';
    case CTRL_PGUP:
      return KEY_BACKSPACE;
    case CTRL_E:
      host.historyPrevious();
      return 0;
    case CTRL_X:
      host.historyNext();
      return 0;
    case CTRL_O:
      // The F3 returned here is a code for the loop, the same one CTRL_R gives; a pressed F3 has
      // become 'v' above.
      if (s.panelsHidden) {
        host.showPanels();
        return F3;
      }
      host.hidePanels();
      return 0;
    case CTRL_Q:
      if (s.panelsHidden) return 0;
      host.toggleHalfScreen();
      return cmd::RESTART;
    case CTRL_R:
      return F3;
    case GREY_STAR:
      return '-';
    case GREY_MINUS:
      return 'u';
    case GREY_PLUS:
      return 's';
    default:
      break;
  }
  char letter = letterOfAltCode(key);
  if (letter && !in.fromMouse) {
    // The letter travels separately from the command: Alt+D stores 'd' with the host and returns
    // QUICK_SEARCH_LETTER. The same code from the mouse is passed on unchanged.
    host.setPendingKey(std::tolower(letter));
    return cmd::QUICK_SEARCH_LETTER;
  }
  return key;
}

}  // namespace kx
