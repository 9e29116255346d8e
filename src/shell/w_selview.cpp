/*
 * Draws the file list and its information area into windows the caller supplies. drawListPage
 * walks the node chain and fills the columns through drawListEntry, which picks colour, name and
 * details by the panel's display format; the same function redraws a single entry with or without
 * the cursor. drawInfoCaptions writes the fixed labels and drawListInfo the figures beside them.
 * The drawing functions select their window and afterwards select the previous one again, so
 * callers keep their current window.
 */
#include "shell/w_selview.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "tui/string.h"
#include "tui/w_rahmen.h"
#include "tui/w_screen.h"

namespace kx {

bool isLongFormat(const Panel& panel) {
  return (panel.displayFlags & DISPLAY_FORMAT_MASK) != DISPLAY_SHORT;
}

namespace {

// The list must be in lower case and end with a null pointer, since only the name's extension is
// converted and the loop has no other end.
bool hasExtension(const std::string& name, const char* const* extensions) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const char* const* e = extensions; *e; ++e)
    if (ext == *e) return true;
  return false;
}

// The first matching case decides: directory, then selection, cursor, attributes and program
// extension. A selected directory under the cursor therefore looks like an unselected one.
uint8_t entryColour(const Window* w, const FileNode* node, bool highlight) {
  const FileEntry* e = node->entry;
  bool selected = node->marks & MARK_SELECTED;
  if (isDirectory(e)) {
    if (highlight) return slotAttr(COLOR_SELECTED_DIR);
    return selected ? slotAttr(COLOR_SELECTED_FILE) : slotAttr(COLOR_DIRECTORY);
  }
  if (selected) return highlight ? slotAttr(COLOR_QUESTION) : slotAttr(COLOR_SELECTED_FILE);
  if (highlight) return slotAttr(COLOR_CURRENT);
  // Flips the intensity bit of the foreground, so such files stand out from either kind of text:
  // 0x17 becomes 0x1F, and 0x1F becomes 0x17.
  if (e->attributes & (ATTR_HIDDEN | ATTR_SYSTEM | ATTR_READONLY)) return uint8_t(w->textAttr ^ 0x08);
  static const char* const programs[] = {"exe", "com", "cmd", "bat", nullptr};
  if (hasExtension(e->name ? e->name : "", programs)) return slotAttr(COLOR_PROGRAM);
  return w->textAttr;
}

std::string shownName(const Panel& panel, const FileNode* node) {
  std::string name = node->entry && node->entry->name ? node->entry->name : "";
  if (!panel.caseFlag)
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

// The comparison mark of the short format.
const char* shortMark(uint32_t marks) {
  if (marks & MARK_OLDER) return "↓";
  if (marks & MARK_NEWER) return "↑";
  if (marks & MARK_NO_COUNTERPART) return "-";
  if (marks & MARK_SMALLER) return "<";
  if (marks & MARK_LARGER) return ">";
  return " ";
}

// Several marks can be set at once and the first test wins, so age goes before size. The texts are
// four characters wide, the empty one too, which keeps the line's length the same.
const char* longMark(uint32_t marks) {
  if (marks & MARK_OLDER) return " ALT";
  if (marks & MARK_NEWER) return " NEU";
  if (marks & MARK_NO_COUNTERPART) return " ---";
  if (marks & MARK_SMALLER) return " <<<";
  if (marks & MARK_LARGER) return " >>>";
  return "    ";
}

// Both forms fill eight columns. A directory shows a number only once its size has been
// determined; a size of nine digits or more makes the text longer.
std::string sizeText(const FileEntry* e, uint32_t marks) {
  char buf[32];
  if (isDirectory(e) && !(marks & MARK_SIZE_KNOWN)) return "   <DIR>";
  std::snprintf(buf, sizeof buf, "%8lld", static_cast<long long>(e->size));
  return buf;
}

std::string attributeLetters(const FileEntry* e) {
  std::string s;
  s += (e->attributes & ATTR_HIDDEN) ? 'H' : '.';
  s += (e->attributes & ATTR_SYSTEM) ? 'S' : '.';
  s += (e->attributes & ATTR_READONLY) ? 'R' : '.';
  s += (e->attributes & ATTR_ARCHIVE) ? 'A' : '.';
  return s;
}

// The attribute is put back because entryColour and the blank lines of drawListPage take the
// window's normal colour from it. The width goes on as cells - 1, so 12 cells pass 11.
void putAt(Window* w, const std::string& text, int col, int row, int cells, uint8_t attr) {
  if (cells <= 0) return;
  uint8_t saved = w->textAttr;
  w->textAttr = attr;
  putTextUnlocked(text, col, row, cells - 1, PUT_PAD, -1);
  w->textAttr = saved;
}

}  // namespace

