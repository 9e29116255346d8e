// The panel screen on a real terminal emulator: layouts, emulation 1's key
// bar, clicks, the menu bar, a resize, and the end of the loop.
#include <string>

#include "harness/terminal.h"
#include "test_support/temp_dir.h"
#include "tool_terminal.h"

namespace kx::test {
namespace {

class PanelScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"alpha", "beta", "gamma"}) tmp.writeFile(std::string("one/") + name, "x");
    tmp.writeFile("two/delta", "x");
    tmp.writeFile("two/sub/inner", "x");
  }

  // Starts the panels on directory one (and two for the second list).
  std::unique_ptr<Terminal> launch(std::vector<std::pair<std::string, std::string>> env, int cols = 80,
                                   int rows = 25) {
    TerminalOptions options = toolOptions("xterm-256color", cols, rows);
    options.env.push_back({"KAVOREX_DRIVES", "C=" + tmp.root()});
    options.env.push_back({"KX_TREE_DIR", trees.root()});
    for (auto& e : env) options.env.push_back(e);
    auto term = std::make_unique<Terminal>(options);
    EXPECT_TRUE(term->start({toolPath("kx_panels"), tmp.path("one"), tmp.path("two")}));
    EXPECT_TRUE(term->waitForText("alpha"));
    EXPECT_TRUE(term->waitSettled());
    return term;
  }

  // Ends the program: Esc (answered when asked), then the final key.
  void finish(Terminal& term) {
    term.send("\x1b");
    answerQuitAndEnd(term);
  }

  // After a key that ends the loop: "J" when the question comes, then the
  // final key. Only the question's own text counts: the file menu has an
  // item "KAVOREX beenden", and a "J" sent while the program has not yet
  // read the Esc before it reaches it in the same read, as Alt+J.
  void answerQuitAndEnd(Terminal& term) {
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

TEST_F(PanelScreen, OwnLayoutWithCommandWindow) {
  auto term = launch({});
  // The list window: 65 columns, rows 3-22; counters from column 66.
  EXPECT_EQ(term->text(0, 2, 1), "┌") << term->dump();
  EXPECT_EQ(term->text(64, 2, 1), "┐");
  EXPECT_EQ(term->text(0, 21, 1), "└");
  EXPECT_EQ(term->text(65, 2, 1), "┌");
  EXPECT_EQ(term->text(66, 3, 9), "  DATEIEN");
  // Status line at row 23, key bar at rows 24 and 25.
  EXPECT_EQ(term->text(0, 22, int(tmp.path("one").size())), tmp.path("one"));
  EXPECT_EQ(term->text(0, 23, 21), " F1=HILFE ESC=Beenden");
  EXPECT_EQ(term->text(0, 24, 8), "Att Cop ");
  // The menu bar and the drive bar.
  EXPECT_NE(term->rowText(0).find("Datei"), std::string::npos);
  EXPECT_EQ(term->text(0, 1, 7), "? A B C");
  finish(*term);
}

TEST_F(PanelScreen, WithoutCommandWindowTheStatusLineIsAtRow25) {
  auto term = launch({{"KX_NO_COMMAND_WINDOW", "1"}});
  EXPECT_EQ(term->text(0, 24, int(tmp.path("one").size())), tmp.path("one")) << term->dump();
  EXPECT_EQ(term->text(0, 23, 1), "└");
  EXPECT_EQ(term->rowText(23).find("F1=HILFE"), std::string::npos);
  finish(*term);
}

TEST_F(PanelScreen, TwoListsAre40WideAndTabMovesTheActiveFrame) {
  auto term = launch({{"KX_LAYOUT", "3"}});
  ASSERT_TRUE(term->waitForText("delta"));
  EXPECT_EQ(term->text(0, 2, 1), "╔") << term->dump();
  EXPECT_EQ(term->text(39, 2, 2), "╗┌");
  EXPECT_EQ(term->text(79, 2, 1), "┐");
  term->send("\t");
  ASSERT_TRUE(term->waitUntil([&] { return term->text(40, 2, 1) == "╔"; }, "the right frame active"));
  EXPECT_EQ(term->text(0, 2, 1), "┌");
  // The status line follows the right panel.
  ASSERT_TRUE(term->waitForRowText(22, tmp.path("two")));
  term->send("\t");
  ASSERT_TRUE(term->waitUntil([&] { return term->text(0, 2, 1) == "╔"; }, "the left frame active again"));
  finish(*term);
}

TEST_F(PanelScreen, InformationSeparatorsStayJoinedToTheFramesAfterRedraws) {
  auto term = launch({{"KX_LAYOUT", "3"}});
  ASSERT_TRUE(term->waitForText("delta"));
  int col = -1, row = -1;
  ASSERT_TRUE(term->find("GES-AZ", col, row)) << term->dump();
  --row;  // the separator above the counters
  EXPECT_EQ(term->text(0, row, 2), "╠═") << term->dump();
  EXPECT_EQ(term->text(40, row, 2), "├─") << term->dump();
  term->send("\t");
  ASSERT_TRUE(term->waitUntil([&] { return term->text(40, 2, 1) == "╔"; }, "the right frame active"));
  ASSERT_TRUE(term->waitSettled());
  EXPECT_EQ(term->text(0, row, 2), "├─") << term->dump();
  EXPECT_EQ(term->text(40, row, 2), "╠═") << term->dump();
  finish(*term);
}

TEST_F(PanelScreen, CommanderShowsItsFunctionKeyBar) {
  auto term = launch({{"KX_EMULATION", "1"}});
  ASSERT_TRUE(term->waitForRowText(24, "1HILFE"));
  EXPECT_NE(term->rowText(24).find("10Quit"), std::string::npos) << term->dump();
  // The list in the right half of the screen.
  EXPECT_EQ(term->text(40, 1, 1), "┌");
  term->sendKey(functionKey(10));
  answerQuitAndEnd(*term);
}

TEST_F(PanelScreen, LeftClickMovesTheCursorRightClickSelects) {
  auto term = launch({});
  // Entries: ".." at row 3, alpha 4, beta 5, gamma 6.
  term->click(3, 5);
  ASSERT_TRUE(term->waitForRowText(22, tmp.path("one") + "/beta")) << term->dump();
  term->click(3, 6, 2);
  ASSERT_TRUE(term->waitUntil([&] { return term->text(66, 10, 12).find('1') != std::string::npos; },
                              "one selected entry counted"))
      << term->dump();
  // The cursor stays on beta.
  EXPECT_NE(term->rowText(22).find("/beta"), std::string::npos);
  finish(*term);
}

TEST_F(PanelScreen, AltAOpensTheFileMenu) {
  auto term = launch({});
  term->send(
      "\x1b"
      "a");
  ASSERT_TRUE(term->waitForText("Attribute")) << term->dump();
  EXPECT_TRUE(term->waitForText("KAVOREX beenden"));
  // The open menu's title is highlighted; "Verzeichnis" beside it is not.
  auto titleHighlighted = [&] { return term->cell(2, 0).bg != term->cell(9, 0).bg; };
  ASSERT_TRUE(term->waitUntil(titleHighlighted, "the title highlighted"));
  term->send("\x1b");
  // The pull-down is restored row by row: closed is when its last item is
  // gone too and the title is plain again.
  ASSERT_TRUE(term->waitUntil(
      [&] {
        return !term->contains("Attribute") && !term->contains("KAVOREX beenden") && !titleHighlighted();
      },
      "the menu closed"))
      << term->dump();
  finish(*term);
}

TEST_F(PanelScreen, ResizeRedrawsEverythingAtTheNewSize) {
  auto term = launch({});
  term->sendKey(VTERM_KEY_DOWN);
  ASSERT_TRUE(term->waitForRowText(22, "/alpha"));
  term->resize(100, 40);
  ASSERT_TRUE(term->waitUntil([&] { return term->text(84, 2, 1) == "┐"; }, "the list 85 wide"))
      << term->dump();
  // Status line at row R - 2, key bar at R - 1 and R.
  ASSERT_TRUE(term->waitForRowText(38, "F1=HILFE"));
  // Same directory, same cursor entry.
  ASSERT_TRUE(term->waitForRowText(37, tmp.path("one") + "/alpha")) << term->dump();
  ASSERT_TRUE(term->waitSettled());
  EXPECT_EQ(term->text(0, 39, 3), "Att");
  EXPECT_EQ(term->text(0, 36, 1), "└");
  EXPECT_EQ(term->text(86, 3, 9), "  DATEIEN");
  EXPECT_EQ(term->rowText(37), tmp.path("one") + "/alpha");
  finish(*term);
}

TEST_F(PanelScreen, EscInANestedLoopReturnsWithoutAQuestion) {
  auto term = launch({});
  term->sendKey(functionKey(4));
  ASSERT_TRUE(term->waitForText("[2]")) << term->dump();
  term->send("\x1b");
  ASSERT_TRUE(term->waitForText("[1]"));
  EXPECT_FALSE(term->contains("beenden"));
  // At the top level the question comes; "N" keeps the panels.
  term->send("\x1b");
  ASSERT_TRUE(term->waitForText("Wollen Sie das Programm beenden"));
  term->send("N");
  ASSERT_TRUE(term->waitUntil([&] { return !term->contains("beenden"); }, "the question closed"));
  term->send("\x1b");
  ASSERT_TRUE(term->waitForText(kQuitQuestion));
  term->send("J");
  ASSERT_TRUE(term->waitForText("Ende 0"));
  term->send("q");
  ExitStatus status;
  EXPECT_TRUE(term->waitExit(status));
}

TEST_F(PanelScreen, ProfessionalsLeaveWithoutAQuestion) {
  auto term = launch({{"KX_LEVEL", "2"}});
  term->send("\x1b");
  ASSERT_TRUE(term->waitForText("Ende 0"));
  EXPECT_FALSE(term->contains("beenden"));
  term->send("q");
  ExitStatus status;
  EXPECT_TRUE(term->waitExit(status));
}

}  // namespace
}  // namespace kx::test

