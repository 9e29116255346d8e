// The terminal is handed back in its normal state on every way out of the
// program: normal end, SIGTERM, a crash.
#include <signal.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "screen/tool_terminal.h"

namespace kx::test {
namespace {

// Runs the tool from a shell that shows "before" in the first row of the
// normal screen,
// then how the tool ended and whether the terminal settings (stty) are the
// ones it had before.
std::vector<std::string> throughShell(std::vector<std::string> toolArgs) {
  std::vector<std::string> argv = {
      "/bin/sh", "-c",
      "printf 'before\\r\\n'; saved=$(stty -g); \"$0\" \"$@\"; st=$?; now=$(stty -g); "
      "[ \"$saved\" = \"$now\" ] && r=same || r=changed; printf '\\r\\nafter %s %s|' \"$st\" \"$r\"; sleep "
      "30"};
  argv.insert(argv.end(), toolArgs.begin(), toolArgs.end());
  return argv;
}

struct ModeSwitch {
  const char* name;
  std::regex on;
  std::regex off;
};

const ModeSwitch kModeSwitches[] = {
    {"application keypad", std::regex("\x1b="), std::regex("\x1b>")},
    {"SGR mouse", std::regex("\x1b\\[\\?1006h"), std::regex("\x1b\\[\\?1006l")},
    {"win32-input-mode", std::regex("\x1b\\[\\?9001h"), std::regex("\x1b\\[\\?9001l")},
    {"modifyOtherKeys", std::regex("\x1b\\[>4;[12]m"), std::regex("\x1b\\[>4(;0)?m")},
    {"kitty keyboard", std::regex("\x1b\\[>[0-9]+u"), std::regex("\x1b\\[<[0-9]*u")},
    {"synchronized output", std::regex("\x1b\\[\\?2026h"), std::regex("\x1b\\[\\?2026l")},
    {"bracketed paste", std::regex("\x1b\\[\\?2004h"), std::regex("\x1b\\[\\?2004l")},
};

// Position just past the last match, or 0 when there is none.
size_t endOfLastMatch(const std::string& text, const std::regex& pattern) {
  size_t end = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
    end = static_cast<size_t>(it->position() + it->length());
  return end;
}

// The modes the program switched on and left on, by name.
std::string modesLeftOn(const std::string& output) {
  std::string left;
  for (const auto& mode : kModeSwitches) {
    size_t on = endOfLastMatch(output, mode.on);
    if (on > 0 && endOfLastMatch(output, mode.off) < on) left += std::string(mode.name) + " ";
  }
  return left;
}

enum class Ending { Key, Signal, Crash };

struct RestoreCase {
  const char* name;
  Ending ending;
  int signal;              // for Ending::Signal
  const char* exitStatus;  // as the shell reports it
};

const RestoreCase kRestoreCases[] = {
    {"normal end", Ending::Key, 0, "0"},         {"SIGTERM", Ending::Signal, SIGTERM, "143"},
    {"SIGINT", Ending::Signal, SIGINT, "130"},   {"SIGHUP", Ending::Signal, SIGHUP, "129"},
    {"SIGABRT", Ending::Signal, SIGABRT, "134"}, {"SIGSEGV", Ending::Crash, 0, "139"},
};

pid_t toolPid(const Terminal& term) {
  std::string row = term.rowText(0);
  size_t at = row.find("pid ");
  return at == std::string::npos ? -1 : static_cast<pid_t>(std::atoi(row.c_str() + at + 4));
}

void signalTool(Terminal& term, int sig) {
  pid_t pid = toolPid(term);
  ASSERT_GT(pid, 0) << term.dump();
  ASSERT_EQ(::kill(pid, sig), 0);
}

void endTool(Terminal& term, const RestoreCase& c) {
  if (c.ending == Ending::Signal) {
    signalTool(term, c.signal);
    return;
  }
  ASSERT_TRUE(term.send("k"));
}

std::vector<std::string> toolArgs(Ending ending) {
  switch (ending) {
    case Ending::Key:
      return {toolPath("kx_paint")};
    case Ending::Signal:
      return {toolPath("kx_paint"), "--wait-term"};
    case Ending::Crash:
      return {toolPath("kx_paint"), "--crash"};
  }
  return {};
}

TEST(ConsoleRestore, NormalStateAfterEveryWayOut) {
  for (const char* termName : {"xterm-256color", "linux"}) {
    bool linuxConsole = std::string(termName) == "linux";
    for (const auto& c : kRestoreCases) {
      SCOPED_TRACE(std::string(termName) + ", " + c.name);
      Terminal term(toolOptions(termName));
      ASSERT_TRUE(term.start(throughShell(toolArgs(c.ending))));
      ASSERT_TRUE(term.waitForRowText(19, "ready"));
      // The program really changed the terminal's state ...
      EXPECT_EQ(term.altScreen(), !linuxConsole);
      EXPECT_FALSE(term.cursorVisible());
      EXPECT_NE(term.mouseMode(), VTERM_PROP_MOUSE_NONE);

      endTool(term, c);
      ASSERT_TRUE(term.waitForText(std::string("after ") + c.exitStatus + " "));
      // ... and gave all of it back.
      EXPECT_TRUE(term.contains(std::string("after ") + c.exitStatus + " same|")) << term.dump();
      EXPECT_FALSE(term.altScreen());
      EXPECT_TRUE(term.cursorVisible());
      EXPECT_EQ(term.mouseMode(), VTERM_PROP_MOUSE_NONE);
      EXPECT_EQ(modesLeftOn(term.output()), "");
      EXPECT_FALSE(term.contains("ready")) << term.dump();
      // The normal screen is the one from before the program.
      if (!linuxConsole) {
        EXPECT_EQ(term.rowText(0), "before") << term.dump();
      }
    }
  }
}

// A terminal with the kitty keyboard protocol: the flags the program
// pushes are popped again on the way out.
TEST(ConsoleRestore, KittyKeyboardFlagsArePoppedOnEveryWayOut) {
  for (const auto& c : kRestoreCases) {
    SCOPED_TRACE(c.name);
    TerminalOptions options = toolOptions();
    options.extraReplies = {{"\x1b[?u", "\x1b[?0u"}};
    Terminal term(options);
    ASSERT_TRUE(term.start(throughShell(toolArgs(c.ending))));
    ASSERT_TRUE(term.waitForRowText(19, "ready"));
    EXPECT_TRUE(std::regex_search(term.output(), kModeSwitches[4].on)) << "no kitty flags pushed";
    endTool(term, c);
    ASSERT_TRUE(term.waitForText(std::string("after ") + c.exitStatus + " same|"));
    EXPECT_EQ(modesLeftOn(term.output()), "");
    EXPECT_FALSE(term.altScreen());
    EXPECT_TRUE(term.cursorVisible());
  }
}

}  // namespace
}  // namespace kx::test

