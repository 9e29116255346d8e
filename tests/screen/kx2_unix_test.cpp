// kx2 as a Unix program: --help and --version without a terminal, the
// refusal of a terminal that cannot address the cursor, NO_COLOR, the hint
// about KAVOREX once per configuration directory, the window title.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "harness/terminal.h"
#include "screen/kx2_terminal.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

struct Output {
  std::string text;
  int code = -1;
};

Output runKx2(const std::string& arguments) {
  Output out;
  std::string command = KX_BIN_DIR "/kx2 " + arguments + " </dev/null 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.text.append(buf, n);
  int status = ::pclose(pipe);
  out.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

// Answered before a terminal is looked for: these run with no terminal.
TEST(Kx2UnixTest, HelpAndVersionAnswerWithoutATerminal) {
  struct Case {
    const char* arguments;
    const char* expected;
  } cases[] = {{"--help", "Aufruf: kx2"},
               {"-h", "Aufruf: kx2"},
               {"/nc --help", "Aufruf: kx2"},
               {"--version", "kx2 (KAVOREX) "},
               {"readme.txt --version", "kx2 (KAVOREX) "}};
  for (const Case& c : cases) {
    Output out = runKx2(c.arguments);
    EXPECT_EQ(out.code, 0) << c.arguments;
    EXPECT_EQ(out.text.rfind(c.expected, 0), 0u) << c.arguments << ": " << out.text;
  }
  EXPECT_NE(runKx2("--help").text.find("/ASC"), std::string::npos);
}

TEST(Kx2UnixTest, ATerminalWithoutCursorAddressingIsRefused) {
  TempDir home;
  TempDir work;
  test::TerminalOptions o = test::kx2Options(home, work);
  o.term = "dumb";
  test::Terminal term(o);
  ASSERT_TRUE(term.start({KX_BIN_DIR "/kx2"}));
  test::ExitStatus status;
  ASSERT_TRUE(term.waitExit(status));
  EXPECT_TRUE(status.exited);
  EXPECT_EQ(status.code, 1);
  EXPECT_TRUE(term.contains("kx2: das Terminal \"dumb\" kann den Cursor nicht setzen")) << term.screenText();
  EXPECT_FALSE(term.altScreen());
  EXPECT_FALSE(home.exists("kx2.SET"));  // nothing was started
}

// NO_COLOR: no colour anywhere; the cursor bar still stands out (reverse).
TEST(Kx2UnixTest, NoColorDrawsWithBoldAndReverseOnly) {
  TempDir home;
  TempDir work;
  work.writeFile("alpha.txt", "1");
  test::TerminalOptions o = test::kx2Options(home, work);
  o.env.emplace_back("NO_COLOR", "1");
  test::Terminal term(o);
  ASSERT_TRUE(term.start({KX_BIN_DIR "/kx2"}));
  ASSERT_TRUE(term.waitForText("alpha"));
  ASSERT_TRUE(term.waitSettled(300));
  bool anyReverse = false;
  for (int row = 0; row < term.rows(); ++row) {
    for (int col = 0; col < term.cols(); ++col) {
      test::ScreenCell cell = term.cell(col, row);
      ASSERT_TRUE(cell.defaultFg && cell.defaultBg) << "colour at " << col << "," << row;
      anyReverse = anyReverse || cell.reverse;
    }
  }
  EXPECT_TRUE(anyReverse);
  term.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.waitForText("Wollen Sie das Programm beenden ?"));
  term.send("J");
  test::ExitStatus status;
  ASSERT_TRUE(term.waitExit(status));
}

// Without KAVOREX the hint comes on the first start in a configuration
// directory, not on the next.
TEST(Kx2UnixTest, TheKavorexHintComesOncePerConfigurationDirectory) {
  TempDir home;
  TempDir work;
  work.writeFile("alpha.txt", "1");
  test::TerminalOptions o;
  o.env = {{"HOME", home.root()},
           {"XDG_CONFIG_HOME", home.path("config")},
           {"KAVOREX_SHARE", KX_SOURCE_DIR "/share"},
           {"KAVOREX_DRIVES", "D=" + work.root()}};
  o.unsetEnv = {"KAVOREX"};
  o.workingDir = work.root();
  // A program directory of its own, so that the setup goes beside it.
  TempDir bin;
  std::string program = bin.path("kx2");
  ASSERT_EQ(std::system(("cp " KX_BIN_DIR "/kx2 '" + program + "'").c_str()), 0);
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    test::Terminal term(o);
    ASSERT_TRUE(term.start({program}));
    if (start == 0) {
      ASSERT_TRUE(term.waitForText("Setzen Sie bitte die Environmentvariable KAVOREX"));
      term.sendKey(VTERM_KEY_ENTER);
    }
    ASSERT_TRUE(term.waitForText("alpha"));
    ASSERT_TRUE(term.waitSettled(300));
    EXPECT_FALSE(term.contains("Environmentvariable"));
    term.sendKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(term.waitForText("Wollen Sie das Programm beenden ?"));
    term.send("J");
    test::ExitStatus status;
    ASSERT_TRUE(term.waitExit(status));
    EXPECT_TRUE(bin.exists("kx2.SET"));
  }
}

