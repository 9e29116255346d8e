// The console of the DOS build: cells written into text video memory,
// keys from the BIOS keyboard services, the mouse driver's state, the PC
// speaker. Everything goes through the PC services; while the program
// waits for input the hardware's interrupts are served.
#pragma once

#include <vector>

#include "platform/console.h"
#include "platform/dos/pc.h"

namespace kx::dos {

class DosConsole : public Console {
 public:
  explicit DosConsole(Pc& pc);

  // With the key test the polling line and the key line are shown.
  void setKeyTest(bool on) { keyTest_ = on; }
  uint16_t videoSegment() const { return segment_; }

  int cols() const override { return cols_; }
  int rows() const override { return rows_; }
  bool requestSize(int cols, int rows) override;
  bool updateSize() override;
  bool takeResizePending() override;

  Cell* buffer() override { return buffer_.data(); }
  void show(int offset, int count) override;
  void invalidate() override {}

  void setCursorPos(int col, int row) override;
  void cursorPos(int& col, int& row) const override;
  void setCursorShape(CursorShape shape) override;

  void setBrightBackgrounds(bool on) override;
  void beep(int frequencyHz, int durationMs) override;

  bool pollEvent(InputEvent& event) override;
  bool waitEvent(InputEvent& event, int timeoutMs) override;
  bool shiftState(bool& ctrl, bool& alt) override;

  void suspend() override {}
  void resume() override;

 private:
  bool pollKey(InputEvent& event);
  bool pollShift(InputEvent& event);
  bool pollMouse(InputEvent& event);
  bool pollSize(InputEvent& event);
  void showKeyTestLine(const std::string& text);

  Pc& pc_;
  uint16_t segment_ = 0xB800;
  int cols_ = 80;
  int rows_ = 25;
  std::vector<Cell> buffer_;
  int cursorCol_ = 0;
  int cursorRow_ = 0;
  bool keyTest_ = false;
  bool ctrl_ = false;
  bool alt_ = false;
  bool mouse_ = false;
  unsigned mouseButtons_ = 0;
  int mouseCol_ = 0;
  int mouseRow_ = 0;
  int lastCode_ = 0;
  bool sizeReported_ = false;
};

}  // namespace kx::dos
