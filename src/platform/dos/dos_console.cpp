// The DOS console over the PC services.
#include "platform/dos/dos_console.h"

#include "platform/dos/dos_bios.h"
#include "platform/dos/dos_keys.h"
#include "platform/system.h"
#include "platform/unicode.h"

namespace kx::dos {

DosConsole::DosConsole(Pc& pc) : pc_(pc) {
  segment_ = dos::videoSegment(pc_);
  ScreenSize size = videoScreenSize(pc_);
  cols_ = size.cols;
  rows_ = size.rows;
  buffer_.assign(size_t(cols_ * rows_), Cell{});
  Regs reset;
  reset.ax = 0x0000;
  pc_.interrupt(0x33, reset);
  mouse_ = reset.ax == 0xFFFF;
}

bool DosConsole::requestSize(int, int) {
  // The text mode stays as the adapter has it.
  return false;
}

bool DosConsole::updateSize() {
  ScreenSize size = videoScreenSize(pc_);
  if (size.cols == cols_ && size.rows == rows_) return false;
  cols_ = size.cols;
  rows_ = size.rows;
  buffer_.assign(size_t(cols_ * rows_), Cell{});
  sizeReported_ = false;
  return true;
}

bool DosConsole::takeResizePending() {
  ScreenSize size = videoScreenSize(pc_);
  return size.cols != cols_ || size.rows != rows_;
}

// Character and attribute into video memory, two bytes a cell.
void DosConsole::show(int offset, int count) {
  const int total = cols_ * rows_;
  if (offset < 0) offset = 0;
  if (count > total - offset) count = total - offset;
  const uint32_t base = uint32_t(segment_) << 4;
  for (int i = offset; i < offset + count; ++i) {
    const Cell& cell = buffer_[size_t(i)];
    uint8_t ch = cell.ch == WIDE_CONTINUATION ? uint8_t(' ') : unicodeToCp850(cell.ch);
    if (ch == 0 && cell.ch != 0) ch = '?';
    pc_.poke(base + uint32_t(i) * 2, ch);
    pc_.poke(base + uint32_t(i) * 2 + 1, cell.attr);
  }
  // The hardware cursor goes where the program has it.
  setCursorPos(cursorCol_, cursorRow_);
}

void DosConsole::setCursorPos(int col, int row) {
  cursorCol_ = col;
  cursorRow_ = row;
  Regs r;
  r.ax = 0x0200;
  r.bx = 0;
  r.dx = uint16_t((row & 0xFF) << 8 | (col & 0xFF));
  pc_.interrupt(0x10, r);
}

void DosConsole::cursorPos(int& col, int& row) const {
  col = cursorCol_;
  row = cursorRow_;
}

void DosConsole::setCursorShape(CursorShape shape) {
  Regs r;
  r.ax = 0x0100;
  r.cx = shape == CursorShape::Hidden ? 0x2000 : shape == CursorShape::Insert ? 0x0007 : 0x0607;
  pc_.interrupt(0x10, r);
}

void DosConsole::setBrightBackgrounds(bool on) {
  Regs r;
  r.ax = 0x1003;  // blink or intensity
  r.bx = on ? 0 : 1;
  pc_.interrupt(0x10, r);
}

void DosConsole::beep(int frequencyHz, int durationMs) {
  speakerBeep(pc_, frequencyHz, durationMs, [this](int ms) {
    const uint64_t end = nowMs() + uint64_t(ms > 0 ? ms : 0);
    for (uint64_t now = nowMs(); now < end; now = nowMs()) pc_.halt(int(end - now));
  });
}

void DosConsole::showKeyTestLine(const std::string& text) {
  if (rows_ <= 22) return;
  for (size_t i = 0; i + 1 < size_t(cols_) && i < text.size(); ++i)
    buffer_[size_t(22 * cols_) + 1 + i] = Cell{char32_t(uint8_t(text[i])), 0x07};
  show(22 * cols_, cols_);
}

bool DosConsole::pollKey(InputEvent& event) {
  BiosKey waiting;
  if (!keyWaiting(pc_, waiting)) return false;
  BiosKey key = readBiosKey(pc_);
  const uint16_t shift = dos::shiftState(pc_);
  const KeyCode code = keyCodeFromBios(key.character, key.scan, shift);
  if (keyTest_) showKeyTestLine(keyTestKeyLine(code, shift, mouseCol_, mouseRow_));
  lastCode_ = code;
  if (code == 0) return false;
  event = InputEvent{};
  event.type = InputEvent::Type::Key;
  event.key = code;
  return true;
}

// Ctrl or Alt alone going down or up.
bool DosConsole::pollShift(InputEvent& event) {
  const uint16_t shift = dos::shiftState(pc_);
  const bool ctrl = shift & SHIFT_CTRL;
  const bool alt = shift & SHIFT_ALT;
  if (ctrl == ctrl_ && alt == alt_) return false;
  ctrl_ = ctrl;
  alt_ = alt;
  event = InputEvent{};
  event.type = InputEvent::Type::Modifiers;
  event.ctrl = ctrl;
  event.alt = alt;
  return true;
}

namespace {

struct ButtonReport {
  unsigned count = 0;
  int col = 0;
  int row = 0;
};

// Presses (0005h) or releases (0006h) of one button since the last call.
ButtonReport buttonReport(Pc& pc, uint16_t function, uint16_t button) {
  Regs r;
  r.ax = function;
  r.bx = button;
  pc.interrupt(0x33, r);
  return {r.bx, r.cx / 8, r.dx / 8};
}

}  // namespace

// The mouse driver's position (in pixels of eight) and buttons. The state
// alone would lose a click made between two polls, so the press and
// release counts are asked as well: a button that is up now and was up
// at the last poll but was pressed meanwhile is reported as pressed at
// the place of the press, and the next poll then reports it up again.
bool DosConsole::pollMouse(InputEvent& event) {
  if (!mouse_) return false;
  Regs r;
  r.ax = 0x0003;
  pc_.interrupt(0x33, r);
  unsigned buttons = r.bx & 3u;
  int col = r.cx / 8;
  int row = r.dx / 8;
  if (keyTest_) showKeyTestLine(keyTestPollLine(lastCode_, r.cx, r.dx, col, row));
  // Both counts of both buttons are read every time, so none is left to
  // turn up as a click that never was.
  ButtonReport presses[2], releases[2];
  for (uint16_t b = 0; b < 2; ++b) {
    presses[b] = buttonReport(pc_, 0x0005, b);
    releases[b] = buttonReport(pc_, 0x0006, b);
  }
  if (buttons == mouseButtons_) {
    for (unsigned b = 0; b < 2; ++b) {
      const unsigned bit = 1u << b;
      const ButtonReport& missed = (buttons & bit) ? releases[b] : presses[b];
      if (missed.count == 0) continue;
      buttons ^= bit;
      col = missed.col;
      row = missed.row;
      break;
    }
  }
  if (buttons == mouseButtons_ && col == mouseCol_ && row == mouseRow_) return false;
  event = InputEvent{};
  event.type = InputEvent::Type::Mouse;
  event.mouse.col = col;
  event.mouse.row = row;
  event.mouse.buttons = buttons;
  event.mouse.motion = col != mouseCol_ || row != mouseRow_;
  mouseButtons_ = buttons;
  mouseCol_ = col;
  mouseRow_ = row;
  return true;
}

bool DosConsole::pollEvent(InputEvent& event) {
  return pollKey(event) || pollShift(event) || pollMouse(event) || pollSize(event);
}

// An adapter whose text mode was changed under the program (the hosted
// PC's follows its terminal) is reported once, like a terminal's resize.
bool DosConsole::pollSize(InputEvent& event) {
  if (sizeReported_) return false;
  const ScreenSize size = videoScreenSize(pc_);
  if (size.cols == cols_ && size.rows == rows_) return false;
  sizeReported_ = true;
  event = InputEvent{};
  event.type = InputEvent::Type::Resize;
  return true;
}

bool DosConsole::waitEvent(InputEvent& event, int timeoutMs) {
  const uint64_t end = nowMs() + uint64_t(timeoutMs > 0 ? timeoutMs : 0);
  for (;;) {
    if (pollEvent(event)) return true;
    const uint64_t now = nowMs();
    if (now >= end) return false;
    pc_.halt(int(end - now));
  }
}

bool DosConsole::shiftState(bool& ctrl, bool& alt) {
  const uint16_t shift = dos::shiftState(pc_);
  ctrl = shift & SHIFT_CTRL;
  alt = shift & SHIFT_ALT;
  return true;
}

void DosConsole::resume() {
  // A child may have drawn over video memory: everything again.
  showAll();
}

}  // namespace kx::dos
