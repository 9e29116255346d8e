// One view of a file as pure logic: the buffer, the first byte shown, the
// mode and the horizontal scroll, moved by the viewer's keys and formatted
// into rows. No screen is needed, so every move can be checked in tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/keycodes.h"
#include "view/v_allg_buffer.h"
#include "view/v_allg_format.h"

namespace kx {

// How viewFile runs: its own screen, the first page into a window, or
// interactive inside a window.
enum class ViewMode { FullScreen = 0, Quick = 1, Panel = 2 };

// Filter and wrap are kept for the whole run of the program, shared by
// every view.
struct ViewSettings {
  ViewFilter filter = ViewFilter::None;
  bool wrap = false;
};

// Bytes the buffer goes back when a backward move needs what lies before it.
inline constexpr uint64_t VIEW_BACK_STEP = 32768;

struct ViewKeyOutcome {
  enum Kind { Redraw, Close, Ignored, Beep } kind;
  int result = 0;  // with Close
};

class ViewState {
 public:
  // textRows and innerWidth are those of the window the text goes into.
  ViewState(ViewBuffer& buffer, ViewSettings& settings, int textRows, int innerWidth, bool hexMode);

  // Home: the buffer from offset 0, top at its start, no horizontal scroll.
  void home();
  void end();
  void down();
  void up();
  void pageDown();
  void pageUp();
  void right() { ++columnOffset_; }
  void left() { columnOffset_ = columnOffset_ > 0 ? columnOffset_ - 1 : 0; }
  void tabRight() { columnOffset_ += 8; }
  void tabLeft() { columnOffset_ = columnOffset_ > 8 ? columnOffset_ - 8 : 0; }
  void toggleHex();
  void toggleAsciiFilter();
  void togglePrintFilter();
  void toggleWrap() { settings_.wrap = !settings_.wrap; }

  // The key table: moves, toggles, closing keys (with the view's result)
  // and the keys that are ignored or refused with a beep.
  ViewKeyOutcome handleKey(KeyCode key, ViewMode mode);

  // Formats one row per text row of the window from top on.
  void format(std::vector<ViewRow>& rows) const;
  // The cell limit of a text row.
  int columnLimit() const;

  size_t top() const { return top_; }
  uint64_t topOffset() const { return buffer_.bufferStart() + top_; }
  int page() const { return page_; }
  bool hexMode() const { return hexMode_; }
  int columnOffset() const { return columnOffset_; }
  const ViewBuffer& buffer() const { return buffer_; }

 private:
  void textForward(int lines);
  void textBack(int lines);
  void hexForward(uint64_t bytes);
  void hexBack(uint64_t bytes);
  // Fills the buffer from further back so that the view can move up;
  // keeps top on the same file offset.
  void slideBack();

  ViewBuffer& buffer_;
  ViewSettings& settings_;
  int textRows_;
  int innerWidth_;
  int page_;
  bool hexMode_;
  size_t top_ = 0;
  int columnOffset_ = 0;
};

}  // namespace kx
