// The hosted PC: memory, vectors, the BIOS and the safe points at which
// hardware interrupts are delivered.
#include "platform/dos/hosted/hosted_pc.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include <unistd.h>

#include "platform/dos/hosted/hosted_layout.h"
#include "platform/system.h"
#include "platform/unicode.h"

namespace kx::dos {

namespace {

// Emulates a real-mode PC on one byte array. An interrupt reads its vector from that memory, and
// callFar sends the address to a built-in service, a program routine or a driver. Keyboard calls,
// idle calls and halt pass through safePoint, which gathers terminal events, raises the key and
// timer interrupts and redraws; inInterrupt_ stops it from nesting. Keys travel from pending_
// through INT 09h into the BIOS ring, where INT 16h reads them. Writes to video memory set
// videoDirty_, and refreshDisplay then copies the cells to the terminal.
uint8_t toBcd(int v) {
  return uint8_t((v / 10) << 4 | (v % 10));
}

// "3.30" as major 3, minor 30.
void parseVersion(const char* text, int& major, int& minor) {
  // An unset or empty variable leaves the caller's defaults, so without KXD_DOS_VERSION the
  // version stays 6.22.
  if (!text || !*text) return;
  major = std::atoi(text);
  const char* dot = std::strchr(text, '.');
  minor = dot ? std::atoi(dot + 1) : 0;
}

}  // namespace

HostedOptions hostedOptionsFromEnvironment() {
  HostedOptions o;
  // A value of 0 still gives a driver, because presence is tested as >= 0.
  if (const char* v = std::getenv("KXD_EMS")) o.emsKilobytes = std::atoi(v);
  if (const char* v = std::getenv("KXD_XMS")) o.xmsKilobytes = std::atoi(v);
  if (const char* v = std::getenv("KXD_EMS_VERSION")) {
    int major = 4, minor = 0;
    parseVersion(v, major, minor);
    // One BCD digit per nibble: "3.2" becomes 0x32. The modulo keeps the minor number out of the
    // major's nibble.
    o.emsVersion = (major << 4) | (minor % 10);
  }
  // For the switches mere presence counts, whatever the value.
  o.monochrome = std::getenv("KXD_MONO") != nullptr;
  o.videoBiosAnswers = std::getenv("KXD_NO_VIDEO_BIOS") == nullptr;
  parseVersion(std::getenv("KXD_DOS_VERSION"), o.dosMajor, o.dosMinor);
  parseVersion(std::getenv("KXD_WINDOWS"), o.windowsMajor, o.windowsMinor);
  o.clockFails = std::getenv("KXD_RTC_FAIL") != nullptr;
  for (char** e = environ; e && *e; ++e) o.environment.emplace_back(*e);
  return o;
}

HostedPc::HostedPc(const HostedOptions& options, Console* terminal)
    : options_(options), terminal_(terminal), memory_(MEMORY_BYTES, 0) {
  // Rows are then dropped until the screen fits video memory at two bytes a cell: 200 columns by
  // 100 rows would need 40000 bytes, so 81 rows remain (32400 of 32768).
  if (terminal_) {
    cols_ = terminal_->cols();
    rows_ = terminal_->rows();
  } else {
    cols_ = options_.cols;
    rows_ = options_.rows;
  }
  while (cols_ * rows_ * 2 > VIDEO_BYTES && rows_ > 1) --rows_;
  startMs_ = nowMs();
  buildMemory();
}

HostedPc::~HostedPc() {
  // Closes the descriptors of files the program left open.
  for (auto& [handle, file] : files_) ::close(file.fd);
}

// The vector table, the BIOS data, the drivers' headers, DOS's chain and
// the program in it.
void HostedPc::buildMemory() {
  // The offset carries the interrupt number: vector 21h points at F000:0210, and callFar divides
  // by 16 to get 21h back.
  for (int n = 0; n < 256; ++n) {
    poke16(uint32_t(n) * 4, uint16_t(n * 16));
    poke16(uint32_t(n) * 4 + 2, BIOS_SEGMENT);
  }
  // Head and tail are offsets from 0x400 into a ring from 0x1E up to 0x3E, two bytes a key; equal
  // values mean empty. One slot stays free to tell full from empty, so it holds 15 keys.
  poke16(BIOS_KEY_HEAD, 0x1E);
  poke16(BIOS_KEY_TAIL, 0x1E);
  poke16(0x480, 0x1E);
  poke16(0x482, 0x3E);
  poke(0x449, options_.monochrome ? 7 : 3);
  if (options_.emsKilobytes >= 0) {
    // Must come after the vector loop, which would otherwise overwrite the INT 67h entry set here.
    pokeText(*this, FarPointer{EMS_SEGMENT, 10}.linear(), "EMMXXXX0");
    poke16(0x67 * 4, EMS_HANDLER_OFFSET);
    poke16(0x67 * 4 + 2, EMS_SEGMENT);
  }
  // DOS: its own block, the program's environment, the program, a second
  // block of the program, and the free rest below 640 KB.
  poke16(FarPointer{LIST_OF_LISTS_SEGMENT, LIST_OF_LISTS_OFFSET - 2}.linear(), FIRST_BLOCK);
  // The next header is at this one plus its size plus 1: 0700 + 00FF + 1 = 0800, which is envMcb.
  writeBlock(FIRST_BLOCK, 'M', 8, 0x00FF);
  uint16_t envMcb = FIRST_BLOCK + 0x100;
  // The one byte counted from the start is the empty string that ends the environment.
  size_t envBytes = 1;
  std::vector<std::string> env;
  for (const std::string& var : options_.environment) {
    // A variable that would pass the limit is left out whole; a shorter one after it may still
    // fit.
    if (envBytes + var.size() + 1 > 0x7F00) continue;
    env.push_back(var);
    envBytes += var.size() + 1;
  }
  // Rounds up to whole paragraphs: 17 bytes take 2.
  const uint16_t envParagraphs = uint16_t((envBytes + 15) / 16);
  const uint16_t programMcb = uint16_t(envMcb + envParagraphs + 1);
  psp_ = uint16_t(programMcb + 1);
  currentOwner_ = psp_;
  writeBlock(envMcb, 'M', psp_, envParagraphs);
  uint32_t p = uint32_t(envMcb + 1) << 4;
  for (const std::string& var : env) {
    pokeText(*this, p, var);
    // The extra 1 steps over the terminator that pokeText wrote; the zero after the loop then ends
    // the list.
    p += uint32_t(var.size()) + 1;
  }
  poke(p, 0);
  writeBlock(programMcb, 'M', psp_, options_.programParagraphs);
  const uint16_t heapMcb = uint16_t(psp_ + options_.programParagraphs);
  writeBlock(heapMcb, 'M', psp_, options_.heapParagraphs);
  const uint16_t freeMcb = uint16_t(heapMcb + options_.heapParagraphs + 1);
  // 'Z' marks the last block, sized so that it ends exactly at A000.
  writeBlock(freeMcb, 'Z', 0, uint16_t(CONVENTIONAL_END - freeMcb - 1));
  // The program's image: a pattern that a faulty swap would not bring back.
  const uint32_t base = uint32_t(psp_) << 4;
  // Starts at 0x100 to leave the 256 bytes of the PSP clear for the fields set below.
  for (uint32_t i = 0x100; i < uint32_t(options_.programParagraphs) * 16; ++i)
    memory_[base + i] = uint8_t(i * 7 + 3);
  const uint32_t heap = uint32_t(heapMcb + 1) << 4;
  for (uint32_t i = 0; i < uint32_t(options_.heapParagraphs) * 16; ++i)
    memory_[heap + i] = uint8_t(i * 13 + 1);
  poke(base, 0xCD);
  poke(base + 1, 0x20);
  // The program finds its environment through this PSP field, which holds the block's data
  // segment, one past its header.
  poke16(base + 0x2C, uint16_t(envMcb + 1));
}

// Header layout: mark at 0, owner at 1, size at 3, both words low byte first. The size does not
// count the header's own paragraph. Writes go straight to memory_, past the EMS mapping.
void HostedPc::writeBlock(uint16_t mcb, char mark, uint16_t owner, uint16_t paragraphs) {
  const uint32_t at = uint32_t(mcb) << 4;
  memory_[at] = uint8_t(mark);
  memory_[at + 1] = uint8_t(owner);
  memory_[at + 2] = uint8_t(owner >> 8);
  memory_[at + 3] = uint8_t(paragraphs);
  memory_[at + 4] = uint8_t(paragraphs >> 8);
}

std::string HostedPc::chainText() {
  std::string out;
  uint16_t segment = peek16(FarPointer{LIST_OF_LISTS_SEGMENT, LIST_OF_LISTS_OFFSET - 2}.linear());
  // The bound ends the walk even when a damaged chain loops back on itself.
  for (int n = 0; n < 4096; ++n) {
    const uint32_t at = uint32_t(segment) << 4;
    char line[64];
    std::snprintf(line, sizeof line, "%04X %c %04X %04X\n", segment, char(memory_[at]), peek16(at + 1),
                  peek16(at + 3));
    out += line;
    if (memory_[at] != 'M') break;
    segment = uint16_t(segment + peek16(at + 3) + 1);
  }
  return out;
}

// --- memory, with the EMS page frame mapped onto the handles' pages ---

uint8_t HostedPc::peek(uint32_t linear) {
  // Addresses wrap at 1 MiB: FFFF:0010 is 0x100000 and reads byte 0.
  linear &= MEMORY_BYTES - 1;
  if (linear >= FRAME_LINEAR && linear < FRAME_LINEAR + 0x10000) {
    // The 64 KB frame is four windows of 16 KB: 0xD4000 falls in window 1 at offset 0. A window
    // with no page or an unknown handle falls through to plain memory.
    const Mapping& m = frame_[(linear - FRAME_LINEAR) / 16384];
    auto h = emsHandles_.find(m.handle);
    if (m.page >= 0 && h != emsHandles_.end())
      return h->second[size_t(m.page)][(linear - FRAME_LINEAR) % 16384];
  }
  return memory_[linear];
}

void HostedPc::poke(uint32_t linear, uint8_t value) {
  linear &= MEMORY_BYTES - 1;
  if (linear >= FRAME_LINEAR && linear < FRAME_LINEAR + 0x10000) {
    const Mapping& m = frame_[(linear - FRAME_LINEAR) / 16384];
    auto h = emsHandles_.find(m.handle);
    if (m.page >= 0 && h != emsHandles_.end()) {
      h->second[size_t(m.page)][(linear - FRAME_LINEAR) % 16384] = value;
      return;
    }
  }
  const uint32_t video = uint32_t(options_.monochrome ? 0xB000 : 0xB800) << 4;
  // This flag is what makes refreshDisplay draw; a write to memory_ that bypasses poke does not
  // show by itself.
  if (linear >= video && linear < video + uint32_t(VIDEO_BYTES)) videoDirty_ = true;
  memory_[linear] = value;
}

// --- ports: the timer's channel 2 and the speaker gate ---

uint8_t HostedPc::in(uint16_t port) {
  if (port == 0x61) return port61_;
  // Lets a program's own INT 09h handler read the scan code of the key being delivered.
  if (port == 0x60) return latchedScan_;
  return 0xFF;
}

void HostedPc::out(uint16_t port, uint8_t value) {
  portWrites_.push_back({port, value});
  if (port == 0x43) {
    // Any write to the control port makes the next byte on port 42h the low one; after that low
    // and high alternate. A9h then 04h gives 0x04A9 = 1193, about 1000 Hz.
    divisorLow_ = true;
  } else if (port == 0x42) {
    divisor_ =
        divisorLow_ ? uint16_t((divisor_ & 0xFF00) | value) : uint16_t((divisor_ & 0x00FF) | (value << 8));
    divisorLow_ = !divisorLow_;
  } else if (port == 0x61) {
    const bool wasOn = (port61_ & 3) == 3;
    port61_ = value;
    // A tone starts when both gate bits go from not set to set, so the divisor has to be loaded
    // first. The zero test also guards the division.
    if (!wasOn && (value & 3) == 3 && divisor_ != 0) {
      const int frequency = int(1193180u / divisor_);
      sounded_.push_back(frequency);
      if (terminal_) terminal_->beep(frequency, 55);
    }
  }
}

// --- vectors and routines ---

void HostedPc::interrupt(int number, Regs& regs) {
  // Reading keys and DOS idle are where a program waits, so due interrupts run here, before the
  // vector is looked up.
  if (number == 0x16 || number == 0x28) safePoint();
  const uint32_t v = uint32_t(number & 0xFF) * 4;
  callFar(FarPointer{peek16(v + 2), peek16(v)}, regs);
}

void HostedPc::callFar(FarPointer address, Regs& regs) {
  // Also reached when a program's handler chains to the previous vector it saved, since that still
  // holds a BIOS address.
  if (address.segment == BIOS_SEGMENT && address.offset % 16 == 0 && address.offset < 0x1000) {
    serve(address.offset / 16, regs);
  } else if (address.segment == ROUTINE_SEGMENT && address.offset / 16 < routines_.size()) {
    const Routine& r = routines_[address.offset / 16];
    r.routine(r.context, regs);
  } else if (address == FarPointer{EMS_SEGMENT, EMS_HANDLER_OFFSET} && options_.emsKilobytes >= 0) {
    emsDriver(regs);
  } else if (address == FarPointer{XMS_SEGMENT, 0} && options_.xmsKilobytes >= 0) {
    xmsDriver(regs);
  }
  // Anything else is an IRET.
}

FarPointer HostedPc::routineAddress(InterruptRoutine routine, void* context) {
  // The same routine and context get their old address again, so repeated calls don't grow the
  // table. The index is the address, so entries must keep their position.
  for (size_t i = 0; i < routines_.size(); ++i)
    if (routines_[i].routine == routine && routines_[i].context == context)
      return {ROUTINE_SEGMENT, uint16_t(i * 16)};
  routines_.push_back({routine, context});
  return {ROUTINE_SEGMENT, uint16_t((routines_.size() - 1) * 16)};
}

void HostedPc::serve(int number, Regs& regs) {
  switch (number) {
    case 0x08:
      biosTimer();
      break;
    case 0x09:
      biosKeyboard();
      break;
    case 0x10:
      video(regs);
      break;
    case 0x16:
      keyboardBios(regs);
      break;
    case 0x1A:
      clockBios(regs);
      break;
    case 0x21:
      dosServices(regs);
      break;
    case 0x2F:
      multiplex(regs);
      break;
    case 0x33:
      mouseDriver(regs);
      break;
    default:
      break;  // IRET
  }
}

// --- safe points ---

uint32_t HostedPc::ticksDue() {
  const uint64_t elapsed = nowMs() - startMs_;
  // 18.2 ticks a second in whole numbers: 1000 ms gives 18.
  const uint32_t total = uint32_t(elapsed * 182 / 10000);
  if (total <= ticksDelivered_) return 0;
  // A program busy for long gets the ticks of one second at most, as a
  // timer chip that nobody acknowledges would.
  const uint32_t due = total - ticksDelivered_;
  // Moves the count forward so the excess is dropped, not owed: with 100 due in total and 40
  // delivered it becomes 82, and safePoint's 18 ticks bring it to 100.
  if (due > 18) ticksDelivered_ = total - 18;
  return due > 18 ? 18 : due;
}

void HostedPc::deliverTicks(int count) {
  for (int i = 0; i < count; ++i) {
    Regs r;
    // Goes through the vector, so a hooked timer handler runs too. ticksDelivered_ is left to
    // safePoint, so ticks asked for directly don't count against the clock.
    interrupt(0x08, r);
  }
}

void HostedPc::safePoint() {
  // A handler that itself calls INT 16h would come back here; it returns at once.
  if (inInterrupt_) return;
  inInterrupt_ = true;
  // Events come first so that new keys are delivered in this same pass, and the display last so
  // that it shows what the handlers wrote.
  pumpTerminal(0);
  deliverKeys();
  for (uint32_t n = ticksDue(); n > 0; --n) {
    ++ticksDelivered_;
    deliverTicks(1);
  }
  refreshDisplay();
  inInterrupt_ = false;
}

void HostedPc::halt(int timeoutMs) {
  safePoint();
  if (inInterrupt_) {
    // Inside an interrupt routine nothing else can come: just wait.
    sleepMs(timeoutMs > 0 ? (timeoutMs < 5 ? timeoutMs : 5) : 0);
    return;
  }
  // Until the next tick at most.
  const uint64_t nextTick = startMs_ + (uint64_t(ticksDelivered_) + 1) * 10000 / 182;
  const uint64_t now = nowMs();
  int wait = nextTick > now ? int(nextTick - now) : 0;
  // A negative timeout sets no limit of its own, and the wait runs to the next tick.
  if (timeoutMs >= 0 && wait > timeoutMs) wait = timeoutMs;
  // Keys left over here found the ring full, so the program should get the chance to read at once.
  if (!pending_.empty()) wait = 0;
  if (terminal_)
    pumpTerminal(wait);
  else if (wait > 0)
    sleepMs(wait);
  // Delivers the keys and ticks that arrived during the wait.
  safePoint();
}

void HostedPc::pumpTerminal(int timeoutMs) {
  if (!terminal_) return;
  InputEvent event;
  // Waits for the first event at most; the loop then drains the rest without blocking.
  bool got = timeoutMs > 0 ? terminal_->waitEvent(event, timeoutMs) : terminal_->pollEvent(event);
  while (got) {
    switch (event.type) {
      case InputEvent::Type::Key:
        feedKey(event.key);
        break;
      case InputEvent::Type::Modifiers:
        shiftFlags_ = uint16_t((event.ctrl ? 0x04 : 0) | (event.alt ? 0x08 : 0));
        break;
      case InputEvent::Type::Mouse:
        if (event.mouse.wheel == 0) mouseMoved(event.mouse);
        break;
      default:
        break;
    }
    got = terminal_->pollEvent(event);
  }
  if (terminal_->takeResizePending() && terminal_->updateSize()) {
    cols_ = terminal_->cols();
    rows_ = terminal_->rows();
    while (cols_ * rows_ * 2 > VIDEO_BYTES && rows_ > 1) --rows_;
    videoDirty_ = true;
  }
}

// What the keyboard sends for a key code of the terminal's decoder.
void HostedPc::feedKey(KeyCode code) {
  // Codes 257 to 511 are 256 plus a scan code, delivered with character 0, as the BIOS reports
  // extended keys.
  if (code > 256 && code < 512) {
    pending_.push_back({0, uint8_t(code - 256), false});
  } else if (code == GREY_STAR || code == GREY_MINUS || code == GREY_PLUS) {
    pending_.push_back({uint8_t(code & 0xFF), uint8_t(code >> 8), false});
  } else if (code > 1024 && code < 1152) {
    // Ctrl keys are 1024 plus the character: 1027 becomes character 3 with Ctrl, the pair
    // deliverKeys answers with INT 23h.
    pending_.push_back({uint8_t(code - 1024), 0, true});
  } else if (code > 0 && code < 0x80) {
    pending_.push_back({uint8_t(code), 0, false});
  } else if ((code >= 0x80 && code < 256) || code > 65536) {
    // Characters beyond ASCII come as they are below 256 or as 65536 plus the code point; one for
    // which the conversion gives 0 is dropped.
    const uint8_t byte = unicodeToCp850(char32_t(code > 65536 ? code - 65536 : code));
    if (byte) pending_.push_back({byte, 0, false});
  }
}

void HostedPc::pressKey(uint8_t character, uint8_t scan, bool ctrl) {
  // Delivered without waiting for a safe point; if the ring is full the key stays in pending_.
  pending_.push_back({character, scan, ctrl});
  deliverKeys();
}

// One key at a time through INT 09h, while the buffer has room.
void HostedPc::deliverKeys() {
  while (!pending_.empty()) {
    const uint16_t head = peek16(BIOS_KEY_HEAD);
    uint16_t next = uint16_t(peek16(BIOS_KEY_TAIL) + 2);
    if (next >= 0x3E) next = 0x1E;
    // Room is checked before the key is taken from pending_, so a full ring loses nothing.
    if (next == head) return;  // full: the rest waits
    const PendingKey key = pending_.front();
    pending_.pop_front();
    // INT 09h has no arguments: the handler finds the key in these latches, through biosKeyboard
    // or port 60h.
    latchedCharacter_ = key.character;
    latchedScan_ = key.scan;
    latchedCtrl_ = key.ctrl;
    Regs r;
    // Restores the earlier state because safePoint calls this with the flag already set and
    // pressKey may not.
    const bool nested = inInterrupt_;
    inInterrupt_ = true;
    interrupt(0x09, r);
    // DOS sees Ctrl-C at its next call and raises INT 23h.
    if (key.ctrl && key.character == 3) {
      Regs c;
      interrupt(0x23, c);
    }
    inInterrupt_ = nested;
  }
}

// The BIOS's INT 09h: the latched key into the buffer.
void HostedPc::biosKeyboard() {
  const uint16_t tail = peek16(BIOS_KEY_TAIL);
  uint16_t next = uint16_t(tail + 2);
  if (next >= 0x3E) next = 0x1E;
  if (next == peek16(BIOS_KEY_HEAD)) return;
  poke(0x400 + tail, latchedCharacter_);
  poke(0x400 + tail + 1, latchedScan_);
  poke16(BIOS_KEY_TAIL, next);
  // Kept in step with the ring, one entry per stored key; keyboardBios removes it when the key is
  // taken.
  bufferCtrl_.push_back(latchedCtrl_);
}

void HostedPc::biosTimer() {
  const uint32_t ticks = uint32_t(peek16(0x46C)) | uint32_t(peek16(0x46E)) << 16;
  // A 32-bit count in two words: when the low word passes FFFFh, the high word takes the carry.
  poke16(0x46C, uint16_t(ticks + 1));
  poke16(0x46E, uint16_t((ticks + 1) >> 16));
}

void HostedPc::keyboardBios(Regs& regs) {
  const uint8_t function = regs.ah();
  if (function == 0x12 || function == 0x02) {
    // Adds the Ctrl of the key read last, so a program that asks for the shift state after a read
    // sees it.
    regs.ax = uint16_t(shiftFlags_ | (readCtrl_ ? 0x04 : 0));
    return;
  }
  // 00h and 10h wait for a key and remove it; other functions reaching this point just look.
  const bool take = function == 0x10 || function == 0x00;
  uint16_t head = peek16(BIOS_KEY_HEAD);
  while (take && head == peek16(BIOS_KEY_TAIL)) {
    // Halting passes through safe points, which put new keys in the ring and keep the timer
    // running during the wait.
    halt(55);
    head = peek16(BIOS_KEY_HEAD);
  }
  if (head == peek16(BIOS_KEY_TAIL)) {
    regs.zero = true;
    regs.ax = 0;
    readCtrl_ = false;
    return;
  }
  regs.zero = false;
  // Character in AL and scan code in AH, the byte order biosKeyboard stored.
  regs.ax = peek16(0x400 + head);
  if (!take) return;
  uint16_t next = uint16_t(head + 2);
  if (next >= 0x3E) next = 0x1E;
  poke16(BIOS_KEY_HEAD, next);
  readCtrl_ = !bufferCtrl_.empty() && bufferCtrl_.front();
  if (!bufferCtrl_.empty()) bufferCtrl_.pop_front();
}

void HostedPc::clockBios(Regs& regs) {
  const uint8_t function = regs.ah();
  if (function == 0x00) {
    regs.cx = peek16(0x46E);
    regs.dx = peek16(0x46C);
    regs.setAl(0);
    return;
  }
  if (function != 0x02 && function != 0x04) return;
  if (options_.clockFails) {
    // Carry reports a clock that does not answer; CX and DX are left as they were.
    regs.carry = true;
    return;
  }
  time_t t = time(nullptr);
  struct tm local {};
  localtime_r(&t, &local);
  regs.carry = false;
  if (function == 0x02) {
    // BCD reads like the decimal time: 17:45 gives CX = 1745h.
    regs.cx = uint16_t(toBcd(local.tm_hour) << 8 | toBcd(local.tm_min));
    regs.dx = uint16_t(toBcd(local.tm_sec) << 8);
  } else {
    const int year = local.tm_year + 1900;
    regs.cx = uint16_t(toBcd(year / 100) << 8 | toBcd(year % 100));
    regs.dx = uint16_t(toBcd(local.tm_mon + 1) << 8 | toBcd(local.tm_mday));
  }
}

void HostedPc::multiplex(Regs& regs) {
  if (regs.ax == 0x1600) {
    // Major in AL and minor in AH: 3.11 gives 0B03h. AX = 0 means no Windows.
    regs.ax = uint16_t(options_.windowsMajor > 0 ? (options_.windowsMinor << 8 | options_.windowsMajor) : 0);
  } else if (regs.ax == 0x4300) {
    if (options_.xmsKilobytes >= 0) regs.setAl(0x80);
  } else if (regs.ax == 0x4310 && options_.xmsKilobytes >= 0) {
    // The entry point that callFar recognises as the XMS driver.
    regs.es = XMS_SEGMENT;
    regs.bx = 0;
  }
}

void HostedPc::mouseMoved(const MouseEvent& event) {
  for (unsigned b = 0; b < 2; ++b) {
    const unsigned bit = 1u << b;
    const bool was = mouse_.buttons & bit;
    const bool now = event.buttons & bit;
    // Counts changes of state, not events: dragging with a button held adds nothing. So mouse_ may
    // be replaced only after the loop.
    if (was == now) continue;
    ButtonCount& counter = now ? presses_[b] : releases_[b];
    if (counter.count < 0xFFFF) ++counter.count;
    counter.col = event.col;
    counter.row = event.row;
  }
  mouse_ = event;
}

// The driver as a real one answers: 0003h the state now, 0005h/0006h the
// presses/releases of one button since the last such call (then zero).
void HostedPc::mouseDriver(Regs& regs) {
  if (regs.ax == 0x0000) {
    regs.ax = terminal_ ? 0xFFFF : 0;
    regs.bx = 2;
  } else if (regs.ax == 0x0003) {
    regs.bx = uint16_t(mouse_.buttons & 3);
    // Positions are in units of 8 per text cell: column 10 reports 80.
    regs.cx = uint16_t(mouse_.col * 8);
    regs.dx = uint16_t(mouse_.row * 8);
  } else if (regs.ax == 0x0005 || regs.ax == 0x0006) {
    const bool presses = regs.ax == 0x0005;
    const uint16_t button = regs.bx;
    regs.ax = uint16_t(mouse_.buttons & 3);
    // Keeps the index inside the two-entry arrays; other buttons report no presses and no
    // position.
    if (button > 1) {
      regs.bx = regs.cx = regs.dx = 0;
      return;
    }
    ButtonCount& counter = presses ? presses_[button] : releases_[button];
    regs.bx = counter.count;
    regs.cx = uint16_t(counter.col * 8);
    regs.dx = uint16_t(counter.row * 8);
    counter.count = 0;
  }
}

// --- video ---

void HostedPc::video(Regs& regs) {
  switch (regs.ah()) {
    case 0x01:
      cursorShape_ = regs.cx == 0x2000 ? CursorShape::Hidden
                     : regs.ch() == 0  ? CursorShape::Insert
                                       : CursorShape::Normal;
      if (terminal_) terminal_->setCursorShape(cursorShape_);
      break;
    case 0x02:
      cursorCol_ = regs.dl();
      cursorRow_ = regs.dh();
      // Draws pending text first, so the cursor lands on a screen that is up to date.
      refreshDisplay();
      if (terminal_) terminal_->setCursorPos(cursorCol_, cursorRow_);
      break;
    case 0x0F:
      // Columns in AH and mode in AL: 80 columns in colour gives 5003h.
      regs.ax = uint16_t(cols_ << 8 | (options_.monochrome ? 7 : 3));
      regs.bx = 0;
      break;
    case 0x10:
      if (regs.al() == 0x03 && terminal_) terminal_->setBrightBackgrounds(regs.bx == 0);
      break;
    case 0x1B: {
      // With answers switched off the registers stay unchanged, so a caller that checks AL for 1Bh
      // sees that the function is not supported.
      if (!options_.videoBiosAnswers) break;
      const uint32_t block = FarPointer{regs.es, regs.di}.linear();
      for (uint32_t i = 0; i < 64; ++i) poke(block + i, 0);
      poke16(block, 0xE000);
      poke16(block + 2, BIOS_SEGMENT);
      poke(block + 4, options_.monochrome ? 7 : 3);
      poke16(block + 5, uint16_t(cols_));
      poke(block + 34, uint8_t(rows_));
      regs.setAl(0x1B);
      break;
    }
    default:
      break;
  }
}

void HostedPc::refreshDisplay() {
  if (!terminal_ || !videoDirty_) return;
  videoDirty_ = false;
  const uint32_t base = uint32_t(options_.monochrome ? 0xB000 : 0xB800) << 4;
  // The two sizes can differ, so the common part is copied. Video memory is stepped by cols_ and
  // the terminal's buffer by its own width.
  const int cols = terminal_->cols() < cols_ ? terminal_->cols() : cols_;
  const int rows = terminal_->rows() < rows_ ? terminal_->rows() : rows_;
  Cell* cells = terminal_->buffer();
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < cols; ++col) {
      const uint32_t at = base + uint32_t(row * cols_ + col) * 2;
      const uint8_t ch = memory_[at];
      uint8_t attr = memory_[at + 1];
      // A monochrome adapter knows intensity, underline and reverse only.
      if (options_.monochrome) attr = (attr & 0x70) == 0x70 ? 0x70 : (attr & 0x08) | 0x07;
      cells[row * terminal_->cols() + col] = Cell{ch == 0 ? U' ' : cp850ToUnicode(ch), attr};
    }
  terminal_->showAll();
}

}  // namespace kx::dos
