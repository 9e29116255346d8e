// BIOS and DOS calls of the DOS build's console and system services.
#include "platform/dos/dos_bios.h"

#include <cstdio>

namespace kx::dos {

// Offset 0x80 is also where DOS leaves the program's command tail, so a call that fills the area
// overwrites it. The area has 128 bytes.
FarPointer scratchArea(Pc& pc) {
  Regs r;
  r.ax = 0x6200;  // the PSP segment
  pc.interrupt(0x21, r);
  return {r.bx, 0x80};
}

uint16_t videoSegment(Pc& pc) {
  Regs r;
  r.ax = 0x0F00;
  pc.interrupt(0x10, r);
  return r.al() == 7 ? VIDEO_MONO_SEGMENT : VIDEO_COLOUR_SEGMENT;
}

ScreenSize videoScreenSize(Pc& pc) {
  FarPointer block = scratchArea(pc);
  Regs r;
  r.ax = 0x1B00;
  r.bx = 0;
  r.es = block.segment;
  r.di = block.offset;
  pc.interrupt(0x10, r);
  ScreenSize size;
  // A BIOS without this function leaves AL different; the block then holds no answer and the
  // defaults of ScreenSize stand.
  if (r.al() != 0x1B) return size;
  int cols = pc.peek16(block.linear() + 5);
  int rows = pc.peek(block.linear() + 34);
  // A block that makes no sense is no answer either.
  if (cols <= 0 || rows <= 0) return size;
  size.cols = cols;
  size.rows = rows;
  return size;
}

void speakerBeep(Pc& pc, int frequencyHz, int durationMs, const std::function<void(int)>& wait) {
  // These limits keep the divisor within 16 bits: 40 Hz gives 29829 and 4660 Hz gives 256.
  if (frequencyHz < 40 || frequencyHz > 4660) return;
  const unsigned divisor = 1193180u / unsigned(frequencyHz);
  pc.out(0x43, 0xB6);
  // The timer expects the low byte first, as set by the mode byte 0xB6. 440 Hz gives 2711, or
  // 0x0A97, sent as 0x97 and then 0x0A.
  pc.out(0x42, uint8_t(divisor));
  pc.out(0x42, uint8_t(divisor >> 8));
  const uint8_t old = pc.in(0x61);
  pc.out(0x61, uint8_t(old | 0x03));
  // Without a wait function the speaker is switched off again at once.
  if (wait) wait(durationMs);
  pc.out(0x61, old);
}

// Both calls must succeed before out is touched, so a failure leaves the caller's value as it was.
// Weekday and day of the year stay 0.
bool readRealTimeClock(Pc& pc, struct tm& out) {
  Regs t;
  t.ax = 0x0200;
  pc.interrupt(0x1A, t);
  if (t.carry) return false;
  Regs d;
  d.ax = 0x0400;
  pc.interrupt(0x1A, d);
  if (d.carry) return false;
  out = {};
  out.tm_hour = fromBcd(t.ch());
  out.tm_min = fromBcd(t.cl());
  out.tm_sec = fromBcd(t.dh());
  // Century and year come as separate BCD bytes: 0x20 and 0x24 make 2024, stored as 124. The month
  // is stored from 0.
  out.tm_year = fromBcd(d.ch()) * 100 + fromBcd(d.cl()) - 1900;
  out.tm_mon = fromBcd(d.dh()) - 1;
  out.tm_mday = fromBcd(d.dl());
  return true;
}

// The DOS major is tested before Windows, so an OS/2 session keeps its name even if Windows
// answers too. 20.40 becomes "DBOX V2.40", while 20.30 is caught earlier.
std::string dosSystemName(int dosMajor, int dosMinor, int windowsMajor, int windowsMinor) {
  char text[64];
  if (dosMajor >= 20 && dosMajor / 10 == 2 && dosMinor == 30) return "DBOX WARP";
  if (dosMajor >= 10)
    std::snprintf(text, sizeof text, "DBOX V%d.%d", dosMajor / 10, dosMinor);
  else if (windowsMajor > 0)
    std::snprintf(text, sizeof text, "WIN V%d.%d", windowsMajor, windowsMinor);
  else
    std::snprintf(text, sizeof text, "DOS V%d.%d", dosMajor, dosMinor);
  return text;
}

std::string dosSystemName(Pc& pc) {
  Regs v;
  v.ax = 0x3000;
  pc.interrupt(0x21, v);
  Regs w;
  w.ax = 0x1600;
  pc.interrupt(0x2F, w);
  // 0, 1, 0x80 and 0xFF mean no enhanced-mode Windows.
  const uint8_t major = w.al();
  const bool windows = major != 0 && major != 1 && major != 0x80 && major != 0xFF;
  // Both calls return the major version in AL and the minor in AH. A Windows major of 0 selects
  // the DOS name.
  return dosSystemName(v.al(), v.ah(), windows ? major : 0, windows ? w.ah() : 0);
}

// An unset and an empty COMSPEC are treated alike.
std::string commandInterpreter(const char* comspec) {
  return comspec && *comspec ? comspec : "command.com";
}

std::string commandTail(const std::string& line) {
  return "/c " + line;
}

// Label and sizes are right-aligned in fixed widths so that the lines of several drives form
// columns; the line brings its own newline.
std::string driveInformationLine(char drive, const std::string& label, const std::string& freeText,
                                 const std::string& totalText, const std::string& fileSystem) {
  char text[160];
  std::snprintf(text, sizeof text, "[%c:],'%12s',F:%10s,T:%10s,[%s]\n", drive, label.c_str(),
                freeText.c_str(), totalText.c_str(), fileSystem.c_str());
  return text;
}

// Code and events are shown in hexadecimal, the mouse position in decimal.
std::string keyTestPollLine(int code, int xEvent, int yEvent, int mouseCol, int mouseRow) {
  char text[96];
  std::snprintf(text, sizeof text, " Key %2x Xev %4x  Yev %4x xp %2d yp %2d", unsigned(code),
                unsigned(xEvent), unsigned(yEvent), mouseCol, mouseRow);
  return text;
}

std::string keyTestKeyLine(int code, int shift, int mouseCol, int mouseRow) {
  char text[96];
  std::snprintf(text, sizeof text, " Key %x Shift %x Mx %d My %d", unsigned(code), unsigned(shift), mouseCol,
                mouseRow);
  return text;
}

}  // namespace kx::dos
