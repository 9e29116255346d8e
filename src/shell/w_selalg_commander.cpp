/*
 * Translates a key of the commander emulation into the key or command code that the caller acts
 * on. translateCommanderKey() searches TRANSLATIONS; the matching row holds a fixed code or a
 * function that looks at the state and may ask the host, change it or extend the command line. A
 * result of 0 means that no key is left to act on. Keys without a row pass unchanged, except Alt
 * letters from the keyboard, which start the quick search.
 */
#include "shell/w_selalg_commander.h"

#include <cctype>

#include "shell/w_select_codes.h"

namespace kx {

// The codes of one keyboard row follow each other, so the distance from its first key is the
// index: ALT_Q + 2 gives 'E'. Returns a capital letter, or 0 for other codes.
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

// A line of blanks counts as empty, so Enter then acts on the panel.
bool hasCommand(const std::string& line) {
  for (char c : line)
    if (!isBlank(c)) return true;
  return false;
}

// Takes what follows the last dot: "A.TAR.ZIP" gives "zip", "name." gives an empty text. The cast
// is needed because tolower() is undefined for negative char values, as umlaut bytes can be.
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

// The order of the checks matters: a typed command wins over whatever the cursor is on, even with
// the panels hidden. Without a command, hidden panels make Enter do nothing, so no unseen file is
// opened.
KeyCode enter(const std::string& commandLine, const CommanderState& s) {
  if (hasCommand(commandLine)) return cmd::RUN_COMMAND_LINE;
  if (s.panelsHidden) return 0;
  if (s.cursorIsDirectory) return KEY_ENTER;
  return enterOnFile(s.cursorName);
}

// Asks only if there is a selection. An answer that is neither of the two gives 0, which drops the
// copy, deletion or print.
KeyCode pick(const CommanderState& s, CommanderHost& host, KeyCode current, KeyCode selection) {
  if (!s.hasSelection) return current;
  int answer = host.askCurrentOrSelection();
  if (answer == ANSWER_CURRENT) return current;
  if (answer == ANSWER_SELECTION) return selection;
  return 0;
}

// Either case of the letter is accepted; an answer other than R or M cancels.
KeyCode renameOrMove(CommanderHost& host) {
  int answer = std::toupper(host.askRenameOrMove());
  if (answer == 'R') return 'r';
  if (answer != 'M') return 0;
  // The move always asks whether the selection is meant; no choice moves
  // the current file.
  return host.askCurrentOrSelection() == ANSWER_SELECTION ? ALT_M : 'm';
}

// Returns 0 because the pending refresh, not a key, brings the new order into effect.
KeyCode sortBy(CommanderHost& host, int order) {
  host.setSortOrder(order);
  host.setPendingState(Refresh::Sort);
  return 0;
}

// What a row of the translation sees.
struct Translation {
  // Built anew for each key that has a row. commandLine is a reference, so a row that appends to
  // it changes the caller's text.
  CommanderKey in;
  std::string& commandLine;
  const CommanderState& state;
  CommanderHost& host;
};

// The blank goes before the name: "type" becomes "type a.txt".
KeyCode appendCursorName(Translation& t) {
  if (!t.state.panelsHidden) {
    t.commandLine += ' ';
    t.commandLine += t.state.cursorName;
  }
  return 0;
}

// The arrows move in the panel while it is visible and walk the history only when it is hidden;
// CTRL_E and CTRL_X reach the history in both cases.
KeyCode historyUp(Translation& t) {
  if (!t.state.panelsHidden) return UP;
  t.host.historyPrevious();
  return 0;
}

KeyCode historyDown(Translation& t) {
  if (!t.state.panelsHidden) return DOWN;
  t.host.historyNext();
  return 0;
}

KeyCode previousCommand(Translation& t) {
  t.host.historyPrevious();
  return 0;
}

KeyCode nextCommand(Translation& t) {
  t.host.historyNext();
  return 0;
}

KeyCode toggleLayout(Translation& t) {
  t.host.toggleSetupLayout();
  return cmd::APPLY_LAYOUT;
}

// Showing the panels again also returns F3, the code CTRL_R gives. Hiding them needs no further
// key.
KeyCode hideOrShowPanels(Translation& t) {
  if (t.state.panelsHidden) {
    t.host.showPanels();
    return F3;
  }
  t.host.hidePanels();
  return 0;
}

KeyCode halfScreen(Translation& t) {
  if (t.state.panelsHidden) return 0;
  t.host.toggleHalfScreen();
  return cmd::RESTART;
}

// One row of the translation: a key and either the key it becomes or the
// function that decides.
struct TranslationRow {
  // The first row with the key wins, so a second row for the same key would never be reached.
  KeyCode key;
  // Not read when decide is set; those rows carry 0 here.
  KeyCode becomes;
  // A plain function pointer: a lambda in the table must not capture, and gets all it needs
  // through t.
  KeyCode (*decide)(Translation& t);
};

// clang-format off
constexpr TranslationRow TRANSLATIONS[] = {
    {KEY_ESC, KEY_ESC, nullptr},
    {KEY_ENTER, 0, [](Translation& t) { return enter(t.commandLine, t.state); }},
    {CTRL_ENTER, 0, appendCursorName},
    {F2, ALT_F7, nullptr},
    {F3, 'v', nullptr},
    {F4, 'e', nullptr},
    {F5, 0, [](Translation& t) { return pick(t.state, t.host, 'c', ALT_C); }},
    {F6, 0, [](Translation& t) { return renameOrMove(t.host); }},
    {F7, SHIFT_F5, nullptr},
    {F8, 0, [](Translation& t) { return pick(t.state, t.host, DEL, ALT_D); }},
    {DEL, 0, [](Translation& t) { return pick(t.state, t.host, DEL, ALT_D); }},
    {F9, ALT_A, nullptr},
    {F10, KEY_ESC, nullptr},
    {UP, 0, historyUp},
    {DOWN, 0, historyDown},
    {INS, 0, [](Translation& t) { return t.state.cursorIsDirectory ? KeyCode('!') : KeyCode(KEY_ENTER); }},
    {CTRL_F1, 0, toggleLayout},
    {CTRL_F1 + 1, '*', nullptr},
    {CTRL_F1 + 2, 0, [](Translation& t) { return sortBy(t.host, 0); }},
    {CTRL_F1 + 3, 0, [](Translation& t) { return sortBy(t.host, 3); }},
    {CTRL_F1 + 4, 0, [](Translation& t) { return sortBy(t.host, 2); }},
    {CTRL_F1 + 5, 0, [](Translation& t) { return sortBy(t.host, 1); }},
    {CTRL_F1 + 6, 0, [](Translation& t) { return sortBy(t.host, 5); }},
    {CTRL_F1 + 7, SHIFT_F3, nullptr},
    {CTRL_F1 + 8, 0, [](Translation& t) { return pick(t.state, t.host, cmd::PRINT_CURRENT, cmd::PRINT_SELECTION); }},
    {CTRL_F1 + 9, INS, nullptr},
    {ALT_F1, ' ', nullptr},
    {ALT_F1 + 1, 'l', nullptr},
    {ALT_F7, cmd::TREE_TEXT_SEARCH, nullptr},
    {ALT_F1 + 7, ALT_F1 + 7, nullptr},
    {ALT_F9, '.', nullptr},
    {ALT_F10, 't', nullptr},
    {CTRL_PGUP, KEY_BACKSPACE, nullptr},
    {CTRL_E, 0, previousCommand},
    {CTRL_X, 0, nextCommand},
    {CTRL_O, 0, hideOrShowPanels},
    {CTRL_Q, 0, halfScreen},
    {CTRL_R, F3, nullptr},
    {GREY_STAR, '-', nullptr},
    {GREY_MINUS, 'u', nullptr},
    {GREY_PLUS, 's', nullptr},
};
// clang-format on

}  // namespace

KeyCode translateCommanderKey(CommanderKey in, std::string& commandLine, const CommanderState& s,
                              CommanderHost& host) {
  KeyCode key = in.key;
  // Must come before the table, which has rows for all of these keys. F2 to F4 are translated even
  // while the function key set is active.
  if (s.functionKeySetActive && key >= F5 && key <= F10) return key;
  // The result is not looked up again: F2 gives ALT_F7 itself, not the TREE_TEXT_SEARCH that a
  // pressed ALT_F7 becomes.
  for (const TranslationRow& row : TRANSLATIONS) {
    if (row.key != key) continue;
    if (!row.decide) return row.becomes;
    Translation t{in, commandLine, s, host};
    return row.decide(t);
  }
  // Reached only by keys without a row. F9 can therefore return ALT_A as a command, while ALT_A
  // typed by the user starts the quick search with 'a'; from the mouse the code stays ALT_A.
  char letter = letterOfAltCode(key);
  if (letter && !in.fromMouse) {
    // The returned code does not tell which letter was typed, so the host gets it first, in lower
    // case.
    host.setPendingKey(std::tolower(letter));
    return cmd::QUICK_SEARCH_LETTER;
  }
  return key;
}

}  // namespace kx
