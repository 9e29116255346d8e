// The renderer's output run through a small, strict terminal model: after
// any series of changes and partial shows, showing everything must leave
// the terminal holding exactly the buffer's picture. The model refuses
// whatever the renderer must never do (scroll by a line feed, move off the
// screen, write a wide character into the last column, send unknown
// sequences); it scrolls only inside a scroll region, by index and reverse
// index at its margins.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/posix/renderer.h"
#include "platform/unicode.h"

namespace kx {
namespace {

constexpr char32_t kContinuation = 0xFFFFFFFF;  // right half of a wide character
// The PC has blue in bit 0 and red in bit 2, ANSI the other way round, so the table swaps these
// bits: 1 (blue) becomes 4, 6 (brown) becomes 3.
constexpr uint8_t kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Colours are ANSI numbers from 0 to 15. An expected cell never has -1, so a cell the renderer
// forgot to write fails the comparison even if a blank was wanted.
struct TermCell {
  char32_t ch = U' ';
  int fg = -1;  // -1: never written by the program
  int bg = -1;
  bool operator==(const TermCell&) const = default;
};

// feed() splits the bytes into control characters, escape sequences and glyphs; escape() and
// print() carry them out on the cells. Cursor, colours, margins and autowrap last from one feed()
// to the next, as on a real terminal. After an error the rest of the bytes is not read, so a test
// has to stop there.
class StrictTerminal {
 public:
  StrictTerminal(int cols, int rows)
      : cols_(cols), rows_(rows), cells_(static_cast<size_t>(cols * rows)), marginBottom_(rows - 1) {}

  // Interprets bytes; returns an empty string or what went wrong.
  std::string feed(const std::string& bytes) {
    // Has no step of its own, as each branch moves i past what it has read.
    for (size_t i = 0; i < bytes.size();) {
      unsigned char byte = static_cast<unsigned char>(bytes[i]);
      if (byte == 0x1b) {
        std::string error = escape(bytes, i);
        if (!error.empty()) return error;
        continue;
      }
      if (byte == '\r') {
        col_ = 0;
        ++i;
        continue;
      }
      // Goes down without changing the column, and ignores the scroll region.
      if (byte == '\n') {
        if (row_ + 1 >= rows_) return "line feed on the last row scrolls";
        ++row_;
        ++i;
        continue;
      }
      if (byte < 0x20) return "control byte " + std::to_string(byte);
      char32_t ch = decodeUtf8(bytes, i);
      std::string error = print(ch);
      if (!error.empty()) return error;
    }
    return "";
  }

  const TermCell& at(int index) const { return cells_[static_cast<size_t>(index)]; }

