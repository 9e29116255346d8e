// The DOS build's console services on the hosted PC: the screen segment
// and size from the video BIOS, cells in video memory, the speaker's
// frequency range, keys through INT 16h, the real-time clock in BCD, the
// system names, and the interrupt routines.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "platform/dos/dos_bios.h"
#include "platform/dos/dos_console.h"
#include "platform/dos/dos_interrupts.h"
#include "platform/dos/dos_keys.h"
#include "platform/dos/hosted/hosted_pc.h"
#include "platform/keycodes.h"

namespace kx::dos {
namespace {

// Runs the DOS console code on HostedPc, a simulated PC whose memory, ports, keys and timer the
// tests control. Input goes in as key presses, shift flags and timer ticks and comes out as events
// or hook calls; output is checked by peeking into video memory and by the recorded port writes.
// Most tests start from these options, and some change a few fields before the PC is built. The PC
// is declared before the console or interrupt object that works on it, so it is destroyed last,
// which matters because the interrupt object puts its vectors back when it goes.
HostedOptions plain() {
  HostedOptions o;
  o.environment = {"PATH=/bin"};
  return o;
}

TEST(DosVideo, ScreenSizeFromTheFunctionalityBlockOrEightyByTwentyFive) {
  HostedOptions o = plain();
  o.cols = 132;
  o.rows = 50;
  HostedPc answers(o);
  ScreenSize size = videoScreenSize(answers);
  EXPECT_EQ(size.cols, 132);
  EXPECT_EQ(size.rows, 50);
  // The block's words where the program reads them.
  const FarPointer block = scratchArea(answers);
  // Read after videoScreenSize, whose BIOS call fills the block: the columns are a word at offset
  // 5, the rows a single byte at offset 34.
  EXPECT_EQ(answers.peek16(block.linear() + 5), 132);
  EXPECT_EQ(answers.peek(block.linear() + 34), 50);

  // The options still say 132 by 50, so 80 by 25 can only come from the fallback.
  o.videoBiosAnswers = false;
  HostedPc silent(o);
  size = videoScreenSize(silent);
  EXPECT_EQ(size.cols, 80);
  EXPECT_EQ(size.rows, 25);
}

TEST(DosVideo, EveryCellGoesToTheAdaptersSegment) {
  for (bool mono : {false, true}) {
    HostedOptions o = plain();
    o.monochrome = mono;
    HostedPc pc(o);
    DosConsole con(pc);
    const uint16_t used = mono ? 0xB000 : 0xB800;
    const uint16_t other = mono ? 0xB800 : 0xB000;
    EXPECT_EQ(con.videoSegment(), used);
    for (int i = 0; i < con.cols() * con.rows(); ++i) con.buffer()[i] = Cell{U'Ä', uint8_t(0x1E)};
    // One cell differs in character and colour, so a cell written to the wrong place shows up.
    con.buffer()[1] = Cell{U'═', 0x4F};
    con.showAll();
    // Collected over the whole screen so that a fault gives one failure and not one for each cell.
    bool allThere = true, otherUntouched = true;
    for (int i = 0; i < con.cols() * con.rows(); ++i) {
      // The segment times 16 is the linear address, and a cell takes two bytes, the character and
      // then its colour. Cell 1 on a colour adapter lies at 0xB8002 and 0xB8003.
      const uint32_t at = (uint32_t(used) << 4) + uint32_t(i) * 2;
      const uint8_t ch = i == 1 ? 0xCD : 0x8E;  // CP850 of ═ and Ä
      allThere &= pc.peek(at) == ch && pc.peek(at + 1) == (i == 1 ? 0x4F : 0x1E);
      otherUntouched &= pc.peek((uint32_t(other) << 4) + uint32_t(i) * 2) == 0;
    }
    EXPECT_TRUE(allThere) << mono;
    EXPECT_TRUE(otherUntouched) << mono;
  }
}

TEST(DosSpeaker, OnlyFortyToFortySixSixtyHertzSound) {
  struct Case {
    int hz;
    bool sounds;
  } cases[] = {{30, false}, {39, false}, {40, true}, {440, true}, {4660, true}, {4661, false}, {0, false}};
  for (const Case& c : cases) {
    HostedPc pc(plain());
    int waited = -1;
    // The wait is passed in, so the test records the 55 ms and does not spend them.
    speakerBeep(pc, c.hz, 55, [&waited](int ms) { waited = ms; });
    // Outside 40 to 4660 the ports must not be touched at all, not even to set up the timer.
    if (!c.sounds) {
      EXPECT_TRUE(pc.portWrites().empty()) << c.hz;
      EXPECT_TRUE(pc.soundedFrequencies().empty()) << c.hz;
      continue;
    }
    // For 440 Hz the divisor is 1193180 / 440 = 2711, or 0x0A97, sent as 0x97 and then 0x0A. At 40
    // Hz it is 29829, which still fits the two bytes.
    const unsigned divisor = 1193180u / unsigned(c.hz);
    const auto& w = pc.portWrites();
    ASSERT_EQ(w.size(), 5u) << c.hz;
    EXPECT_EQ(w[0].port, 0x43);
    EXPECT_EQ(w[0].value, 0xB6);
    EXPECT_EQ(w[1].port, 0x42);
    EXPECT_EQ(w[1].value, uint8_t(divisor));
    EXPECT_EQ(w[2].value, uint8_t(divisor >> 8));
    EXPECT_EQ(w[3].port, 0x61);
    // Only the two low bits, which let the timer drive the speaker, are checked; the others share
    // the port.
    EXPECT_EQ(w[3].value & 3, 3);
    // The gate's old value afterwards.
    EXPECT_EQ(w[4].port, 0x61);
    EXPECT_EQ(w[4].value, 0);
    EXPECT_EQ(waited, 55);
    ASSERT_EQ(pc.soundedFrequencies().size(), 1u);
    // Both divisions round down, so the expected pitch comes from the divisor and not from c.hz:
    // 4660 Hz gives 256, and 1193180 / 256 is 4660 again.
    EXPECT_EQ(pc.soundedFrequencies()[0], int(1193180u / divisor));
  }
}

TEST(DosKeys, BiosKeysBecomeKeyCodes) {
  // The codes follow a few rules. A character of 0, or 0xE0 with a scan code, marks a key without
  // a character, and its code is the scan code plus 256: F1 is 0x3B, 59 + 256 = 315. Ctrl adds
  // 1024 to a character: 0x13 becomes 19 + 1024 = 1043. The grey keys are told from the main ones
  // by scan code alone, 0x4E against 0x0D for "+". 0xE0 without a scan code is an ordinary letter.
  struct Case {
    uint8_t ch, scan;
    uint16_t shift;
    KeyCode code;
  } cases[] = {
      {'a', 0x1E, 0, 'a'},
      {0, 0x3B, 0, 315},                   // F1
      {0xE0, 0x48, 0, 328},                // the grey Up
      {0, 0x1F, SHIFT_ALT, 287},           // Alt+S
      {0x13, 0x1F, SHIFT_CTRL, 1043},      // Ctrl+S
      {0x0A, 0x1C, SHIFT_CTRL, 1034},      // Ctrl+Enter
      {0x7F, 0x0E, SHIFT_CTRL, 1151},      // Ctrl+Backspace
      {'+', 0x4E, 0, GREY_PLUS},           // grey +
      {'+', 0x4E, SHIFT_CTRL, GREY_PLUS},  // no Ctrl on the grey keys
      {'*', 0x37, 0, GREY_STAR},
      {'-', 0x4A, 0, GREY_MINUS},
      {'+', 0x0D, 0, '+'},  // + of the main keyboard
      {0x84, 0, 0, U'ä'},   // CP850 letters as Unicode
      {0xE0, 0, 0, U'Ó'},   // 0xE0 typed on the keypad
      {27, 0x01, 0, 27},
      {0, 0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(keyCodeFromBios(c.ch, c.scan, c.shift), c.code) << int(c.ch) << "/" << int(c.scan);
}

TEST(DosKeys, TheConsoleReadsKeysAndShiftChangesThroughInt16) {
  HostedPc pc(plain());
  DosConsole con(pc);
  InputEvent e;
  EXPECT_FALSE(con.pollEvent(e));
  pc.pressKey(0, 0x50);           // Down
  // The last argument holds Ctrl down for this key: 3 + 1024 = 1027.
  pc.pressKey(0x03, 0x2E, true);  // Ctrl+C
  ASSERT_TRUE(con.pollEvent(e));
  EXPECT_EQ(e.type, InputEvent::Type::Key);
  EXPECT_EQ(e.key, 336);
  ASSERT_TRUE(con.pollEvent(e));
  EXPECT_EQ(e.key, 1027);
  // The Ctrl of a typed key is no shift change of its own.
  EXPECT_FALSE(con.pollEvent(e));
  // Ctrl alone: down and up.
  pc.setShiftFlags(SHIFT_CTRL);
  ASSERT_TRUE(con.pollEvent(e));
  EXPECT_EQ(e.type, InputEvent::Type::Modifiers);
  EXPECT_TRUE(e.ctrl);
  // A shift state is reported when it changes, not for as long as it lasts.
  EXPECT_FALSE(con.pollEvent(e));
  pc.setShiftFlags(0);
  ASSERT_TRUE(con.pollEvent(e));
  EXPECT_FALSE(e.ctrl);
  // Seventeen keys wait beyond the buffer's fifteen and still arrive.
  for (int i = 0; i < 17; ++i) pc.pressKey(uint8_t('a' + i), 0);
  std::string typed;
  // The bound ends the loop after the last key, and a failed poll ends it early, so a lost key
  // shows as a short string.
  for (int i = 0; i < 17 && con.pollEvent(e); ++i) typed.push_back(char(e.key));
  EXPECT_EQ(typed, "abcdefghijklmnopq");
}

TEST(DosKeys, KeyTestLinesAtRowTwentyTwo) {
  EXPECT_EQ(keyTestPollLine(0x1b, 0x10, 0x28, 2, 5), " Key 1b Xev   10  Yev   28 xp  2 yp  5");
  EXPECT_EQ(keyTestKeyLine(0x413, 4, 0, 0), " Key 413 Shift 4 Mx 0 My 0");
  HostedPc pc(plain());
  DosConsole con(pc);
  con.setKeyTest(true);
  pc.pressKey('x', 0x2D);
  InputEvent e;
  ASSERT_TRUE(con.pollEvent(e));
  std::string row;
  // The text starts in column 1 and is 25 characters long; the two cells after it must be blank.
  // The key is shown in hex, 0x78 for 'x'.
  for (int col = 1; col < 28; ++col) row.push_back(char(con.buffer()[22 * con.cols() + col].ch));
  EXPECT_EQ(row, " Key 78 Shift 0 Mx 0 My 0  ");
}

TEST(DosClock, BcdTimeFromTheRealTimeClockAndAFailedRead) {
  EXPECT_EQ(fromBcd(0x59), 59);
  EXPECT_EQ(fromBcd(0x00), 0);
  EXPECT_EQ(fromBcd(0x19), 19);
  HostedPc pc(plain());
  // The clock may move on during the read, so its result is held between two system times and
  // either day is accepted.
  time_t before = time(nullptr);
  struct tm now {};
  ASSERT_TRUE(readRealTimeClock(pc, now));
  time_t after = time(nullptr);
  struct tm a {
  }, b{};
  localtime_r(&before, &a);
  localtime_r(&after, &b);
  EXPECT_TRUE(now.tm_year == a.tm_year || now.tm_year == b.tm_year);
  EXPECT_TRUE(now.tm_mday == a.tm_mday || now.tm_mday == b.tm_mday);
  const int secs = now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec;
  // Across midnight the seconds start again at 0, so a day is taken off the lower bound and added
  // to the upper. With 23:59:59 before and 00:00:00 read, the check is 0 >= 86399 - 86400.
  EXPECT_GE(secs, a.tm_hour * 3600 + a.tm_min * 60 + a.tm_sec - (b.tm_mday != a.tm_mday ? 86400 : 0));
  EXPECT_LE(secs, b.tm_hour * 3600 + b.tm_min * 60 + b.tm_sec + (b.tm_mday != a.tm_mday ? 86400 : 0));

  pc.setClockFails(true);
  EXPECT_FALSE(readRealTimeClock(pc, now));
}

TEST(DosInterruptRoutines, TheClockEveryEighteenthTickAndNoneWhenTheClockFails) {
  for (bool fails : {false, true}) {
    HostedPc pc(plain());
    pc.setClockFails(fails);
    DosInterrupts interrupts(pc);
    std::vector<bool> calls;  // true: with a time
    DosInterrupts::Hooks hooks;
    // Notes only whether a time came with the call: a failed clock read still calls the hook, but
    // with a null pointer.
    hooks.everySecond = [&calls](const struct tm* now) { calls.push_back(now != nullptr); };
    interrupts.install(std::move(hooks));
    pc.deliverTicks(17);
    EXPECT_TRUE(calls.empty());
    pc.deliverTicks(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], !fails);
    // 17 + 1 + 36 = 54 ticks in all, and 54 / 18 = 3 calls.
    pc.deliverTicks(36);
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(interrupts.ticks(), 54u);
    // The BIOS's own count went on through the chained handler.
    EXPECT_EQ(pc.peek16(0x46C), 54);
  }
}

TEST(DosInterruptRoutines, InstallKeepsAndRestorePutsBackEveryVector) {
  HostedPc pc(plain());
  std::vector<FarPointer> before;
  for (int n : {0x08, 0x09, 0x1B, 0x23, 0x29, 0x33}) before.push_back(getVector(pc, n));
  {
    // The inner block ends the object's life, and its destructor is what restores the vectors;
    // nothing here asks for it.
    DosInterrupts interrupts(pc);
    interrupts.install({});
    // before follows the order of the list above, so index 0 is 0x08 and index 4 is 0x29.
    EXPECT_NE(getVector(pc, 0x08), before[0]);
    EXPECT_NE(getVector(pc, 0x29), before[4]);
  }
  std::vector<FarPointer> after;
  for (int n : {0x08, 0x09, 0x1B, 0x23, 0x29, 0x33}) after.push_back(getVector(pc, n));
  EXPECT_EQ(after, before);
}

TEST(DosInterruptRoutines, F11AndF12CopyTheTextPagesAndCtrlCSetsTheFlag) {
  HostedPc pc(plain());
  DosInterrupts interrupts(pc);
  interrupts.install({});
  // Two text pages of 4096 bytes, small letters in the first and capitals in the second. F11 must
  // copy the first and F12 the second, whose first byte is 'O', since 4096 % 26 = 14.
  for (uint32_t i = 0; i < 8192; ++i) pc.poke(0xB8000 + i, uint8_t(i < 4096 ? 'a' + i % 26 : 'A' + i % 26));
  pc.pressKey(0, 0x85);  // F11 as the enhanced BIOS stores it
  ASSERT_TRUE(interrupts.imageFilled());
  EXPECT_EQ(interrupts.image()[0], 'a');
  EXPECT_EQ(interrupts.image()[3999], uint8_t('a' + 3999 % 26));
  // The key itself stays for the program to read.
  EXPECT_EQ(readBiosKey(pc).scan, 0x85);
  // Without clearing, the image from F11 would make the check after F12 pass by itself.
  interrupts.clearImage();
  pc.pressKey(0, 0x58);  // F12 by its own scan code
  ASSERT_TRUE(interrupts.imageFilled());
  EXPECT_EQ(interrupts.image()[0], uint8_t('A' + 4096 % 26));
  EXPECT_EQ(readBiosKey(pc).scan, 0x58);
  interrupts.clearImage();
  pc.pressKey('x', 0x2D);
  EXPECT_FALSE(interrupts.imageFilled());

  EXPECT_EQ(interrupts.breakFlag(), 0);
  // No key is read in between, so the flag is set by the key press itself.
  pc.pressKey(0x03, 0x2E, true);
  EXPECT_EQ(interrupts.breakFlag(), 2);
}

TEST(DosSystem, NamesOfTheSystemAndTheInterpreter) {
  // A Windows version goes before the DOS version, so 7.10 under 4.0 is "WIN V4.0". Major 20 gives
  // the DBOX names with the major divided by ten, 20.10 as V2.10, except that minor 30 has a name
  // of its own.
  struct Case {
    int major, minor, winMajor, winMinor;
    const char* name;
  } cases[] = {
      {6, 22, 0, 0, "DOS V6.22"},   {3, 30, 0, 0, "DOS V3.30"},  {7, 10, 4, 0, "WIN V4.0"},
      {20, 10, 0, 0, "DBOX V2.10"}, {20, 30, 0, 0, "DBOX WARP"}, {20, 40, 0, 0, "DBOX V2.40"},
  };
  for (const Case& c : cases) EXPECT_EQ(dosSystemName(c.major, c.minor, c.winMajor, c.winMinor), c.name);
  HostedOptions o = plain();
  o.windowsMajor = 3;
  o.windowsMinor = 11;
  HostedPc win(o);
  EXPECT_EQ(dosSystemName(win), "WIN V3.11");
  HostedPc dos(plain());
  EXPECT_EQ(dosSystemName(dos), "DOS V6.22");

  EXPECT_EQ(commandInterpreter(nullptr), "command.com");
  EXPECT_EQ(commandInterpreter(""), "command.com");
  EXPECT_EQ(commandInterpreter("C:\\4DOS\\4DOS.COM"), "C:\\4DOS\\4DOS.COM");
  EXPECT_EQ(commandTail("dir /w"), "/c dir /w");
  // The label is right-aligned to twelve characters, so "SYSTEM" gets six blanks in front.
  EXPECT_EQ(driveInformationLine('C', "SYSTEM", "1.234.567", "9.999.999", "FAT"),
            "[C:],'      SYSTEM',F: 1.234.567,T: 9.999.999,[FAT]\n");
}

}  // namespace
}  // namespace kx::dos
