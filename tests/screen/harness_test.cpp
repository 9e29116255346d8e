// The terminal harness itself, driven with small shell scripts: what it
// reads back, what it sends, and how it handles the child process.
#include <signal.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "harness/terminal.h"
#include "test_support/temp_dir.h"

namespace kx::test {
namespace {

// Tests the terminal harness with scripts whose output is known exactly. In one direction a script
// prints text and escape sequences, and the test reads the resulting cells, cursor and modes; in
// the other the harness sends keys, mouse reports or query replies, and the script prints the
// bytes it received. Many scripts end in a long sleep so that the program still lives while the
// screen is examined, and the Terminal's destructor ends it. Where a script has to be prepared for
// input or a signal, it prints a word first and the test waits for that.
std::vector<std::string> shell(const std::string& script) {
  return {"/bin/sh", "-c", script};
}

// A script that puts the terminal in raw mode, shows "ready", then shows
// the next `count` bytes it receives as hex.
std::vector<std::string> hexEcho(int count) {
  // Raw mode hands bytes over at once and unchanged, and without echo they don't show up twice.
  // "ready" is printed only after that switch. dd stops after exactly count bytes, so a wrong
  // count either blocks or cuts the sequence short. od starts a new line after 16 bytes; tr turns
  // line ends and runs of blanks into one space, so the 18 bytes of a click stay on one line. The
  // final "|" marks the end.
  return shell("stty raw -echo; printf ready; dd bs=1 count=" + std::to_string(count) +
               " 2>/dev/null | od -An -tx1 | tr -s ' \\n' '  '; printf '|'; sleep 30");
}

struct ColourCase {
  const char* sgr;
  int fg;
  int bg;
};

TEST(HarnessScreen, ReadsColoursAsSixteenColourIndices) {
  // Codes 30-37 and 40-47 give indices 0-7, 90-97 and 100-107 give 8-15, and 38;5;n or 48;5;n
  // names the index itself. So "97;100" reads back as 15 on 8.
  const ColourCase cases[] = {
      {"0", 7, 0},       {"30;47", 0, 7},   {"31;44", 1, 4},           {"37;40", 7, 0},   {"90;107", 8, 15},
      {"97;100", 15, 8}, {"93;101", 11, 9}, {"38;5;12;48;5;6", 12, 6}, {"35;103", 5, 11}, {"96;42", 14, 2},
  };
  std::string script = "printf '";
  // Every X starts with a reset, so no colour carries over from the case before. Case i lands in
  // column i of row 0.
  for (const auto& c : cases) script += std::string("\\033[0;") + c.sgr + "mX";
  script += "\\033[0m'; sleep 30";
  Terminal term;
  ASSERT_TRUE(term.start(shell(script)));
  ASSERT_TRUE(term.waitForText(std::string(std::size(cases), 'X')));
  for (size_t i = 0; i < std::size(cases); ++i) {
    ScreenCell cell = term.cell(static_cast<int>(i), 0);
    EXPECT_EQ(cell.fg, cases[i].fg) << "SGR " << cases[i].sgr;
    EXPECT_EQ(cell.bg, cases[i].bg) << "SGR " << cases[i].sgr;
  }
  // The first X has no colour of its own and reads as 7 by default; the second sets its
  // foreground, which clears the flag.
  EXPECT_TRUE(term.cell(0, 0).defaultFg);
  EXPECT_FALSE(term.cell(1, 0).defaultFg);
}

TEST(HarnessScreen, BoldIsBrightWhenAsked) {
  for (bool boldIsBright : {false, true}) {
    Terminal term({.boldIsBright = boldIsBright});
    ASSERT_TRUE(term.start(shell("printf '\\033[0;1;32;44mB\\033[0;32;44mN\\033[0m'; sleep 30")));
    ASSERT_TRUE(term.waitForText("BN"));
    // Green is 2 and its bright form 2 + 8 = 10. The bold flag is reported either way, and the
    // background stays 4.
    EXPECT_EQ(term.cell(0, 0).fg, boldIsBright ? 10 : 2);
    EXPECT_TRUE(term.cell(0, 0).bold);
    EXPECT_EQ(term.cell(0, 0).bg, 4);
    EXPECT_EQ(term.cell(1, 0).fg, 2);
    EXPECT_FALSE(term.cell(1, 0).bold);
  }
}

TEST(HarnessScreen, WideCharacterTakesTwoCells) {
  Terminal term;
  // The octal bytes are the UTF-8 forms of the two non-ASCII characters, written so that the
  // script itself is plain ASCII.
  ASSERT_TRUE(term.start(shell("printf '\\346\\227\\245x\\303\\244'; sleep 30")));
  ASSERT_TRUE(term.waitForText("日xä"));
  EXPECT_EQ(term.cell(0, 0).width, 2);
  EXPECT_EQ(term.cell(0, 0).ch, U'日');
  // The second half of a wide character is an empty cell, not a blank; a blank would put an extra
  // space into text read from the row.
  EXPECT_EQ(term.cell(1, 0).ch, 0U);
  EXPECT_EQ(term.cell(1, 0).text, "");
  EXPECT_EQ(term.cell(2, 0).text, "x");
  EXPECT_EQ(term.cell(3, 0).text, "ä");
  EXPECT_EQ(term.cell(4, 0).text, " ");
  // Six columns, not six characters: 2 for the wide one, 1 each for x and ä, and two blanks.
  EXPECT_EQ(term.text(0, 0, 6), "日xä  ");
}

TEST(HarnessScreen, FindsTextByCell) {
  Terminal term;
  ASSERT_TRUE(
      term.start(shell("printf '\\346\\227\\245x\\303\\244 ab\\r\\n  \\033[7mab\\033[0m'; sleep 30")));
  ASSERT_TRUE(term.waitForText("  ab"));
  const struct {
    const char* text;
    int col, row;
  } cases[] = {{"日", 0, 0}, {"x", 2, 0}, {"ä", 3, 0}, {"ab", 5, 0}, {" ab", 4, 0}, {"  ab", 0, 1}};
  // Positions are columns, not bytes: x is at byte 3 but in column 2. "ab" stands in both rows and
  // the upper one is reported.
  for (const auto& c : cases) {
    int col = -1, row = -1;
    EXPECT_TRUE(term.find(c.text, col, row)) << c.text;
    EXPECT_EQ(col, c.col) << c.text;
    EXPECT_EQ(row, c.row) << c.text;
  }
  int col, row;
  EXPECT_FALSE(term.find("abc", col, row));
  EXPECT_TRUE(term.cell(2, 1).reverse);
}

TEST(HarnessScreen, TracksAlternateScreenCursorAndMouseModes) {
  Terminal term;
  // The one-byte dd holds the script between its two printf calls, so the alternate screen can be
  // examined until a key is sent.
  ASSERT_TRUE(term.start(
      shell("stty raw -echo; printf 'normal\\033[?1049h\\033[?25l\\033[?1002h\\033[3;5Halt'; dd bs=1 count=1 "
            "2>/dev/null >/dev/null; printf '\\033[?1002l\\033[?25h\\033[?1049l'; sleep 30")));
  ASSERT_TRUE(term.waitForText("alt"));
  EXPECT_TRUE(term.altScreen());
  EXPECT_FALSE(term.cursorVisible());
  EXPECT_EQ(term.mouseMode(), VTERM_PROP_MOUSE_DRAG);
  // The sequence counts from 1 and the harness from 0: row 3, column 5 becomes row 2, column 4,
  // and the three letters of "alt" move the cursor on to column 7.
  EXPECT_EQ(term.cursorCol(), 7);
  EXPECT_EQ(term.cursorRow(), 2);
  EXPECT_FALSE(term.contains("normal"));

  ASSERT_TRUE(term.send("q"));
  ASSERT_TRUE(term.waitUntil([&] { return !term.altScreen(); }, "the normal screen"));
  ASSERT_TRUE(term.waitSettled());
  EXPECT_TRUE(term.cursorVisible());
  EXPECT_EQ(term.mouseMode(), VTERM_PROP_MOUSE_NONE);
  // Leaving the alternate screen brings back the text printed before it.
  EXPECT_EQ(term.rowText(0), "normal");
}

struct ReplyCase {
  const char* query;
  // The number of bytes dd reads. It must match the reply exactly, as a larger number would leave
  // the script waiting.
  int replyLength;
  const char* reply;  // as shown, Esc as "E"
};

TEST(HarnessReplies, QueriesOfTheProgramAreAnswered) {
  const ReplyCase cases[] = {
      {"\\033[5;9H\\033[6n", 6, "E[5;9R"},  // cursor position report
      {"\\033[c", 7, "E[?1;2c"},            // primary device attributes
      {"\\033[?25$p", 9, "E[?25;1$y"},      // DECRQM of a mode that is set
  };
  for (const auto& c : cases) {
    Terminal term;
    // The reply arrives as keyboard input. Its Esc becomes "E" so that it can be printed without
    // acting on the terminal, and the screen is cleared first so that the result stands on row 0.
    ASSERT_TRUE(term.start(shell(std::string("stty raw -echo; printf '") + c.query +
                                 "'; r=$(dd bs=1 count=" + std::to_string(c.replyLength) +
                                 " 2>/dev/null | tr '\\033' E); printf '\\033[H\\033[2Jreply:%s|' \"$r\"; "
                                 "sleep 30")));
    EXPECT_TRUE(term.waitForRowText(0, std::string("reply:") + c.reply + "|")) << c.query;
  }
}

TEST(HarnessReplies, ExtraRepliesComeInTerminalOrder) {
  // The query arrives in one piece or split across two writes.
  for (const char* pause : {"", "sleep 0.1;"}) {
    // The configured reply must come between the two built-in ones, in the order of the queries: 6
    // + 5 + 7 bytes make the 18 that dd reads. In the second round the query is cut after "[?", so
    // the harness has to keep the beginning until the rest arrives.
    Terminal term({.extraReplies = {{"\x1b[?u", "\x1b[?7u"}}});
    ASSERT_TRUE(term.start(shell(std::string("stty raw -echo; printf '\\033[6n\\033[?'; ") + pause +
                                 "printf 'u\\033[c'; r=$(dd bs=1 count=18 2>/dev/null | tr '\\033' E); "
                                 "printf '\\033[H\\033[2Jreply:%s|' \"$r\"; sleep 30")));
    EXPECT_TRUE(term.waitForRowText(0, "reply:E[1;1RE[?7uE[?1;2c|")) << pause;
  }
}

TEST(HarnessReplies, SilentTerminalAnswersNothingButPassesKeys) {
  Terminal term({.cols = 20, .rows = 3, .answerQueries = false});
  // "min 0 time 5" lets a read give up after half a second without input, so the missing replies
  // leave r empty instead of blocking the script. Afterwards "min 1 time 0" makes the read for the
  // key wait again.
  ASSERT_TRUE(term.start(
      shell("stty raw -echo min 0 time 5; printf '\\033[6n\\033[c'; r=$(dd bs=1 count=6 2>/dev/null | tr "
            "'\\033' E); "
            "printf '\\033[Hreply:%s|' \"$r\"; stty min 1 time 0; dd bs=1 count=1 2>/dev/null; sleep 30")));
  ASSERT_TRUE(term.waitForText("reply:|"));
  ASSERT_TRUE(term.send("k"));
  ASSERT_TRUE(term.waitForText("reply:|k"));
  // Each of the three rows ends in a line feed, and blanks at the end of a row are left out.
  EXPECT_EQ(term.screenText(), "reply:|k\n\n\n");
}

struct KeyCase {
  const char* name;
  std::function<bool(Terminal&)> press;
  int length;
  const char* hex;
};

TEST(HarnessInput, SendsKeysBytesAndMouseReports) {
  // The hex column holds the bytes in order. Modified keys carry the modifier plus one, so Shift
  // is 2 (32) and Ctrl is 5 (35). Mouse positions count from 1, so click(2, 1) reports column 3,
  // row 2, once with "M" for the press and once with "m" for the release, 9 bytes each.
  const KeyCase cases[] = {
      {"F1", [](Terminal& t) { return t.sendKey(functionKey(1)); }, 3, "1b 4f 50"},
      {"Shift+F3", [](Terminal& t) { return t.sendKey(functionKey(3), VTERM_MOD_SHIFT); }, 6,
       "1b 5b 31 3b 32 52"},
      {"Ctrl+Left", [](Terminal& t) { return t.sendKey(VTERM_KEY_LEFT, VTERM_MOD_CTRL); }, 6,
       "1b 5b 31 3b 35 44"},
      {"Alt+s", [](Terminal& t) { return t.sendChar(U's', VTERM_MOD_ALT); }, 2, "1b 73"},
      {"umlaut", [](Terminal& t) { return t.sendChar(U'ä'); }, 2, "c3 a4"},
      {"exact bytes", [](Terminal& t) { return t.send("\x1b[27;5;13~"); }, 10,
       "1b 5b 32 37 3b 35 3b 31 33 7e"},
      {"click", [](Terminal& t) { return t.click(2, 1); }, 18,
       "1b 5b 3c 30 3b 33 3b 32 4d 1b 5b 3c 30 3b 33 3b 32 6d"},
  };
  for (const auto& c : cases) {
    Terminal term;
    ASSERT_TRUE(term.start(hexEcho(c.length)));
    ASSERT_TRUE(term.waitForText("ready"));
    ASSERT_TRUE(c.press(term)) << c.name;
    EXPECT_TRUE(term.waitForText(std::string(" ") + c.hex + " |")) << c.name;
  }
}

TEST(HarnessInput, ResizeReachesTheProgram) {
  Terminal term({.cols = 80, .rows = 25});
  // The shell runs a trap only after its current command has ended, so the loop sleeps in short
  // steps. stty prints rows before columns, the reverse of resize().
  ASSERT_TRUE(term.start(shell("trap 'stty size' WINCH; stty size; while :; do sleep 0.05; done")));
  ASSERT_TRUE(term.waitForText("25 80"));
  ASSERT_TRUE(term.resize(100, 30));
  EXPECT_EQ(term.cols(), 100);
  EXPECT_EQ(term.rows(), 30);
  EXPECT_TRUE(term.waitForText("30 100"));
}

TEST(HarnessProcess, ReportsHowTheProgramEnded) {
  struct ExitCase {
    const char* script;
    bool exited;
    int code;
    int signal;
  } cases[] = {
      {"printf bye; exit 3", true, 3, 0},
      {"printf bye; kill -SEGV $$", false, -1, SIGSEGV},
      {"printf bye", true, 0, 0},
  };
  for (const auto& c : cases) {
    Terminal term;
    ASSERT_TRUE(term.start(shell(c.script)));
    ExitStatus status;
    ASSERT_TRUE(term.waitExit(status)) << c.script;
    EXPECT_EQ(status.exited, c.exited) << c.script;
    EXPECT_EQ(status.code, c.code) << c.script;
    EXPECT_EQ(status.signal, c.signal) << c.script;
    // Output written just before the end is read, too.
    EXPECT_EQ(term.rowText(0), "bye") << c.script;
    EXPECT_FALSE(term.running());
  }
}

TEST(HarnessProcess, SignalReachesTheProgram) {
  Terminal term;
  ASSERT_TRUE(
      term.start(shell("trap 'printf term; exit 7' TERM; printf ready; while :; do sleep 0.05; done")));
  ASSERT_TRUE(term.waitForText("ready"));
  ASSERT_TRUE(term.signal(SIGTERM));
  ExitStatus status;
  ASSERT_TRUE(term.waitExit(status));
  EXPECT_EQ(status.describe(), "exited with code 7");
  EXPECT_TRUE(term.contains("readyterm"));
}

TEST(HarnessProcess, EnvironmentTermAndWorkingDirectoryAreSet) {
  TempDir dir;
  Terminal term({.cols = 60,
                 .rows = 10,
                 .term = "linux",
                 .env = {{"KX_HARNESS_VALUE", "42"}, {"HOME", "/nowhere"}},
                 .unsetEnv = {"LANGUAGE"},
                 .workingDir = dir.root()});
  // The form ${LANGUAGE-unset} prints "unset" only if the variable doesn't exist, so an empty
  // value would fail the test.
  ASSERT_TRUE(
      term.start(shell("printf '%s|%s|%s|%s|%s' \"$TERM\" \"$KX_HARNESS_VALUE\" \"$HOME\" "
                       "\"${LANGUAGE-unset}\" \"$(pwd)\"; sleep 30")));
  EXPECT_TRUE(term.waitForText("linux|42|/nowhere|unset|" + dir.root()));
}

TEST(HarnessProcess, ProgramIsKilledWhenTheTerminalGoes) {
  pid_t pid;
  {
    Terminal term;
    ASSERT_TRUE(term.start({"sleep", "30"}));
    pid = term.pid();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(term.running());
  }
  // Signal 0 only asks whether the process exists. A killed child that nobody has waited for would
  // still be found, so ESRCH shows that the destructor also collects it.
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

int openDescriptors() {
  int count = 0;
  // Reading the directory takes a descriptor of its own, which is counted in both calls and
  // cancels out in the comparison.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

TEST(HarnessProcess, NoDescriptorIsLeft) {
  // Covers three ways a Terminal can end: its program has finished, its program is still running,
  // or none was started.
  int before = openDescriptors();
  {
    Terminal ended;
    ASSERT_TRUE(ended.start(shell("printf x")));
    ExitStatus status;
    ASSERT_TRUE(ended.waitExit(status));
    Terminal killed;
    ASSERT_TRUE(killed.start({"sleep", "30"}));
    Terminal neverStarted;
  }
  EXPECT_EQ(openDescriptors(), before);
}

TEST(HarnessWaits, SettlesAfterTheLastOutput) {
  Terminal term;
  ASSERT_TRUE(term.start(shell("printf one; sleep 0.2; printf two; sleep 30")));
  // The quiet time of 600 ms is longer than the pause of 200 ms between the two outputs, so the
  // wait can't return after "one".
  ASSERT_TRUE(term.waitSettled(600));
  EXPECT_EQ(term.rowText(0), "onetwo");
}

TEST(HarnessWaits, EndlessOutputDoesNotHoldAWait) {
  Terminal term;
  ASSERT_TRUE(term.start({"yes", "endless"}));
  // Output that never stops leaves no 100 ms of quiet, so the limit of 300 ms has to end the wait.
  EXPECT_FALSE(term.waitSettled(100, 300));
  EXPECT_FALSE(term.waitForText("never there", 300));
  EXPECT_TRUE(term.contains("endless"));
}

TEST(HarnessWaits, FailureShowsTheScreen) {
  Terminal term;
  ASSERT_TRUE(term.start(shell("printf 'shown text'; sleep 30")));
  ASSERT_TRUE(term.waitForText("shown"));
  ::testing::AssertionResult result = term.waitForText("never there", 100);
  EXPECT_FALSE(result);
  std::string message = result.message();
  EXPECT_NE(message.find("timed out after 100 ms waiting for the text \"never there\""), std::string::npos)
      << message;
  // The message includes the screen with numbered rows, so a failed wait shows what was there
  // instead.
  EXPECT_NE(message.find(" 0|shown text\n"), std::string::npos) << message;

  ::testing::AssertionResult settled = term.waitSettled(50, 5000);
  // A wait that timed out must not spoil the next one on the same terminal.
  EXPECT_TRUE(settled) << settled.message();
}

TEST(HarnessWaits, EndOfProgramStopsAWait) {
  Terminal term;
  ASSERT_TRUE(term.start(shell("printf short")));
  ::testing::AssertionResult result = term.waitForText("never there", 5000);
  EXPECT_FALSE(result);
  // The message names the end of the program as the reason, not the limit of 5000 ms.
  EXPECT_NE(std::string(result.message()).find("closed the terminal"), std::string::npos) << result.message();
}

}  // namespace
}  // namespace kx::test
