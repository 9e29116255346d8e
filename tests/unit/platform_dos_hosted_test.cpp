// The hosted PC on a terminal (here the in-memory console): video memory
// shown with its CP850 glyphs, the terminal's keys, modifiers and mouse
// round the BIOS and back into the same key codes and events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/dos_console.h"
#include "platform/dos/hosted/hosted_pc.h"
#include "platform/keycodes.h"
#include "platform/testing/memory_console.h"

namespace kx::dos {
namespace {

// Sets nothing but the environment; a test that needs more, such as a monochrome screen, changes
// its own copy.
HostedOptions plain() {
  HostedOptions o;
  o.environment = {"PATH=/bin"};
  return o;
}

TEST(HostedPcTerminal, VideoMemoryIsShownWithItsGlyphs) {
  // Both display types run the same steps, as they differ in the address of the text memory and in
  // how an attribute can look.
  for (bool mono : {false, true}) {
    MemoryConsole terminal(80, 25);
    HostedOptions o = plain();
    o.monochrome = mono;
    HostedPc pc(o, &terminal);
    // A monochrome adapter keeps its text at B000:0000, a colour one at B800:0000; text written to
    // the wrong one would not be seen.
    const uint32_t base = mono ? 0xB0000 : 0xB8000;
    const uint8_t text[] = {0xC9, 0xCD, 'K', 0x84, 0xDB};  // ╔═Kä█
    // A text cell is two bytes, the character and then its attribute. Cell 80 + i is column i of
    // row 1, so the "K" (i = 2) lies at base + 164 and its attribute at base + 165.
    for (uint32_t i = 0; i < sizeof text; ++i) {
      pc.poke(base + 2 * (80 + i), text[i]);
      pc.poke(base + 2 * (80 + i) + 1, 0x1E);
    }
    // The pokes change only the PC's memory; the PC gets this halt before the terminal is looked
    // at.
    pc.halt(0);
    // The row is UTF-8 and is cut by bytes, not by columns: the five glyphs take 3 + 3 + 1 + 2 + 3
    // = 12 bytes.
    EXPECT_EQ(terminal.shownRow(1).substr(0, std::string("╔═Kä█").size()), "╔═Kä█") << mono;
    // 0x1E is yellow on blue. Monochrome has no such colours, but the intensity bit survives as
    // bright on black, 0x0F.
    EXPECT_EQ(terminal.shownAt(2, 1).attr, mono ? 0x0F : 0x1E);
  }
}

TEST(HostedPcTerminal, TerminalKeysComeBackAsTheSameCodes) {
  MemoryConsole terminal(80, 25);
  HostedPc pc(plain(), &terminal);
  DosConsole con(pc);
  // Plain characters, umlauts, control keys and codes above 255 are mixed on purpose. GREY_PLUS
  // and "+" are both here because the way round the BIOS must keep them apart.
  const KeyCode keys[] = {'a', U'ä', U'ß', 13,   27,   8,         9,          315,       324, 328,
                          287, 271,  1043, 1034, 1151, GREY_PLUS, GREY_MINUS, GREY_STAR, '+'};
  // All keys are queued before the first is read, so their order and their number are tested as
  // well as their codes.
  for (KeyCode k : keys) terminal.pushKey(k);
  for (KeyCode k : keys) {
    InputEvent e;
    ASSERT_TRUE(con.waitEvent(e, 1000)) << k;
    EXPECT_EQ(e.type, InputEvent::Type::Key) << k;
    EXPECT_EQ(e.key, k);
  }
  InputEvent e;
  // A key that came back as two events would leave one over here.
  EXPECT_FALSE(con.pollEvent(e));
}

TEST(HostedPcTerminal, ModifiersAndMouseThroughTheirServices) {
  MemoryConsole terminal(80, 25);
  HostedPc pc(plain(), &terminal);
  DosConsole con(pc);
  // The arguments are Ctrl and then Alt, as the two flags checked below show.
  terminal.pushModifiers(false, true);
  InputEvent e;
  ASSERT_TRUE(con.waitEvent(e, 1000));
  EXPECT_EQ(e.type, InputEvent::Type::Modifiers);
  EXPECT_TRUE(e.alt);
  EXPECT_FALSE(e.ctrl);
  // A click between two polls: both the press and the release arrive.
  terminal.pushMouse(12, 7, MOUSE_BUTTON_LEFT);
  // By the first poll the button is up again, so comparing the present state with the last one
  // seen would miss the click.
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

// Has its own equality so that whole series of events can be compared at once.
struct MousePoint {
  int col, row;
  unsigned buttons;
  bool operator==(const MousePoint&) const = default;
};

// Gives one "(col,row,buttons)" for each point, so that a failed comparison shows both series in
// full.
std::string describe(const std::vector<MousePoint>& points) {
  std::string text;
  for (const MousePoint& p : points)
    text += "(" + std::to_string(p.col) + "," + std::to_string(p.row) + "," + std::to_string(p.buttons) + ")";
  return text;
}

// The terminal's mouse changes made between two polls of the console, and
// what the console reports after them (until it reports nothing more).
struct MouseStage {
  std::vector<MousePoint> made;
  std::vector<MousePoint> reported;
};

TEST(HostedPcTerminal, ClicksBetweenTwoPollsAreReportedAndNoneIsMadeUp) {
  const unsigned L = MOUSE_BUTTON_LEFT, R = MOUSE_BUTTON_RIGHT;
  const struct {
    const char* what;
    // The stages of a case share one console, so each starts from the state the last one left. In
    // "let go and pressed again while held" the second stage ends as it began, with the button
    // down, and still has two events to report.
    std::vector<MouseStage> stages;
  } cases[] = {
      {"a click in one place", {{{{12, 7, L}, {12, 7, 0}}, {{12, 7, L}, {12, 7, 0}}}}},
      {"pressed here, let go there", {{{{12, 7, L}, {30, 9, 0}}, {{12, 7, L}, {30, 9, 0}}}}},
      {"a right click", {{{{5, 3, R}, {5, 3, 0}}, {{5, 3, R}, {5, 3, 0}}}}},
      {"let go and pressed again while held",
       {{{{2, 2, L}}, {{2, 2, L}}}, {{{2, 2, 0}, {2, 2, L}}, {{2, 2, 0}, {2, 2, L}}}}},
      {"a press and a release each seen: nothing after them",
       {{{{4, 4, L}}, {{4, 4, L}}}, {{{4, 4, 0}}, {{4, 4, 0}}}, {{}, {}}}},
      {"a move without buttons", {{{{9, 1, 0}}, {{9, 1, 0}}}, {{}, {}}}},
  };
  for (const auto& c : cases) {
    // Built anew for each case, so that no held button or waiting event passes from one case to
    // the next.
    MemoryConsole terminal(80, 25);
    HostedPc pc(plain(), &terminal);
    DosConsole con(pc);
    for (size_t i = 0; i < c.stages.size(); ++i) {
      for (const MousePoint& p : c.stages[i].made) terminal.pushMouse(p.col, p.row, p.buttons);
      std::vector<MousePoint> reported;
      InputEvent e;
      // Polls until nothing is left, so an invented event makes the list too long instead of going
      // unnoticed.
      while (con.pollEvent(e)) {
        ASSERT_EQ(e.type, InputEvent::Type::Mouse) << c.what;
        reported.push_back({e.mouse.col, e.mouse.row, e.mouse.buttons});
      }
      EXPECT_EQ(reported, c.stages[i].reported) << c.what << ", stage " << i << ": " << describe(reported)
                                                << " instead of " << describe(c.stages[i].reported);
    }
  }
}

TEST(HostedPcTerminal, TheMouseDriverCountsPressesAndReleasesUntilAsked) {
  MemoryConsole terminal(80, 25);
  HostedPc pc(plain(), &terminal);
  terminal.pushMouse(1, 1, MOUSE_BUTTON_LEFT);
  terminal.pushMouse(1, 1, 0);
  terminal.pushMouse(6, 4, MOUSE_BUTTON_LEFT | MOUSE_BUTTON_RIGHT);
  pc.halt(0);
  // Calls the mouse interrupt with the function in AX and the button in BX. Function 5 asks about
  // presses, function 6 about releases; both answer with the buttons held, a count and the place
  // of the last one.
  auto ask = [&](uint16_t function, uint16_t button) {
    Regs r;
    r.ax = function;
    r.bx = button;
    pc.interrupt(0x33, r);
    return r;
  };
  Regs r = ask(0x0005, 0);
  EXPECT_EQ(r.ax, 3) << "both buttons are down now";
  // The left button went down at (1,1) and again at (6,4).
  EXPECT_EQ(r.bx, 2);
  // The driver counts in pixels of 8 by 8 cells: column 6 gives 48, row 4 gives 32. The place is
  // that of the last press, not of the first.
  EXPECT_EQ(r.cx, 6 * 8);
  EXPECT_EQ(r.dx, 4 * 8);
  EXPECT_EQ(ask(0x0005, 0).bx, 0) << "asked once, the count starts again";
  // Releases have a count of their own, which reading the presses twice has not cleared.
  EXPECT_EQ(ask(0x0006, 0).bx, 1);
  // The right button's single press came together with the left one's second and is counted
  // separately.
  EXPECT_EQ(ask(0x0005, 1).bx, 1);
  EXPECT_EQ(ask(0x0006, 1).bx, 0);
  EXPECT_EQ(ask(0x0005, 7).bx, 0) << "no such button";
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
  // Taking the pending mark does not yet change the console's size; updateSize() below does that.
  EXPECT_TRUE(con.takeResizePending());
  EXPECT_FALSE(con.pollEvent(e));
  EXPECT_TRUE(con.updateSize());
  EXPECT_EQ(con.cols(), 120);
  EXPECT_EQ(con.rows(), 30);
  // The mark was taken above, and updating the size does not set it again.
  EXPECT_FALSE(con.takeResizePending());
  // A 30 Hz beep must leave the terminal silent, while the 880 Hz one below is passed on.
  con.beep(30, 10);
  EXPECT_TRUE(terminal.beeps.empty());
  con.beep(880, 10);
  ASSERT_EQ(terminal.beeps.size(), 1u);
  // One hertz of tolerance leaves room for a frequency set by a whole timer divisor: 1193182 /
  // 1355 is about 880.6.
  EXPECT_NEAR(terminal.beeps[0].frequencyHz, 880, 1);
}

}  // namespace
}  // namespace kx::dos
