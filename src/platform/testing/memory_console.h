// An in-memory console for tests: the buffer, what has been shown so far
// (the "terminal" contents), a queue of scripted input and a log of bells.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/console.h"

namespace kx {

class MemoryConsole : public Console {
 public:
  explicit MemoryConsole(int cols = 80, int rows = 25);

  int cols() const override { return cols_; }
  int rows() const override { return rows_; }
  bool requestSize(int cols, int rows) override;
  bool updateSize() override;
  bool takeResizePending() override;

  Cell* buffer() override { return buffer_.data(); }
  void show(int offset, int count) override;
  void invalidate() override { ++invalidations; }

  void setCursorPos(int col, int row) override;
  void cursorPos(int& col, int& row) const override;
  void setCursorShape(CursorShape shape) override { cursorShape = shape; }

  void setBrightBackgrounds(bool on) override { brightBackgrounds = on; }
  void beep(int frequencyHz, int durationMs) override;

  bool pollEvent(InputEvent& event) override;
  bool waitEvent(InputEvent& event, int timeoutMs) override;
  bool shiftState(bool& ctrl, bool& alt) override;

  void suspend() override {
    ++suspends;
    suspended = true;
  }
  void resume() override {
    ++resumes;
    suspended = false;
  }
  bool showPreviousScreen(bool on) override {
    previousScreenShown = on;
    return true;
  }

  // --- for tests ---
  // What the terminal would show: cells copied at show().
  const std::vector<Cell>& shown() const { return shown_; }
  Cell shownAt(int col, int row) const { return shown_[row * cols_ + col]; }
  Cell cellAt(int col, int row) const { return buffer_[row * cols_ + col]; }
  // The characters of a row of what is shown (UTF-8), trailing blanks kept.
  std::string shownRow(int row) const;
  std::string bufferRow(int row) const;
  // Queue input.
  void pushKey(KeyCode key);
  void pushKeys(std::initializer_list<KeyCode> keys);
  void pushText(const std::string& utf8);
  void pushMouse(int col, int row, unsigned buttons);
  void pushModifiers(bool ctrl, bool alt);
  void pushEvent(const InputEvent& event) { input_.push_back(event); }
  size_t pendingInput() const { return input_.size(); }
  // Simulate a terminal resize: the next updateSize() sees it.
  void resizeTerminal(int cols, int rows);

  struct Beep {
    int frequencyHz;
    int durationMs;
  };
  std::vector<Beep> beeps;
  int showCalls = 0;
  long shownCells = 0;
  int invalidations = 0;
  int suspends = 0;
  int resumes = 0;
  bool suspended = false;
  bool previousScreenShown = false;
  bool brightBackgrounds = false;
  CursorShape cursorShape = CursorShape::Normal;
  bool ctrlDown = false;
  bool altDown = false;
  bool reportsShiftState = true;

 private:
  int cols_;
  int rows_;
  int pendingCols_;
  int pendingRows_;
  bool resizePending_ = false;
  int cursorCol_ = 0;
  int cursorRow_ = 0;
  std::vector<Cell> buffer_;
  std::vector<Cell> shown_;
  std::deque<InputEvent> input_;
};

}  // namespace kx
