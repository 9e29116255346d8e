/*
 * Runs the terminal console on a pseudo-terminal and compares the bytes it writes, and the events
 * it delivers, with those of a real terminal session. The test holds the master side: it types
 * replies, keys and mouse reports there and collects the output, while the console opens the slave
 * side. Opening asks the terminal questions and waits, so the replies come from a second thread.
 * The fixture does this once per test and drops the start-up output, so that later look-ups find
 * only what the test itself caused.
 */
#include "platform/posix/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/keycodes.h"
#include "platform/posix/input_decoder.h"
#include "platform/posix/terminal_takeover.h"
#include "test_support/pty_output.h"

namespace kx {
namespace {

// A pseudo-terminal standing in for the user's terminal: the console runs
// on the slave side, the test plays the terminal on the master side.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    // On failure slave_ stays -1, so ok() tells the test to stop.
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY);
    // A read with nothing waiting then returns at once, which lets waitFor give up when its time
    // has passed.
    fcntl(master_, F_SETFL, O_NONBLOCK);
    // Tests compute buffer offsets from these 40 columns, as in 2 * 40 + 5.
    setSize(40, 10);
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  bool ok() const { return master_ >= 0 && slave_ >= 0; }
  int slave() const { return slave_; }

  void setSize(int cols, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(cols);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
  }
  void type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }

  // Everything the program wrote until `wanted` appears (or two seconds
  // pass); the collected output is kept for later look-ups.
  bool waitFor(const std::string& wanted) {
    return readUntil(master_, output_, wanted, std::chrono::seconds(2));
  }
  // Output after `marker`, dropping what came before.
  std::string takeOutput() {
    std::string out;
    // The swap leaves output_ empty, so a later waitFor cannot succeed on text already taken.
    out.swap(output_);
    return out;
  }
  // Answers the start-up queries as a terminal would.
  void answerQueries(const std::string& replies) {
    // The replies are held back until the device attributes query has been seen.
    ASSERT_TRUE(waitFor("\x1b[c"));
    type(replies);
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string output_;
};

termios slaveSettings(int fd) {
  termios settings{};
  tcgetattr(fd, &settings);
  return settings;
}

bool isCooked(const termios& t) {
  // Line input, echo and signal keys must all be on. A false result therefore only says that at
  // least one of them is off.
  return (t.c_lflag & ICANON) && (t.c_lflag & ECHO) && (t.c_lflag & ISIG);
}

TerminalConsoleOptions optionsFor(const PseudoTerminal& pty, int negotiationMs = 1000) {
  TerminalConsoleOptions options;
  options.inFd = pty.slave();
  // Terminal type and character set are fixed here so that the environment of the test run has no
  // influence.
  options.term = "xterm-256color";
  options.codeset = "UTF-8";
  options.negotiationTimeoutMs = negotiationMs;
  // Signal handlers belong to the whole process and would affect the other tests too.
  options.installSignalHandlers = false;
  options.sizeRequests = 1;  // the test's terminal stands for one that honours them
  return options;
}

// Opens the console while the test answers the queries with `replies`.
void openAnswering(TerminalConsole& console, PseudoTerminal& pty, const std::string& replies) {
  std::thread terminal([&] { pty.answerQueries(replies); });
  ASSERT_TRUE(console.open(optionsFor(pty)));
  terminal.join();
}

