// Drawing the editor: the text window from its top line, each row cut to
// the window from the column offset with TABs standing as stops of 8, the
// marked lines and the keyword colours, and the status row.
#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "list/e_list_internal.h"
#include "platform/unicode.h"
#include "tui/w_edit_text.h"

namespace kx {

namespace {

// Writes runs of cells of one attribute into the current window's row.
class RowWriter {
 public:
  RowWriter(int row, int width) : row_(row), width_(width) {}
  ~RowWriter() { flush(); }
  // A copy would hold the same pending run and write it a second time when destroyed.
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;

  int used() const { return used_; }
  bool full() const { return used_ >= width_; }
  // Collects glyphs while the attribute stays the same; a change flushes the run and starts the
  // next at the current cell. Cells beyond the width are cut off, so used_ never exceeds width_.
  void put(std::string_view glyph, int cells, uint8_t attr) {
    if (used_ + cells > width_) cells = width_ - used_;
    if (cells <= 0) return;
    if (attr != attr_ || run_.empty()) {
      flush();
      attr_ = attr;
      start_ = used_;
    }
    run_ += glyph;
    runCells_ += cells;
    used_ += cells;
  }
  void blanks(int cells, uint8_t attr) {
    for (int i = 0; i < cells && !full(); ++i) put(" ", 1, attr);
  }

 private:
  // Draws into whatever window is current, so the caller selects it first and keeps it selected
  // until the writer is destroyed, which writes the last run.
  void flush() {
    if (run_.empty()) return;
    Window* w = currentWindow;
    uint8_t saved = w->textAttr;
    w->textAttr = attr_;
    // Columns start at 1 while start_ counts from 0, and the width passed is one less than the
    // cells covered.
    putText(run_, start_ + 1, row_, runCells_ - 1, PUT_PAD);
    w->textAttr = saved;
    run_.clear();
    runCells_ = 0;
  }