void drawListEntry(const ListFrame& f, const Panel& panel, const FileNode* node, int x, int row,
                   bool highlight) {
  Window* w = f.window;
  if (!w || !node || isPlaceholder(node)) return;
  Window* previous = currentWindow;
  selectWindow(w);
  uint8_t colour = entryColour(w, node, highlight);
  int cw = f.columnWidth;
  // A column that ends exactly at the window width gives up one more cell: with cw 13 and width
  // 40, the column at 27 gets 11 cells, the one at 14 gets 12.
  int nameCells = (x + cw == f.width) ? cw - 2 : cw - 1;
  std::string name = shownName(panel, node);
  // In this format a global list shows full paths, as its entries can come from different
  // directories; they are not aligned like plain names.
  if (panel.displayFlags & DISPLAY_GLOBAL_LIST &&
      (panel.displayFlags & DISPLAY_FORMAT_MASK) == DISPLAY_LONG_NO_DATE)
    name = entryFullPath(node);
  else
    name = alignFileName(name);
  const char* cursorMark = isDirectory(node->entry) ? "+" : (asciiMode ? "#" : "◄");
  if (!isLongFormat(panel)) {
    putAt(w, name, x, row, nameCells, colour);
    // The cursor mark takes the place of the comparison mark here. Near the right edge both are
    // dropped: with width 80 and cw 13, the column at 53 has its mark at 65, the one at 66 has
    // none.
    if (x + cw < f.width - 3)
      putAt(w, highlight ? cursorMark : shortMark(node->marks), x + cw - 1, row, 1, colour);
  } else {
    std::string detail = sizeText(node->entry, node->marks);
    if ((panel.displayFlags & DISPLAY_FORMAT_MASK) == DISPLAY_LONG) {
      char when[40];
      const FileEntry* e = node->entry;
      std::snprintf(when, sizeof when, " %02d.%02d.%02d %02d:%02d ", entryDay(e->date), entryMonth(e->date),
                    entryYear(e->date) % 100, entryHour(e->time), entryMinute(e->time));
      detail += when + attributeLetters(e) + " " + longMark(node->marks);
      // With x at 1 the details end just before the cursor mark's column: at width 40 they start
      // at 15 and take 23 cells, up to 37, and the mark stands at 38.
      int at = x + (f.ownOneList ? 26 : 14);
      putAt(w, name, x, row, at - x, colour);
      putAt(w, detail, at, row, f.width - (f.ownOneList ? 29 : 17), colour);
    } else {
      detail += " " + attributeLetters(node->entry) + " " + shortMark(node->marks);
      int at = f.width - int(detail.size()) - 2;
      putAt(w, name, x, row, at - x, colour);
      putAt(w, detail, at, row, int(detail.size()), colour);
    }
    if (highlight) putAt(w, cursorMark, f.width - 2, row, 1, colour);
  }
  refreshWindow(w);
  if (previous) selectWindow(previous);
}

void drawListPage(const ListFrame& f, const Panel& panel, const FileNode* first) {
  Window* w = f.window;
  if (!w) return;
  Window* previous = currentWindow;
  // Must stay paired with endDeferredRefresh below: drawListEntry refreshes the window for each
  // entry, and the whole page is drawn between the two calls.
  beginDeferredRefresh(1);
  selectWindow(w);
  int rows = f.height - 2;
  int cw = f.columnWidth;
  bool longFormat = isLongFormat(panel);
  const FileNode* node = first;
  // The first column is drawn even if it is wider than the window; further ones must fit. Width 40
  // and cw 13 give starts 1, 14 and 27. A long format has one column.
  for (int start = 1; start == 1 || (!longFormat && start + cw <= f.width); start += cw) {
    for (int row = 1; row <= rows; ++row) {
      while (node && isPlaceholder(node)) node = node->next;
      if (node) {
        drawListEntry(f, panel, node, start, row, false);
        node = node->next;
      } else {
        // Once the chain has ended, the remaining rows are blanked so that entries of an earlier
        // page do not stay visible.
        putAt(w, "", start, row, longFormat ? f.width - 3 : cw - 1, w->textAttr);
      }
    }
    if (longFormat) break;
  }
  refreshWindow(w);
  endDeferredRefresh(1);
  if (previous) selectWindow(previous);
}

