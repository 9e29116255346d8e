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

// The two rows of the own emulation's key bar (also emulation 2's).
const std::array<std::string, 2>& ownKeyBarText();

enum class ShiftState { None, Ctrl, Alt };
// The commander's one-row bar for the held shift key.
const std::string& commanderKeyBarText(ShiftState shift);
// The commander's bar as shown: with an active function-key set the labels
// of F5-F10 replace the plain bar's.
BarLine commanderKeyBar(ShiftState shift, const std::array<std::string, 6>* functionKeyLabels);

}  // namespace kx
