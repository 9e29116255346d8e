// The terminal is given back on every way out of the program: signals
// that end it, crashes, exit() without a proper close, and a stop.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/posix/input_decoder.h"
#include "platform/posix/terminal_console.h"
#include "platform/posix/terminal_takeover.h"
#include "test_support/pty_output.h"

namespace kx {
namespace {

// Owns both ends of a pseudo-terminal. The test reads output and changes the size through master_,
// while the forked child runs the console on slave_. The test keeps slave_ open as well, so
// cooked() can still ask for the settings after the child has died.
class ChildTerminal {
 public:
  ChildTerminal() {
    // The slave can be opened only once grantpt and unlockpt have succeeded. O_NOCTTY keeps either
    // end from becoming the controlling terminal of the test itself.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY);
    // A read of the master with no output waiting returns at once, so waitFor can keep to its
    // deadline.
    fcntl(master_, F_SETFL, O_NONBLOCK);
  }
  ~ChildTerminal() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  // The constructor cannot report an error. A failure at any step leaves slave_ at -1, even when
  // master_ is valid, so both are checked.
  bool ok() const { return master_ >= 0 && slave_ >= 0; }

  // Runs the console in a child process that ends with `finish`.
  // With controllingTerminal the child runs in a session of its own on
  // the pseudo-terminal, so that a resize reaches it as SIGWINCH.
  template <typename Finish>
  pid_t start(Finish finish, bool controllingTerminal = false) {
    // The parent gets the child's pid, or -1 when fork fails, which the tests catch with ASSERT_GT
    // or in waitChild. The child must not return from here, or it would run the rest of the tests
    // a second time.
    pid_t pid = fork();
    if (pid != 0) return pid;
    ::close(master_);  // the terminal's side stays with the test
    if (controllingTerminal) {
      // TIOCSCTTY works only for a session leader that has no controlling terminal yet, so setsid
      // has to come first.
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
    } else {
      // The parent stays in the same session but in another group, so the new group is not
      // orphaned. In an orphaned group the default action of SIGTSTP is dropped, and the stop test
      // would time out.
      setpgid(0, 0);  // a group of its own, so that a stop is not discarded
    }
    rlimit noCore = {0, 0};
    // SIGSEGV, SIGABRT, SIGBUS and SIGFPE would otherwise be able to leave core files behind on
    // each run.
    setrlimit(RLIMIT_CORE, &noCore);
    // Neither exit(), _exit() nor a deadly signal unwinds the stack, so the destructor of this
    // local console does not run. The restore bytes the tests wait for must come from the exit and
    // signal paths.
    TerminalConsole console;
    setConsole(&console);
    TerminalConsoleOptions options;
    options.inFd = slave_;
    options.term = "xterm";
    options.codeset = "UTF-8";
    // The test writes no answer to the terminal's side, so a longer negotiation would merely delay
    // each child.
    options.negotiationTimeoutMs = 20;
    // 90 and 91 differ from the exit codes the tests expect, so a failed open or a `finish` that
    // returned can be told from a real result.
    if (!console.open(options)) _exit(90);
    // The two cells give the marker "KX". Once it arrives, the console is open and has painted,
    // and a signal or a resize can be sent.
    console.buffer()[0] = Cell{U'K', 0x07};
    console.buffer()[1] = Cell{U'X', 0x07};
    console.showAll();
    finish();
    _exit(91);
  }

