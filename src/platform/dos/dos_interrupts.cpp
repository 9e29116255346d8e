// The program's interrupt routines.
#include "platform/dos/dos_interrupts.h"

#include "platform/dos/dos_bios.h"

namespace kx::dos {

namespace {

constexpr int VECTOR_TIMER = 0x08;
constexpr int VECTOR_KEYBOARD = 0x09;
constexpr int VECTOR_BREAK = 0x1B;
constexpr int VECTOR_CTRL_C = 0x23;
constexpr int VECTOR_FAST_OUTPUT = 0x29;
constexpr int VECTOR_MOUSE = 0x33;

// The BIOS keyboard buffer's head pointer (an offset in segment 40h).
constexpr uint32_t BIOS_KEY_HEAD = 0x41A;
constexpr uint32_t BIOS_KEY_TAIL = 0x41C;

}  // namespace

void DosInterrupts::install(Hooks hooks) {
  if (installed_) return;
  hooks_ = std::move(hooks);
  const int numbers[] = {VECTOR_TIMER,  VECTOR_KEYBOARD,    VECTOR_BREAK,
                         VECTOR_CTRL_C, VECTOR_FAST_OUTPUT, VECTOR_MOUSE};
  for (size_t i = 0; i < kept_.size(); ++i) kept_[i] = {numbers[i], getVector(pc_, numbers[i])};
  setVector(pc_, VECTOR_TIMER, pc_.routineAddress(onTimer, this));
  setVector(pc_, VECTOR_KEYBOARD, pc_.routineAddress(onKeyboard, this));
  setVector(pc_, VECTOR_BREAK, pc_.routineAddress(onCtrlBreak, this));
  setVector(pc_, VECTOR_CTRL_C, pc_.routineAddress(onCtrlC, this));
  setVector(pc_, VECTOR_FAST_OUTPUT, pc_.routineAddress(onFastOutput, this));
  installed_ = true;
}

void DosInterrupts::restore() {
  if (!installed_) return;
  for (const Kept& k : kept_) setVector(pc_, k.number, k.vector);
  installed_ = false;
}

FarPointer DosInterrupts::previousVector(int number) const {
  for (const Kept& k : kept_)
    if (k.number == number) return k.vector;
  return {};
}

void DosInterrupts::onTimer(void* self, Regs& regs) {
  auto* me = static_cast<DosInterrupts*>(self);
  // The previous handler first: the BIOS keeps its own count and the
  // diskette motor.
  Regs previous = regs;
  me->pc_.callFar(me->kept_[0].vector, previous);
  me->timerTick();
}

void DosInterrupts::timerTick() {
  ++ticks_;
  if (ticks_ % 18 != 0 || inSecond_ || !hooks_.everySecond) return;
  inSecond_ = true;
  struct tm now {};
  const bool known = readRealTimeClock(pc_, now);
  // The blanker's start and steps are part of the clock's step.
  hooks_.everySecond(known ? &now : nullptr);
  inSecond_ = false;
}

void DosInterrupts::onKeyboard(void* self, Regs& regs) {
  auto* me = static_cast<DosInterrupts*>(self);
  Regs previous = regs;
  me->pc_.callFar(me->kept_[1].vector, previous);
  me->keyboardEvent();
}

// The next key in the BIOS buffer is looked at, not taken: F11 copies the
// first text page, F12 the one 4096 bytes further, into the image buffer.
void DosInterrupts::keyboardEvent() {
  const uint16_t head = pc_.peek16(BIOS_KEY_HEAD);
  if (head == pc_.peek16(BIOS_KEY_TAIL)) return;
  // The keys' own scan codes, or the ones an enhanced BIOS stores for them.
  const uint8_t scan = pc_.peek(0x400 + head + 1);
  const bool f11 = scan == 0x57 || scan == 0x85;
  const bool f12 = scan == 0x58 || scan == 0x86;
  if (!f11 && !f12) return;
  const uint32_t page = uint32_t(videoSegment(pc_)) << 4;
  const uint32_t from = page + (f12 ? 4096 : 0);
  for (size_t i = 0; i < IMAGE_BYTES; ++i) image_[i] = pc_.peek(from + uint32_t(i));
  imageFilled_ = true;
}

void DosInterrupts::onCtrlC(void* self, Regs& regs) {
  static_cast<DosInterrupts*>(self)->breakFlag_ = 2;
  regs.carry = false;  // go on, do not end the program
}

void DosInterrupts::onCtrlBreak(void*, Regs&) {}

void DosInterrupts::onFastOutput(void* self, Regs& regs) {
  auto* me = static_cast<DosInterrupts*>(self);
  if (me->hooks_.consoleOutput) me->hooks_.consoleOutput(regs.al());
}

}  // namespace kx::dos
