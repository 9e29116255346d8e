// The interrupt handlers that do in the DOS build what threads do in the
// other: the timer tick (tick counter, blanker, the clock every 18th
// tick), the keyboard's screen-image keys F11 and F12, Ctrl-C and
// Ctrl-Break, and the fast console output of child programs.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>

#include "platform/dos/pc.h"

namespace kx::dos {

class DosInterrupts {
 public:
  struct Hooks {
    // Every 18th tick: the time from the real-time clock, or null when it
    // could not be read.
    std::function<void(const struct tm* now)> everySecond;
    // A character of INT 29h (fast console output).
    std::function<void(uint8_t ch)> consoleOutput;
  };

  explicit DosInterrupts(Pc& pc) : pc_(pc) {}
  ~DosInterrupts() { restore(); }
  DosInterrupts(const DosInterrupts&) = delete;
  DosInterrupts& operator=(const DosInterrupts&) = delete;

  // Keeps every previous vector (and that of the mouse driver, 33h) and
  // points 08h, 09h, 23h, 1Bh and 29h at the program's routines.
  void install(Hooks hooks);
  // Puts every kept vector back.
  void restore();
  bool installed() const { return installed_; }
  // The vector a number had before install (its own when not kept).
  FarPointer previousVector(int number) const;
  // Where INT 29h characters go (null: nowhere).
  void setConsoleOutput(std::function<void(uint8_t ch)> output) { hooks_.consoleOutput = std::move(output); }

  uint32_t ticks() const { return ticks_; }
  // 2 after Ctrl-C (cleared by the reader).
  int breakFlag() const { return breakFlag_; }
  void clearBreak() { breakFlag_ = 0; }

  // The last screen image of F11 (page 0) or F12 (page 1).
  static constexpr size_t IMAGE_BYTES = 4000;
  bool imageFilled() const { return imageFilled_; }
  const std::array<uint8_t, IMAGE_BYTES>& image() const { return image_; }
  void clearImage() { imageFilled_ = false; }

 private:
  static void onTimer(void* self, Regs& regs);
  static void onKeyboard(void* self, Regs& regs);
  static void onCtrlC(void* self, Regs& regs);
  static void onCtrlBreak(void* self, Regs& regs);
  static void onFastOutput(void* self, Regs& regs);
  void timerTick();
  void keyboardEvent();

  Pc& pc_;
  Hooks hooks_;
  bool installed_ = false;
  bool inSecond_ = false;  // the clock's step is not entered twice
  uint32_t ticks_ = 0;
  int breakFlag_ = 0;
  bool imageFilled_ = false;
  std::array<uint8_t, IMAGE_BYTES> image_{};
  struct Kept {
    int number;
    FarPointer vector;
  };
  std::array<Kept, 6> kept_{};
};

}  // namespace kx::dos
