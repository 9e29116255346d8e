#include "platform/posix/renderer.h"

#include <algorithm>

#include "platform/posix/glyph_fallback.h"
#include "platform/unicode.h"

namespace kx {

namespace {

// The attribute's colour numbers follow the PC (blue = 1, red = 4); ANSI
// counts the other way round (red = 1, blue = 4).
constexpr uint8_t kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Perceived brightness of the sixteen PC colours, for monochrome
// terminals: the brighter of text and background is what shows as "on".
constexpr uint8_t kPcLuminance[16] = {0,  12,  122, 134, 36,  48,  97,  170,
                                      85, 103, 206, 218, 133, 145, 243, 255};

constexpr Cell kBlank{U' ', 0x07};

bool isWide(char32_t ch) {
  return ch != WIDE_CONTINUATION && charWidth(ch) == 2;
}

void appendNumber(std::string& out, int n) {
  out += std::to_string(n);
}

// CSI n final, with the parameter left out where it is the default 1.
std::string csi(int n, char final) {
  std::string s = "\x1b[";
  if (n != 1) appendNumber(s, n);
  s += final;
  return s;
}

std::string cursorPosition(int row, int col) {
  std::string s = "\x1b[";
  if (row == 0 && col == 0) return s + "H";
  appendNumber(s, row + 1);
  if (col != 0) {
    s += ';';
    appendNumber(s, col + 1);
  }
  return s + "H";
}

}  // namespace

Renderer::Renderer(int cols, int rows, TerminalProfile profile) : cols_(0), rows_(0), profile_(profile) {
  resize(cols, rows);
}

void Renderer::resize(int cols, int rows) {
  cols_ = std::max(cols, 1);
  rows_ = std::max(rows, 1);
  size_t total = static_cast<size_t>(cols_) * static_cast<size_t>(rows_);
  model_.assign(total, kBlank);
  stale_.assign(total, 1);
  invalidate();
}

void Renderer::setProfile(const TerminalProfile& profile) {
  profile_ = profile;
  invalidate();
}

void Renderer::setBrightBackgrounds(bool on) {
  if (brightBackgrounds_ == on) return;
  brightBackgrounds_ = on;
  std::fill(stale_.begin(), stale_.end(), 1);
}

void Renderer::invalidate() {
  std::fill(stale_.begin(), stale_.end(), 1);
  termRow_ = -1;
  termCol_ = -1;
  pen_ = PenState{};
  autowrapOff_ = false;
  termCursorVisible_ = -1;
  termCursorShape_ = -1;
}

void Renderer::setCursorPos(int col, int row) {
  cursorCol_ = col;
  cursorRow_ = row;
}

void Renderer::setCursorShape(CursorShape shape) {
  cursorShape_ = shape;
}

std::string Renderer::render(const Cell* buffer, int offset, int count) {
  int total = cols_ * rows_;
  if (offset < 0) {
    count += offset;
    offset = 0;
  }
  count = std::min(count, total - offset);
  std::string body;
  if (count > 0) {
    int start = offset;
    int end = offset + count;
    // Both halves of a wide character are drawn together, and a write into
    // either half of one the terminal shows wipes the other half: widen the
    // range so such neighbours are drawn again.
    auto continuationAt = [&](int i) {
      return model_[i].ch == WIDE_CONTINUATION || displayCell(buffer, i).ch == WIDE_CONTINUATION;
    };
    while (start > 0 && continuationAt(start)) --start;
    while (end < total && continuationAt(end)) ++end;
    body.reserve(static_cast<size_t>(end - start) * 2);
    if (start % cols_ == 0 && end % cols_ == 0)
      scrollShiftedRows(buffer, start / cols_, end / cols_ - 1, body);
    drawCells(buffer, start, end, body);
  }
  return frame(std::move(body));
}

// Whether row `row` of buffer shows what the terminal is known to show in
// row `shown`.
bool Renderer::rowShows(const Cell* buffer, int row, int shown) const {
  for (int c = 0; c < cols_; ++c) {
    int j = shown * cols_ + c;
    if (stale_[j] || !(displayCell(buffer, row * cols_ + c) == model_[j])) return false;
  }
  return true;
}

// Rows [top, bottom] of buffer that are the terminal's rows moved by one
// (a text scrolled by a line) are moved on the terminal with a scroll
// region, so that only the row that comes in is written. Whole rows only:
// a scroll region always spans the full width.
void Renderer::scrollShiftedRows(const Cell* buffer, int top, int bottom, std::string& out) {
  constexpr int kMinRows = 3;  // below that, writing the rows is as cheap
  if (bottom - top + 1 < kMinRows) return;
  int changed = 0;
  for (int r = top; r <= bottom; ++r) changed += rowShows(buffer, r, r) ? 0 : 1;
  if (changed < kMinRows) return;
  int direction = 0;  // +1: the text moved up, -1: down
  auto shifted = [&](int by) {
    for (int r = top; r <= bottom; ++r) {
      int from = r + by;
      if (from < top || from > bottom) continue;
      if (!rowShows(buffer, r, from)) return false;
    }
    return true;
  };
  if (shifted(1))
    direction = 1;
  else if (shifted(-1))
    direction = -1;
  else
    return;
  out += "\x1b[" + std::to_string(top + 1) + ";" + std::to_string(bottom + 1) + "r";
  out += cursorPosition(direction > 0 ? bottom : top, 0);
  out += direction > 0 ? "\x1b"
                         "D"
                       : "\x1b"
                         "M";  // index / reverse index at the margin
  out += "\x1b[r";             // full-screen margins; the cursor goes home
  termRow_ = -1;
  termCol_ = -1;
  size_t width = static_cast<size_t>(cols_);
  auto rowAt = [&](std::vector<Cell>& v, int r) { return v.begin() + static_cast<long>(r * cols_); };
  auto staleAt = [&](int r) { return stale_.begin() + static_cast<long>(r * cols_); };
  int incoming = direction > 0 ? bottom : top;
  if (direction > 0) {
    std::copy(rowAt(model_, top + 1), rowAt(model_, bottom + 1), rowAt(model_, top));
    std::copy(staleAt(top + 1), staleAt(bottom + 1), staleAt(top));
  } else {
    std::copy_backward(rowAt(model_, top), rowAt(model_, bottom), rowAt(model_, bottom + 1));
    std::copy_backward(staleAt(top), staleAt(bottom), staleAt(bottom + 1));
  }
  // The row that came in is blank in a colour of the terminal's choice.
  std::fill_n(rowAt(model_, incoming), width, kBlank);
  std::fill_n(staleAt(incoming), width, 1);
}

std::string Renderer::renderCursor() {
  return cursorBytes();
}

std::string Renderer::repaint() {
  std::fill(stale_.begin(), stale_.end(), 1);
  std::vector<Cell> picture = model_;
  std::string body;
  drawCells(picture.data(), 0, cols_ * rows_, body);
  return frame(std::move(body));
}

// What cell `index` must look like on the terminal. A wide character needs
// its continuation cell beside it (and room for it); a half without the
// other is shown as a blank.
Cell Renderer::displayCell(const Cell* buffer, int index) const {
  int col = index % cols_;
  Cell cell = buffer[index];
  if (cell.ch == WIDE_CONTINUATION) {
    if (col > 0 && isWide(buffer[index - 1].ch)) return Cell{WIDE_CONTINUATION, buffer[index - 1].attr};
    return Cell{U' ', cell.attr};
  }
  if (isWide(cell.ch) && !(col + 1 < cols_ && buffer[index + 1].ch == WIDE_CONTINUATION)) {
    return Cell{U' ', cell.attr};
  }
  return cell;
}

bool Renderer::needsWrite(int index, const Cell& cell, int width) const {
  if (stale_[index] || !(model_[index] == cell)) return true;
  if (width == 1) return false;
  return stale_[index + 1] || !(model_[index + 1] == Cell{WIDE_CONTINUATION, cell.attr});
}

void Renderer::drawCells(const Cell* buffer, int start, int end, std::string& out) {
  for (int i = start; i < end;) {
    Cell cell = displayCell(buffer, i);
    if (cell.ch == WIDE_CONTINUATION) {  // drawn with its first half
      ++i;
      continue;
    }
    int width = isWide(cell.ch) ? 2 : 1;
    if (needsWrite(i, cell, width)) {
      moveTo(out, i / cols_, i % cols_);
      writeCell(out, i, cell, width);
    }
    i += width;
  }
}

void Renderer::writeCell(std::string& out, int index, const Cell& cell, int width) {
  // With autowrap off the last cell of the screen can be written without
  // the terminal scrolling, and the cursor never jumps to the next row.
  if (!autowrapOff_) {
    out += "\x1b[?7l";
    autowrapOff_ = true;
  }
  // The terminal wipes the other half of a wide character when one half is
  // overwritten: that neighbour is no longer what the model says.
  auto wiped = [this](int j) {
    model_[j].ch = U' ';
    stale_[j] = 1;  // the blank's colour is the terminal's choice
  };
  for (int j = index; j < index + width; ++j) {
    int col = j % cols_;
    if (isWide(model_[j].ch) && col + 1 < cols_ && j + 1 >= index + width) wiped(j + 1);
    if (model_[j].ch == WIDE_CONTINUATION && col > 0 && j - 1 < index) wiped(j - 1);
  }
  appendCellBytes(out, pen_, cell, width);
  model_[index] = cell;
  stale_[index] = 0;
  if (width == 2) {
    model_[index + 1] = Cell{WIDE_CONTINUATION, cell.attr};
    stale_[index + 1] = 0;
  }
  termCol_ += width;
  // At the right edge terminals differ (the cursor stays, or waits to
  // wrap): only the row is certain.
  if (termCol_ >= cols_) termCol_ = -1;
}

void Renderer::moveTo(std::string& out, int row, int col) {
  if (termRow_ == row && termCol_ == col) return;
  std::string move = moveBytes(row, col);
  if (termRow_ == row && termCol_ >= 0 && termCol_ < col) {
    // Rewriting a short unchanged run can be cheaper than jumping over it.
    std::string gap;
    PenState pen = pen_;
    if (rewriteGap(row, termCol_, col, move.size(), gap, pen)) {
      out += gap;
      pen_ = pen;
      termCol_ = col;
      return;
    }
  }
  out += move;
  termRow_ = row;
  termCol_ = col;
}

// The shortest of the cursor moves that reach (row, col) from where the
// terminal's cursor is. Line feeds only ever go down to a row that exists,
// so they never scroll, and always follow a carriage return, so the tty's
// output processing does not matter.
std::string Renderer::moveBytes(int row, int col) const {
  std::string best = cursorPosition(row, col);
  if (termRow_ < 0) return best;
  auto consider = [&best](const std::string& candidate) {
    if (candidate.size() < best.size()) best = candidate;
  };
  struct Vertical {
    std::string bytes;
    int col;  // column afterwards, -1 unknown
  };
  Vertical verticals[2];
  int count = 0;
  if (row == termRow_) {
    verticals[count++] = {"", termCol_};
  } else if (row > termRow_) {
    verticals[count++] = {csi(row - termRow_, 'B'), termCol_};
    std::string lineFeeds = "\r";
    lineFeeds.append(static_cast<size_t>(row - termRow_), '\n');
    verticals[count++] = {lineFeeds, 0};
  } else {
    verticals[count++] = {csi(termRow_ - row, 'A'), termCol_};
  }
  for (int v = 0; v < count; ++v) {
    const Vertical& vertical = verticals[v];
    if (vertical.col == col) consider(vertical.bytes);
    if (vertical.col >= 0 && col > vertical.col) consider(vertical.bytes + csi(col - vertical.col, 'C'));
    if (vertical.col >= 0 && col < vertical.col) consider(vertical.bytes + csi(vertical.col - col, 'D'));
    std::string fromLineStart = vertical.bytes;
    fromLineStart += '\r';
    if (col != 0) fromLineStart += csi(col, 'C');
    consider(fromLineStart);
    consider(vertical.bytes + csi(col + 1, 'G'));
  }
  return best;
}

// The bytes that write the unchanged cells [fromCol, toCol) of a row once
// more, if that is possible and shorter than limit.
bool Renderer::rewriteGap(int row, int fromCol, int toCol, size_t limit, std::string& out,
                          PenState& pen) const {
  if (static_cast<size_t>(toCol - fromCol) > limit) return false;
  for (int col = fromCol; col < toCol;) {
    int index = row * cols_ + col;
    const Cell& cell = model_[index];
    if (stale_[index] || cell.ch == WIDE_CONTINUATION) return false;
    int width = isWide(cell.ch) ? 2 : 1;
    if (col + width > toCol) return false;
    appendCellBytes(out, pen, cell, width);
    if (out.size() > limit) return false;
    col += width;
  }
  return true;
}

void Renderer::appendCellBytes(std::string& out, PenState& pen, const Cell& cell, int width) const {
  appendPenChange(out, pen, penFor(cell.attr));
  appendGlyph(out, cell.ch, width);
}

Renderer::Pen Renderer::penFor(uint8_t attr) const {
  int fg = attr & 0x0F;
  int bg = attr >> 4;
  Pen pen;
  if (profile_.monochrome) {
    // Pen values stand for the attributes: fg 15 bold, bg 7 reverse.
    bool reverse = kPcLuminance[bg] > kPcLuminance[fg];
    pen.blink = !brightBackgrounds_ && (bg & 8) != 0;
    pen.fg = !reverse && fg >= 8 ? 15 : 7;
    pen.bg = reverse ? 7 : 0;
    return pen;
  }
  if (!brightBackgrounds_) {
    pen.blink = (bg & 8) != 0;
    bg &= 7;
  } else if (!profile_.brightBackgroundSgr && bg >= 8) {
    // The normal counterpart of the light background; text that would
    // vanish in it turns light.
    bool wasVisible = fg != bg;
    bg &= 7;
    if (wasVisible && fg == bg) fg |= 8;
  }
  pen.fg = static_cast<uint8_t>(kPcToAnsi[fg & 7] | (fg & 8));
  pen.bg = static_cast<uint8_t>(kPcToAnsi[bg & 7] | (bg & 8));
  return pen;
}

void Renderer::appendPenChange(std::string& out, PenState& state, const Pen& to) const {
  if (state.known && state.pen == to) return;
  std::string params;
  auto add = [&params](int n) {
    if (!params.empty()) params += ';';
    appendNumber(params, n);
  };
  bool reset = !state.known;
  const Pen& from = state.pen;
  if (reset) add(0);
  if (profile_.monochrome) {
    bool bold = to.fg == 15;
    bool reverse = to.bg == 7;
    if (reset ? bold : (from.fg == 15) != bold) add(bold ? 1 : 22);
    if (reset ? reverse : (from.bg == 7) != reverse) add(reverse ? 7 : 27);
    if (reset ? to.blink : from.blink != to.blink) add(to.blink ? 5 : 25);
    out += "\x1b[";
    out += params;
    out += 'm';
    state.pen = to;
    state.known = true;
    return;
  }
  bool fgBright = to.fg >= 8;
  if (profile_.brightForegroundSgr) {
    if (reset || from.fg != to.fg) add(fgBright ? 90 + (to.fg - 8) : 30 + to.fg);
  } else {
    bool wasBright = !reset && from.fg >= 8;
    if (fgBright != wasBright && !(reset && !fgBright)) add(fgBright ? 1 : 22);
    if (reset || (from.fg & 7) != (to.fg & 7)) add(30 + (to.fg & 7));
  }
  if (reset || from.bg != to.bg) add(to.bg >= 8 ? 100 + (to.bg - 8) : 40 + to.bg);
  if (reset ? to.blink : from.blink != to.blink) add(to.blink ? 5 : 25);
  out += "\x1b[";
  out += params;
  out += 'm';
  state.pen = to;
  state.known = true;
}

void Renderer::appendGlyph(std::string& out, char32_t ch, int width) const {
  if (ch >= 0x20 && ch < 0x7F) {
    out += static_cast<char>(ch);
    return;
  }
  switch (profile_.encoding) {
    case GlyphEncoding::Utf8: {
      bool control = ch < 0x20 || (ch >= 0x7F && ch < 0xA0);
      bool invalid = ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF);
      // A lone combining mark would merge into its neighbour and shift the
      // rest of the row.
      if (control || invalid || charWidth(ch) == 0) {
        out += '?';
        return;
      }
      appendUtf8(out, ch);
      return;
    }
    case GlyphEncoding::Latin1:
      if (ch >= 0xA0 && ch <= 0xFF) {
        out += static_cast<char>(static_cast<unsigned char>(ch));
        return;
      }
      break;
    case GlyphEncoding::Ascii:
      break;
  }
  out += asciiSubstitute(ch);
  if (width == 2) out += ' ';
}

