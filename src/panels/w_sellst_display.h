// Drawing a panel's entries in the three display formats, the page of
// columns, the information area, and writing the list into a text file.
#pragma once

#include <cstdint>
#include <string>

#include "panels/w_sellst.h"

namespace kx {

struct Window;

// Set at start: programs by extension include ".bat" from generation 2 on.
extern int systemGeneration;

// The file-name alignment of the panels: a name with exactly one dot at
// position 0-7 gets blanks before the dot so that the dot stands at
// position 8 (not for "." and "..", names of 13 or more characters and
// names with a dot only in front).
std::string alignEntryName(const std::string& name);
// The name as shown: upper case unless the case flag is set.
std::string shownName(const char* name, int caseFlag);

// The comparison mark of a marks word for the screen formats and the list
// file (the first set bit in the order older, newer, none, smaller,
// larger decides).
std::string shortCompareMark(uint32_t marks);     // short format, one glyph
std::string longCompareMark(uint32_t marks);      // " ALT", " NEU", ...
std::string noDateCompareMark(uint32_t marks);    // long format without date
std::string listFileCompareMark(uint32_t marks);  // "A", "N", "-", ...

// "HSRA" with "." for each bit not set.
std::string attributeLetters(uint32_t attributes);
// "%8lld", or "   <DIR>" for a directory whose size is not known.
std::string sizeField(const FileNode* node);
// " dd.mm.yy hh:mm " (24 hours) or " mm-dd-yy hh:mma" / "p".
std::string dateTimeField(const FileEntry* entry, bool german);

// The colour of an entry's line: textAttr is the window's text colour.
uint8_t entryColour(const FileNode* node, uint8_t textAttr, bool highlight);
bool isProgramFile(const FileEntry* entry);

// The pieces of one line: the name field and the detail text with their
// window columns; detail is empty in the short format.
struct EntryLine {
  int nameCol = 0;
  std::string name;  // padded to its field
  int detailCol = 0;
  std::string detail;
  int markCol = 0;  // 0: no mark cell
  std::string mark;
};
// The drawing below takes the date form and the key emulation from
// settings.
EntryLine entryLine(const FileNode* node, int x, int width, bool highlight, const Panel& panel,
                    int windowWidth, const ListSettings& settings);

// Draws one entry at window position (x, row) of the current window.
void drawEntry(const FileNode* node, int x, int row, int width, uint8_t colour, int highlight,
               const Panel& panel, const ListSettings& settings);
// Draws the page that begins with node first.
void drawPage(const FileNode* first, int columnStart, int row, int width, int panelX, int W, int H,
              Window* infoWindow, const std::string& mask, const Panel& panel, const ListSettings& settings);
// Writes the counters into the information area of window.
void drawInfo(Window* window, const FileNode* cursor, const Panel& panel, const ListSettings& settings,
              int nesting = 0);

// The text of the list file for the nodes from first on.
std::string listFileText(const FileNode* first, const Panel& panel, const ListSettings& settings);
// ALT_Y: asks for the file name (preset with the drive root and
// defaultName) and writes the list.
void writeList(const FileNode* first, const Panel& panel, const std::string& defaultName,
               const ListSettings& settings);

}  // namespace kx