TEST(TerminalConsoleTest, NegotiatesWhatTheTerminalReportsAndEntersItsModes) {
  // The first reply is the cursor position after the width probe: column 2 means frames take one
  // cell, column 3 that they are drawn wide, and then ASCII is chosen. For mode 2026 the answer 2
  // means known but off, which counts as supported, and 0 means unknown. With only the device
  // attributes answered, UTF-8 stays and the additional features remain off.
  struct Case {
    const char* what;
    std::string replies;
    bool kitty;
    bool synchronized;
    GlyphEncoding encoding;
  } cases[] = {
      {"kitty and mode 2026", "\x1b[2;2R\x1b[?0u\x1b[?2026;2$y\x1b[?62;22c", true, true, GlyphEncoding::Utf8},
      {"mode 2026 unknown", "\x1b[2;2R\x1b[?2026;0$y\x1b[?62;22c", false, false, GlyphEncoding::Utf8},
      {"frames drawn wide", "\x1b[2;3R\x1b[?62;22c", false, false, GlyphEncoding::Ascii},
      {"only DA1", "\x1b[?1;2c", false, false, GlyphEncoding::Utf8},
  };
  for (const Case& c : cases) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    TerminalConsole console;
    openAnswering(console, pty, c.replies);
    EXPECT_EQ(console.kittyKeyboard(), c.kitty) << c.what;
    EXPECT_EQ(console.profile().synchronizedOutput, c.synchronized) << c.what;
    EXPECT_EQ(console.profile().encoding, c.encoding) << c.what;
    // The alternate screen and the probe come with the questions, the
    // modes once the answers are in.
    ASSERT_TRUE(pty.waitFor("\x1b[c")) << c.what;
    std::string asked = pty.takeOutput();
    // Searching backwards from position 0 tests only the beginning: the screen sequence and the
    // probe must come before anything else.
    EXPECT_EQ(asked.rfind(terminalScreenSequence(console.profile()) + glyphWidthProbe(), 0), 0u) << c.what;
    EXPECT_TRUE(pty.waitFor(terminalModesSequence(terminalEnableSequence(c.kitty)))) << c.what;
    EXPECT_FALSE(isCooked(slaveSettings(pty.slave()))) << c.what;
    EXPECT_EQ(console.cols(), 40);
    EXPECT_EQ(console.rows(), 10);
    console.close();
    // The sequence for leaving has to fit the keyboard mode negotiated, so it is built from the
    // same flag as the one for entering.
    EXPECT_TRUE(pty.waitFor(terminalRestoreSequence(console.profile(), terminalDisableSequence(c.kitty))))
        << c.what;
    EXPECT_TRUE(isCooked(slaveSettings(pty.slave()))) << c.what;
  }
}

TEST(TerminalConsoleTest, SilentTerminalStillOpensWithPlainModes) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  TerminalConsole console;
  // No thread answers here, so open() has to go on by itself after 50 ms.
  ASSERT_TRUE(console.open(optionsFor(pty, 50)));
  EXPECT_FALSE(console.kittyKeyboard());
  EXPECT_FALSE(console.profile().synchronizedOutput);
  EXPECT_TRUE(pty.waitFor(terminalEnableSequence(false)));
}

TEST(TerminalConsoleTest, NotATerminalIsRefused) {
  // A pipe has valid descriptors but is no terminal, so the refusal comes from that check and not
  // from a bad descriptor.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  TerminalConsole console;
  TerminalConsoleOptions options;
  options.inFd = fds[0];
  options.outFd = fds[1];
  EXPECT_FALSE(console.open(options));
  EXPECT_FALSE(console.isOpen());
  close(fds[0]);
  close(fds[1]);
}

class OpenConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.ok());
    // Only the device attributes are answered, so every test of this fixture starts with the plain
    // keyboard mode.
    openAnswering(console_, pty_, "\x1b[?62c");
    pty_.waitFor(terminalEnableSequence(false));
    pty_.takeOutput();
  }
  // Declared before the console and so destroyed after it: the terminal still exists while the
  // console shuts down.
  PseudoTerminal pty_;
  TerminalConsole console_;
};

TEST_F(OpenConsoleTest, TypedBytesArriveAsKeyAndMouseEvents) {
  // Three events in one piece: a letter, cursor up, and a left button press. Mouse reports count
  // from 1, so column 5, row 3 arrive as 4 and 2.
  pty_.type("a\x1b[A\x1b[<0;5;3M");
  InputEvent event;
  ASSERT_TRUE(console_.waitEvent(event, 2000));
  EXPECT_EQ(event.type, InputEvent::Type::Key);
  EXPECT_EQ(event.key, 'a');
  ASSERT_TRUE(console_.waitEvent(event, 2000));
  EXPECT_EQ(event.key, UP);
  ASSERT_TRUE(console_.waitEvent(event, 2000));
  EXPECT_EQ(event.type, InputEvent::Type::Mouse);
  EXPECT_EQ(event.mouse.col, 4);
  EXPECT_EQ(event.mouse.row, 2);
  EXPECT_EQ(event.mouse.buttons, MOUSE_BUTTON_LEFT);
  EXPECT_FALSE(console_.pollEvent(event));
}