 private:
  // Expects i on the ESC and leaves it behind the sequence when that is accepted.
  std::string escape(const std::string& bytes, size_t& i) {
    // ESC D is index and ESC M reverse index; they are the only sequences accepted without a "[".
    if (i + 1 < bytes.size() && (bytes[i + 1] == 'D' || bytes[i + 1] == 'M')) {
      bool index = bytes[i + 1] == 'D';
      i += 2;
      return index ? lineDown() : lineUp();
    }
    if (i + 1 >= bytes.size() || bytes[i + 1] != '[') return "ESC not followed by [";
    i += 2;
    bool priv = i < bytes.size() && bytes[i] == '?';
    if (priv) ++i;
    std::vector<int> params;
    std::string number;
    bool any = false;
    // Collects the numbers between semicolons, an empty one as 0: "2;24" gives {2, 24} and ";5"
    // gives {0, 5}.
    while (i < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[i])) || bytes[i] == ';')) {
      if (bytes[i] == ';') {
        params.push_back(number.empty() ? 0 : std::stoi(number));
        number.clear();
      } else {
        number += bytes[i];
      }
      any = true;
      ++i;
    }
    // The last number has no semicolon after it and is added here. Without any digits or
    // semicolons the list stays empty, which sgr() takes as a reset.
    if (any) params.push_back(number.empty() ? 0 : std::stoi(number));
    std::string intermediate;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '$')) intermediate += bytes[i++];
    if (i >= bytes.size()) return "cut-off sequence";
    char final = bytes[i++];
    // A parameter that is missing or 0 takes the default, so ESC [ H goes to row 1, column 1, and
    // ESC [ A goes up one row.
    auto param = [&params](size_t n, int fallback) {
      return n < params.size() && params[n] != 0 ? params[n] : fallback;
    };
    if (priv) {
      int mode = param(0, 0);
      if (final == 'h' || final == 'l') {
        // Of the three modes allowed only autowrap (7) has an effect in the model; 25 shows or
        // hides the cursor and 2026 brackets a synchronized update.
        if (mode == 7) autowrap_ = final == 'h';
        if (mode != 7 && mode != 25 && mode != 2026) return "unknown private mode " + std::to_string(mode);
        return "";
      }
      return std::string("unknown private sequence ") + final;
    }
    if (!intermediate.empty()) {
      // A space and "q" set the cursor's shape, which the model does not keep.
      if (intermediate == " " && final == 'q') return "";
      return "unknown intermediate";
    }
    // Rows and columns count from 1 in the sequences and from 0 in the model. A relative move past
    // the edge, at which a real terminal would just stop, is an error in moveTo().
    switch (final) {
      case 'H':
        return moveTo(param(0, 1) - 1, param(1, 1) - 1);
      case 'A':
        return moveTo(row_ - param(0, 1), col_);
      case 'B':
        return moveTo(row_ + param(0, 1), col_);
      case 'C':
        return moveTo(row_, col_ + param(0, 1));
      case 'D':
        return moveTo(row_, col_ - param(0, 1));
      case 'G':
        return moveTo(row_, param(0, 1) - 1);
      case 'm':
        return sgr(params);
      case 'r':
        // "2;24" makes rows 1 to 23 of the model the region, both included; without parameters it
        // is the whole screen again. A region needs at least two rows.
        marginTop_ = param(0, 1) - 1;
        marginBottom_ = param(1, rows_) - 1;
        if (marginTop_ >= marginBottom_ || marginBottom_ >= rows_) return "bad scroll region";
        // Setting the region also sends the cursor home, so the renderer must place it anew
        // afterwards.
        return moveTo(0, 0);
    }
    return std::string("unknown sequence ") + final;
  }

  // Index: down a row, scrolling the region at its bottom margin; the row
  // that comes in holds blanks of unknown colour.
  std::string lineDown() {
    // Away from the bottom margin, index is a plain move, even below the region.
    if (row_ != marginBottom_) return row_ + 1 < rows_ ? moveTo(row_ + 1, col_) : "index on the last row";
    // Goes from the top down, so that each row is copied before it is overwritten.
    for (int r = marginTop_; r < marginBottom_; ++r)
      std::copy_n(cells_.begin() + (r + 1) * cols_, cols_, cells_.begin() + r * cols_);
    // The blanks have colour -1, so the renderer has to write the whole new row and cannot rely on
    // the colour it comes in with.
    std::fill_n(cells_.begin() + marginBottom_ * cols_, cols_, TermCell{});
    return "";
  }
  std::string lineUp() {
    if (row_ != marginTop_) return row_ > 0 ? moveTo(row_ - 1, col_) : "reverse index on the first row";
    // Goes from the bottom up for the same reason that lineDown() goes the other way.
    for (int r = marginBottom_; r > marginTop_; --r)
      std::copy_n(cells_.begin() + (r - 1) * cols_, cols_, cells_.begin() + r * cols_);
    std::fill_n(cells_.begin() + marginTop_ * cols_, cols_, TermCell{});
    return "";
  }

  std::string moveTo(int row, int col) {
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return "cursor move off the screen";
    row_ = row;
    col_ = col;
    return "";
  }

  // Takes a copy because an empty list gets a 0 added, which means reset.
  std::string sgr(std::vector<int> params) {
    if (params.empty()) params.push_back(0);
    for (int p : params) {
      if (p == 0) {
        fg_ = 7;
        bg_ = 0;
      } else if (p >= 30 && p <= 37) {
        fg_ = p - 30;
      } else if (p >= 90 && p <= 97) {
        fg_ = p - 90 + 8;
      } else if (p >= 40 && p <= 47) {
        bg_ = p - 40;
      } else if (p >= 100 && p <= 107) {
        bg_ = p - 100 + 8;
      } else {
        // Bold, default colours and the like are refused, so the renderer must name each colour.
        return "unexpected SGR " + std::to_string(p);
      }
    }
    return "";
  }

  // Writing into either half of a wide character blanks the other half.
  void breakWide(int index) {
    // The column checks keep the look to either side within the row, as the cells of all rows lie
    // one after another.
    int col = index % cols_;
    if (cells_[index].ch == kContinuation && col > 0) cells_[index - 1].ch = U' ';
    if (col + 1 < cols_ && cells_[index + 1].ch == kContinuation) cells_[index + 1].ch = U' ';
  }

  std::string print(char32_t ch) {
    int width = charWidth(ch) == 2 ? 2 : 1;
    // The model starts with autowrap on, so the renderer has to turn it off before its first
    // glyph; otherwise one in the last column could wrap or scroll.
    if (autowrap_) return "glyph written with autowrap on";
    if (col_ + width > cols_) return "wide character in the last column";
    int index = row_ * cols_ + col_;
    // Both cells a wide character covers are checked before they are overwritten, since the second
    // may be the left half of another one.
    breakWide(index);
    if (width == 2) breakWide(index + 1);
    cells_[index] = TermCell{ch, fg_, bg_};
    if (width == 2) cells_[index + 1] = TermCell{kContinuation, fg_, bg_};
    // After the last column the cursor stays there, as on a terminal without autowrap: in 12
    // columns, 11 + 1 gives 11 again.
    col_ = std::min(col_ + width, cols_ - 1);
    return "";
  }

  int cols_;
  int rows_;
  std::vector<TermCell> cells_;
  int row_ = 0;
  int col_ = 0;
  int fg_ = 7;
  int bg_ = 0;
  bool autowrap_ = true;
  int marginTop_ = 0;
  int marginBottom_;
};