  bool waitFor(const std::string& wanted) {
    return readUntil(master_, output_, wanted, std::chrono::seconds(5));
  }
  // Empties output_, which waitFor hands to each readUntil, so that bytes from before a stop
  // cannot answer a wait made after it.
  std::string takeOutput() {
    std::string out;
    out.swap(output_);
    return out;
  }
  void hangUp() {
    ::close(master_);
    // The child closed its own copy of the master in start(), so the close above is the last one
    // and hangs the terminal up. The -1 keeps the destructor from closing a number that may since
    // belong to another file.
    master_ = -1;
  }
  void setSize(int cols, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(cols);
    size.ws_row = static_cast<unsigned short>(rows);
    // The kernel sends SIGWINCH to the foreground group of the terminal, so this reaches a child
    // started with controllingTerminal.
    ioctl(master_, TIOCSWINSZ, &size);
  }
  bool cooked() const {
    termios t{};
    // When tcgetattr fails, t stays zero and the terminal counts as not cooked.
    tcgetattr(slave_, &t);
    return (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string output_;
};

// waitpid with a bound: a child that neither ends nor stops within ten
// seconds is killed, so a fault shows as a failure, not a hanging run.
pid_t waitChild(pid_t pid, int* status, int options = 0) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    // With WNOHANG a result of 0 means no change yet. A pid or an error of -1 goes straight back
    // to the caller.
    pid_t done = waitpid(pid, status, options | WNOHANG);
    if (done != 0) return done;
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      // Waits without WNOHANG to reap the killed child. The -1 that follows fails the callers'
      // comparison with pid.
      waitpid(pid, status, 0);
      return -1;
    }
    usleep(5000);
  }
}

// Names the same terminal and codeset as the options in start(), so that enterBytes() and
// restoreBytes() match what the child's console writes.
TerminalProfile xtermProfile() {
  return detectTerminalProfile("xterm", "UTF-8");
}
std::string enterBytes() {
  return terminalEnterSequence(xtermProfile(), terminalEnableSequence(false));
}
std::string restoreBytes() {
  return terminalRestoreSequence(xtermProfile(), terminalDisableSequence(false));
}

TEST(TerminalSignalTest, EndingAndFatalSignalsRestoreThenDieByTheSameSignal) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGSEGV, SIGABRT, SIGBUS, SIGFPE}) {
    ChildTerminal terminal;
    ASSERT_TRUE(terminal.ok());
    pid_t pid = terminal.start([sig] { raise(sig); });
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(terminal.waitFor("KX")) << strsignal(sig);
    EXPECT_TRUE(terminal.waitFor(restoreBytes())) << strsignal(sig);
    int status = 0;
    ASSERT_EQ(waitChild(pid, &status), pid);
    EXPECT_TRUE(WIFSIGNALED(status)) << strsignal(sig);
    // WTERMSIG has a meaning only for a child killed by a signal. A handler that restored the
    // terminal and then called exit() would fail the check above, since the parent would no longer
    // see which signal ended the program.
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), sig) << strsignal(sig);
    }
    EXPECT_TRUE(terminal.cooked()) << strsignal(sig);
  }
}

TEST(TerminalSignalTest, CtrlCWhileAChildProgramOwnsTheTerminalIsLeftToTheChild) {
  ChildTerminal terminal;
  ASSERT_TRUE(terminal.ok());
  // Ctrl-C reaches the whole foreground group, so the waiting program gets it too; raise() plays
  // that part here. If SIGINT or SIGQUIT ended the child, WIFEXITED would be false and code 5
  // would not arrive.
  pid_t pid = terminal.start([] {
    console().suspend();
    raise(SIGINT);
    raise(SIGQUIT);
    console().resume();
    std::exit(5);
  });
  int status = 0;
  ASSERT_EQ(waitChild(pid, &status), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 5);
  EXPECT_TRUE(terminal.cooked());
}

