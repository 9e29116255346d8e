// kx2 under a terminal that behaves badly: resizes with keys on their heels,
// a storm of stop and continue signals, and what it asks of the terminal
// at start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <string>

#include "harness/terminal.h"
#include "kx2_terminal.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

class HostileTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"eins.txt", "zwei.txt"}) work.writeFile(name, "x");
  }
  // Quits through the question and expects a normal end.
  void quit(test::Terminal& term) {
    test::ExitStatus status;
    test::quitThroughTheQuestion(term, &status);
    EXPECT_TRUE(status.exited && status.code == 0) << status.describe();
  }
  TempDir home;
  TempDir work;
};

// F1 read together with a resize is handled while the panels are rebuilt,
// after the old command loop is gone (a table of it left behind was read
// freed: the sanitizer build ends the program then).
TEST_F(HostileTerminal, HelpDuringTheRestartAfterAResize) {
  test::Terminal term(test::kx2Options(home, work));
  ASSERT_TRUE(term.start({KX_BIN_DIR "/kx2"}));
  ASSERT_TRUE(term.waitForText("eins    .txt"));
  ASSERT_TRUE(term.waitSettled(300));
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(term.resize(round % 2 ? 80 : 100, round % 2 ? 25 : 30));
    // The key comes at a different moment of the rebuild each round.
    ::usleep(static_cast<useconds_t>(round * 2000));
    term.sendKey(test::functionKey(1));
    ASSERT_TRUE(term.waitSettled(200));
    ASSERT_TRUE(term.running()) << term.dump();
    term.sendKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(term.waitSettled(150));
  }
  // One quiet resize more draws the whole screen anew.
  ASSERT_TRUE(term.resize(90, 28));
  ASSERT_TRUE(term.waitSettled(300));
  ASSERT_TRUE(term.waitForText("eins    .txt"));
  quit(term);
}

// The terminal settings of the program's terminal, read from the outside
// through its standard input.
bool terminalSettingsOf(pid_t pid, termios& settings) {
  int fd = ::open(("/proc/" + std::to_string(pid) + "/fd/0").c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) return false;
  bool ok = ::tcgetattr(fd, &settings) == 0;
  ::close(fd);
  return ok;
}

// 'T' while stopped, 'S' or 'R' while it runs.
char processState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  size_t paren = line.rfind(')');
  return paren == std::string::npos || paren + 2 >= line.size() ? '?' : line[paren + 2];
}

// 50 stop/continue pairs as fast as they can be sent: the program goes on
// in raw mode, and its keys work.
TEST_F(HostileTerminal, StopContinueStormLeavesTheProgramInRawMode) {
  test::Terminal term(test::kx2Options(home, work));
  ASSERT_TRUE(term.start({KX_BIN_DIR "/kx2"}));
  ASSERT_TRUE(term.waitForText("eins    .txt"));
  ASSERT_TRUE(term.waitSettled(300));
  pid_t pid = term.pid();
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(::kill(pid, SIGTSTP), 0);
    // From no gap to a few hundred microseconds, so that the continue
    // meets the stop at every point of its handling.
    if (i % 10) ::usleep(static_cast<useconds_t>((i % 10) * 40));
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
  }
  ASSERT_TRUE(term.waitSettled(500));
  // The last signal was a continue, but a stop can overtake the continue
  // sent after it: the program is then stopped, or (its process group has
  // no job-control shell, so the kernel drops the stop itself) has given
  // the terminal back as a stopped program does. One more continue, as a
  // shell's fg sends it, must take the terminal again in either case.
  ::kill(pid, SIGCONT);
  ASSERT_TRUE(term.waitSettled(300));
  EXPECT_NE(processState(pid), 'T');
  termios settings{};
  ASSERT_TRUE(terminalSettingsOf(pid, settings));
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG), 0u) << "the terminal is back in cooked mode";
  EXPECT_TRUE(term.altScreen());
  // Keys reach the program as keys: the cursor moves.
  term.sendKey(VTERM_KEY_DOWN);
  ASSERT_TRUE(term.waitForText(work.path("eins.txt")));
  quit(term);
}

// The xterm window operation that asks for a size in characters.
const std::regex kSizeRequest("\x1b\\[8;[0-9]+;[0-9]+t");

// A fresh setup (video mode 0) keeps the terminal's own size: no window
// size request goes out at start.
TEST_F(HostileTerminal, AFreshSetupAsksTheTerminalForNoSize) {
  test::TerminalOptions o = test::kx2Options(home, work);
  o.cols = 100;
  o.rows = 30;
  test::Terminal term(o);
  ASSERT_TRUE(term.start({KX_BIN_DIR "/kx2"}));
  ASSERT_TRUE(term.waitForText("eins    .txt"));
  ASSERT_TRUE(term.waitSettled(300));
  EXPECT_FALSE(std::regex_search(term.output(), kSizeRequest));
  quit(term);
  // Started again with the setup it wrote: still nothing asked.
  test::Terminal again(o);
  ASSERT_TRUE(again.start({KX_BIN_DIR "/kx2"}));
  ASSERT_TRUE(again.waitForText("eins    .txt"));
  ASSERT_TRUE(again.waitSettled(300));
  EXPECT_FALSE(std::regex_search(again.output(), kSizeRequest));
  quit(again);
}

}  // namespace
}  // namespace kx
