// kx2 from start to end in a terminal: banner and version, the panels of
// the start directory, the files it leaves beside its setup, and the end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "harness/terminal.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

class Kx2StartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work_.writeFile("alpha.txt", "12345");
    work_.writeFile("beta.c", "1");
    work_.makeDir("subdir");
    work_.writeFile("run.sh", "#!/bin/sh\n");
    ::chmod(work_.path("run.sh").c_str(), 0755);
  }
  test::TerminalOptions options() {
    test::TerminalOptions o;
    o.env = {{"KAVOREX", home_.root()}, {"KAVOREX_SHARE", KX_SOURCE_DIR "/share"}, {"HOME", home_.root()}};
    o.workingDir = work_.root();
    return o;
  }
  TempDir home_;
  TempDir work_;
};

TEST_F(Kx2StartTest, ShowsThePanelsAndEndsWithTheExitFileWritten) {
  test::Terminal term(options());
  ASSERT_TRUE(term.start({KX_BIN_DIR "/kx2"}));
  ASSERT_TRUE(term.waitForText("KAVOREX Linux"));
  ASSERT_TRUE(term.waitForText("UNIX V"));
  ASSERT_TRUE(term.waitForText(work_.root() + "/*.*"));  // the panel's title: path and mask
  // Names stay as the file system gives them (it is not FAT), with their
  // extensions lined up.
  ASSERT_TRUE(term.waitForText("subdir"));
  ASSERT_TRUE(term.waitSettled(300));
  EXPECT_TRUE(term.contains("alpha   .txt"));
  EXPECT_TRUE(term.contains("beta    .c"));
  EXPECT_TRUE(term.contains("GES-AZ:"));
  // Directories before files.
  std::string screen = term.screenText();
  EXPECT_LT(screen.find("subdir"), screen.find("alpha"));
  // Directories, programs and other files each in their own colour.
  // (Found by cells in the left panel, the one with the cursor.)
  auto colourOf = [&term](const std::string& name) {
    for (int row = 2; row < term.rows(); ++row)
      for (int col = 0; col + static_cast<int>(name.size()) <= 40; ++col)
        if (term.text(col, row, static_cast<int>(name.size())) == name) return term.cell(col, row).fg;
    return -2;
  };
  EXPECT_NE(colourOf("subdir"), colourOf("alpha"));
  EXPECT_NE(colourOf("run"), colourOf("alpha"));
  EXPECT_NE(colourOf("run"), -2);

  // The setup file and the shipped files are beside it now.
  struct stat st {};
  ASSERT_EQ(::stat(home_.path("kx2.SET").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 3066);
  for (const char* name : {"kx2.pre", "kx2.dat", "kx2.ASE", "kx2.COL"})
    EXPECT_TRUE(home_.exists(name)) << name;
  EXPECT_TRUE(home_.exists("KAVOREX.TRE"));

  term.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.waitForText("Wollen Sie das Programm beenden ?"));
  term.send("J");
  test::ExitStatus status;
  ASSERT_TRUE(term.waitExit(status));
  EXPECT_TRUE(status.exited);
  EXPECT_EQ(status.code, 0);
  EXPECT_FALSE(term.altScreen());
  EXPECT_EQ(fileContents(home_.path("__kxcd.cmd")), "cd -- '" + work_.root() + "'\n");
}

TEST_F(Kx2StartTest, EnterOpensADirectoryAndTheExitFileFollows) {
  work_.writeFile("subdir/inner.txt", "x");
  test::Terminal term(options());
  ASSERT_TRUE(term.start({KX_BIN_DIR "/kx2", "/1" + work_.root() + "/subdir"}));
  ASSERT_TRUE(term.waitForText("inner   .txt"));
  term.sendKey(VTERM_KEY_ENTER);  // on "..": back to the parent
  ASSERT_TRUE(term.waitForText("alpha   .txt", 5000));
  term.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.waitForText("Wollen Sie das Programm beenden ?"));
  term.send("J");
  test::ExitStatus status;
  ASSERT_TRUE(term.waitExit(status));
  EXPECT_EQ(fileContents(home_.path("__kxcd.cmd")), "cd -- '" + work_.root() + "'\n");
}

}  // namespace
}  // namespace kx
