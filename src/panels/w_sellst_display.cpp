// The lines of the file panels: name field, details, marks and colours.
#include "panels/w_sellst_display.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "config/w_setup.h"
#include "platform/unicode.h"
#include "tui/w_inter.h"
#include "tui/w_rahmen.h"
#include "tui/w_screen.h"

namespace kx {

// Turns list nodes into the text and colours of a panel's lines and puts them into the current
// window. The field functions each build one piece of a line and do not touch the screen.
// entryLine joins these pieces by display format and gives them window columns, drawEntry writes
// the result in the colour from entryColour, and drawPage walks the node chain to fill column
// after column. The window must be selected beforehand, because its text attribute is the base
// colour; drawEntry changes it for one line and puts it back.
int systemGeneration = 0;

namespace {

std::string glyph(uint8_t cp850) {
  std::string out;
  appendUtf8(out, cp850ToUnicode(cp850));
  return out;
}

// The index of the first comparison bit set, -1 without one.
int compareIndex(uint32_t marks) {
  // The five comparison bits are bits 8 to 12. The lowest one set wins: marks 0x0300 gives bits 3
  // and so index 0.
  uint32_t bits = (marks >> 8) & 0x1F;
  for (int i = 0; i < 5; ++i)
    if (bits & (1u << i)) return i;
  return -1;
}

}  // namespace

// Cuts text to at most `cells` display cells and pads it with blanks.
std::string fitCells(const std::string& text, int cells) {
  std::string out;
  int used = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t start = pos;
    char32_t ch = decodeUtf8(text, pos);
    int w = charWidth(ch);
    // A wide character that would cross the limit is left out whole and its place is padded: two
    // wide characters in 3 cells give the first one and a blank.
    if (used + w > cells) break;
    out.append(text, start, pos - start);
    used += w;
  }
  if (used < cells) out.append(static_cast<size_t>(cells - used), ' ');
  return out;
}

std::string alignEntryName(const std::string& name) {
  if (name == "." || name == "..") return name;
  // Cells, not characters: a wide character takes two.
  if (textWidth(name) >= 13) return name;
  size_t dot = name.find('.');
  if (dot == std::string::npos || name.find('.', dot + 1) != std::string::npos) return name;
  if (dot == 0) return name;
  // The count is in cells, while dot stays a byte offset for the insert. "AB.TXT" has position 2
  // and gets 6 blanks, so its dot stands at cell 8.
  int position = textWidth(std::string_view(name).substr(0, dot));
  if (position > 7) return name;
  std::string out = name;
  out.insert(dot, 8 - position, ' ');
  return out;
}

std::string shownName(const char* name, int caseFlag) {
  std::string s = name ? name : "";
  return caseFlag ? s : asciiUpper(s);
}

std::string shortCompareMark(uint32_t marks) {
  switch (compareIndex(marks)) {
    case 0:
      return glyph(0x19);
    case 1:
      return glyph(0x18);
    case 2:
      return "-";
    case 3:
      return "<";
    case 4:
      return ">";
    default:
      return " ";
  }
}

// Each text, the blank one included, is four cells wide, so a line keeps its length with or
// without a mark.
std::string longCompareMark(uint32_t marks) {
  static const char* const marksText[] = {" ALT", " NEU", " ---", " <<<", " >>>"};
  int i = compareIndex(marks);
  return i < 0 ? "    " : marksText[i];
}

// Only the first two marks differ from the short format; the other three and the blank come from
// shortCompareMark.
std::string noDateCompareMark(uint32_t marks) {
  switch (compareIndex(marks)) {
    case 0:
      return glyph(0xAF);
    case 1:
      return glyph(0xAE);
    default:
      return shortCompareMark(marks);
  }
}

std::string listFileCompareMark(uint32_t marks) {
  static const char* const marksText[] = {"A", "N", "-", "<", ">"};
  int i = compareIndex(marks);
  return i < 0 ? " " : marksText[i];
}

std::string attributeLetters(uint32_t a) {
  std::string out;
  out += (a & ATTR_HIDDEN) ? 'H' : '.';
  out += (a & ATTR_SYSTEM) ? 'S' : '.';
  out += (a & ATTR_READONLY) ? 'R' : '.';
  out += (a & ATTR_ARCHIVE) ? 'A' : '.';
  return out;
}

std::string sizeField(const FileNode* node) {
  const FileEntry* e = node->entry;
  // A directory shows a number only once MARK_SIZE_KNOWN is set. The replacement text has the same
  // eight cells as a number.
  if (isDirectory(e) && !(node->marks & MARK_SIZE_KNOWN)) return "   <DIR>";
  char text[32];
  uint64_t size = e->size < 0 ? 0 : static_cast<uint64_t>(e->size);
  if (size <= 99999999) {
    std::snprintf(text, sizeof text, "%8llu", static_cast<unsigned long long>(size));
    return text;
  }
  // Past eight digits the size goes in a unit, so that the columns after it
  // stay where they are.
  static const char units[] = "KMGTPE";
  int unit = 0;
  // 100000000 bytes become 97656 and print as "  97656K": seven digits and the unit, again eight
  // cells. The division drops the remainder.
  size /= 1024;
  // 12000000000 bytes are 11718750 K, still too long, so one more step gives 11444M. The limit of
  // 5 keeps unit inside the six letters of units.
  while (size > 9999999 && unit < 5) {
    size /= 1024;
    ++unit;
  }
  std::snprintf(text, sizeof text, "%7llu%c", static_cast<unsigned long long>(size), units[unit]);
  return text;
}