TEST(TerminalSignalTest, ExitWithoutCloseStillRestores) {
  ChildTerminal terminal;
  ASSERT_TRUE(terminal.ok());
  pid_t pid = terminal.start([] { std::exit(3); });
  EXPECT_TRUE(terminal.waitFor(restoreBytes()));
  int status = 0;
  ASSERT_EQ(waitChild(pid, &status), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_TRUE(terminal.cooked());
}

TEST(TerminalSignalTest, StopRestoresAndContinueTakesTheTerminalAgainAndRepaints) {
  ChildTerminal terminal;
  ASSERT_TRUE(terminal.ok());
  pid_t pid = terminal.start([] {
    // pause() returns after each handled signal. Without the loop the child would leave `finish`
    // after the first one and end with 91.
    for (;;) pause();
  });
  ASSERT_TRUE(terminal.waitFor("KX"));
  terminal.takeOutput();

  kill(pid, SIGTSTP);
  int status = 0;
  // WUNTRACED makes waitpid report a stopped child; without it the wait would run into its ten
  // seconds.
  ASSERT_EQ(waitChild(pid, &status, WUNTRACED), pid);
  EXPECT_TRUE(WIFSTOPPED(status));
  EXPECT_TRUE(terminal.waitFor(restoreBytes()));
  EXPECT_TRUE(terminal.cooked());
  terminal.takeOutput();

  kill(pid, SIGCONT);
  EXPECT_TRUE(terminal.waitFor(enterBytes()));
  EXPECT_TRUE(terminal.waitFor("KX"));  // the picture drawn again
  EXPECT_FALSE(terminal.cooked());

  kill(pid, SIGTERM);
  ASSERT_EQ(waitChild(pid, &status), pid);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(terminal.cooked());
}

TEST(TerminalSignalTest, ResizeWakesTheWaitWithAResizeEventAndSetsThePendingFlag) {
  ChildTerminal terminal;
  ASSERT_TRUE(terminal.ok());
  // Set before the start, so that the console opens at 80 x 25 and the later 100 x 30 is a real
  // change for updateSize().
  terminal.setSize(80, 25);
  pid_t pid = terminal.start(
      [] {
        InputEvent event;
        // Other events are skipped. If waitEvent returns false, the loop ends and the child exits
        // with 91 instead of 42 or 43.
        while (console().waitEvent(event, -1)) {
          if (event.type != InputEvent::Type::Resize) continue;
          bool pending = console().takeResizePending();
          bool changed = console().updateSize();
          _exit(pending && changed && console().cols() == 100 && console().rows() == 30 ? 42 : 43);
        }
      },
      true);
  ASSERT_TRUE(terminal.waitFor("KX"));
  terminal.setSize(100, 30);
  int status = 0;
  ASSERT_EQ(waitChild(pid, &status), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 42);
}

TEST(TerminalSignalTest, TerminalThatGoesAwayEndsTheProgramAsAHangUp) {
  ChildTerminal terminal;
  ASSERT_TRUE(terminal.ok());
  // This child has no controlling terminal on the pseudo-terminal, so closing the master does not
  // bring it a SIGHUP from the kernel. The console has to notice the loss while the main thread
  // sits in pause(), and end the process by that signal.
  pid_t pid = terminal.start([] {
    for (;;) pause();
  });
  ASSERT_TRUE(terminal.waitFor("KX"));
  terminal.hangUp();
  int status = 0;
  ASSERT_EQ(waitChild(pid, &status), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGHUP);
}

TEST(TerminalRestoreTest, RestoreSequenceUndoesEveryMode) {
  struct Case {
    const char* what;
    TerminalProfile profile;
    std::vector<std::string> wanted;
  } cases[] = {
      {"xterm",
       detectTerminalProfile("xterm", "UTF-8"),
       {"\x1b[0m", "KEYBOARD-OFF", "\x1b[?1000l", "\x1b[?1002l", "\x1b[?1006l", "\x1b>", "\x1b[?7h",
        "\x1b[0 q", "\x1b[?25h", "\x1b[23;0t", "\x1b[?1049l"}},
      {"linux console",
       detectTerminalProfile("linux", "UTF-8"),
       {"\x1b[0m", "KEYBOARD-OFF", "\x1b[?1000l", "\x1b>", "\x1b[?7h", "\x1b[?0c", "\x1b[?25h", "\x1b[2J"}},
  };
  for (const Case& c : cases) {
    // The marker passed in as the keyboard sequence must turn up in the result, which shows that
    // the caller's own part is not lost among the fixed ones.
    std::string restore = terminalRestoreSequence(c.profile, "KEYBOARD-OFF");
    for (const std::string& part : c.wanted) {
      EXPECT_NE(restore.find(part), std::string::npos) << c.what << ": " << testing::PrintToString(part);
    }
    // The normal screen comes last, so nothing of the rest lands on it
    // as visible garbage.
    const char* last = c.profile.alternateScreen ? "\x1b[?1049l" : "\x1b[2J";
    EXPECT_EQ(restore.substr(restore.size() - std::string(last).size()), last) << c.what;
  }
  TerminalProfile synchronized;
  synchronized.synchronizedOutput = true;
  // rfind with position 0 tests the beginning of the string. Ending synchronized output comes
  // first, so the terminal does not hold back what follows.
  EXPECT_EQ(terminalRestoreSequence(synchronized, "").rfind("\x1b[?2026l", 0), 0u);
}

TEST(TerminalRestoreTest, LinuxConsoleIsAskedOnlyWhatItUnderstands) {
  EXPECT_EQ(terminalStartupQuery(detectTerminalProfile("linux", "UTF-8"), terminalQuerySequence()), "\x1b[c");
  EXPECT_EQ(terminalStartupQuery(detectTerminalProfile("xterm", "UTF-8"), terminalQuerySequence()),
            terminalQuerySequence());
  std::string enter = terminalEnterSequence(detectTerminalProfile("linux", "UTF-8"), "");
  EXPECT_EQ(enter.find("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(enter.find("\x1b[2J"), std::string::npos);
}

// The title the shell had is saved on the way in and put back on the way
// out; a name cannot end the title sequence early.
TEST(TerminalRestoreTest, WindowTitleIsSavedSetAndGivenBack) {
  TerminalProfile xterm = detectTerminalProfile("xterm", "UTF-8");
  std::string enter = terminalEnterSequence(xterm, "");
  std::string restore = terminalRestoreSequence(xterm, "");
  // find gives npos, the largest value, for a part that is missing, so a title that is not saved
  // at all fails here too.
  EXPECT_LT(enter.find("\x1b[22;0t"), enter.find("\x1b[?1049h"));
  EXPECT_NE(restore.find("\x1b[23;0t"), std::string::npos);
  struct Case {
    const char* what;
    TerminalProfile profile;
    std::string title;
    std::string sequence;
  } cases[] = {
      {"plain", xterm, "KAVOREX /home/u", "\x1b]2;KAVOREX /home/u\a"},
      {"umlaut", xterm, "KAVOREX /home/jürgen", "\x1b]2;KAVOREX /home/jürgen\a"},
      {"bell and escape", xterm, "KAVOREX /a\a\x1b]2;evil\x1b\\b", "\x1b]2;KAVOREX /a??]2;evil?\\b\a"},
      {"newline and C1", xterm, "x\ny\u009cz", "\x1b]2;x?y?z\a"},
      {"latin-1 locale", detectTerminalProfile("xterm", "ISO-8859-1"), "/jürgen", "\x1b]2;/j?rgen\a"},
      {"linux console", detectTerminalProfile("linux", "UTF-8"), "KAVOREX /", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(terminalTitleSequence(c.profile, c.title), c.sequence) << c.what;
  std::string linuxEnter = terminalEnterSequence(detectTerminalProfile("linux", "UTF-8"), "");
  EXPECT_EQ(linuxEnter.find("\x1b[22"), std::string::npos);
}

TEST(TerminalRestoreTest, RawModeTurnsKeysIntoBytesAndKeepsTheRest) {
  termios cooked{};
  cooked.c_iflag = ICRNL | IXON | BRKINT | IUTF8;
  cooked.c_oflag = OPOST | ONLCR;
  cooked.c_lflag = ICANON | ECHO | ISIG | IEXTEN | ECHOE;
  cooked.c_cflag = CS7 | PARENB | CREAD;
  termios raw = rawTermios(cooked);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON | BRKINT), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  EXPECT_EQ(raw.c_cflag & CSIZE, tcflag_t(CS8));
  EXPECT_EQ(raw.c_cflag & PARENB, 0u);
  EXPECT_NE(raw.c_cflag & CREAD, 0u);
  EXPECT_NE(raw.c_iflag & IUTF8, 0u);
  // A read waits for at least one byte and then returns without a timer, so a single key arrives
  // at once.
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);
}

}  // namespace
}  // namespace kx