  int row_;
  int width_;
  int used_ = 0;
  int start_ = 0;
  int runCells_ = 0;
  uint8_t attr_ = 0;
  std::string run_;
};

// The scroll symbols at the end of the status row (▲ ▼ ▀ ▄).
std::string scrollSymbols() {
  std::string out;
  for (uint8_t b : {0x1E, 0x1F, 0xDF, 0xDC}) appendUtf8(out, cp850ToUnicode(b));
  return out;
}

}  // namespace

// The top line is not stored but found by walking back row_ - 1 lines from the cursor line, so
// row_ and currentLine must agree before anything is drawn.
EditLine* EditLoop::topLine() const {
  EditLine* line = file_->currentLine;
  for (int i = 1; i < row_ && line->prev(); ++i) line = line->prev();
  return line;
}

void EditLoop::drawRow(int row, const EditLine* line, std::string_view text) {
  const uint8_t base = textWindow_->textAttr;
  const int width = textWidth();
  RowWriter out(row, width);
  if (!line) {
    out.blanks(width, base);
    return;
  }
  std::vector<uint8_t> attrs;
  if (line->marked()) {
    attrs.assign(text.size(), slotAttr(COLOR_CURRENT));
  } else {
    io_.colourLine(line, text, base, search_, attrs);
    // Bytes that colourLine left without an attribute get the plain one, so the lookup by byte
    // below stays in range.
    attrs.resize(text.size(), base);
  }
  // The rest of a marked row is filled in the mark's colour up to the window's edge.
  const uint8_t tail = line->marked() ? slotAttr(COLOR_CURRENT) : base;
  int column = 0;
  for (size_t pos = 0; pos < text.size() && !out.full();) {
    size_t unit = pos;
    char32_t ch = decodeUtf8(text, pos);
    int cells = textUnitCells(ch, column);
    int end = column + cells;
    int from = column;
    column = end;
    // Columns are counted from the line's start even for hidden characters, since TAB stops depend
    // on them. With columnOffset_ 4, a TAB from column 1 to 8 leaves 8 - 4 = 4 blanks.
    if (end <= columnOffset_) continue;
    uint8_t attr = attrs[unit];
    if (ch == U'\t' || from < columnOffset_) {
      // A TAB, or a character cut by the left edge, shows as blanks.
      out.blanks(end - std::max(from, columnOffset_), attr);
      continue;
    }
    out.put(text.substr(unit, pos - unit), cells, attr);
  }
  out.blanks(width - out.used(), tail);
}

void EditLoop::drawWindow() {
  Window* saved = currentWindow;
  selectWindow(textWindow_.get());
  beginDeferredRefresh(1);
  io_.startRows();
  const EditLine* line = topLine();
  for (int r = 1; r <= textRows(); ++r) {
    std::string_view text;
    // While the cursor line is being edited its stored text is out of date, so the line editor's
    // copy is shown instead.
    if (line) text = line == file_->currentLine && liveText_ ? std::string_view(*liveText_) : line->text();
    drawRow(r, line, text);
    if (line) line = line->next();
  }
  if (endDeferredRefresh(1) == 0) refreshWindow(textWindow_.get());
  if (saved) selectWindow(saved);
}

// Redraws one row without looking at the others; onLineEditor calls drawWindow instead when the
// line holds a comment mark.
void EditLoop::drawCursorLine() {
  Window* saved = currentWindow;
  selectWindow(textWindow_.get());
  const EditLine* line = file_->currentLine;
  // Typing on the start line changes nothing: it is drawn as it is.
  std::string_view text = liveText_ && !line->isStartLine() ? std::string_view(*liveText_) : line->text();
  beginDeferredRefresh(1);
  io_.startRows();
  drawRow(row_, line, text);
  if (endDeferredRefresh(1) == 0) refreshWindow(textWindow_.get());
  if (saved) selectWindow(saved);
}

void EditLoop::drawPosition() {
  Window* saved = currentWindow;
  selectWindow(statusRow_.get());
  char status[96];
  std::snprintf(status, sizeof status, "Zeile %-5" PRId32 " Spalte %-3d  %s", lineNumber_, column_ + 1,
                insertMode() ? "EINFÜGEN" : "ERSETZEN");
  // On 80 columns the position takes columns 45 to 76 and the four scroll symbols 77 to 80.
  int at = std::max(1, screenCols - 35);
  putText(status, at, 1, 31, PUT_PAD);
  putText(scrollSymbols(), std::max(1, screenCols - 3), 1, 3, 0);
  if (saved) selectWindow(saved);
}

void EditLoop::drawStatus() {
  Window* saved = currentWindow;
  selectWindow(statusRow_.get());
  std::string path = file_->name;
  // A long path loses its beginning, as the file name stands at the end; "~" marks the cut.
  if (charCount(path) > 40) path = "~" + path.substr(byteOffsetOfChar(path, charCount(path) - 39));
  int last = std::max(0, std::min(39, screenCols - 37));
  putText(path, 1, 1, std::max(last, screenCols - 37), PUT_PAD);
  if (saved) selectWindow(saved);
  drawPosition();
}

// Moves no rows itself: the top line follows from currentLine and row_, so these have to be set
// before the call.
void EditLoop::scrollWindowUp() {
  drawWindow();
}

void EditLoop::scrollWindowDown() {
  drawWindow();
}

// Once the cursor is at or beyond either edge, the offset is chosen to put it in the last cell, or
// as near as offset 0 allows. With width 80, column 100 gives offset 21, and going back to column
// 21 gives offset 0.
void EditLoop::bringColumnIntoView() {
  const int width = textWidth();
  if (column_ - columnOffset_ <= 0 || column_ - columnOffset_ >= width - 1)
    columnOffset_ = std::max(0, column_ - (width - 1));
}

// Shifts the view sideways by delta, stopping at column 0, and lowers row_ when too few lines
// stand above the cursor. On the second text line with row_ 5, only the first line and the start
// line precede it, so row_ becomes 3.
void EditLoop::reposition(int delta) {
  int offset = columnOffset_ + delta;
  columnOffset_ = std::max(0, offset);
  int steps = 0;
  for (EditLine* line = file_->currentLine; steps < row_ - 1 && line->prev(); line = line->prev()) ++steps;
  row_ = std::min(steps + 1, textRows());
  drawWindow();
}

}  // namespace kx
