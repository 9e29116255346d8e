// Closing a pull-down, a pop-up, a box or the help gives back every cell of
// the panel screen as it was before it opened, in each layout.
#include <algorithm>
#include <string>
#include <vector>

#include "harness/terminal.h"
#include "test_support/temp_dir.h"
#include "tool_terminal.h"

namespace kx::test {
namespace {

// Text and colours of every cell. The free space of the drive is left out:
// other programs change it while the test runs.
std::vector<std::string> snapshot(const Terminal& term) {
  std::vector<std::string> cells;
  for (int row = 0; row < term.rows(); ++row)
    for (int col = 0; col < term.cols(); ++col) {
      ScreenCell c = term.cell(col, row);
      cells.push_back(c.text + "/" + std::to_string(c.fg) + "/" + std::to_string(c.bg));
    }
  for (int row = 0; row < term.rows(); ++row)
    for (int col = 0; col + 3 <= term.cols(); ++col) {
      std::string unit = term.text(col, row, 3);
      if (unit != " GB" && unit != " MB" && unit != " kB") continue;
      for (int i = std::max(0, col - 8); i < col; ++i) cells[size_t(row * term.cols() + i)] = "free space";
    }
  return cells;
}

// The cells that differ, as "(col,row) before -> after", the first few.
std::string differences(const Terminal& term, const std::vector<std::string>& before,
                        const std::vector<std::string>& after) {
  std::string out;
  int shown = 0;
  for (size_t i = 0; i < before.size() && i < after.size() && shown < 12; ++i) {
    if (before[i] == after[i]) continue;
    int col = int(i) % term.cols(), row = int(i) / term.cols();
    out +=
        "(" + std::to_string(col) + "," + std::to_string(row) + ") " + before[i] + " -> " + after[i] + "\n";
    ++shown;
  }
  return out;
}

struct Opener {
  const char* what;
  std::string keys;  // bytes sent to open it
  VTermKey key = VTERM_KEY_NONE;
  VTermModifier mod = VTERM_MOD_NONE;
};

class RestoreScreen : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    for (const char* name : {"alpha", "beta", "gamma"}) tmp.writeFile(std::string("one/") + name, "x");
    tmp.writeFile("two/delta", "x");
    tmp.writeFile("two/sub/inner", "x");
  }

  std::unique_ptr<Terminal> launch(int layout) {
    TerminalOptions options = toolOptions("xterm-256color", 80, 25);
    options.env.push_back({"KAVOREX_DRIVES", "C=" + tmp.root()});
    options.env.push_back({"KX_TREE_DIR", trees.root()});
    options.env.push_back({"KX_LAYOUT", std::to_string(layout)});
    auto term = std::make_unique<Terminal>(options);
    EXPECT_TRUE(term->start({toolPath("kx_panels"), tmp.path("one"), tmp.path("two")}));
    EXPECT_TRUE(term->waitForText("alpha"));
    EXPECT_TRUE(term->waitSettled(300));
    return term;
  }

  // Opens with `open`, closes with Esc and compares every cell.
  void openAndClose(Terminal& term, const Opener& open) {
    SCOPED_TRACE(open.what);
    ASSERT_TRUE(term.waitSettled(300));
    std::vector<std::string> before = snapshot(term);
    if (open.key != VTERM_KEY_NONE) term.sendKey(open.key, open.mod);
    if (!open.keys.empty()) term.send(open.keys);
    ASSERT_TRUE(term.waitUntil([&] { return snapshot(term) != before; }, "it opened")) << term.dump();
    ASSERT_TRUE(term.waitSettled(300));
    term.send("\x1b");
    bool same = term.waitUntil([&] { return snapshot(term) == before; }, "the screen as before", 2000);
    EXPECT_TRUE(same) << differences(term, before, snapshot(term)) << term.dump();
  }

  TempDir tmp;
  TempDir trees;
};

TEST_P(RestoreScreen, EveryMenuBoxAndHelpGivesBackTheScreen) {
  auto term = launch(GetParam());
  const std::vector<Opener> openers = {
      {"the file menu",
       "\x1b"
       "a"},
      {"the directory menu",
       "\x1b"
       "r"},
      {"the special menu",
       "\x1b"
       "s"},
      {"the setup menu",
       "\x1b"
       "t"},
      {"the drive box", "L"},
      {"the help", "", functionKey(1)},
      {"the free memory box", "", functionKey(9), VTERM_MOD_ALT},
  };
  for (const Opener& open : openers) openAndClose(*term, open);

  // With a selection, a command for the current file or the selection asks
  // which it is meant for; Esc there does nothing. The pop-up comes from
  // the file menu's " ^Löschen".
  term->sendKey(VTERM_KEY_DOWN);
  term->send("!");
  ASSERT_TRUE(term->waitSettled(300));
  std::vector<std::string> before = snapshot(*term);
  term->send(
      "\x1b"
      "a");
  ASSERT_TRUE(term->waitForText("Attribute")) << term->dump();
  term->send("l");
  ASSERT_TRUE(term->waitForText("Selektierte Dateien")) << term->dump();
  ASSERT_TRUE(term->waitSettled(300));
  term->send("\x1b");
  bool same = term->waitUntil([&] { return snapshot(*term) == before; }, "the screen as before", 2000);
  EXPECT_TRUE(same) << differences(*term, before, snapshot(*term)) << term->dump();
}

INSTANTIATE_TEST_SUITE_P(Layouts, RestoreScreen, ::testing::Values(0, 1, 3),
                         [](const auto& p) { return "Layout" + std::to_string(p.param); });

}  // namespace
}  // namespace kx::test

namespace kx::test {
namespace {

// The end of a nested run (F4) gives back both panels of the run below it.
TEST(NestedRunEnd, BothPanelsOfTheParentComeBack) {
  TempDir tmp, trees;
  tmp.writeFile("one/alpha", "x");
  tmp.writeFile("two/delta", "x");
  TerminalOptions options = toolOptions("xterm-256color", 80, 25);
  options.env.push_back({"KAVOREX_DRIVES", "C=" + tmp.root()});
  options.env.push_back({"KX_TREE_DIR", trees.root()});
  options.env.push_back({"KX_LAYOUT", "3"});
  Terminal term(options);
  ASSERT_TRUE(term.start({toolPath("kx_panels"), tmp.path("one"), tmp.path("two")}));
  ASSERT_TRUE(term.waitForText("delta"));
  ASSERT_TRUE(term.waitSettled(300));
  std::vector<std::string> before = snapshot(term);
  term.sendKey(functionKey(4));
  ASSERT_TRUE(term.waitForText("[2]")) << term.dump();
  ASSERT_TRUE(term.waitSettled(300));
  term.send("\x1b");
  ASSERT_TRUE(term.waitUntil([&] { return !term.contains("[2]"); }, "the nested run ended")) << term.dump();
  ASSERT_TRUE(term.waitSettled(300));
  EXPECT_TRUE(snapshot(term) == before) << differences(term, before, snapshot(term)) << term.dump();
}

}  // namespace
}  // namespace kx::test