// What the terminal must show for a buffer cell.
TermCell expectedCell(const std::vector<Cell>& buffer, int cols, int index) {
  const Cell& cell = buffer[static_cast<size_t>(index)];
  int col = index % cols;
  // The lower half of the attribute is the foreground and the upper the background, each three
  // colour bits and a bright bit: 0x1E gives 3 | 8 = 11 on 4.
  int fg = kPcToAnsi[cell.attr & 7] | (cell.attr & 8);
  int bg = kPcToAnsi[(cell.attr >> 4) & 7] | ((cell.attr >> 4) & 8);
  auto wide = [](char32_t ch) { return ch != WIDE_CONTINUATION && charWidth(ch) == 2; };
  // A continuation belongs to the wide character on its left in the same row and takes that one's
  // colours, whatever its own attribute says. Without such a character, as in column 0, it is
  // shown as a blank in its own colours.
  if (cell.ch == WIDE_CONTINUATION) {
    if (col > 0 && wide(buffer[index - 1].ch)) {
      const Cell& lead = buffer[static_cast<size_t>(index - 1)];
      return TermCell{kContinuation, kPcToAnsi[lead.attr & 7] | (lead.attr & 8),
                      kPcToAnsi[(lead.attr >> 4) & 7] | ((lead.attr >> 4) & 8)};
    }
    return TermCell{U' ', fg, bg};
  }
  // A wide character without its continuation, or in the last column, has no room for its right
  // half and is shown as a blank.
  if (wide(cell.ch) && !(col + 1 < cols && buffer[index + 1].ch == WIDE_CONTINUATION))
    return TermCell{U' ', fg, bg};
  return TermCell{cell.ch, fg, bg};
}

