// The mouse region tables of the panel screen: list areas, scroll cells on
// the panel frames, the menu titles, and per emulation the drive bar and
// key-bar letters (own emulation) or the F1-F10 row (emulation 1).
#pragma once

#include <string>
#include <vector>

#include "shell/w_selalg.h"
#include "tui/w_inter.h"

namespace kx {

// The list areas of the table, in this order; those that do not belong to
// the current layout are switched off.
enum class ListArea { OneList, TreeLayoutList, RightHalf, LeftOfTwo, RightOfTwo };
inline constexpr int LIST_AREA_COUNT = 5;

// `driveLetters` are the letters of the drive bar in the order shown.
// Positions are encoded as setMouseRegions expects them (columns above 80
// from the screen centre, rows above 100 from the bottom); the table ends
// with a terminator entry.
std::vector<MouseRegion> panelMouseRegions(const LayoutRequest& request, const PanelScreen& screen,
                                           const std::string& driveLetters);

// The ALT_ code of a letter (by its key on the keyboard), 0 for others.
int altCodeOfLetter(char letter);

// Encoding of a 0-based screen position for a region table.
uint8_t encodeRegionColumn(int col, int screenCols);
uint8_t encodeRegionRow(int row, int screenRows);

}  // namespace kx