namespace kx::test {
namespace {
TEST_F(PanelScreen, EnterOnDotDotGoesUp) {
  auto term = launch({{"KX_LAYOUT", "3"}});
  term->sendKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term->waitForRowText(22, tmp.root() + "/one")) << term->dump();
  finish(*term);
}
}  // namespace
}  // namespace kx::test

namespace kx::test {
namespace {

TEST_F(PanelScreen, TreeLayoutShowsTheTreeAndTabGivesItTheKeys) {
  auto term = launch({{"KX_LAYOUT", "1"}});
  // The list 50 wide with the tree from column 51 holding the directories.
  ASSERT_TRUE(term->waitUntil([&] { return term->text(49, 2, 1) == "╗"; }, "the list frame")) << term->dump();
  ASSERT_TRUE(term->waitForText("two")) << term->dump();
  term->send("\t");
  ASSERT_TRUE(term->waitUntil([&] { return term->text(0, 2, 1) == "┌"; }, "the list frame inactive"))
      << term->dump();
  term->send("\t");
  ASSERT_TRUE(term->waitUntil([&] { return term->text(0, 2, 1) == "╔"; }, "the list frame active again"))
      << term->dump();
  finish(*term);
}

}  // namespace
}  // namespace kx::test

namespace kx::test {
namespace {

TEST(PanelScreenHidden, CtrlOShowsTheScreenOfTheLastProgramAndBringsThePanelsBack) {
  TempDir tmp;
  TempDir trees;
  tmp.writeFile("one/alpha", "x");
  TerminalOptions options = toolOptions("xterm-256color", 80, 25);
  options.env.push_back({"KAVOREX_DRIVES", "C=" + tmp.root()});
  options.env.push_back({"KX_TREE_DIR", trees.root()});
  options.env.push_back({"KX_EMULATION", "1"});
  Terminal term(options);
  // What "the last program" left on the normal screen.
  std::string command = "printf 'output of the last program\\n'; exec '" + toolPath("kx_panels") + "' '" +
                        tmp.path("one") + "'";
  ASSERT_TRUE(term.start({"/bin/sh", "-c", command}));
  ASSERT_TRUE(term.waitForText("alpha"));
  ASSERT_TRUE(term.waitSettled());
  EXPECT_TRUE(term.altScreen());

  term.send("\x0f");  // Ctrl+O
  ASSERT_TRUE(term.waitUntil([&] { return !term.altScreen(); }, "the normal screen"));
  ASSERT_TRUE(term.waitSettled());
  EXPECT_TRUE(term.contains("output of the last program")) << term.dump();
  EXPECT_FALSE(term.contains("alpha")) << term.dump();

  term.send("\x0f");
  ASSERT_TRUE(term.waitUntil([&] { return term.altScreen(); }, "the panels again"));
  ASSERT_TRUE(term.waitForText("alpha"));
  EXPECT_FALSE(term.contains("output of the last program")) << term.dump();
}

}  // namespace
}  // namespace kx::test