namespace {
std::string decimal(int64_t v) {
  return std::to_string(v);
}
}  // namespace

void drawListInfo(Window* window, InfoKind kind, const Panel& panel, const FileNode* cursor, int nesting) {
  if (!window) return;
  Window* previous = currentWindow;
  selectWindow(window);
  // Without a cursor, or on a placeholder, the size shown is 0.
  int64_t cursorSize = cursor && cursor->entry && !isPlaceholder(cursor) ? cursor->entry->size : 0;
  uint64_t freeBytes = panel.drive.freeBytes();
  char buf[64];
  auto put = [&](const std::string& text, int col, int row, int cells) {
    putAt(window, text, col, row, cells, window->textAttr);
  };
  auto fmt = [&](const char* f, const std::string& s) {
    std::snprintf(buf, sizeof buf, f, s.c_str());
    return std::string(buf);
  };
  std::snprintf(buf, sizeof buf, "[%d]", nesting);
  std::string depth = buf;
  if (kind == InfoKind::Column) {
    // Padding to the full field width on the left lets a short number overwrite a longer one from
    // before.
    put(fmt("%12s", formatSize(uint64_t(panel.entryCount), 12)), 1, 2, 12);
    put(fmt("%12s", formatSize(uint64_t(panel.totalSize), 12)), 1, 5, 12);
    put(fmt("%12s", decimal(panel.selectedCount)), 1, 8, 12);
    put(fmt("%12s", formatSize(uint64_t(panel.selectedSize), 12)), 1, 11, 12);
    put(fmt("%12s", formatSize(uint64_t(cursorSize), 12)), 1, 14, 12);
    put(fmt("%12s", formatSize(freeBytes, 12)), 1, 17, 12);
  } else {
    // The figures take three rows from here, so a height of 25 uses rows 21 to 23. The columns
    // have to fit the captions that infoCaptions places for the same kind and height.
    int r = window->height - 4;
    bool tree = kind == InfoKind::TreeRows;
    int a = tree ? 14 : 9, b = tree ? 34 : 28;
    put(fmt("%10s", decimal(panel.entryCount)), a, r, 10);
    put(fmt(tree ? "%12s" : "%10s", formatSize(uint64_t(panel.totalSize), tree ? 12 : 10)), b, r,
        tree ? 12 : 10);
    put(fmt("%10s", decimal(panel.selectedCount)), a, r + 1, 10);
    put(fmt(tree ? "%12s" : "%10s", formatSize(uint64_t(panel.selectedSize), tree ? 12 : 10)), b, r + 1,
        tree ? 12 : 10);
    put(fmt("%10s", formatSize(uint64_t(cursorSize), 10)), a, r + 2, 10);
    put(fmt(tree ? "%12s" : "%10s", formatSize(freeBytes, tree ? 12 : 10)), b, r + 2, tree ? 12 : 10);
  }
  refreshWindow(window);
  if (previous) selectWindow(previous);
}

// Writes only labels and separators, so it is needed when the window is new or has been cleared,
// not for changed figures.
void drawInfoCaptions(Window* window, InfoKind kind) {
  if (!window) return;
  Window* previous = currentWindow;
  selectWindow(window);
  InfoCaptions c = infoCaptions(kind, window->height);
  for (int row : c.separatorRows) drawSeparator(window, 1, row);
  for (const Caption& caption : c.captions)
    putTextUnlocked(caption.text, caption.col, caption.row, int(caption.text.size()), 0, -1);
  refreshWindow(window);
  if (previous) selectWindow(previous);
}

}  // namespace kx
