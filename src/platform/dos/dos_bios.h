// What the DOS build asks of the BIOS and of DOS itself: the text screen
// (segment and size), the speaker, the real-time clock, the system name,
// the command interpreter and the texts of the key test.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "platform/dos/pc.h"

namespace kx::dos {

inline constexpr uint16_t VIDEO_COLOUR_SEGMENT = 0xB800;
inline constexpr uint16_t VIDEO_MONO_SEGMENT = 0xB000;

// The segment of a scratch area of the program's own (the second half of
// its PSP) for blocks that BIOS and DOS calls fill or read.
FarPointer scratchArea(Pc& pc);

// 0xB000 on a monochrome adapter (video mode 7), else 0xB800.
uint16_t videoSegment(Pc& pc);

struct ScreenSize {
  int cols = 80;
  int rows = 25;
};
// INT 10h function 1Bh: when it answers 1Bh the columns are the word at
// offset 5 and the rows the byte at offset 34 of its block; else 80 × 25.
ScreenSize videoScreenSize(Pc& pc);

// The PC speaker: channel 2 in square-wave mode, gate bits 0 and 1 of port
// 0x61 for the duration, then the port's old value. Frequencies outside
// 40-4660 Hz give no sound (and touch no port). wait(ms) passes the time.
void speakerBeep(Pc& pc, int frequencyHz, int durationMs, const std::function<void(int)>& wait);

// A BCD byte as a number.
inline int fromBcd(uint8_t v) {
  return (v >> 4) * 10 + (v & 0x0F);
}
// INT 1Ah functions 02h (time) and 04h (date); false when either fails.
bool readRealTimeClock(Pc& pc, struct tm& out);

// The title line's system name: "DOS V%d.%d", "WIN V%d.%d" under Windows,
// "DBOX V%d.%d" and "DBOX WARP" in a DOS session of OS/2 (DOS major 20 and
// up; 20.30 is Warp).
std::string dosSystemName(int dosMajor, int dosMinor, int windowsMajor, int windowsMinor);
// The same asked of DOS (INT 21h 30h) and Windows (INT 2Fh 1600h).
std::string dosSystemName(Pc& pc);

// The command interpreter: COMSPEC, else "command.com"; a command line
// goes to it behind "/c ".
std::string commandInterpreter(const char* comspec);
std::string commandTail(const std::string& line);

// The line of the drive information window.
std::string driveInformationLine(char drive, const std::string& label, const std::string& freeText,
                                 const std::string& totalText, const std::string& fileSystem);

// The key test lines: while polling, and after each key.
std::string keyTestPollLine(int code, int xEvent, int yEvent, int mouseCol, int mouseRow);
std::string keyTestKeyLine(int code, int shift, int mouseCol, int mouseRow);

}  // namespace kx::dos