// Both forms fill 16 cells, so the attributes after them stand in the same column whichever is
// chosen.
std::string dateTimeField(const FileEntry* e, bool german) {
  char text[48];
  int yy = entryYear(e->date) % 100;
  int hour = entryHour(e->time);
  if (german) {
    std::snprintf(text, sizeof text, " %02d.%02d.%02d %02d:%02d ", entryDay(e->date), entryMonth(e->date), yy,
                  hour, entryMinute(e->time));
  } else {
    bool pm = hour >= 13;
    std::snprintf(text, sizeof text, " %02d-%02d-%02d %02d:%02d%c", entryMonth(e->date), entryDay(e->date),
                  yy, pm ? hour - 12 : hour, entryMinute(e->time), pm ? 'p' : 'a');
  }
  return text;
}

bool isProgramFile(const FileEntry* e) {
  if (isDirectory(e)) return false;
  if (e->attributes & ATTR_EXECUTABLE) return true;
  // The last dot decides, so "a.b.exe" counts as a program. A missing name or one without a dot
  // does not.
  const char* dot = e->name ? std::strrchr(e->name, '.') : nullptr;
  if (!dot) return false;
  std::string ext = asciiLower(dot + 1);
  return ext == "exe" || ext == "com" || ext == "cmd" || (ext == "bat" && systemGeneration >= 2);
}

// The order of the tests is the precedence. On a directory the cursor hides the selection, while a
// selected file under the cursor has a colour of its own. The attribute test comes before the
// program test, so a read-only program does not get the program colour.
uint8_t entryColour(const FileNode* node, uint8_t textAttr, bool highlight) {
  const FileEntry* e = node->entry;
  bool selected = node->marks & MARK_SELECTED;
  if (isDirectory(e)) {
    if (highlight) return slotAttr(COLOR_SELECTED_DIR);
    return selected ? slotAttr(COLOR_SELECTED_FILE) : slotAttr(COLOR_DIRECTORY);
  }
  if (selected) return highlight ? slotAttr(COLOR_QUESTION) : slotAttr(COLOR_SELECTED_FILE);
  if (highlight) return slotAttr(COLOR_CURRENT);
  if (e->attributes & (ATTR_HIDDEN | ATTR_SYSTEM | ATTR_READONLY))
    return static_cast<uint8_t>(textAttr ^ 0x08);
  if (isProgramFile(e)) return slotAttr(COLOR_PROGRAM);
  return textAttr;
}

namespace {

std::string cursorMark(const FileNode* node) {
  if (isDirectory(node->entry)) return "+";
  return asciiMode ? "#" : glyph(0x11);
}

// Symbolic links in the long formats: "@" after the name, "!" when the
// target is missing.
std::string linkMark(const FileEntry* e) {
  if (!(e->attributes & ATTR_LINK)) return "";
  return (e->attributes & ATTR_DANGLING) ? "!" : "@";
}

bool inGlobalList(const Panel& panel) {
  return panel.displayFlags & DISPLAY_GLOBAL_LIST;
}

}  // namespace

