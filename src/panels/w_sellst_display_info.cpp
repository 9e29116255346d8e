// The information area of a panel and the list file (ALT_Y).
#include <cstdio>

#include "config/w_setup.h"
#include "panels/w_sellst_display.h"
#include "platform/drives.h"
#include "platform/fs.h"
#include "platform/unicode.h"
#include "tui/w_allg.h"
#include "tui/w_edit.h"
#include "tui/w_inter.h"
#include "tui/w_screen.h"

namespace kx {

namespace {

// Writes a panel's counters into an information window and builds the text of its list for a file.
// drawInfo chooses one of three arrangements from the layout, the emulation and the global-list
// flag. It draws through currentWindow, so it selects the target window first and the earlier one
// again at the end. writeList asks for a file name and stores what listFileText returns, which
// walks the chain from the given node and follows the panel's display format with the field
// functions of the screen lines.
std::string number(int64_t value, int width) {
  // A negative value counts as 0; converted directly it would wrap to a huge number.
  uint64_t v = value < 0 ? 0 : static_cast<uint64_t>(value);
  char text[64];
  std::snprintf(text, sizeof text, "%*s", width, formatSize(v, width).c_str());
  return text;
}

void at(int col, int row, const std::string& text) {
  putText(text, col, row, textWidth(text) - 1, 0);
}

// Without a cursor, on a placeholder or without an entry the size is 0, so the counter is still
// written and replaces the earlier one.
int64_t cursorSize(const FileNode* cursor) {
  return cursor && !isPlaceholder(cursor) && cursor->entry ? cursor->entry->size : 0;
}

// The result is exactly 11 bytes, so a short label wipes a longer earlier one: "DATA" gets 7
// blanks. The cut comes first and keeps the subtraction from going below zero.
std::string label11(const Panel& panel) {
  std::string label = panel.volumeLabel.substr(0, 11);
  return label + std::string(11 - label.size(), ' ');
}

}  // namespace

void drawInfo(Window* window, const FileNode* cursor, const Panel& panel, const ListSettings& settings,
              int nesting) {
  if (!window) return;
  Window* saved = currentWindow;
  selectWindow(window);
  beginDeferredRefresh(1);
  const int64_t freeBytes = static_cast<int64_t>(panel.drive.freeBytes());
  char nest[16];
  std::snprintf(nest, sizeof nest, "[%d]", nesting);
  bool global = panel.displayFlags & DISPLAY_GLOBAL_LIST;
  const int emulation = settings.emulation;
  // The counters of the column go where the layout has an information
  // window: layout 0 (not in emulation 1), a global list, and emulation 2's
  // tree layouts; its two lists have their counters inside the panels.
  bool column = global || (emulation == EMULATION_XTREE && panel.layoutKind != PANEL_ONE_OF_TWO) ||
                (panel.layoutKind == PANEL_ONE_LIST && emulation != EMULATION_COMMANDER);
  if (column) {
    static const char* const captions[] = {"  DATEIEN",   "GESAMTGRÖSSE", " SELEKTIERT",
                                           " SEL-GRÖSSE", " DATEIGRÖSSE", " FREI AUF LW"};
    // The order must match captions, as one index serves both tables.
    const int64_t values[] = {panel.entryCount,   panel.totalSize,    panel.selectedCount,
                              panel.selectedSize, cursorSize(cursor), freeBytes};
    // Each pair takes three rows, the third left free: captions stand at rows 1, 4 up to 16 and
    // values at 2, 5 up to 17. Label and nesting follow at 18 and 19.
    for (int i = 0; i < 6; ++i) {
      at(1, 1 + 3 * i, captions[i]);
      at(1, 2 + 3 * i, number(values[i], 12));
    }
    at(1, 18, label11(panel));
    at(1, 19, nest);
  } else if (panel.layoutKind == PANEL_LIST_AND_TREE || panel.layoutKind == PANEL_TREE_FILES) {
    // Three rows of counters and the bottom frame line: in a window of height 25 they are rows 21
    // to 23 and 24.
    int r = window->height - 4;
    std::string bar;
    appendUtf8(bar, cp850ToUnicode(0xB3));
    at(1, r, "DATEIEN    :");
    at(23, r, bar + " G-GRÖSSE :");
    at(1, r + 1, "SELEKTIERT :");
    at(23, r + 1, bar + " S-GRÖSSE :");
    at(1, r + 2, "D-GRÖSSE   :");
    at(23, r + 2, bar + " FREI     :");
    at(25, r + 3, "LABEL :");
    at(14, r, number(panel.entryCount, 10));
    at(34, r, number(panel.totalSize, 12));
    at(14, r + 1, number(panel.selectedCount, 10));
    at(34, r + 1, number(panel.selectedSize, 12));
    at(14, r + 2, number(cursorSize(cursor), 10));
    at(34, r + 2, number(freeBytes, 12));
    // The label goes after its caption rather than over it. It stands in
    // the bottom frame line: a drive without a label leaves the frame whole.
    if (!panel.volumeLabel.empty()) at(33, r + 3, label11(panel));
    at(1, r + 3, nest);
  } else {
    int r = window->height - 4;
    at(1, r, "GES-AZ:");
    at(20, r, "GES-GR:");
    at(1, r + 1, "SEL-AZ:");
    at(20, r + 1, "SEL-GR:");
    at(1, r + 2, "DAT-GR:");
    at(20, r + 2, "FREI  :");
    // Ten cells from column 9 end at 18, before the captions at 20; the right-hand values cover 28
    // to 37.
    at(9, r, number(panel.entryCount, 10));
    at(28, r, number(panel.totalSize, 10));
    at(9, r + 1, number(panel.selectedCount, 10));
    at(28, r + 1, number(panel.selectedSize, 10));
    at(9, r + 2, number(cursorSize(cursor), 10));
    at(28, r + 2, number(freeBytes, 10));
    if (!panel.volumeLabel.empty()) at(20, r + 3, label11(panel));
    at(1, r + 3, nest);
  }
  endDeferredRefresh(1);
  selectWindow(saved);
}

std::string listFileText(const FileNode* first, const Panel& panel, const ListSettings& settings) {
  const int format = static_cast<int>(panel.displayFlags & DISPLAY_FORMAT_MASK);
  const bool global = panel.displayFlags & DISPLAY_GLOBAL_LIST;
  const bool german = settings.dayFirstDates;
  const bool layout0 = panel.layoutKind == PANEL_ONE_LIST;
  std::string out;
  char buf[1200];
  // Each line begins with its line break, so the text starts with one and ends without.
  for (const FileNode* n = first; n; n = n->next) {
    if (isPlaceholder(n)) continue;
    const FileEntry* e = n->entry;
    if (global && format == DISPLAY_LONG_NO_DATE) {
      std::string path = entryFullPath(n);
      // The width is only a minimum: a longer path pushes the details to the right. Only the size
      // of buf cuts it.
      std::snprintf(buf, sizeof buf, "\n%-25s", shownName(path.c_str(), panel.caseFlag).c_str());
    } else {
      std::snprintf(buf, sizeof buf, "\n%-15s", shownName(e->name, panel.caseFlag).c_str());
    }
    out += buf;
    std::string detail;
    if (format == DISPLAY_LONG) {
      // Both date forms below have equal lengths, 19 characters in layout 0 and 16 in the others,
      // so the attributes line up in either setting.
      int yy = entryYear(e->date) % 100, hour = entryHour(e->time), minute = entryMinute(e->time);
      char date[64];
      if (german) {
        std::snprintf(date, sizeof date,
                      layout0 ? "  %02d.%02d.%02d  %02d:%02d  " : " %02d.%02d.%02d %02d:%02d ",
                      entryDay(e->date), entryMonth(e->date), yy, hour, minute);
      } else {
        bool pm = hour >= 13;
        std::snprintf(
            date, sizeof date, layout0 ? "  %02d-%02d-%02d  %02d:%02d%c " : " %02d-%02d-%02d %02d:%02d%c",
            entryMonth(e->date), entryDay(e->date), yy, pm ? hour - 12 : hour, minute, pm ? 'p' : 'a');
      }
      detail = sizeField(n) + date + attributeLetters(e->attributes) + " " + longCompareMark(n->marks);
    } else if (format == DISPLAY_LONG_NO_DATE) {
      // This format and the short one use the plain letters of listFileCompareMark, where the
      // screen shows glyphs; the long format keeps the same mark texts as the screen.
      detail = sizeField(n) + " " + attributeLetters(e->attributes) + " " + listFileCompareMark(n->marks);
    } else {
      detail = listFileCompareMark(n->marks);
    }
    out += "  " + detail;
  }
  return out;
}

void writeList(const FileNode* first, const Panel& panel, const std::string& defaultName,
               const ListSettings& settings) {
  // A panel without a path falls back to the current directory. If no drive is found, the preset
  // starts at "/".
  const DriveMapping* drive = findDrive(driveOfPath(panel.path.empty() ? currentDirectory() : panel.path));
  std::string root = drive ? drive->root : "/";
  if (root.empty() || root.back() != '/') root += '/';
  std::string name = root + defaultName;
  // The box edits name in place. Leaving it with any key but Enter writes nothing, and the list
  // text is not even built.
  if (inputBox(name, " Dateiname : ", 20, 15, 45, 256) != KEY_ENTER) return;
  if (writeFileAtomically(name, listFileText(first, panel, settings)) != 0)
    showMessage("Datei %s kann nicht geöffnet werden\n", name.c_str());
}

}  // namespace kx
