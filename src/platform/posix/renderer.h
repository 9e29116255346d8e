// Turns the cell buffer into the bytes that bring a terminal up to date.
// Pure: it keeps a model of what the terminal shows (cells, cursor, pen)
// and emits only what differs, with short cursor moves and minimal SGR
// changes. The terminal console writes its output in one go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/posix/terminal_profile.h"

namespace kx {

class Renderer {
 public:
  // Frames at least this long are bracketed as synchronized output (or,
  // without it, drawn with the cursor hidden). A shorter frame reaches the
  // terminal in one read anyway, and the brackets would double the cost of
  // moving a cursor bar.
  static constexpr size_t kLargeFrameBytes = 128;

  explicit Renderer(int cols = 80, int rows = 25, TerminalProfile profile = {});

  int cols() const { return cols_; }
  int rows() const { return rows_; }
  const TerminalProfile& profile() const { return profile_; }

  // A new size: nothing of the old picture is assumed any more.
  void resize(int cols, int rows);
  void setProfile(const TerminalProfile& profile);
  // Bright backgrounds (attribute bit 7 = light background) or blinking.
  void setBrightBackgrounds(bool on);
  // The terminal's contents, pen, cursor and modes are unknown: the next
  // render writes every cell it is asked to show.
  void invalidate();

  // Where the cursor should stand after each frame; a position outside the
  // screen hides it.
  void setCursorPos(int col, int row);
  void setCursorShape(CursorShape shape);

  // Bytes that make cells [offset, offset+count) of buffer (cols*rows
  // cells, row after row) and the cursor visible.
  std::string render(const Cell* buffer, int offset, int count);
  // Bytes that bring only the cursor up to date.
  std::string renderCursor();
  // Bytes that draw the whole last picture again, for a terminal that lost
  // it (after a stop, or a child program on the Linux console).
  std::string repaint();

 private:
  struct Pen {
    uint8_t fg = 7;  // ANSI colour index 0-15 (8-15 light)
    uint8_t bg = 0;
    bool blink = false;
    bool operator==(const Pen&) const = default;
  };
  struct PenState {
    Pen pen;
    bool known = false;
  };

  Cell displayCell(const Cell* buffer, int index) const;
  bool needsWrite(int index, const Cell& cell, int width) const;
  void drawCells(const Cell* buffer, int start, int end, std::string& out);
  bool rowShows(const Cell* buffer, int row, int shown) const;
  void scrollShiftedRows(const Cell* buffer, int top, int bottom, std::string& out);
  void writeCell(std::string& out, int index, const Cell& cell, int width);
  void moveTo(std::string& out, int row, int col);
  std::string moveBytes(int row, int col) const;
  bool rewriteGap(int row, int fromCol, int toCol, size_t limit, std::string& out, PenState& pen) const;
  void appendCellBytes(std::string& out, PenState& pen, const Cell& cell, int width) const;
  void appendPenChange(std::string& out, PenState& state, const Pen& to) const;
  void appendGlyph(std::string& out, char32_t ch, int width) const;
  Pen penFor(uint8_t attr) const;
  std::string frame(std::string body);
  std::string cursorBytes();
  std::string shapeBytes(CursorShape shape) const;

  int cols_;
  int rows_;
  TerminalProfile profile_;
  bool brightBackgrounds_ = true;

  std::vector<Cell> model_;     // what the terminal shows (where known)
  std::vector<uint8_t> stale_;  // 1: the terminal's cell is unknown

  // The terminal's state; -1 = unknown.
  int termRow_ = -1;
  int termCol_ = -1;
  PenState pen_;
  bool autowrapOff_ = false;
  int termCursorVisible_ = -1;
  int termCursorShape_ = -1;

  // The wanted cursor.
  int cursorCol_ = 0;
  int cursorRow_ = 0;
  CursorShape cursorShape_ = CursorShape::Normal;
};

}  // namespace kx