std::string Renderer::frame(std::string body) {
  if (body.empty()) return cursorBytes();
  bool large = body.size() >= kLargeFrameBytes;
  if (large && profile_.synchronizedOutput) {
    std::string tail = cursorBytes();
    return "\x1b[?2026h" + body + tail + "\x1b[?2026l";
  }
  std::string out;
  if (large && termCursorVisible_ != 0) {
    // Without synchronized output, at least keep the cursor from racing
    // across the screen while the frame is drawn.
    out = "\x1b[?25l";
    termCursorVisible_ = 0;
  }
  out += body;
  out += cursorBytes();
  return out;
}

std::string Renderer::cursorBytes() {
  std::string out;
  bool onScreen = cursorCol_ >= 0 && cursorCol_ < cols_ && cursorRow_ >= 0 && cursorRow_ < rows_;
  if (cursorShape_ == CursorShape::Hidden || !onScreen) {
    if (termCursorVisible_ != 0) out += "\x1b[?25l";
    termCursorVisible_ = 0;
    return out;
  }
  moveTo(out, cursorRow_, cursorCol_);
  if (termCursorShape_ != static_cast<int>(cursorShape_)) {
    out += shapeBytes(cursorShape_);
    termCursorShape_ = static_cast<int>(cursorShape_);
  }
  if (termCursorVisible_ != 1) out += "\x1b[?25h";
  termCursorVisible_ = 1;
  return out;
}

// Normal is an underline, insert a block. The Linux console has its own
// sequence and would print the intermediate byte of DECSCUSR.
std::string Renderer::shapeBytes(CursorShape shape) const {
  bool insert = shape == CursorShape::Insert;
  if (profile_.linuxConsole) return insert ? "\x1b[?6c" : "\x1b[?2c";
  return insert ? "\x1b[1 q" : "\x1b[3 q";
}

}  // namespace kx
