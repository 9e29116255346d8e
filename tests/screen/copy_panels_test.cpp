// Copying from the panels on a real terminal emulator: a file under a new
// name into the other list, a directory's files, the overwrite question,
// the progress window of a large file and Esc during it.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "harness/terminal.h"
#include "test_support/temp_dir.h"
#include "tool_terminal.h"

namespace kx::test {
namespace {

class CopyScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp.writeFile("one/alpha", "alpha's data");
    tmp.writeFile("one/beta", "beta");
    tmp.writeFile("one/tree/top", "top");
    tmp.writeFile("one/tree/sub/inner", "inner");
    tmp.writeFile("two/delta", "old delta");
  }

  // The two-list layout on directories one and two.
  std::unique_ptr<Terminal> launch() {
    TerminalOptions options = toolOptions("xterm-256color", 80, 25);
    options.env.push_back({"KAVOREX_DRIVES", "C=" + tmp.root()});
    options.env.push_back({"KX_TREE_DIR", trees.root()});
    options.env.push_back({"KX_LAYOUT", "3"});
    auto term = std::make_unique<Terminal>(options);
    EXPECT_TRUE(term->start({toolPath("kx_panels"), tmp.path("one"), tmp.path("two")}));
    EXPECT_TRUE(term->waitForText("delta"));
    EXPECT_TRUE(term->waitSettled());
    return term;
  }

  // c, the target (Enter takes the preset: the other list's directory).
  void startCopy(Terminal& term) {
    term.send("c");
    ASSERT_TRUE(term.waitForText("Zielpfad :")) << term.dump();
    EXPECT_TRUE(term.waitForRowText(24, tmp.path("two"))) << term.dump();
    term.send("\r");
  }

  void finish(Terminal& term) {
    term.send("\x1b");
    ASSERT_TRUE(term.waitUntil([&] { return term.contains(kQuitQuestion) || term.contains("Ende"); },
                               "the question or the end"));
    if (term.contains(kQuitQuestion)) term.send("J");
    EXPECT_TRUE(term.waitForText("Ende")) << term.dump();
    term.send("q");
    ExitStatus status;
    EXPECT_TRUE(term.waitExit(status));
  }

  static constexpr const char* kQuitQuestion = "Wollen Sie das Programm beenden ?";
  TempDir tmp;
  TempDir trees;
};

// The list of one: "..", "tree", "alpha", "beta" (and "big" where made).
void down(Terminal& term, int steps) {
  for (int i = 0; i < steps; ++i) term.sendKey(VTERM_KEY_DOWN);
  term.waitSettled();
}

// True when the right list shows name (on a row where the list's frame is
// not covered by a window).
bool rightListShows(Terminal& term, const std::string& name) {
  for (int row = 3; row < 17; ++row) {
    std::string frame = term.text(40, row, 1);
    if ((frame == "│" || frame == "║") && term.text(41, row, int(name.size())) == name) return true;
  }
  return false;
}

TEST_F(CopyScreen, FileUnderANewNameAppearsInTheOtherList) {
  auto term = launch();
  down(*term, 2);
  ASSERT_TRUE(term->waitForRowText(22, tmp.path("one/alpha"))) << term->dump();
  startCopy(*term);
  ASSERT_TRUE(term->waitForText("Neuer Name : alpha")) << term->dump();
  term->send("gamma\r");
  ASSERT_TRUE(term->waitUntil([&] { return rightListShows(*term, "gamma"); }, "the copy in the other list"))
      << term->dump();
  EXPECT_EQ(tmp.readFile("two/gamma"), "alpha's data");
  finish(*term);
}

TEST_F(CopyScreen, OverwriteQuestionAnsweredNoThenYes) {
  auto term = launch();
  down(*term, 2);
  for (const char* answer : {"N", "J"}) {
    startCopy(*term);
    ASSERT_TRUE(term->waitForText("Neuer Name :")) << term->dump();
    term->send("delta\r");
    ASSERT_TRUE(term->waitForText("DATEI EXISTIERT SCHON !, Soll trotzdem kopiert werden ?")) << term->dump();
    EXPECT_TRUE(term->waitForText("Quelle : alpha")) << term->dump();
    term->send(answer);
    ASSERT_TRUE(
        term->waitUntil([&] { return !term->contains("DATEI EXISTIERT SCHON"); }, "the question closed"));
    ASSERT_TRUE(term->waitSettled());
    EXPECT_EQ(tmp.readFile("two/delta"), std::string(answer) == "N" ? "old delta" : "alpha's data") << answer;
  }
  finish(*term);
}

