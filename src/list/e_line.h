// Operations on single lines of the editor's text: joining with the next
// line, cutting a line in two, deleting the cursor line, and the columns a
// line takes on screen with its TABs standing as stops of 8.
#pragma once

#include <cstdint>
#include <string_view>

namespace kx {

class Dialogs;
class EditFile;
class EditLine;

inline constexpr int TAB_WIDTH = 8;

// Joins the current line of file with the next one (no blank between).
// Nothing (0) when there is no next line or the cursor is on the start line;
// 1 with "Join Fehler" when memory ran out (nothing changes). The block is
// kept as for deleting the next line; the file is modified.
int joinWithNext(EditFile& file, Dialogs& dialogs);

// Cuts line at byte offset: the text from there on becomes a new line after
// it. On the start line, or at or past the end, an empty line is inserted
// after it instead. The new line, or null when memory ran out (nothing
// changes). The file is modified.
EditLine* splitLine(EditFile& file, EditLine* line, int32_t offset);

// Deletes the current line unless it is the start line: the block is kept
// consistent, the next line (for the last line the previous one) becomes the
// current line, the file is modified.
void deleteCurrentLine(EditFile& file);

// The blanks a text starts with.
int32_t leadingBlanks(std::string_view text);

// The screen column at which byte offset of text starts (TABs advance to the
// next multiple of 8).
int32_t columnOfOffset(std::string_view text, int32_t offset);
// The byte offset whose cell covers screen column (a column inside a TAB's
// stretch gives the TAB); past the end, the length plus the columns beyond.
int32_t offsetOfColumn(std::string_view text, int32_t column);
// The columns text takes on screen.
int32_t displayWidth(std::string_view text);

}  // namespace kx