TEST(RendererModelTest, RandomChangesAndShowsAlwaysConvergeOnTheBuffer) {
  const int cols = 12;
  const int rows = 5;
  const char32_t pool[] = {U'a', U'b', U' ', U'═', U'║', U'ä', U'日', U'語', WIDE_CONTINUATION};
  const uint8_t attrs[] = {0x07, 0x17, 0x1E, 0x4F, 0x70, 0xF0, 0x08};
  for (unsigned seed = 1; seed <= 40; ++seed) {
    // The seed fixes the whole series, so the seed and step in a failure message are enough to
    // repeat it.
    std::mt19937 random(seed);
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<Cell> buffer(static_cast<size_t>(cols * rows));
    Renderer renderer(cols, rows);
    StrictTerminal terminal(cols, rows);
    for (int step = 0; step < 300; ++step) {
      // Of twelve values, 0 to 4 change text, 5 to 7 show a part, 8 moves or hides the cursor, 9
      // may invalidate, and 10 and 11 scroll.
      int op = pick(12);
      if (op < 5) {
        // A run of text; wide characters mostly come with their
        // continuation, sometimes not.
        int index = pick(cols * rows);
        int length = 1 + pick(5);
        uint8_t attr = attrs[pick(7)];
        for (int k = 0; k < length && index < cols * rows; ++k) {
          char32_t ch = pool[pick(9)];
          buffer[static_cast<size_t>(index++)] = Cell{ch, attr};
          // Three times out of four the continuation follows; the missing ones leave the broken
          // pairs that expectedCell() turns into blanks.
          if (charWidth(ch) == 2 && index < cols * rows && pick(4) != 0) {
            buffer[static_cast<size_t>(index++)] = Cell{WIDE_CONTINUATION, attr};
          }
        }
      } else if (op < 8) {
        int offset = pick(cols * rows);
        // May reach past the end of the buffer: offset 55 with count 24 leaves only cells 55 to 59
        // of 60, so the check below is clipped as the renderer has to be.
        int count = 1 + pick(cols * 2);
        std::string error = terminal.feed(renderer.render(buffer.data(), offset, count));
        ASSERT_EQ(error, "") << "seed " << seed << " step " << step;
        // Only the cells just shown are compared, as changes elsewhere may still be unshown.
        for (int index = offset; index < std::min(offset + count, cols * rows); ++index) {
          ASSERT_EQ(terminal.at(index), expectedCell(buffer, cols, index))
              << "seed " << seed << " step " << step << " cell " << index;
        }
      } else if (op == 8) {
        if (pick(2) == 0) {
          renderer.setCursorPos(pick(cols), pick(rows));
          renderer.setCursorShape(CursorShape::Normal);
        } else {
          renderer.setCursorShape(CursorShape::Hidden);
        }
        ASSERT_EQ(terminal.feed(renderer.renderCursor()), "") << "seed " << seed << " step " << step;
      } else if (op == 9) {
        // The terminal keeps its picture; the renderer must still give correct output on its next
        // show.
        if (pick(5) == 0) renderer.invalidate();
      } else {
        // A text scrolled by a line inside rows [top, bottom], shown as
        // whole rows.
        int top = pick(rows - 1);
        // Gives at least two rows and stays on the screen: with top at 3, pick(1) is 0 and bottom
        // is 4.
        int bottom = top + 1 + pick(rows - top - 1);
        auto row = [&](int r) { return buffer.begin() + r * cols; };
        // The ranges overlap, so moving up copies forwards and moving down copies backwards.
        if (op == 10) {
          std::copy(row(top + 1), row(bottom + 1), row(top));
        } else {
          std::copy_backward(row(top), row(bottom), row(bottom + 1));
        }
        uint8_t attr = attrs[pick(7)];
        // The row that becomes free gets one of the first three characters of the pool, all of
        // them narrow.
        std::fill(row(op == 10 ? bottom : top), row(op == 10 ? bottom : top) + cols,
                  Cell{pool[pick(3)], attr});
        int offset = top * cols;
        int count = (bottom - top + 1) * cols;
        std::string error = terminal.feed(renderer.render(buffer.data(), offset, count));
        ASSERT_EQ(error, "") << "seed " << seed << " step " << step;
        for (int index = offset; index < offset + count; ++index) {
          ASSERT_EQ(terminal.at(index), expectedCell(buffer, cols, index))
              << "seed " << seed << " step " << step << " cell " << index;
        }
      }
    }
    // Parts never shown so far must be written now, since their cells in the model still hold
    // colour -1.
    ASSERT_EQ(terminal.feed(renderer.render(buffer.data(), 0, cols * rows)), "") << "seed " << seed;
    for (int index = 0; index < cols * rows; ++index) {
      TermCell want = expectedCell(buffer, cols, index);
      const TermCell& got = terminal.at(index);
      ASSERT_EQ(got.ch, want.ch) << "seed " << seed << " cell " << index;
      ASSERT_EQ(got.fg, want.fg) << "seed " << seed << " cell " << index;
      ASSERT_EQ(got.bg, want.bg) << "seed " << seed << " cell " << index;
    }
  }
}