EntryLine entryLine(const FileNode* node, int x, int width, bool highlight, const Panel& panel, int W,
                    const ListSettings& settings) {
  EntryLine line;
  const int format = static_cast<int>(panel.displayFlags & DISPLAY_FORMAT_MASK);
  line.nameCol = x;
  // Only this format of a global list shows the whole path, without the dot alignment. Cutting
  // takes the end of the path away.
  if (inGlobalList(panel) && format == DISPLAY_LONG_NO_DATE) {
    std::string path = entryFullPath(node);
    line.name = fitCells(panel.caseFlag ? path : asciiUpper(path), width - 1);
  } else {
    // A column ending at the window edge gives up one more cell. With W 40, x 1 and width 39 the
    // name fills columns 1 to 37, which leaves 38 for the mark and 39 for the frame.
    int cells = x + width == W ? width - 2 : width - 1;
    std::string name = alignEntryName(shownName(node->entry->name, panel.caseFlag));
    std::string link = format == DISPLAY_SHORT ? "" : linkMark(node->entry);
    if (!link.empty()) {
      // The mark follows the name and is never cut off.
      name = fitCells(name, cells - 1);
      // For a name of blanks only, find_last_not_of returns npos; adding 1 wraps it to 0 and the
      // whole text is erased.
      name.erase(name.find_last_not_of(' ') + 1);
      name += link;
    }
    line.name = fitCells(name, cells);
  }

  if (format == DISPLAY_LONG) {
    bool wide = panel.layoutKind == PANEL_ONE_LIST && settings.emulation == EMULATION_OWN;
    bool german = settings.dayFirstDates;
    line.detailCol = x + (wide ? 26 : 14);
    std::string detail = sizeField(node) + dateTimeField(node->entry, german) +
                         attributeLetters(node->entry->attributes) + " " + longCompareMark(node->marks);
    // The detail stops just before the mark cell. With x 1 and W 80 the wide form starts at column
    // 27 and takes 51 cells, up to 77; the mark stands at 78.
    line.detail = fitCells(detail, W - (wide ? 29 : 17));
    // The mark cell is written either way: the row the cursor leaves loses it.
    line.markCol = W - 2;
    line.mark = highlight ? cursorMark(node) : " ";
    return line;
  }
  if (format == DISPLAY_LONG_NO_DATE) {
    std::string detail = sizeField(node) + " " + attributeLetters(node->entry->attributes) + " " +
                         noDateCompareMark(node->marks);
    line.detail = detail;
    // Set from the right edge: the detail has 15 characters, so in a window of 40 it covers
    // columns 23 to 37, next to the mark cell.
    line.detailCol = W - static_cast<int>(charCount(detail)) - 2;
    line.markCol = W - 2;
    line.mark = highlight ? cursorMark(node) : " ";
    return line;
  }
  // Short: one mark cell at the end of the column, but not in a column that
  // touches the right frame.
  if (x + width < W - 3) {
    line.markCol = x + width - 1;
    // The cursor mark takes the place of the comparison mark, which returns when the line is drawn
    // without highlight. Where no cell is free, markCol stays 0 and drawEntry writes no mark.
    line.mark = highlight ? cursorMark(node) : shortCompareMark(node->marks);
  }
  return line;
}

void drawEntry(const FileNode* node, int x, int row, int width, uint8_t colour, int highlight,
               const Panel& panel, const ListSettings& settings) {
  if (!node || isPlaceholder(node) || !currentWindow) return;
  Window* w = currentWindow;
  EntryLine line = entryLine(node, x, width, highlight != 0, panel, w->width, settings);
  uint8_t saved = w->textAttr;
  w->textAttr = entryColour(node, colour, highlight != 0);
  beginDeferredRefresh(1);
  putText(line.name, line.nameCol, row, textWidth(line.name) - 1, 0);
  // Must follow the name: where the padded name field reaches under the detail, the later text has
  // to win.
  if (!line.detail.empty()) putText(line.detail, line.detailCol, row, textWidth(line.detail) - 1, 0);
  if (line.markCol > 0) putText(line.mark, line.markCol, row, 0, 0);
  endDeferredRefresh(1);
  w->textAttr = saved;
}

void drawPage(const FileNode* first, int columnStart, int row, int width, int panelX, int W, int H,
              Window* infoWindow, const std::string& mask, const Panel& panel, const ListSettings& settings) {
  (void)panelX;
  (void)mask;
  // A window only a few cells wide (a tiny terminal) has no room for a
  // column; the columns would never advance.
  if (!currentWindow || width < 1) return;
  const uint8_t colour = currentWindow->textAttr;
  beginDeferredRefresh(1);
  // The rows are blanked whole first: an earlier page, format or cursor
  // leaves nothing in the mark cells or beside the last column.
  const int interior = W - 2;
  if (interior > 0)
    for (int r = row; r <= H - 2; ++r)
      putText(std::string(static_cast<size_t>(interior), ' '), 1, r, interior - 1, 0);
  const FileNode* node = first;
  while (node && isPlaceholder(node)) node = node->next;
  int col = columnStart;
  int r = row;
  for (;;) {
    // Only the first column can be too wide here, since the loop ends before a later one would
    // cross W. With W 40, width 13 and start 1, columns stand at 1, 14 and 27.
    int columnWidth = col + width > W ? width - 1 : width;
    for (; r <= H - 2; ++r) {
      // After the last node the remaining rows stay as blanked above.
      if (!node) continue;
      drawEntry(node, col, r, columnWidth, colour, 0, panel, settings);
      do node = node->next;
      while (node && isPlaceholder(node));
    }
    col += width;
    // Only the first column begins at the given row; the following ones begin at row 1.
    r = 1;
    if (col + width > W) break;
  }
  endDeferredRefresh(1);
  if (infoWindow && settings.emulation == EMULATION_OWN && first) {
    Window* saved = currentWindow;
    std::string dir = panel.path;
    // The separator is added only where it is missing: "/tmp" gives "/tmp/name" and "/" gives
    // "/name".
    std::string joined =
        (!dir.empty() && dir.back() == '/') ? dir + first->entry->name : dir + "/" + first->entry->name;
    putLine(infoWindow, joined.c_str(), 0, 1, 1, nullptr);
    selectWindow(saved);
  }
}

}  // namespace kx