TEST_F(OpenConsoleTest, LoneEscIsDeliveredAfterItsTimeout) {
  // Esc also begins every key sequence, so the console can report it as a key only after no
  // further byte has followed.
  pty_.type("\x1b");
  InputEvent event;
  ASSERT_TRUE(console_.waitEvent(event, 2000));
  EXPECT_EQ(event.key, KEY_ESC);
}

TEST_F(OpenConsoleTest, ShowWritesTheChangedCells) {
  // With the cursor hidden, no cursor movement mixes with the bytes expected below.
  console_.setCursorShape(CursorShape::Hidden);
  console_.showAll();
  ASSERT_TRUE(pty_.waitFor("\x1b[?25l"));
  pty_.takeOutput();
  Cell* cells = console_.buffer();
  // Offset 85 is row 2, column 5, which the terminal counts as 3;6. Attribute 0x1E holds the
  // background in its upper half and the text colour in the lower: blue (44) and bright yellow
  // (93).
  cells[2 * 40 + 5] = Cell{U'Ä', 0x1E};
  console_.show(2 * 40 + 5, 1);
  EXPECT_TRUE(pty_.waitFor("\x1b[3;6H\x1b[93;44mÄ"));
}

TEST_F(OpenConsoleTest, SuspendGivesTheTerminalBackAndResumeRepaints) {
  Cell* cells = console_.buffer();
  cells[0] = Cell{U'K', 0x07};
  cells[1] = Cell{U'X', 0x07};
  console_.showAll();
  ASSERT_TRUE(pty_.waitFor("KX"));
  pty_.takeOutput();

  console_.suspend();
  EXPECT_TRUE(pty_.waitFor(terminalRestoreSequence(console_.profile(), terminalDisableSequence(false))));
  EXPECT_TRUE(isCooked(slaveSettings(pty_.slave())));
  // Dropping the output makes sure that the "KX" found after resume() was painted anew from the
  // buffer, without a call to show.
  pty_.takeOutput();

  console_.resume();
  EXPECT_TRUE(pty_.waitFor(terminalEnterSequence(console_.profile(), terminalEnableSequence(false))));
  EXPECT_TRUE(pty_.waitFor("KX"));
  EXPECT_FALSE(isCooked(slaveSettings(pty_.slave())));
  pty_.type("z");
  InputEvent event;
  ASSERT_TRUE(console_.waitEvent(event, 2000));
  EXPECT_EQ(event.key, 'z');
}

TEST_F(OpenConsoleTest, BeepOutsideTheLinuxConsoleRingsTheBell) {
  console_.beep(3000, 1);
  EXPECT_TRUE(pty_.waitFor("\a"));
}

TEST_F(OpenConsoleTest, AsciiGlyphsReplaceFramesUntilSwitchedOff) {
  console_.setCursorShape(CursorShape::Hidden);
  Cell* cells = console_.buffer();
  cells[0] = Cell{U'╔', 0x07};
  cells[1] = Cell{U'═', 0x07};
  console_.setAsciiGlyphs(true);
  console_.show(0, 2);
  EXPECT_TRUE(pty_.waitFor("+-"));
  // The cells themselves do not change between the two calls; the switch alone must make show()
  // write them again.
  console_.setAsciiGlyphs(false);
  console_.show(0, 2);
  EXPECT_TRUE(pty_.waitFor("╔═"));
}

TEST_F(OpenConsoleTest, UpdateSizeFollowsTheTerminal) {
  // Returns true only for a real change, and the size is still 40 by 10 here.
  EXPECT_FALSE(console_.updateSize());
  pty_.setSize(100, 30);
  EXPECT_TRUE(console_.updateSize());
  EXPECT_EQ(console_.cols(), 100);
  EXPECT_EQ(console_.rows(), 30);
  // The last cell, index 2999, is row 30, column 100 for the terminal.
  console_.buffer()[100 * 30 - 1] = Cell{U'E', 0x07};
  console_.show(100 * 30 - 1, 1);
  ASSERT_TRUE(pty_.waitFor("mE"));
  std::string out = pty_.takeOutput();
  // "mE" is the letter right behind a colour sequence. If the position were missing, find would
  // give the largest value and the comparison would fail.
  EXPECT_LT(out.find("\x1b[30;100H"), out.find("mE")) << testing::PrintToString(out);
}

