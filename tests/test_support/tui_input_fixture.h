// The screen fixture with a fake clock and fresh input state. A test that
// reads more keys than it scripted would wait forever on the in-memory
// console; the clock notices that fake minutes pass without input, reports
// the failure and feeds Esc so that the dialogs under test unwind.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system.h"
#include "test_support/tui_screen_fixture.h"
#include "tui/w_edit.h"
#include "tui/w_inter.h"

namespace kx {

class GuardedClock : public FakeClock {
 public:
  void sleepMs(int ms) override {
    // A pause of a status window: remember what stood on the screen.
    if (console_ && ms >= 100) screensAtPause.push_back(screenText());
    FakeClock::sleepMs(ms);
    if (!console_ || nowMs() < deadline_) return;
    ADD_FAILURE() << "the code under test waited for input that was never scripted";
    console_->pushKey(KEY_ESC);
    deadline_ = nowMs() + kLimitMs;
  }
  std::string screenText() const {
    std::string all;
    for (int row = 0; row < console_->rows(); ++row) all += console_->shownRow(row) + "\n";
    return all;
  }
  bool shownDuringPause(const std::string& text) const {
    for (const std::string& s : screensAtPause) {
      if (s.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::vector<std::string> screensAtPause;
  void watch(MemoryConsole* console) {
    console_ = console;
    deadline_ = nowMs() + kLimitMs;
  }

 private:
  static constexpr uint64_t kLimitMs = 10 * 60 * 1000;
  MemoryConsole* console_ = nullptr;
  uint64_t deadline_ = 0;
};

class TuiInputTest : public TuiScreenTest {
 protected:
  void SetUp() override {
    TuiScreenTest::SetUp();
    setClock(&clock);
    clock.watch(con.get());
    resetInput();
    resetEditState();
  }
  void TearDown() override {
    resetEditState();
    resetInput();
    setClock(nullptr);
    TuiScreenTest::TearDown();
  }
  void restartOn(int cols, int rows) {
    startOn(cols, rows);
    clock.watch(con.get());
  }
  // Whether any captured screen showed text somewhere.
  bool everShown(const std::string& text) const {
    for (size_t n = 0; n < con->shownAtInput.size(); ++n) {
      for (int row = 0; row < screenRows; ++row) {
        if (con->capturedRow(n, row).find(text) != std::string::npos) return true;
      }
    }
    return false;
  }
  bool shownNow(const std::string& text) const {
    for (int row = 0; row < screenRows; ++row) {
      if (shownText(row).find(text) != std::string::npos) return true;
    }
    return false;
  }

  GuardedClock clock;
};

}  // namespace kx
