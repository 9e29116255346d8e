// The key bars of the panel screen. Texts mark hot-key letters with "^";
// a bar is rendered into display cells with a hot flag per cell so that the
// screen code can colour the letters and the mouse table can find them.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

struct BarLine {
  std::u32string cells;
  std::vector<bool> hot;
  // The line as UTF-8, trailing blanks kept.
  std::string text() const;
};

// Renders caret-marked text: "^" makes the next character a hot letter and
// is not shown.
BarLine renderHotText(std::string_view caretText);
// Writes caret-marked text over `line` from the 1-based column `col`,
// growing the line when needed.
void overlayHotText(BarLine& line, int col, std::string_view caretText);

// The two rows of the own emulation's key bar (also emulation 2's). The
// second row is the labels of the letter keys in the order of the
// alphabet, one blank apart.
const std::array<std::string, 2>& ownKeyBarText();

// A key the own key bar shows: the bar's row (1 or 2), the label as the
// bar writes it, and the key a click on it gives.
struct BarKey {
  int row;
  const char* label;
  int key;
};
// The keys of the panel command table that the own bar shows (the rows of
// the table that name a bar label).
std::vector<BarKey> commandBarKeys();
// Those and the keys the bar shows without a command in the table.
std::vector<BarKey> ownBarKeys();

enum class ShiftState { None, Ctrl, Alt };
// The commander's one-row bar for the held shift key.
const std::string& commanderKeyBarText(ShiftState shift);
// The commander's bar as shown: with an active function-key set the labels
// of F5-F10 replace the plain bar's.
BarLine commanderKeyBar(ShiftState shift, const std::array<std::string, 6>* functionKeyLabels);

}  // namespace kx