TEST_F(CopyScreen, DirectoryFilesWithoutSubdirectories) {
  auto term = launch();
  down(*term, 1);
  ASSERT_TRUE(term->waitForRowText(22, tmp.path("one/tree"))) << term->dump();
  startCopy(*term);
  ASSERT_TRUE(term->waitForText("Maske :")) << term->dump();
  term->send("\r");
  ASSERT_TRUE(term->waitForText("Wollen Sie Unterverzeichnissen mit kopieren ?")) << term->dump();
  term->send("N");
  ASSERT_TRUE(
      term->waitUntil([&] { return rightListShows(*term, "top"); }, "the directory's file in the other list"))
      << term->dump();
  EXPECT_EQ(tmp.readFile("two/top"), "top");
  EXPECT_FALSE(tmp.exists("two/sub"));
  finish(*term);
}

TEST_F(CopyScreen, DirectoryWithItsSubdirectories) {
  auto term = launch();
  down(*term, 1);
  ASSERT_TRUE(term->waitForRowText(22, tmp.path("one/tree"))) << term->dump();
  startCopy(*term);
  ASSERT_TRUE(term->waitForText("Maske :")) << term->dump();
  term->send("\r");
  ASSERT_TRUE(term->waitForText("Wollen Sie Unterverzeichnissen mit kopieren ?")) << term->dump();
  term->send("J");
  // The copy keeps the directory's own name below the target.
  ASSERT_TRUE(term->waitUntil([&] { return tmp.exists("two/tree/sub/inner"); }, "the tree copied"))
      << term->dump();
  ASSERT_TRUE(term->waitUntil([&] { return rightListShows(*term, "tree"); }, "the other list read again"))
      << term->dump();
  EXPECT_EQ(tmp.readFile("two/tree/top"), "top");
  EXPECT_EQ(tmp.readFile("two/tree/sub/inner"), "inner");
  finish(*term);
}

// An 8 GiB file with nothing in it: the window shows its size in full, the
// bar, and Esc asks; Nein goes on, Ja removes what was written.
TEST_F(CopyScreen, ProgressOfALargeFileAndEscDuringIt) {
  constexpr off_t kSize = off_t{8} << 30;
  tmp.writeFile("one/big", "");
  ASSERT_EQ(::truncate(tmp.path("one/big").c_str(), kSize), 0);
  auto term = launch();
  down(*term, 4);
  ASSERT_TRUE(term->waitForRowText(22, tmp.path("one/big"))) << term->dump();
  startCopy(*term);
  ASSERT_TRUE(term->waitForText("Neuer Name : big")) << term->dump();
  term->send("\r");
  ASSERT_TRUE(term->waitForText("Von  :")) << term->dump();
  int col = -1, row = -1;
  ASSERT_TRUE(term->find("Von  :", col, row));
  EXPECT_TRUE(term->waitUntil(
      [&] { return term->rowText(row + 1).find("Nach : " + tmp.path("two/big")) != std::string::npos; },
      "the target line"))
      << term->dump();
  // The proportional bar grows a cell for each 68th of the file.
  EXPECT_TRUE(
      term->waitUntil([&] { return term->rowText(row + 2).find("▒") != std::string::npos; }, "the bar"))
      << term->dump();
  // The bytes that remain are counted in 64 bits: more than 4 GiB.
  std::string line = term->rowText(row);
  size_t bytes = line.find(" Bytes");
  ASSERT_NE(bytes, std::string::npos) << line;
  size_t start = line.find_last_of(' ', bytes - 1);
  while (start > 0 && line[start] == ' ') --start;
  start = line.find_last_of(' ', start) + 1;
  EXPECT_GT(std::stoull(line.substr(start, bytes - start)), uint64_t{1} << 32) << line;
  for (const char* answer : {"N", "J"}) {
    term->send("\x1b");
    ASSERT_TRUE(term->waitForText("Wollen Sie abbrechen ?")) << answer << term->dump();
    term->send(answer);
    ASSERT_TRUE(
        term->waitUntil([&] { return !term->contains("Wollen Sie abbrechen ?"); }, "the question closed"));
  }
  ASSERT_TRUE(term->waitUntil([&] { return !term->contains("Von  :"); }, "the window closed"))
      << term->dump();
  EXPECT_FALSE(tmp.exists("two/big"));
  EXPECT_EQ(::access(tmp.path("one/big").c_str(), F_OK), 0);
  finish(*term);
}

}  // namespace
}  // namespace kx::test
