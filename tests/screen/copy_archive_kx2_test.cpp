// Copying out of an archive panel in kx2: c on a member asks for the new
// name, then extracts it and copies it under that name; the archive keeps
// the member and the extracted copy goes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "harness/terminal.h"
#include "kx2_terminal.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

// Copies one member out of a zip in kx2 while watching the screen, the target directory and the
// directory named by TMP. That last one starts empty, so anything in it counts as an extracted
// copy. It has to be empty still when the new name is asked for, and empty again once the copy is
// done. The steps build on one another: the archive panel open, the cursor on the member, then the
// target path and the name.
TEST(CopyFromArchive, AMemberOutUnderANewName) {
  if (std::system("command -v zip >/dev/null && command -v unzip >/dev/null") != 0)
    GTEST_SKIP() << "zip and unzip are not installed";
  TempDir home, work, src, tmp;
  src.writeFile("top.c", "int main;");
  src.writeFile("other.txt", "x");
  std::string cmd = "cd '" + src.root() + "' && zip -q '" + work.path("data.zip") + "' top.c other.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  work.makeDir("out");

  test::TerminalOptions options = test::kx2Options(home, work);
  options.env.push_back({"TMP", tmp.root()});
  // Looks at the directory on each call, so the same lambda serves before and after the copy.
  auto extracted = [&] { return !std::filesystem::is_empty(tmp.root()); };
  test::Terminal term(options);
  ASSERT_TRUE(term.start({KX_BIN_DIR "/kx2"}));
  ASSERT_TRUE(term.waitForText(work.root() + "/*.*"));
  auto goTo = [&](const std::string& name) {
    term.send("g");
    ASSERT_TRUE(term.waitForText("Gehe zu :"));
    term.send(name + "\r");
    ASSERT_TRUE(term.waitSettled());
  };
  goTo("data.zip");
  term.sendChar('o', VTERM_MOD_ALT);
  ASSERT_TRUE(term.waitForText(work.path("data.zip") + "/*.*")) << term.dump();
  goTo("top.c");
  term.send("c");
  ASSERT_TRUE(term.waitForText("Zielpfad :")) << term.dump();
  term.send(work.path("out") + "\r");
  ASSERT_TRUE(term.waitForText("Neuer Name : top.c")) << term.dump();
  EXPECT_FALSE(extracted()) << "extracted before the name was given";
  term.send("copied.c\r");
  ASSERT_TRUE(term.waitUntil([&] { return work.exists("out/copied.c"); }, "the member copied out"))
      << term.dump();
  // The target file can exist before its data is complete and the extracted copy removed, so the
  // checks wait for the screen to come to rest.
  ASSERT_TRUE(term.waitSettled());
  EXPECT_EQ(work.readFile("out/copied.c"), "int main;");
  EXPECT_FALSE(extracted()) << "the extracted copy stayed";
  // The pipeline's status is that of grep, 0 only if top.c is still listed.
  ASSERT_EQ(std::system(("unzip -l '" + work.path("data.zip") + "' | grep -q top.c").c_str()), 0);

  term.sendKey(VTERM_KEY_BACKSPACE);
  // The archive is left first, so that Esc is sent from the directory panel.
  ASSERT_TRUE(term.waitUntil([&] { return !term.contains("data.zip/"); }, "the archive left")) << term.dump();
  term.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.waitForText("Wollen Sie das Programm beenden ?"));
  term.send("J");
  test::ExitStatus status;
  ASSERT_TRUE(term.waitExit(status));
}

}  // namespace
}  // namespace kx
