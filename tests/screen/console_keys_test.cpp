// Keys, mouse reports and resizes through the real terminal console, as
// kx_keyshow shows them.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/keycodes.h"
#include "screen/tool_terminal.h"

namespace kx::test {
namespace {

// Sends keys, mouse reports and size changes to kx_keyshow in an emulated terminal and compares
// the rows the tool prints. A KeyCase joins a label, a way to press the key and the code expected;
// tables of them go one by one through KeyShow::expectKey. Keys arrive in two ways: as raw bytes
// written just as given, or as libvterm keys and characters that the terminal encodes. KeyShow
// relies on the event counter in row 1, read before a press and compared after it, so start() must
// have succeeded before the first press.
struct KeyCase {
  std::string name;
  std::function<bool(Terminal&)> press;
  KeyCode code;
};

// The lambda holds its own copy of the sequence, because the cases are returned in tables and
// pressed after this call has ended.
KeyCase bytes(std::string name, std::string sequence, KeyCode code) {
  return {std::move(name), [sequence](Terminal& t) { return t.send(sequence); }, code};
}

// Leaves the bytes to the terminal, so the result also depends on the keyboard modes the program
// has switched on.
KeyCase named(std::string name, VTermKey key, VTermModifier mod, KeyCode code) {
  return {std::move(name), [key, mod](Terminal& t) { return t.sendKey(key, mod); }, code};
}

// Takes the character without its modifier: Ctrl+a is U'a' with VTERM_MOD_CTRL, not the control
// byte.
KeyCase character(std::string name, char32_t ch, VTermModifier mod, KeyCode code) {
  return {std::move(name), [ch, mod](Terminal& t) { return t.sendChar(ch, mod); }, code};
}

// A win32-input-mode key-down report: CSI Vk;Sc;Uc;Kd;Cs;Rc _
std::string win32Down(int vk, int scan, int ch, int state) {
  // The numbers are written in decimal: win32Down('A', 0x1E, 'a', 0) gives ESC [65;30;97;1;0;1_.
  // The fixed 1s stand for key down and a repeat count of one.
  return "\x1b[" + std::to_string(vk) + ";" + std::to_string(scan) + ";" + std::to_string(ch) + ";1;" +
         std::to_string(state) + ";1_";
}

// kx_keyshow under the harness.
class KeyShow {
 public:
  explicit KeyShow(TerminalOptions options) : term(std::move(options)) {}

  ::testing::AssertionResult start(int readyTimeoutMs = 5000) {
    ::testing::AssertionResult started = term.start({toolPath("kx_keyshow")});
    if (!started) return started;
    // Keys should not be sent before "ready" is shown; until then the event count they are
    // measured against is not settled.
    return term.waitForRowText(6, "ready", readyTimeoutMs);
  }

  // The number of events shown so far.
  long events() const {
    std::string row = term.rowText(1);
    // atol stops at the space, so "event 12 key" gives 12. Without a counter in the row the result
    // is -1, and the caller then waits for event 0.
    return row.rfind("event ", 0) == 0 ? std::atol(row.c_str() + 6) : -1;
  }

  // Presses, then waits until the next event is shown and for a moment
  // longer, so that a sequence taken apart into several events shows as
  // such.
  ::testing::AssertionResult pressAndWait(const std::function<bool(Terminal&)>& press) {
    // Must be read before the press; read afterwards, it could already include the new event.
    long next = events() + 1;
    if (!press(term)) return ::testing::AssertionFailure() << "could not write to the terminal";
    // The trailing space keeps "event 1 " from matching a row that says "event 12 key".
    std::string counter = "event " + std::to_string(next) + " ";
    ::testing::AssertionResult shown = term.waitUntil([&] { return term.rowText(1).rfind(counter, 0) == 0; },
                                                      "\"" + counter + "\" in row 1");
    if (!shown) return shown;
    // Without this pause the check could run on the first part of a split sequence and miss the
    // events that follow.
    return term.waitSettled(100);
  }