TEST(RendererModelTest, ATextMovedByALineIsScrolledNotRewritten) {
  const int cols = 80;
  const int rows = 25;
  std::vector<Cell> buffer(static_cast<size_t>(cols * rows));
  // Each row carries its line number, so two different lines never look the same, and is filled up
  // with dots to the full width.
  auto fillRow = [&](int r, int line) {
    std::string text = "Zeile " + std::to_string(line) + " mit etwas Text, der die Zeile fuellt";
    for (int c = 0; c < cols; ++c)
      buffer[static_cast<size_t>(r * cols + c)] =
          Cell{c < static_cast<int>(text.size()) ? static_cast<char32_t>(text[c]) : U'.', 0x1E};
  };
  // Rows 0 and 24 are left out and must stay still while the text between them scrolls.
  for (int r = 1; r < rows - 1; ++r) fillRow(r, r);
  Renderer renderer(cols, rows);
  StrictTerminal terminal(cols, rows);
  ASSERT_EQ(terminal.feed(renderer.render(buffer.data(), 0, cols * rows)), "");
  struct Step {
    int firstLine;  // shown in row 1 after the step
    bool scrolls;
  } steps[] = {{2, true}, {3, true}, {2, true}, {10, false}, {11, true}};
  for (const Step& step : steps) {
    for (int r = 1; r < rows - 1; ++r) fillRow(r, step.firstLine + r - 1);
    std::string bytes = renderer.render(buffer.data(), cols, (rows - 2) * cols);
    ASSERT_EQ(terminal.feed(bytes), "") << step.firstLine;
    // The whole screen is compared, so a scroll that also moved the first or last row is noticed.
    for (int index = 0; index < cols * rows; ++index)
      ASSERT_EQ(terminal.at(index), expectedCell(buffer, cols, index)) << step.firstLine << " cell " << index;
    // Rows 2 to 24, counted from 1, are exactly the text's rows 1 to 23.
    EXPECT_EQ(bytes.find("\x1b[2;24r") != std::string::npos, step.scrolls) << step.firstLine;
    if (step.scrolls) {
      // Writing all 23 rows again would take at least 23 * 80 = 1840 bytes; a scroll needs one new
      // row of 80 and a few sequences.
      EXPECT_LT(bytes.size(), 200u) << step.firstLine;
    }
  }
}

}  // namespace
}  // namespace kx
