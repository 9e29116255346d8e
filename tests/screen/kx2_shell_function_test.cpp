// The shipped shell function kx in bash, dash and zsh (where installed):
// the shell follows kx2 into directories with awkward names, a stale exit
// file is never used, and nothing is used when kx2 did not end normally.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "harness/terminal.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

bool haveShell(const std::string& shell) {
  return ::access(("/bin/" + shell).c_str(), X_OK) == 0 || ::access(("/usr/bin/" + shell).c_str(), X_OK) == 0;
}

class ShellFunctionTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!haveShell(GetParam())) GTEST_SKIP() << GetParam() << " is not installed";
  }
  // Runs the script in the shell with the function sourced; the shell's
  // directory at the end lands in the file "pwd".
  test::TerminalOptions options(const std::string& path) {
    test::TerminalOptions o;
    o.env = {{"KAVOREX", home_.root() + ";/elsewhere"},
             {"HOME", home_.root()},
             {"KAVOREX_SHARE", KX_SOURCE_DIR "/share"},
             {"KAVOREX_DRIVES", "D=" + work_.root()},
             {"PATH", path},
             {"KX_SH", KX_SOURCE_DIR "/share/kx.sh"},
             {"OUT", work_.path("pwd")}};
    o.workingDir = work_.root();
    return o;
  }
  std::string script(const std::string& body) {
    return ". \"$KX_SH\" && " + body + "; printf '%s' \"$PWD\" > \"$OUT\"";
  }
  TempDir home_;
  TempDir work_;
};

TEST_P(ShellFunctionTest, TheShellFollowsIntoDirectoriesWithAwkwardNames) {
  const char* names[] = {"it's", "new\nline", "trailing\n", "-dash", "back`tick", "$(touch pwned)", "sp ace"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    std::string dir = work_.path(name);
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    test::TerminalOptions o = options(std::string(KX_BIN_DIR) + ":/usr/bin:/bin");
    o.env.emplace_back("ODD", dir);
    test::Terminal term(o);
    ASSERT_TRUE(term.start({GetParam(), "-c", script("kx \"/1$ODD\"")}));
    ASSERT_TRUE(term.waitForText("GES-AZ:"));
    ASSERT_TRUE(term.waitSettled(200));
    term.sendKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(term.waitForText("Wollen Sie das Programm beenden ?"));
    term.send("J");
    test::ExitStatus status;
    ASSERT_TRUE(term.waitExit(status));
    EXPECT_EQ(fileContents(work_.path("pwd")), dir);
    EXPECT_FALSE(home_.exists("__kxcd.cmd"));  // used up
  }
  EXPECT_FALSE(work_.exists("pwned"));
  EXPECT_FALSE(home_.exists("pwned"));
}

// A stand-in for kx2 that leaves an exit file and ends with a chosen
// status: the function must not start with an old file, nor use a new
// one after a failure.
TEST_P(ShellFunctionTest, OnlyAFreshFileOfANormalEndIsUsed) {
  TempDir bin;
  work_.makeDir("there");
  bin.writeFile("kx2",
                "#!/bin/sh\n"
                "[ -e \"$KAVOREX_FILE\" ] && echo stale > \"$OUT.stale\"\n"
                "printf \"cd -- '%s'\\n\" \"$TARGET\" > \"$KAVOREX_FILE\"\n"
                "exit \"$STATUS\"\n");
  ::chmod(bin.path("kx2").c_str(), 0755);
  struct Case {
    const char* status;
    bool follows;
  } cases[] = {{"0", true}, {"1", false}, {"130", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    home_.writeFile("__kxcd.cmd", "cd -- '/'\n");  // left from a crash
    test::TerminalOptions o = options(bin.root() + ":/usr/bin:/bin");
    o.env.emplace_back("KAVOREX_FILE", home_.path("__kxcd.cmd"));
    o.env.emplace_back("TARGET", work_.path("there"));
    o.env.emplace_back("STATUS", c.status);
    test::Terminal term(o);
    ASSERT_TRUE(term.start({GetParam(), "-c", script("kx; echo \"status $?\"")}));
    test::ExitStatus status;
    ASSERT_TRUE(term.waitExit(status));
    EXPECT_FALSE(work_.exists("pwd.stale"));
    EXPECT_EQ(fileContents(work_.path("pwd")), c.follows ? work_.path("there") : work_.root());
    EXPECT_TRUE(term.contains(std::string("status ") + c.status)) << term.screenText();
  }
}

INSTANTIATE_TEST_SUITE_P(Shells, ShellFunctionTest, ::testing::Values("bash", "dash", "zsh"),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

}  // namespace
}  // namespace kx
