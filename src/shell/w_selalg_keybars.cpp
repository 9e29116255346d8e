/*
 * Turns caret-marked UTF-8 strings into bar lines of one character and one hot flag per cell. The
 * own bar is a fixed first row plus a second row assembled from the key list, while the commander
 * bar picks a fixed string by shift state and can have labels laid over it. Both vectors of a line
 * grow together, so an index valid in one is valid in the other.
 */
#include "shell/w_selalg_keybars.h"

#include <algorithm>
#include <cstdio>

#include "platform/keycodes.h"
#include "platform/unicode.h"

namespace kx {

std::string BarLine::text() const {
  std::string out;
  for (char32_t ch : cells) appendUtf8(out, ch);
  return out;
}

void overlayHotText(BarLine& line, int col, std::string_view caretText) {
  size_t at = col > 0 ? size_t(col - 1) : 0;
  bool nextHot = false;
  for (size_t pos = 0; pos < caretText.size();) {
    char32_t ch = decodeUtf8(caretText, pos);
    // A caret takes no cell. A second one straight after it is shown as a hot caret, and one at
    // the end of the text is dropped.
    if (ch == U'^' && !nextHot) {
      nextHot = true;
      continue;
    }
    if (at >= line.cells.size()) {
      line.cells.resize(at + 1, U' ');
      line.hot.resize(at + 1, false);
    }
    line.cells[at] = ch;
    line.hot[at] = nextHot;
    nextHot = false;
    ++at;
  }
}

BarLine renderHotText(std::string_view caretText) {
  BarLine line;
  overlayHotText(line, 1, caretText);
  return line;
}

namespace {

// The labels of the bar whose keys have no row in the panel command table:
// F1 is the help of the input layer, "#" has no command in the loop.
const BarKey KEYS_WITHOUT_COMMAND[] = {{1, "F1=HILFE", F1}, {1, "#", '#'}};

std::string letterRow() {
  std::vector<BarKey> keys;
  for (const BarKey& k : ownBarKeys())
    if (k.row == 2) keys.push_back(k);
  // Sorting by key code makes the row independent of the order in the command table.
  std::sort(keys.begin(), keys.end(), [](const BarKey& a, const BarKey& b) { return a.key < b.key; });
  std::string row;
  for (const BarKey& k : keys) row += (row.empty() ? "" : " ") + std::string(k.label);
  return row;
}

}  // namespace

std::vector<BarKey> ownBarKeys() {
  std::vector<BarKey> keys = commandBarKeys();
  keys.insert(keys.end(), std::begin(KEYS_WITHOUT_COMMAND), std::end(KEYS_WITHOUT_COMMAND));
  return keys;
}

// Built on the first call and kept, so the returned reference stays valid.
const std::array<std::string, 2>& ownKeyBarText() {
  static const std::array<std::string, 2> bar = {
      " F1=HILFE ESC=Beenden       *, LEER, SH_F3, Mas^ke, ^Print ,#,.,CTR^L-,   Insert ", letterRow()};
  return bar;
}

const std::string& commanderKeyBarText(ShiftState shift) {
  static const std::string plain =
      " ^1HILFE  ^2Menue  ^3View  ^4Edit  ^5Copy  ^6RenMov  ^7MkDir  ^8Delete  ^9PullDn  ^1^0Quit";
  static const std::string ctrl =
      " ^1Links  ^2Autovw ^3Name  ^4Exten ^5Zeit  ^6Größe   ^7Unsort ^8Anzeige ^9Druck   ^1^0FTas";
  static const std::string alt =
      " ^1DAnzeig^2Laufwer^3Betrac^4Bearbe^5Kompri^6Dekompri^7Suchen ^8Stapel  ^9Verzeich^1^0Baum";
  if (shift == ShiftState::Ctrl) return ctrl;
  if (shift == ShiftState::Alt) return alt;
  return plain;
}

BarLine commanderKeyBar(ShiftState shift, const std::array<std::string, 6>* functionKeyLabels) {
  BarLine line = renderHotText(commanderKeyBarText(shift));
  if (!functionKeyLabels) return line;
  static const char* const prefixes[6] = {"^5", "^6", "^7", "^8", "^9", "^1^0"};
  static const int columns[6] = {32, 39, 48, 56, 65, 74};
  // Left to right matters: each padded label runs into the next field, whose prefix then cuts it.
  // F5 starts at column 32 and its label fills 33 to 41, but F6 overwrites from 39, leaving six
  // characters visible.
  for (int i = 0; i < 6; ++i) {
    std::string label = (*functionKeyLabels)[i];
    // "%-9s": padded to nine characters, never cut.
    size_t count = charCount(label);
    // The blanks also wipe what a longer old label left behind.
    if (count < 9) label.append(9 - count, ' ');
    overlayHotText(line, columns[i], std::string(prefixes[i]) + label);
  }
  return line;
}

}  // namespace kx