namespace kx::test {
namespace {

// Ctrl+Z: the program gives the terminal back while it is stopped, and
// takes it again with a fresh picture when it continues.
TEST(ConsoleRestore, StopGivesTheTerminalBackAndContinueRepaints) {
  Terminal term(toolOptions());
  ASSERT_TRUE(term.start(throughShell({toolPath("kx_paint"), "--wait-term"})));
  ASSERT_TRUE(term.waitForRowText(19, "ready"));
  pid_t pid = toolPid(term);
  ASSERT_GT(pid, 0);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(::kill(pid, SIGTSTP), 0);
    ASSERT_TRUE(term.waitUntil([&] { return !term.altScreen(); }, "the normal screen"));
    ASSERT_TRUE(term.waitSettled());
    EXPECT_TRUE(term.cursorVisible());
    EXPECT_EQ(term.mouseMode(), VTERM_PROP_MOUSE_NONE);
    EXPECT_EQ(modesLeftOn(term.output()), "");
    EXPECT_EQ(term.rowText(0), "before");

    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    ASSERT_TRUE(term.waitForRowText(19, "ready"));
    EXPECT_TRUE(term.altScreen());
    EXPECT_NE(term.mouseMode(), VTERM_PROP_MOUSE_NONE);
    EXPECT_EQ(term.rowText(17), "╔╗═║┌┐─│░▒▓█▀▄");
  }
}

}  // namespace
}  // namespace kx::test