TEST(Kx2UnixTest, TheWindowTitleNamesTheDirectory) {
  TempDir home;
  TempDir work;
  work.makeDir("sub");
  test::TerminalOptions o = test::kx2Options(home, work);
  test::Terminal term(o);
  ASSERT_TRUE(term.start({KX_BIN_DIR "/kx2"}));
  ASSERT_TRUE(term.waitUntil([&] { return term.title() == "KAVOREX " + work.root(); }, "title"));
  term.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.waitForText("Wollen Sie das Programm beenden ?"));
  term.send("J");
  test::ExitStatus status;
  ASSERT_TRUE(term.waitExit(status));
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// The wheel moves the cursor three entries a step; over the key bar it
// does nothing, and a click still places the cursor.
TEST(Kx2UnixTest, TheMouseWheelScrollsTheListThreeEntriesAStep) {
  TempDir home;
  TempDir work;
  for (int i = 0; i < 40; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%02d.txt", i);
    work.writeFile(name, "x");
  }
  test::Terminal term(test::kx2Options(home, work));
  ASSERT_TRUE(term.start({KX_BIN_DIR "/kx2"}));
  ASSERT_TRUE(term.waitForText("f00"));
  ASSERT_TRUE(term.waitSettled(300));
  auto statusShows = [&](const char* name) {
    return term.waitUntil([&] { return term.rowText(term.rows() - 3).find(name) != std::string::npos; },
                          name);
  };
  ASSERT_TRUE(statusShows(".."));  // the cursor starts on ".."
  term.sendMouse(5, 6, 65, true);
  ASSERT_TRUE(statusShows("f02.txt"));
  term.sendMouse(5, 6, 65, true);
  ASSERT_TRUE(statusShows("f05.txt"));
  term.sendMouse(5, 6, 64, true);
  ASSERT_TRUE(statusShows("f02.txt"));
  term.sendMouse(5, term.rows() - 1, 65, true);  // the key bar
  ASSERT_TRUE(term.waitSettled(300));
  EXPECT_NE(term.rowText(term.rows() - 3).find("f02.txt"), std::string::npos);
  term.click(5, 10);  // f06 under the pointer
  ASSERT_TRUE(statusShows("f06.txt"));
  term.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.waitForText("Wollen Sie das Programm beenden ?"));
  term.send("J");
  test::ExitStatus status;
  ASSERT_TRUE(term.waitExit(status));
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// Started without a job-control shell above it (as "xterm -e kx2" is),
// the kernel does not stop kx2: it must not be left with the terminal
// given back and nobody to continue it.
TEST(Kx2UnixTest, CtrlZWithoutAJobControlShellKeepsTheTerminal) {
  TempDir home;
  TempDir work;
  work.writeFile("alpha.txt", "1");
  test::Terminal term(test::kx2Options(home, work));
  ASSERT_TRUE(term.start({KX_BIN_DIR "/kx2", "/NC"}));
  ASSERT_TRUE(term.waitForText("alpha"));
  ASSERT_TRUE(term.waitSettled(300));
  term.sendChar('z', VTERM_MOD_CTRL);
  ASSERT_TRUE(term.waitSettled(300));
  EXPECT_TRUE(term.altScreen());
  EXPECT_TRUE(term.contains("alpha"));
  term.sendKey(static_cast<VTermKey>(VTERM_KEY_FUNCTION(10)));
  ASSERT_TRUE(term.waitForText("Wollen Sie das Programm beenden ?"));
  term.send("J");
  test::ExitStatus status;
  ASSERT_TRUE(term.waitExit(status));
  EXPECT_EQ(status.code, 0);
}

