// Reading back what the emulated terminal shows: cells, rows, colours, the
// cursor, and a readable dump for failure messages.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "harness/terminal.h"

namespace kx::test {
namespace {

// libvterm marks the right half of a wide character with this value.
constexpr uint32_t kWideRightHalf = static_cast<uint32_t>(-1);

// The lead byte carries the top bits and each further byte six more: U+20AC takes the three-byte
// branch and becomes E2 82 AC.
void appendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Reads the rgb member of the colour union, so both colours must have been converted to RGB
// before.
bool sameRgb(const VTermColor& a, const VTermColor& b) {
  return a.rgb.red == b.rgb.red && a.rgb.green == b.rgb.green && a.rgb.blue == b.rgb.blue;
}

// The 16-colour index of a cell colour: indexed colours as they are, RGB
// colours (and indices past 15) by their match in the first 16 palette
// entries, -1 when none matches.
int paletteIndex(VTermScreen* screen, VTermState* state, VTermColor color) {
  if (VTERM_COLOR_IS_INDEXED(&color) && color.indexed.idx < 16) return color.indexed.idx;
  // The conversion overwrites its argument, which is why color is taken by value. Palette entries
  // are converted as well, so that RGB is compared with RGB; of equal entries the lowest index is
  // returned.
  vterm_screen_convert_color_to_rgb(screen, &color);
  for (int i = 0; i < 16; ++i) {
    VTermColor entry;
    vterm_state_get_palette_color(state, i, &entry);
    vterm_screen_convert_color_to_rgb(screen, &entry);
    if (sameRgb(entry, color)) return i;
  }
  return -1;
}

// "\x1b[0m\r" becomes "\e[0m\x0d". The unsigned loop variable keeps UTF-8 bytes from 0x80 up from
// looking negative and being escaped as control characters.
std::string escaped(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      out += "\\e";
    } else if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

// A position outside the screen gives a default ScreenCell. Its text is empty, not a blank, so it
// adds nothing to a text put together from cells.
ScreenCell Terminal::cell(int col, int row) const {
  ScreenCell result;
  VTermScreenCell vc;
  if (col < 0 || row < 0 || col >= cols_ || row >= rows_ ||
      !vterm_screen_get_cell(screen_, VTermPos{row, col}, &vc))
    return result;
  // The empty text makes a wide character appear once when the cells of a row are joined.
  if (vc.chars[0] == kWideRightHalf) {
    result.text.clear();
    result.ch = 0;
  } else if (vc.chars[0] == 0) {
    result.text = " ";
    result.ch = U' ';
  } else {
    result.ch = vc.chars[0];
    // A cell can hold a base character with combining ones after it; a 0 ends the list unless it
    // is full.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && vc.chars[i]; ++i) appendUtf8(result.text, vc.chars[i]);
  }
  result.width = vc.width;
  VTermState* state = vterm_obtain_state(vt_);
  result.defaultFg = VTERM_COLOR_IS_DEFAULT_FG(&vc.fg);
  result.defaultBg = VTERM_COLOR_IS_DEFAULT_BG(&vc.bg);
  // The default flag is tested first, because the default colour's RGB value need not match one of
  // the 16 entries and would then give -1.
  result.fg = result.defaultFg ? 7 : paletteIndex(screen_, state, vc.fg);
  result.bg = result.defaultBg ? 0 : paletteIndex(screen_, state, vc.bg);
  result.bold = vc.attrs.bold;
  result.underline = vc.attrs.underline != VTERM_UNDERLINE_OFF;
  result.blink = vc.attrs.blink;
  result.reverse = vc.attrs.reverse;
  return result;
}

// count is in cells, not bytes, and cells past the right edge are left out.
std::string Terminal::text(int col, int row, int count) const {
  std::string out;
  for (int c = col; c < col + count && c < cols_; ++c) out += cell(c, row).text;
  return out;
}

std::string Terminal::rowText(int row) const {
  std::string out = text(0, row, cols_);
  // In a blank row nothing is found, and npos + 1 wraps to 0, so the whole text is erased.
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

// Rows are searched one by one and without their trailing blanks: text that runs over a row's end
// does not match, nor do blanks at the end of needle that only the trimmed part would supply.
bool Terminal::contains(std::string_view needle) const {
  for (int row = 0; row < rows_; ++row) {
    if (rowText(row).find(needle) != std::string::npos) return true;
  }
  return false;
}

bool Terminal::find(std::string_view needle, int& col, int& row) const {
  for (int r = 0; r < rows_; ++r) {
    // The row's text, and the byte at which each cell's text begins.
    std::string line;
    // Needed because bytes and columns differ. With a wide character of three bytes followed by
    // "x", the cells start at 0, 3 and 3; "x" is found at byte 3, upper_bound points past both
    // threes to index 3, and the column is 2.
    std::vector<size_t> cellStart;
    for (int c = 0; c < cols_; ++c) {
      cellStart.push_back(line.size());
      line += cell(c, r).text;
    }
    size_t at = line.find(needle);
    if (at == std::string::npos) continue;
    row = r;
    // The last cell starting at or before the match (the right half of a
    // wide character starts where the next cell does).
    col = static_cast<int>(std::upper_bound(cellStart.begin(), cellStart.end(), at) - cellStart.begin()) - 1;
    return true;
  }
  // col and row are left as they were when nothing is found.
  return false;
}

std::string Terminal::screenText() const {
  std::string out;
  for (int row = 0; row < rows_; ++row) out += rowText(row) + "\n";
  return out;
}

int Terminal::cursorCol() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col;
}

int Terminal::cursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row;
}

std::string Terminal::dump() const {
  std::string out = "--- screen " + std::to_string(cols_) + "x" + std::to_string(rows_) + ", cursor (" +
                    std::to_string(cursorCol()) + "," + std::to_string(cursorRow()) + ") " +
                    (cursorVisible_ ? "visible" : "hidden") + ", " + (altScreen_ ? "alternate" : "normal") +
                    " screen, mouse mode " + std::to_string(mouseMode_) + ", program ";
  if (pid_ <= 0) {
    out += "not started";
  } else if (!reaped_) {
    out += "running";
  } else {
    // The raw wait status is decoded here again, so a dump can name the program's end even when
    // waitExit was not the caller.
    ExitStatus status;
    status.exited = WIFEXITED(waitStatus_);
    status.code = status.exited ? WEXITSTATUS(waitStatus_) : -1;
    status.signal = WIFSIGNALED(waitStatus_) ? WTERMSIG(waitStatus_) : 0;
    out += status.describe();
  }
  out += "\n";
  for (int row = 0; row < rows_; ++row) {
    char label[16];
    std::snprintf(label, sizeof label, "%2d|", row);
    out += label + rowText(row) + "\n";
  }
  constexpr size_t kTail = 400;
  std::string_view tail = output_;
  // Only the last 400 bytes are shown, so the excerpt may begin in the middle of an escape
  // sequence or a character.
  if (tail.size() > kTail) tail = tail.substr(tail.size() - kTail);
  out += "--- last output: " + escaped(tail) + "\n";
  return out;
}

}  // namespace kx::test
