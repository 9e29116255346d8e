// The hosted PC on a terminal (here the in-memory console): video memory
// shown with its CP850 glyphs, the terminal's keys, modifiers and mouse
// round the BIOS and back into the same key codes and events.
#include <gtest/gtest.h>

#include <string>

#include "platform/dos/dos_console.h"
#include "platform/dos/hosted/hosted_pc.h"
#include "platform/keycodes.h"
#include "platform/testing/memory_console.h"

namespace kx::dos {
namespace {

HostedOptions plain() {
  HostedOptions o;
  o.environment = {"PATH=/bin"};
  return o;
}

TEST(HostedPcTerminal, VideoMemoryIsShownWithItsGlyphs) {
  for (bool mono : {false, true}) {
    MemoryConsole terminal(80, 25);
    HostedOptions o = plain();
    o.monochrome = mono;
    HostedPc pc(o, &terminal);
    const uint32_t base = mono ? 0xB0000 : 0xB8000;
    const uint8_t text[] = {0xC9, 0xCD, 'K', 0x84, 0xDB};  // ╔═Kä█
    for (uint32_t i = 0; i < sizeof text; ++i) {
      pc.poke(base + 2 * (80 + i), text[i]);
      pc.poke(base + 2 * (80 + i) + 1, 0x1E);
    }
    pc.halt(0);
    EXPECT_EQ(terminal.shownRow(1).substr(0, std::string("╔═Kä█").size()), "╔═Kä█") << mono;
    EXPECT_EQ(terminal.shownAt(2, 1).attr, mono ? 0x0F : 0x1E);
  }
}

TEST(HostedPcTerminal, TerminalKeysComeBackAsTheSameCodes) {
  MemoryConsole terminal(80, 25);
  HostedPc pc(plain(), &terminal);
  DosConsole con(pc);
  const KeyCode keys[] = {'a', U'ä', U'ß', 13,   27,   8,         9,          315,       324, 328,
                          287, 271,  1043, 1034, 1151, GREY_PLUS, GREY_MINUS, GREY_STAR, '+'};
  for (KeyCode k : keys) terminal.pushKey(k);
  for (KeyCode k : keys) {
    InputEvent e;
    ASSERT_TRUE(con.waitEvent(e, 1000)) << k;
    EXPECT_EQ(e.type, InputEvent::Type::Key) << k;
    EXPECT_EQ(e.key, k);
  }
  InputEvent e;
  EXPECT_FALSE(con.pollEvent(e));
}

TEST(HostedPcTerminal, ModifiersAndMouseThroughTheirServices) {
  MemoryConsole terminal(80, 25);
  HostedPc pc(plain(), &terminal);
  DosConsole con(pc);
  terminal.pushModifiers(false, true);
  InputEvent e;
  ASSERT_TRUE(con.waitEvent(e, 1000));
  EXPECT_EQ(e.type, InputEvent::Type::Modifiers);
  EXPECT_TRUE(e.alt);
  EXPECT_FALSE(e.ctrl);
  // A click between two polls: both the press and the release arrive.
  terminal.pushMouse(12, 7, MOUSE_BUTTON_LEFT);
  terminal.pushMouse(12, 7, 0);
  ASSERT_TRUE(con.waitEvent(e, 1000));
  EXPECT_EQ(e.type, InputEvent::Type::Mouse);
  EXPECT_EQ(e.mouse.col, 12);
  EXPECT_EQ(e.mouse.row, 7);
  EXPECT_EQ(e.mouse.buttons, MOUSE_BUTTON_LEFT);
  ASSERT_TRUE(con.waitEvent(e, 1000));
  EXPECT_EQ(e.mouse.buttons, 0u);
  EXPECT_FALSE(con.pollEvent(e));
}

TEST(HostedPcTerminal, TheConsoleSizeFollowsTheTerminalAndTheBeepSoundsIt) {
  MemoryConsole terminal(100, 40);
  HostedPc pc(plain(), &terminal);
  DosConsole con(pc);
  EXPECT_EQ(con.cols(), 100);
  EXPECT_EQ(con.rows(), 40);
  // A resized terminal is a new text mode: reported once, then taken.
  terminal.resizeTerminal(120, 30);
  InputEvent e;
  ASSERT_TRUE(con.waitEvent(e, 1000));
  EXPECT_EQ(e.type, InputEvent::Type::Resize);
  EXPECT_TRUE(con.takeResizePending());
  EXPECT_FALSE(con.pollEvent(e));
  EXPECT_TRUE(con.updateSize());
  EXPECT_EQ(con.cols(), 120);
  EXPECT_EQ(con.rows(), 30);
  EXPECT_FALSE(con.takeResizePending());
  con.beep(30, 10);
  EXPECT_TRUE(terminal.beeps.empty());
  con.beep(880, 10);
  ASSERT_EQ(terminal.beeps.size(), 1u);
  EXPECT_NEAR(terminal.beeps[0].frequencyHz, 880, 1);
}

}  // namespace
}  // namespace kx::dos
