// The key table of the editor's command loop and the handlers that move
// the cursor across lines and work on lines and blocks.
#include <algorithm>
#include <cstdlib>

#include "list/e_line.h"
#include "list/e_list_internal.h"
#include "tui/dialogs.h"
#include "tui/w_edit_text.h"

namespace kx {

// clang-format off
const EditLoop::Command EditLoop::COMMANDS[] = {
    {KEY_ENTER, "new line / next line", &EditLoop::enter},
    {KEY_ESC, "text mode / command mode", &EditLoop::toggleMode},
    {DOWN, "line down", &EditLoop::down},
    {UP, "line up", &EditLoop::up},
    {PGDN, "page down", &EditLoop::pageDown},
    {PGUP, "page up", &EditLoop::pageUp},
    {HOME, "start of the line", &EditLoop::home},
    {END, "end of the line", &EditLoop::end},
    {RIGHT, "scroll right", &EditLoop::right},
    {LEFT, "scroll left", &EditLoop::left},
    {KEY_TAB, "next tab stop", &EditLoop::tab},
    {SHIFT_TAB, "previous tab stop", &EditLoop::shiftTab},
    {CTRL_END, "last line", &EditLoop::lastLine},
    {CTRL_HOME, "start of the file", &EditLoop::firstLine},
    {CTRL_BACKSPACE, "delete the line", &EditLoop::deleteLine},
    {CTRL_S, "search (case)", &EditLoop::searchCaseSensitive},
    {CTRL_I, "search (ignore case)", &EditLoop::searchIgnoringCase},
    {CTRL_F, "search again", &EditLoop::searchAgain},
    {ALT_K, "matching bracket", &EditLoop::bracket},
    {ALT_G, "go to line", &EditLoop::goToLinePrompt},
    {ALT_J, "join lines", &EditLoop::join},
    {ALT_L, "mark the line", &EditLoop::markLine},
    {ALT_U, "clear the block", &EditLoop::unmark},
    {ALT_C, "copy the block", &EditLoop::copyBlock},
    {ALT_M, "move the block", &EditLoop::moveBlock},
    {ALT_D, "delete the block", &EditLoop::deleteBlock},
    {ALT_W, "write the block", &EditLoop::writeBlock},
    {F2, "save", &EditLoop::save},
    {F4, "save and close", &EditLoop::saveAndClose},
    {F3, "close", &EditLoop::close},
    {F7, "rename", &EditLoop::rename},
    {F8, "load a file", &EditLoop::loadFile},
    {F5, "recent files", &EditLoop::loadRecent},
    {ALT_P, "recent files", &EditLoop::loadRecent},
    {EDIT_CMD_KEYWORD_FILE, "keyword file", &EditLoop::loadKeywordFile},
    {F10, "next file", &EditLoop::nextFile},
    {SHIFT_F1 + 9, "previous file", &EditLoop::previousFile},
    {EDIT_CMD_COMMAND_PROCESSOR, "command processor", &EditLoop::commandProcessor},
    {EDIT_CMD_INSERT_SCREEN, "insert the saved screen", &EditLoop::insertBlankedScreen},
    {EDIT_CMD_PRINT_FILE, "print the file", &EditLoop::printFile},
    {EDIT_CMD_PRINT_BLOCK, "print the block", &EditLoop::printBlock},
    {MOUSE_LEFT, "click in the text", &EditLoop::click},
    {MOUSE_RIGHT, "click and mark", &EditLoop::clickAndMark},
    {KEY_NONE, nullptr, nullptr},
};
// clang-format on

int EditLoop::moveLines(int n) {
  int moved = 0;
  EditLine* line = file_->currentLine;
  for (; n > 0 && line->next(); --n, ++moved) line = line->next();
  for (; n < 0 && line->prev(); ++n, --moved) line = line->prev();
  file_->currentLine = line;
  lineNumber_ += moved;
  return moved;
}

// Splits the line only in text mode with insert on; otherwise the cursor just goes to the line
// below, and on the last line nothing happens.
void EditLoop::enter() {
  EditLine* line = file_->currentLine;
  if (textMode_ && insertMode()) {
    const std::string_view text = line->text();
    // On the start line, or with the cursor at or behind the end of the text, the cut lies at the
    // end, so the text stays whole. Elsewhere the display column is turned into a byte offset, as
    // TABs and multibyte characters make the two differ.
    int32_t cut = line->isStartLine() || column_ >= textColumns(text)
                      ? line->length()
                      : static_cast<int32_t>(byteAtColumn(text, column_));
    if (!splitLine(*file_, line, cut)) return;
    file_->modified = true;
  }
  // Read after the split, so this is the line just made, or the old neighbour when nothing was
  // split.
  EditLine* next = line->next();
  if (!next) return;
  // Must come before the current line and row_ change, as it draws the line being left.
  drawCursorLine();
  // The new line takes the indentation of the one left, blanks and TABs
  // (the start line's frame is no indentation).
  const size_t indent = line->text().find_first_not_of(" \t");
  column_ = line->isStartLine() ? 0 : columnOfByte(line->text(), indent);
  file_->currentLine = next;
  ++lineNumber_;
  // A line opened between two marked lines is marked too, so the block has no gap.
  if (!next->marked() && line->marked() && next->next() && next->next()->marked()) next->flags |= LINE_MARKED;
  row_ = std::min(row_ + 1, textRows());
  // Puts a cursor beyond the right edge on the last column: on 80 columns, column 85 gives offset
  // 6 and column 10 gives 0.
  columnOffset_ = std::max(0, column_ - (textWidth() - 1));
  reposition();
  textMode_ = true;
}

void EditLoop::toggleMode() {
  textMode_ = !textMode_;
}

void EditLoop::down() {
  if (moveLines(1) == 0) return;
  // Within the window only the cursor's row changes. On the last row row_ stays while the current
  // line has moved on, so the text shifts by one line and is drawn again.
  if (row_ < textRows()) {
    ++row_;
  } else {
    drawWindow();
  }
}

void EditLoop::up() {
  if (moveLines(-1) == 0) return;
  if (row_ > 1) {
    --row_;
  } else {
    drawWindow();
  }
}

void EditLoop::pageDown() {
  // One line less than a full window, so a line of the old page stays in view: 25 screen rows give
  // 23 text rows and a step of 22.
  moveLines(textRows() - 1);
  reposition();
}

void EditLoop::pageUp() {
  if (moveLines(-(textRows() - 1)) > -(textRows() - 1)) row_ = 1;
  reposition();
}

void EditLoop::home() {
  column_ = 0;
  columnOffset_ = 0;
  drawWindow();
}

void EditLoop::end() {
  column_ = textColumns(file_->currentLine->text());
  // Scrolls only when the end of the text falls on the last screen column or beyond. On 80 columns
  // with offset 0, a text of 100 columns gives offset 21.
  if (column_ - columnOffset_ >= textWidth() - 1) {
    columnOffset_ = column_ - (textWidth() - 1);
    reposition();
    textMode_ = true;
  }
}

void EditLoop::right() {
  reposition(+1);
}

void EditLoop::left() {
  reposition(-1);
}

void EditLoop::tab() {
  // A cursor already on a stop goes on to the next one: if TAB_STOP were 8, column 5 would give 8
  // and column 8 would give 16.
  column_ = (column_ / TAB_STOP) * TAB_STOP + TAB_STOP;
  if (column_ - columnOffset_ >= textWidth() - 1) {
    columnOffset_ = column_ - (textWidth() - 1);
    reposition();
    textMode_ = true;
  }
}

void EditLoop::shiftTab() {
  int t = (column_ / TAB_STOP) * TAB_STOP - TAB_STOP;
  // A target right of the window's first column needs no scrolling. Otherwise the target becomes
  // the first column shown, held at 0 because t is negative before the first stop.
  if (t - columnOffset_ > 0) {
    column_ = t;
    return;
  }
  column_ = std::max(0, t);
  columnOffset_ = column_;
  reposition();
  textMode_ = true;
}

void EditLoop::lastLine() {
  file_->currentLine = file_->lastLine();
  // The start line has number 0, so the number of the last line equals the line count.
  lineNumber_ = file_->lineCount();
  row_ = 1;
  column_ = 0;
  columnOffset_ = 0;
  reposition();
}

void EditLoop::firstLine() {
  file_->currentLine = file_->startLine();
  lineNumber_ = 0;
  row_ = 1;
  column_ = 0;
  columnOffset_ = 0;
  reposition();
}

void EditLoop::deleteLine() {
  EditLine* line = file_->currentLine;
  if (line->isStartLine()) return;
  // Read before the deletion, since the line may be gone afterwards. Deleting the last line leaves
  // the cursor on the one before it, so the number drops by one; elsewhere the following line
  // takes over the number.
  const bool last = line->next() == nullptr;
  deleteCurrentLine(*file_);
  if (last) --lineNumber_;
  reposition();
}

// Zero and numbers beyond the end leave the cursor alone, and a negative number goes to the start
// line.
void EditLoop::goToLine(int64_t n) {
  if (n == 0) return;
  // The cast can cut a large n, but the next test compares the full value: 4294967297 becomes 1
  // here and is still refused.
  EditLine* line = n < 0 ? file_->startLine() : file_->nth(file_->startLine(), static_cast<int32_t>(n));
  if (n > file_->lineCount() || !line) return;
  file_->currentLine = line;
  lineNumber_ = n < 0 ? 0 : static_cast<int32_t>(n);
  reposition();
  textMode_ = true;
}

void EditLoop::goToLinePrompt() {
  std::string typed;
  if (inputBox(typed, "Zeile :", 20, 15, 45, 256) != KEY_ENTER) return;
  // Input without a leading number gives 0 and is dropped by the test below, as are negative
  // numbers.
  long long n = std::strtoll(typed.c_str(), nullptr, 10);
  if (n > 0) goToLine(n);
}

void EditLoop::join() {
  (void)joinWithNext(*file_, io_.dialogs());
  reposition();
}

void EditLoop::markLine() {
  // The kx:: prefix is needed: inside the class the plain name means the method itself. The same
  // holds for the block functions below.
  kx::markLine(files_, *file_, io_.dialogs());
  reposition();
}

void EditLoop::unmark() {
  // The block may belong to another file of the list; the window needs drawing only when it is in
  // the one shown.
  EditFile* holder = files_.blockHolder();
  if (!holder) return;
  clearBlock(*holder);
  if (holder == file_) reposition();
}

void EditLoop::copyBlock() {
  if (!files_.blockHolder()) {
    io_.dialogs().message("Nichts markiert !");
    return;
  }
  (void)kx::copyBlock(files_, *file_, file_->currentLine, io_.dialogs());
  reposition();
}

void EditLoop::moveBlock() {
  if (!files_.blockHolder()) {
    io_.dialogs().message("Nichts markiert !");
    return;
  }
  (void)kx::moveBlock(files_, *file_, file_->currentLine, io_.dialogs());
  // Lines above the cursor may have gone.
  lineNumber_ = file_->indexOf(file_->currentLine);
  reposition();
}

void EditLoop::deleteBlock() {
  EditFile* holder = files_.blockHolder();
  if (!holder) {
    io_.dialogs().message("Nichts markiert !");
    return;
  }
  if (holder != file_) {
    io_.dialogs().message("Block löschen in anderer Datei nicht erlaubt !");
    return;
  }
  kx::deleteBlock(*file_);
  // The deletion can take lines above the cursor or the cursor line itself, so the number is
  // counted anew from the line that is current now.
  lineNumber_ = file_->indexOf(file_->currentLine);
  reposition();
}

void EditLoop::writeBlock() {
  EditFile* holder = files_.blockHolder();
  if (!holder) {
    io_.dialogs().message("Nichts markiert !");
    return;
  }
  (void)io_.writeBlock(holder->block);
}

void EditLoop::click() {
  // Without a click reported by the line editor there is no position to go to, and the key acts as
  // line down.
  if (!clicked_) {
    down();
    return;
  }
  clicked_ = false;
  // Adds the lines really moved, not those asked for: from row 5, a click on row 9 with two lines
  // left below ends on row 7.
  row_ += moveLines(clickRow_ - row_);
  row_ = std::clamp(row_, 1, textRows());
  column_ = columnOffset_ + std::max(0, clickColumn_);
  reposition();
}

void EditLoop::clickAndMark() {
  // Kept beforehand because click() clears clicked_. Without a reported click the line is not
  // marked.
  const bool reported = clicked_;
  click();
  if (reported) markLine();
}

void EditLoop::insertBlankedScreen() {
  std::vector<std::string> rows = io_.blankedScreen();
  // Moves along with the inserted lines, which keeps the rows in order; inserting each one behind
  // the cursor line would reverse them. The cursor line itself stays, so lineNumber_ remains
  // right. A failed insertion ends the loop and the rows before it stay.
  EditLine* after = file_->currentLine;
  for (const std::string& text : rows) {
    EditLine* line = file_->insertLine(after, text);
    if (!line) break;
    after = line;
    file_->modified = true;
  }
  reposition();
}

void EditLoop::commandProcessor() {
  io_.commandProcessor();
  reposition();
}

void EditLoop::printFile() {
  io_.printFile(*file_);
}

void EditLoop::printBlock() {
  // Looks only at the block of the current file, whereas writing takes the block from whichever
  // file of the list holds it.
  if (file_->block.empty()) {
    io_.dialogs().message("Nichts markiert !");
    return;
  }
  io_.printBlock(*file_);
}

}  // namespace kx
