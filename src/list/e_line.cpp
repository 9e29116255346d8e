/*
 * Joins, cuts and deletes lines through EditFile, and converts between byte offsets and screen
 * columns. The editing functions leave the text to replaceText, insertLine and deleteLine, and
 * look after the line ends, the cursor line and the modified flag themselves. The column functions
 * read just the text handed in.
 */
#include "list/e_line.h"

#include <string>

#include "list/e_kett.h"
#include "tui/dialogs.h"

namespace kx {

int joinWithNext(EditFile& file, Dialogs& dialogs) {
  EditLine* line = file.currentLine;
  if (!line || line->isStartLine() || !line->next()) return 0;
  EditLine* next = line->next();
  std::string joined;
  joined.reserve(static_cast<size_t>(line->length()) + static_cast<size_t>(next->length()));
  joined.append(line->text());
  joined.append(next->text());
  LineEnd end = next->end;
  // Comes before next is deleted, so on failure both lines are still there and nothing has to be
  // undone.
  if (file.replaceText(line, joined) != 0) {
    dialogs.message("Join Fehler");
    return 1;
  }
  // The joined line ends as the second half did.
  line->end = end;
  file.deleteLine(next);
  file.modified = true;
  return 0;
}

namespace {

// A line put between two marked lines belongs to the block.
void markBetween(EditLine* added) {
  if (added->prev()->marked() && added->next() && added->next()->marked()) added->flags |= LINE_MARKED;
}

}  // namespace

EditLine* splitLine(EditFile& file, EditLine* line, int32_t offset) {
  if (!line) return nullptr;
  if (line->isStartLine() || offset < 0 || offset >= line->length()) {
    EditLine* added = file.insertLine(line, {});
    if (!added) return nullptr;
    markBetween(added);
    file.modified = true;
    return added;
  }
  std::string tail(line->text().substr(static_cast<size_t>(offset)));
  std::string head(line->text().substr(0, static_cast<size_t>(offset)));
  LineEnd end = line->end;
  // The tail gets its own line before the head is cut, so the text is never missing from the file;
  // if the cut then fails, dropping the added line is enough to undo the split.
  EditLine* added = file.insertLine(line, tail);
  if (!added) return nullptr;
  if (file.replaceText(line, head) != 0) {
    file.deleteLine(added);
    line->end = end;
    return nullptr;
  }
  // The first half takes the usual end; the second keeps the line's own.
  line->end = end == LineEnd::None ? file.usualEnd : end;
  added->end = end;
  markBetween(added);
  file.modified = true;
  return added;
}

void deleteCurrentLine(EditFile& file) {
  EditLine* line = file.currentLine;
  if (!line || line->isStartLine()) return;
  // Moved off the line before it is deleted, so currentLine does not point at a removed line.
  file.currentLine = line->next() ? line->next() : line->prev();
  file.deleteLine(line);
  file.modified = true;
}

int32_t leadingBlanks(std::string_view text) {
  int32_t n = 0;
  while (n < static_cast<int32_t>(text.size()) && text[static_cast<size_t>(n)] == ' ') ++n;
  return n;
}

// With "a", TAB, "b", offset 2 gives column 8 and offset 5 gives 9 + 2 = 11, as bytes past the end
// count one column each.
int32_t columnOfOffset(std::string_view text, int32_t offset) {
  int32_t column = 0;
  int32_t end = offset < static_cast<int32_t>(text.size()) ? offset : static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < end; ++i) {
    if (text[static_cast<size_t>(i)] == '\t')
      column = (column / TAB_WIDTH + 1) * TAB_WIDTH;
    else
      ++column;
  }
  if (offset > end) column += offset - end;
  return column;
}

// In "a", TAB, "b", column 5 lies before the TAB's stop at 8 and gives offset 1; column 11 gives 3
// + (11 - 9) = 5.
int32_t offsetOfColumn(std::string_view text, int32_t column) {
  int32_t at = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    int32_t next = text[i] == '\t' ? (at / TAB_WIDTH + 1) * TAB_WIDTH : at + 1;
    if (column < next) return static_cast<int32_t>(i);
    at = next;
  }
  return static_cast<int32_t>(text.size()) + (column - at);
}

int32_t displayWidth(std::string_view text) {
  return columnOfOffset(text, static_cast<int32_t>(text.size()));
}

}  // namespace kx
