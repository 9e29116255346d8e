// The viewer's moves through its buffer and the refills that slide the
// buffer through the file.
#include "view/v_allg_state.h"

#include <algorithm>

#include "view/v_allg_lines.h"

namespace kx {

// Buffer and settings are held by reference and must outlive the view. A page is one row less than
// the window, so 25 text rows give a page of 24 and a page move keeps one old row in sight.
ViewState::ViewState(ViewBuffer& buffer, ViewSettings& settings, int textRows, int innerWidth, bool hexMode)
    : buffer_(buffer),
      settings_(settings),
      textRows_(std::max(textRows, 1)),
      innerWidth_(std::max(innerWidth, 1)),
      page_(std::max(textRows - 1, 0)),
      hexMode_(hexMode) {}

void ViewState::home() {
  buffer_.fill(0);
  top_ = 0;
  columnOffset_ = 0;
}

// Unlike home(), this keeps the horizontal scroll. In hex mode the rows are counted back from the
// end of the data, so their starts need not be multiples of the row size.
void ViewState::end() {
  buffer_.fillEnd();
  size_t dataEnd = buffer_.dataEnd();
  if (hexMode_) {
    size_t back = static_cast<size_t>(page_) * HEX_BYTES_PER_ROW;
    top_ = dataEnd > back ? dataEnd - back : 0;
    return;
  }
  top_ = linesBack(buffer_.data(), dataEnd, page_).pos;
}

void ViewState::down() {
  if (hexMode_)
    hexForward(HEX_BYTES_PER_ROW);
  else
    textForward(1);
}

void ViewState::up() {
  if (hexMode_)
    hexBack(HEX_BYTES_PER_ROW);
  else
    textBack(1);
}

void ViewState::pageDown() {
  if (hexMode_)
    hexForward(static_cast<uint64_t>(page_) * HEX_BYTES_PER_ROW);
  else
    textForward(page_);
}

void ViewState::pageUp() {
  if (hexMode_)
    hexBack(static_cast<uint64_t>(page_) * HEX_BYTES_PER_ROW);
  else
    textBack(page_);
}

// When the scan runs short, or fewer than page_ line feeds follow the new top, the buffer is
// refilled from the top's file offset. Otherwise the rows built next could stop at the buffer's
// end while the file goes on.
void ViewState::textForward(int lines) {
  LineScan scan = linesForward(buffer_.data(), buffer_.dataEnd(), top_, lines);
  top_ = scan.pos;
  bool short_ = scan.missing > 0 || countLineFeeds(buffer_.data(), buffer_.dataEnd(), top_, page_) < page_;
  if (!short_) return;
  buffer_.fill(topOffset());
  top_ = 0;
}

void ViewState::hexForward(uint64_t bytes) {
  // The target counts from the buffer's start. Past the loaded data it becomes a file offset, held
  // to the file's size: buffer start 1000 and target 500 refill from 1500.
  uint64_t target = top_ + bytes;
  if (target < buffer_.dataEnd()) {
    top_ = static_cast<size_t>(target);
    return;
  }
  uint64_t offset = std::min(buffer_.bufferStart() + target, buffer_.fileSize());
  buffer_.fill(offset);
  top_ = 0;
}

void ViewState::slideBack() {
  // The top's file offset must be taken before the refill moves the buffer's start. With the start
  // at 40000 and top_ at 100, origin is 40100, the refill begins at 7232 and top_ becomes 32868.
  uint64_t origin = topOffset();
  uint64_t start = buffer_.bufferStart();
  uint64_t from = start > VIEW_BACK_STEP ? start - VIEW_BACK_STEP : 0;
  buffer_.fill(from);
  top_ = static_cast<size_t>(std::min<uint64_t>(origin - from, buffer_.dataEnd()));
}

void ViewState::textBack(int lines) {
  LineScan scan = linesBack(buffer_.data(), top_, lines);
  // The second scan counts all the lines again, since slideBack() leaves the top on the same file
  // offset.
  if (scan.missing > 0 && buffer_.bufferStart() > 0) {
    slideBack();
    scan = linesBack(buffer_.data(), top_, lines);
  }
  top_ = scan.pos;
}

void ViewState::hexBack(uint64_t bytes) {
  if (top_ < bytes && buffer_.bufferStart() > 0) slideBack();
  top_ = top_ > bytes ? top_ - static_cast<size_t>(bytes) : 0;
}

void ViewState::toggleHex() {
  hexMode_ = !hexMode_;
  // Only the switch into hex moves the top: with a line feed at 49 and top_ at 50, the dump starts
  // at 48.
  if (!hexMode_) return;
  // The dump starts with the line end before a line start.
  if (top_ > 0 && buffer_.at(top_ - 1) == '\n') top_ = top_ >= 2 ? top_ - 2 : 0;
}

// Either filter key clears whichever filter is set, so going from Print to Ascii takes two
// presses.
void ViewState::toggleAsciiFilter() {
  settings_.filter = settings_.filter == ViewFilter::None ? ViewFilter::Ascii : ViewFilter::None;
}

void ViewState::togglePrintFilter() {
  settings_.filter = settings_.filter == ViewFilter::None ? ViewFilter::Print : ViewFilter::None;
}

namespace {

struct ViewKeyRow {
  KeyCode key;
  void (ViewState::*run)();
};

constexpr ViewKeyRow kMoves[] = {
    {DOWN, &ViewState::down},
    {UP, &ViewState::up},
    {PGDN, &ViewState::pageDown},
    {PGUP, &ViewState::pageUp},
    {HOME, &ViewState::home},
    {END, &ViewState::end},
    {RIGHT, &ViewState::right},
    {LEFT, &ViewState::left},
    {SHIFT_TAB, &ViewState::tabLeft},
    {'h', &ViewState::toggleHex},
    {'H', &ViewState::toggleHex},
    {'a', &ViewState::toggleAsciiFilter},
    {'A', &ViewState::toggleAsciiFilter},
    {'*', &ViewState::togglePrintFilter},
    {'w', &ViewState::toggleWrap},
    {'W', &ViewState::toggleWrap},
};

// Shift changes and the codes of the scroll symbols' mouse zones.
constexpr KeyCode kSilent[] = {KEY_SHIFT_CHANGE, CTRL_END, CTRL_PGDN, CTRL_HOME,
                               CTRL_PGUP,        CTRL_F,   CTRL_I,    CTRL_S};

}  // namespace

// Keys that close the view or depend on the mode are tested before the table, so a row for one of
// them in kMoves would never run. A table key asks for a redraw even if its move changed nothing.
ViewKeyOutcome ViewState::handleKey(KeyCode key, ViewMode mode) {
  if (key == KEY_ESC || key == CTRL_F2) return {ViewKeyOutcome::Close, 42};
  if (key == KEY_ENTER) return {ViewKeyOutcome::Close, DOWN};
  if (key == KEY_TAB) {
    if (mode == ViewMode::Panel) return {ViewKeyOutcome::Close, 0};
    tabRight();
    return {ViewKeyOutcome::Redraw};
  }
  if (key == 'z' || key == 'Z') {
    if (mode == ViewMode::Panel) return {ViewKeyOutcome::Close, static_cast<int>(key)};
    return {ViewKeyOutcome::Ignored};
  }
  for (const ViewKeyRow& row : kMoves) {
    if (row.key != key) continue;
    (this->*row.run)();
    return {ViewKeyOutcome::Redraw};
  }
  for (KeyCode silent : kSilent)
    if (silent == key) return {ViewKeyOutcome::Ignored};
  return {ViewKeyOutcome::Beep};
}

// Without wrap a row may be longer than the window, which leaves cells for the horizontal scroll
// to reach.
int ViewState::columnLimit() const {
  return settings_.wrap ? innerWidth_ : VIEW_ROW_LIMIT;
}

void ViewState::format(std::vector<ViewRow>& rows) const {
  rows.resize(static_cast<size_t>(textRows_));
  const uint8_t* bytes = buffer_.data();
  size_t end = buffer_.dataEnd();
  // The rows are built from a local position, so top_ stays put and formatting again without a
  // move starts at the same byte. The horizontal scroll is not applied here.
  size_t pos = top_;
  int limit = columnLimit();
  for (ViewRow& row : rows) {
    if (hexMode_)
      formatHexRow(bytes, pos, end, buffer_.bufferStart() + pos, settings_.filter, row);
    else
      formatTextRow(bytes, pos, end, limit, settings_.filter, row);
  }
}

}  // namespace kx