// Under a job-control shell Ctrl+Z stops kx2 with the terminal given back;
// "fg" brings the panels back. (The own layout keeps Ctrl+Z for drive Z.)
TEST(Kx2UnixTest, CtrlZSuspendsInTheCommanderLayout) {
  TempDir home;
  TempDir work;
  work.writeFile("alpha.txt", "1");
  test::TerminalOptions o = test::kx2Options(home, work);
  o.env.emplace_back("KX2", KX_BIN_DIR "/kx2");
  test::Terminal term(o);
  ASSERT_TRUE(term.start({"bash", "-m", "-c", "\"$KX2\" /NC; echo STOPPED-HERE; read line; fg"}));
  ASSERT_TRUE(term.waitForText("alpha"));
  ASSERT_TRUE(term.waitSettled(300));
  term.sendChar('z', VTERM_MOD_CTRL);
  ASSERT_TRUE(term.waitForText("STOPPED-HERE"));
  EXPECT_FALSE(term.altScreen());
  term.send("\r");
  ASSERT_TRUE(term.waitUntil([&] { return term.altScreen() && term.contains("alpha"); }, "panels again"));
  term.sendKey(static_cast<VTermKey>(VTERM_KEY_FUNCTION(10)));
  ASSERT_TRUE(term.waitForText("Wollen Sie das Programm beenden ?"));
  term.send("J");
  test::ExitStatus status;
  ASSERT_TRUE(term.waitExit(status));
  EXPECT_EQ(status.code, 0);
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// A configuration directory that cannot be written (a read-only mount
// here, so that it holds for root too): no hint box, which would come on
// every start, but one line on standard error after the end; help comes
// from the shipped file, as no copy could be made.
TEST(Kx2UnixTest, AnUnwritableConfigurationDirectoryGetsTheHintOnStandardError) {
  TempDir root;
  root.makeDir("bin");
  root.makeDir("config/kavorex");
  ASSERT_EQ(std::system(("cp " KX_BIN_DIR "/kx2 '" + root.path("bin/kx2") + "'").c_str()), 0);
  const char* mountReadOnly = "mount --bind \"$0\" \"$0\" && mount -o remount,ro,bind \"$0\" \"$0\"";
  if (std::system(
          ("unshare --mount sh -c '" + std::string(mountReadOnly) + "' '" + root.root() + "' >/dev/null 2>&1")
              .c_str()) != 0)
    GTEST_SKIP() << "no private mount namespace here";
  TempDir work;
  work.writeFile("alpha.txt", "1");
  test::TerminalOptions o;
  o.env = {{"HOME", root.root()},
           {"XDG_CONFIG_HOME", root.path("config")},
           {"KAVOREX_SHARE", KX_SOURCE_DIR "/share"},
           {"KAVOREX_DRIVES", "D=" + work.root()}};
  o.unsetEnv = {"KAVOREX"};
  o.workingDir = work.root();
  test::Terminal term(o);
  ASSERT_TRUE(term.start({"unshare", "--mount", "sh", "-c", std::string(mountReadOnly) + " && exec \"$1\"",
                          root.root(), root.path("bin/kx2")}));
  ASSERT_TRUE(term.waitForText("alpha"));
  ASSERT_TRUE(term.waitSettled(300));
  EXPECT_FALSE(term.contains("Environmentvariable"));
  term.sendKey(static_cast<VTermKey>(VTERM_KEY_FUNCTION(1)));
  ASSERT_TRUE(term.waitForText("HELP"));
  ASSERT_TRUE(term.waitForText("Beliebige Taste"));
  ASSERT_TRUE(term.contains("HELP 0"));
  // The first line of the panels' topic in the shipped file is on screen.
  std::ifstream shipped(KX_SOURCE_DIR "/share/kx2.hlp");
  std::string line;
  while (std::getline(shipped, line) && line != "> 0") {
  }
  ASSERT_TRUE(std::getline(shipped, line));
  EXPECT_TRUE(term.contains(line.substr(0, 40))) << line << "\n" << term.screenText();
  term.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.waitSettled(200));
  term.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.waitForText("Wollen Sie das Programm beenden ?"));
  term.send("J");
  test::ExitStatus status;
  ASSERT_TRUE(term.waitExit(status));
  EXPECT_EQ(status.code, 0);
  EXPECT_FALSE(term.altScreen());
  EXPECT_TRUE(term.contains("KAVOREX ist nicht gesetzt")) << term.screenText();
  EXPECT_FALSE(root.exists("config/kavorex/kx2.SET"));
}

}  // namespace
}  // namespace kx