  // Checks one key: exactly one event, a key, with the wanted code.
  void expectKey(const KeyCase& c) {
    // If Alt+s came apart into Esc and s, the counter would stand at next + 1 after the pause and
    // the row 1 check would fail. A failed ASSERT leaves only this method, so the caller's loop
    // goes on to the next case.
    SCOPED_TRACE(c.name);
    long next = events() + 1;
    ASSERT_TRUE(pressAndWait(c.press));
    EXPECT_EQ(term.rowText(0), "key " + std::to_string(c.code)) << term.dump();
    EXPECT_EQ(term.rowText(1), "event " + std::to_string(next) + " key") << term.dump();
  }

  Terminal term;
};

// In the xterm and kitty forms the modifier number is 1 plus a bit sum, with Shift 1, Alt 2 and
// Ctrl 4: ";5" is Ctrl, ";3" is Alt. The win32 state is a plain bit mask, so 0x108 is left Ctrl
// (0x08) together with the enhanced-key flag (0x100) that cursor keys carry.
std::vector<KeyCase> xtermByteCases() {
  // Alt+2 needs two string literals because a \x escape swallows the hex digits after it: "\x1b2"
  // would be one escape, while the s in "\x1bs" ends it.
  return {
      bytes("xterm F1", "\x1bOP", F1),
      bytes("xterm F10", "\x1b[21~", F10),
      bytes("xterm Shift+F3", "\x1b[1;2R", SHIFT_F3),
      bytes("xterm Ctrl+F5", "\x1b[15;5~", CTRL_F1 + 4),
      bytes("xterm Alt+F9", "\x1b[20;3~", ALT_F9),
      bytes("xterm Ctrl+Left", "\x1b[1;5D", CTRL_LEFT),
      bytes("xterm Ctrl+PgUp", "\x1b[5;5~", CTRL_PGUP),
      bytes("xterm Del", "\x1b[3~", DEL),
      bytes("xterm Shift+Tab", "\x1b[Z", SHIFT_TAB),
      bytes("Alt+s as ESC s", "\x1bs", ALT_S),
      bytes("Alt+2 as ESC 2",
            "\x1b"
            "2",
            ALT_2),
      bytes("lone Esc", "\x1b", KEY_ESC),
      bytes("Ctrl+S byte", "\x13", CTRL_S),
      bytes("grey + in application keypad", "\x1bOk", GREY_PLUS),
      bytes("grey - in application keypad", "\x1bOm", GREY_MINUS),
      bytes("grey * in application keypad", "\x1bOj", GREY_STAR),
      bytes("modifyOtherKeys Ctrl+Enter", "\x1b[27;5;13~", CTRL_ENTER),
      bytes("UTF-8 umlaut", "\xc3\xa4", 0xE4),
      bytes("UTF-8 sharp s", "\xc3\x9f", 0xDF),
      bytes("UTF-8 euro sign", "\xe2\x82\xac", KEY_UNICODE_BASE + 0x20AC),
      bytes("kitty Ctrl+a", "\x1b[97;5u", CTRL_A),
      bytes("kitty Ctrl+Enter", "\x1b[13;5u", CTRL_ENTER),
      bytes("kitty Ctrl+Backspace", "\x1b[127;5u", CTRL_BACKSPACE),
      bytes("kitty Alt+s", "\x1b[115;3u", ALT_S),
      bytes("kitty Ctrl+Left with event type", "\x1b[1;5:1D", CTRL_LEFT),
      bytes("kitty grey +", "\x1b[57413u", GREY_PLUS),
      bytes("kitty umlaut", "\x1b[228u", 0xE4),
      bytes("win32 a", win32Down('A', 0x1E, 'a', 0), 'a'),
      bytes("win32 F1", win32Down(0x70, 0x3B, 0, 0), F1),
      bytes("win32 Shift+F3", win32Down(0x72, 0x3D, 0, 0x10), SHIFT_F3),
      bytes("win32 Ctrl+Left", win32Down(0x25, 0x4B, 0, 0x108), CTRL_LEFT),
      bytes("win32 Ctrl+Enter", win32Down(0x0D, 0x1C, 10, 0x08), CTRL_ENTER),
      bytes("win32 Alt+s", win32Down('S', 0x1F, 's', 0x02), ALT_S),
      bytes("win32 grey +", win32Down(0x6B, 0x4E, '+', 0), GREY_PLUS),
      bytes("win32 umlaut", win32Down(0xDE, 0x28, 0xE4, 0), 0xE4),
  };
}

TEST(ConsoleKeys, SequencesOfRealTerminalsDecode) {
  KeyShow show(toolOptions());
  ASSERT_TRUE(show.start());
  // The lone Esc is also the start of the longer sequences. Since expectKey waits for its event
  // before the next case is sent, the following bytes cannot be joined to it.
  for (const auto& c : xtermByteCases()) show.expectKey(c);
}

std::vector<KeyCase> libvtermCases() {
  std::vector<KeyCase> cases;
  for (int n = 1; n <= 10; ++n) {
    std::string f = "F" + std::to_string(n);
    // Relies on consecutive codes within each group of function keys: n = 5 expects F1 + 4, and
    // CTRL_F1 + 4 with Ctrl.
    cases.push_back(named(f, functionKey(n), VTERM_MOD_NONE, F1 + n - 1));
    cases.push_back(named("Shift+" + f, functionKey(n), VTERM_MOD_SHIFT, SHIFT_F1 + n - 1));
    cases.push_back(named("Ctrl+" + f, functionKey(n), VTERM_MOD_CTRL, CTRL_F1 + n - 1));
    cases.push_back(named("Alt+" + f, functionKey(n), VTERM_MOD_ALT, ALT_F1 + n - 1));
  }
  const struct {
    const char* name;
    VTermKey key;
    KeyCode plain;
    KeyCode ctrl;  // 0: not a key of its own
  } cursorKeys[] = {
      {"Home", VTERM_KEY_HOME, HOME, CTRL_HOME},
      {"Up", VTERM_KEY_UP, UP, 0},
      {"PgUp", VTERM_KEY_PAGEUP, PGUP, CTRL_PGUP},
      {"Left", VTERM_KEY_LEFT, LEFT, CTRL_LEFT},
      {"Right", VTERM_KEY_RIGHT, RIGHT, CTRL_RIGHT},
      {"End", VTERM_KEY_END, END, CTRL_END},
      {"Down", VTERM_KEY_DOWN, DOWN, 0},
      {"PgDn", VTERM_KEY_PAGEDOWN, PGDN, CTRL_PGDN},
      {"Ins", VTERM_KEY_INS, INS, 0},
      {"Del", VTERM_KEY_DEL, DEL, 0},
  };
  for (const auto& k : cursorKeys) {
    cases.push_back(named(k.name, k.key, VTERM_MOD_NONE, k.plain));
    // A ctrl code of 0 adds no case, so Ctrl+Up, for one, is not pressed at all.
    if (k.ctrl) cases.push_back(named(std::string("Ctrl+") + k.name, k.key, VTERM_MOD_CTRL, k.ctrl));
  }
  cases.push_back(named("Enter", VTERM_KEY_ENTER, VTERM_MOD_NONE, KEY_ENTER));
  cases.push_back(named("Tab", VTERM_KEY_TAB, VTERM_MOD_NONE, KEY_TAB));
  cases.push_back(named("Shift+Tab", VTERM_KEY_TAB, VTERM_MOD_SHIFT, SHIFT_TAB));
  cases.push_back(named("Backspace", VTERM_KEY_BACKSPACE, VTERM_MOD_NONE, KEY_BACKSPACE));
  cases.push_back(named("Esc", VTERM_KEY_ESCAPE, VTERM_MOD_NONE, KEY_ESC));
  // The grey codes differ from a typed plus, minus or star. libvterm sends these keys as the plain
  // characters unless application keypad mode is on, so the cases also check that the program
  // enabled it.
  cases.push_back(named("keypad +", VTERM_KEY_KP_PLUS, VTERM_MOD_NONE, GREY_PLUS));
  cases.push_back(named("keypad -", VTERM_KEY_KP_MINUS, VTERM_MOD_NONE, GREY_MINUS));
  cases.push_back(named("keypad *", VTERM_KEY_KP_MULT, VTERM_MOD_NONE, GREY_STAR));
  cases.push_back(character("a", U'a', VTERM_MOD_NONE, 'a'));
  cases.push_back(character("Ctrl+a", U'a', VTERM_MOD_CTRL, CTRL_A));
  cases.push_back(character("Alt+s", U's', VTERM_MOD_ALT, ALT_S));
  cases.push_back(character("Alt+1", U'1', VTERM_MOD_ALT, ALT_1));
  cases.push_back(character("umlaut", U'ü', VTERM_MOD_NONE, 0xFC));
  // Characters within Latin-1 are expected as their own value, such as 0xFC for the umlaut; the
  // euro sign lies above that and is expected as KEY_UNICODE_BASE plus its code point.
  cases.push_back(character("euro sign", U'€', VTERM_MOD_NONE, KEY_UNICODE_BASE + 0x20AC));
  return cases;
}

TEST(ConsoleKeys, NamedKeysEncodedByTheTerminalDecode) {
  KeyShow show(toolOptions());
  ASSERT_TRUE(show.start());
  for (const auto& c : libvtermCases()) show.expectKey(c);
}

// The same bytes can mean different keys: ESC O S is F4 on xterm but the grey minus in the linux
// profile, and ESC O R is F3 there but the grey star here.
TEST(ConsoleKeys, OtherTerminalsKeysDecodeByTerm) {
  const struct {
    const char* term;
    std::vector<KeyCase> cases;
  } profiles[] = {
      {"linux",
       {bytes("F1", "\x1b[[A", F1), bytes("F5", "\x1b[[E", F1 + 4), bytes("Home", "\x1b[1~", HOME),
        bytes("grey +", "\x1bOl", GREY_PLUS), bytes("grey -", "\x1bOS", GREY_MINUS),
        bytes("grey *", "\x1bOR", GREY_STAR), bytes("umlaut", "\xc3\xb6", 0xF6)}},
      {"rxvt-unicode-256color",
       {bytes("Shift+F3", "\x1b[25~", SHIFT_F3), bytes("Ctrl+F1", "\x1b[11^", CTRL_F1),
        bytes("Ctrl+Left", "\x1bOd", CTRL_LEFT), bytes("Ctrl+Home", "\x1b[7^", CTRL_HOME),
        bytes("Home", "\x1b[7~", HOME)}},
  };
  for (const auto& profile : profiles) {
    SCOPED_TRACE(profile.term);
    // A new program for each profile, since the terminal name is handed over at its start.
    KeyShow show(toolOptions(profile.term));
    ASSERT_TRUE(show.start());
    for (const auto& c : profile.cases) show.expectKey(c);
  }
}

TEST(ConsoleKeys, CtrlAndAltAloneAreReportedByKittyTerminals) {
  TerminalOptions options = toolOptions();
  // Answers the kitty keyboard query with flags 0, as a terminal that knows the protocol would.
  options.extraReplies = {{"\x1b[?u", "\x1b[?0u"}};
  KeyShow show(options);
  ASSERT_TRUE(show.start());
  // 57442 is the left Ctrl key and 57443 the left Alt key in the kitty protocol. The number after
  // the semicolon is again 1 plus the modifier bits, and ":3" marks a release: "5u" shows ctrl 1,
  // and "1:3u" takes it back to 0.
  const struct {
    const char* sequence;
    const char* mods;
  } steps[] = {
      {"\x1b[57442;5u", "mods ctrl 1 alt 0"},
      {"\x1b[57442;1:3u", "mods ctrl 0 alt 0"},
      {"\x1b[57443;3u", "mods ctrl 0 alt 1"},
      {"\x1b[57443;1:3u", "mods ctrl 0 alt 0"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.mods);
    long next = show.events() + 1;
    ASSERT_TRUE(show.pressAndWait([&](Terminal& t) { return t.send(step.sequence); }));
    EXPECT_EQ(show.term.rowText(1), "event " + std::to_string(next) + " modifiers") << show.term.dump();
    EXPECT_EQ(show.term.rowText(3), step.mods) << show.term.dump();
  }
  // Keys still decode afterwards.
  show.expectKey(bytes("kitty F1", "\x1b[P", F1));
}

TEST(ConsoleKeys, MouseClicksArriveWithCellAndButtons) {
  KeyShow show(toolOptions());
  ASSERT_TRUE(show.start());
  // With mouse reporting off the terminal would send nothing for the clicks below.
  EXPECT_NE(show.term.mouseMode(), VTERM_PROP_MOUSE_NONE);
  // Button 0 is shown as 1 and button 2 as 2, while a release shows 0. Button 32 is the motion
  // flag on top of button 0, a drag, and sets the last number to 1. The order counts: the drag
  // follows the press at 0,0 and comes before its release.
  const struct {
    int col, row, button;
    bool pressed;
    const char* shown;
  } steps[] = {
      {5, 3, 0, true, "mouse 5 3 1 0"},     {5, 3, 0, false, "mouse 5 3 0 0"},
      {70, 20, 2, true, "mouse 70 20 2 0"}, {70, 20, 2, false, "mouse 70 20 0 0"},
      {0, 0, 0, true, "mouse 0 0 1 0"},     {3, 1, 32, true, "mouse 3 1 1 1"},
      {3, 1, 0, false, "mouse 3 1 0 0"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.shown);
    ASSERT_TRUE(show.pressAndWait(
        [&](Terminal& t) { return t.sendMouse(step.col, step.row, step.button, step.pressed); }));
    EXPECT_EQ(show.term.rowText(2), step.shown) << show.term.dump();
  }
}

TEST(ConsoleKeys, ResizeIsNoticed) {
  KeyShow show(toolOptions("xterm-256color", 80, 25));
  ASSERT_TRUE(show.start());
  EXPECT_EQ(show.term.rowText(4), "size 80x25");
  // Grows, shrinks and grows again; even the smallest size keeps the size in row 4 on the screen.
  for (auto [cols, rows] : {std::pair{100, 30}, std::pair{60, 20}, std::pair{132, 43}}) {
    ASSERT_TRUE(show.term.resize(cols, rows));
    std::string size = "size " + std::to_string(cols) + "x" + std::to_string(rows);
    EXPECT_TRUE(show.term.waitForRowText(4, size));
  }
  // Still reading keys at the new size.
  show.expectKey(bytes("F2", "\x1bOQ", F2));
}

// Start-up asks the terminal what it can do; a terminal that answers
// nothing must not keep the program from starting, or from reading keys.
TEST(ConsoleKeys, StartsOnATerminalThatAnswersNoQuery) {
  TerminalOptions options = toolOptions();
  options.answerQueries = false;
  KeyShow show(options);
  // Tighter than the usual 5000 ms, so waiting for answers that never come may not hold up the
  // start for long.
  ASSERT_TRUE(show.start(3000));
  show.expectKey(bytes("F1", "\x1bOP", F1));
  show.expectKey(named("Ctrl+Left", VTERM_KEY_LEFT, VTERM_MOD_CTRL, CTRL_LEFT));
  // The byte of Ctrl+Q, which ends the tool. The exit code and the normal screen show an orderly
  // end here too.
  ASSERT_TRUE(show.term.send("\x11"));
  ExitStatus status;
  ASSERT_TRUE(show.term.waitExit(status));
  EXPECT_EQ(status.describe(), "exited with code 0");
  EXPECT_FALSE(show.term.altScreen());
}

}  // namespace
}  // namespace kx::test