TEST_F(OpenConsoleTest, RequestSizeAsksWithTheWindowOperation) {
  // The sequence names rows before columns, the reverse of the call.
  console_.requestSize(132, 25);
  EXPECT_TRUE(pty_.waitFor("\x1b[8;25;132t"));
}

// A terminal not known to honour the request is not asked: its own size
// stays the size in force.
TEST(TerminalConsoleTest, RequestSizeStaysSilentWhereTheTerminalIgnoresIt) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  TerminalConsole console;
  TerminalConsoleOptions options = optionsFor(pty);
  options.sizeRequests = 0;
  std::thread terminal([&] { pty.answerQueries("\x1b[?62c"); });
  ASSERT_TRUE(console.open(options));
  terminal.join();
  EXPECT_FALSE(console.requestSize(132, 25));
  EXPECT_EQ(console.cols(), 40);
  // A cell shown after it marks where the request would have been written.
  console.buffer()[0] = Cell{U'Z', 0x07};
  console.show(0, 1);
  ASSERT_TRUE(pty.waitFor("Z"));
  EXPECT_EQ(pty.takeOutput().find("\x1b[8;"), std::string::npos);
}

class ScriptedShiftState : public ShiftStateSource {
 public:
  // The test changes the number behind the pointer while the console polls it: bit 0 stands for
  // Ctrl, bit 1 for Alt.
  explicit ScriptedShiftState(std::atomic<int>* state) : state_(state) {}
  bool read(bool& ctrl, bool& alt) override {
    ctrl = (*state_ & 1) != 0;
    alt = (*state_ & 2) != 0;
    return true;
  }

 private:
  std::atomic<int>* state_;
};

TEST_F(OpenConsoleTest, PolledShiftStateChangesBecomeModifierEvents) {
  std::atomic<int> state{0};
  console_.setShiftStateSource(std::make_unique<ScriptedShiftState>(&state));
  state = 1;
  InputEvent event;
  ASSERT_TRUE(console_.waitEvent(event, 2000));
  EXPECT_EQ(event.type, InputEvent::Type::Modifiers);
  EXPECT_TRUE(event.ctrl);
  EXPECT_FALSE(event.alt);
  // Going from 1 to 2 releases Ctrl and presses Alt at once; a single event must carry both.
  state = 2;
  ASSERT_TRUE(console_.waitEvent(event, 2000));
  EXPECT_FALSE(event.ctrl);
  EXPECT_TRUE(event.alt);
  // Both start with the opposite of what is expected, so a call that leaves them untouched fails.
  bool ctrl = true;
  bool alt = false;
  EXPECT_TRUE(console_.shiftState(ctrl, alt));
  EXPECT_FALSE(ctrl);
  EXPECT_TRUE(alt);
}

TEST(LinuxShiftBitsTest, EitherCtrlAndTheLeftAltCount) {
  // The bits are numbered as in the Linux keyboard driver: 2 is Ctrl, 6 and 7 the left and right
  // Ctrl, 3 is Alt. Shift (0) and AltGr (1) must set neither flag.
  struct Case {
    unsigned bits;
    bool ctrl, alt;
  } cases[] = {{0, false, false},       {1u << 2, true, false},
               {1u << 6, true, false},  {1u << 7, true, false},
               {1u << 3, false, true},  {1u << 1, false, false},
               {1u << 0, false, false}, {(1u << 2) | (1u << 3), true, true}};
  for (const Case& c : cases) {
    // Starting from the inverted values proves that both flags are written in every case.
    bool ctrl = !c.ctrl;
    bool alt = !c.alt;
    decodeLinuxShiftBits(c.bits, ctrl, alt);
    EXPECT_EQ(ctrl, c.ctrl) << c.bits;
    EXPECT_EQ(alt, c.alt) << c.bits;
  }
}

}  // namespace
}  // namespace kx
