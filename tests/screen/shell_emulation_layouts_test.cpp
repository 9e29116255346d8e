// Emulation 2's layouts on a real terminal: no two windows overlap, and a
// layout switch shows what the new layout needs.
#include <string>

#include "harness/terminal.h"
#include "test_support/temp_dir.h"
#include "tool_terminal.h"

namespace kx::test {
namespace {

struct Size {
  int cols;
  int rows;
};

class XtreeLayouts : public ::testing::TestWithParam<Size> {
 protected:
  void SetUp() override {
    for (const char* name : {"alpha", "beta"}) tmp.writeFile(std::string("one/") + name, "x");
    tmp.makeDir("one/subdir");
  }
  std::unique_ptr<Terminal> launch(int layout) {
    TerminalOptions options = toolOptions("xterm-256color", GetParam().cols, GetParam().rows);
    options.env.push_back({"KAVOREX_DRIVES", "C=" + tmp.root()});
    options.env.push_back({"KX_TREE_DIR", trees.root()});
    options.env.push_back({"KX_EMULATION", "2"});
    options.env.push_back({"KX_LAYOUT", std::to_string(layout)});
    auto term = std::make_unique<Terminal>(options);
    EXPECT_TRUE(term->start({toolPath("kx_panels"), tmp.path("one"), tmp.path("one")}));
    EXPECT_TRUE(term->waitForText("alpha"));
    EXPECT_TRUE(term->waitSettled(300));
    return term;
  }
  TempDir tmp;
  TempDir trees;
};

// Whether any cell of the rectangle (0-based, inclusive) shows text.
bool anyText(const Terminal& term, int left, int top, int right, int bottom, const std::string& text) {
  for (int row = top; row <= bottom; ++row)
    if (term.text(left, row, right - left + 1).find(text) != std::string::npos) return true;
  return false;
}

TEST_P(XtreeLayouts, EveryLayoutKeepsItsWindowsApartAndShowsItsList) {
  const int S = GetParam().cols, R = GetParam().rows;
  auto term = launch(1);
  // Layout 1: the tree above the file window, the counters in a column at
  // the right over the whole height.
  const int fileTop = R / 2 + 3;  // 0-based row of the file window's frame
  auto treeLayoutShown = [&] {
    return term->text(0, 2, 1) == "┌" && term->text(0, fileTop, 1) == "╔" &&
           term->text(S - 15, 2, 1) == "┌" && term->text(S - 14, 3, 9) == "  DATEIEN";
  };
  ASSERT_TRUE(term->waitUntil(treeLayoutShown, "the tree layout")) << term->dump();
  EXPECT_TRUE(anyText(*term, 0, 3, S - 17, fileTop - 2, "one")) << term->dump();
  EXPECT_FALSE(anyText(*term, 0, 2, S - 16, R - 1, "DATEIEN")) << term->dump();

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Layout 3: the counters inside each panel, none of the column's.
    term->sendKey(functionKey(3), VTERM_MOD_SHIFT);
    ASSERT_TRUE(term->waitForText("GES-AZ:")) << term->dump();
    ASSERT_TRUE(term->waitSettled(300));
    EXPECT_FALSE(term->contains("DATEIEN")) << term->dump();
    EXPECT_FALSE(term->contains("GESAMTGR")) << term->dump();
    EXPECT_TRUE(term->contains("subdir")) << term->dump();
    // Layout 0: the whole list, its directories too, and the column.
    term->sendKey(functionKey(3), VTERM_MOD_SHIFT);
    ASSERT_TRUE(term->waitUntil([&] { return !term->contains("GES-AZ:"); }, "layout 0")) << term->dump();
    ASSERT_TRUE(term->waitSettled(300));
    EXPECT_TRUE(anyText(*term, 0, 2, S - 16, R - 4, "subdir")) << term->dump();
    EXPECT_EQ(term->text(S - 14, 3, 9), "  DATEIEN") << term->dump();
    // And back to layout 1 with nothing of the others left in the tree.
    term->sendKey(functionKey(3), VTERM_MOD_SHIFT);
    ASSERT_TRUE(term->waitUntil(treeLayoutShown, "the tree layout again")) << term->dump();
    ASSERT_TRUE(term->waitSettled(300));
    EXPECT_FALSE(anyText(*term, 0, 2, S - 16, fileTop - 1, "subdir")) << term->dump();
    EXPECT_FALSE(anyText(*term, 0, 2, S - 16, R - 1, "DATEIEN")) << term->dump();
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, XtreeLayouts, ::testing::Values(Size{80, 25}, Size{132, 43}),
                         [](const auto& p) {
                           return std::to_string(p.param.cols) + "x" + std::to_string(p.param.rows);
                         });

}  // namespace
}  // namespace kx::test

namespace kx::test {
namespace {

// Layout 1 of the own emulation: the tree beside the list is as high as the
// list and leaves the status line to the status.
TEST(TreeLayoutGeometry, TheTreeIsAsHighAsTheListAndLeavesTheStatusLine) {
  TempDir tmp, trees;
  tmp.writeFile("one/alpha", "x");
  TerminalOptions options = toolOptions("xterm-256color", 80, 25);
  options.env.push_back({"KAVOREX_DRIVES", "C=" + tmp.root()});
  options.env.push_back({"KX_TREE_DIR", trees.root()});
  options.env.push_back({"KX_LAYOUT", "1"});
  Terminal term(options);
  ASSERT_TRUE(term.start({toolPath("kx_panels"), tmp.path("one")}));
  ASSERT_TRUE(term.waitForText("alpha"));
  ASSERT_TRUE(term.waitSettled(300));
  // The list's frame ends on row 22 (0-based 21), the status line is row 23.
  EXPECT_EQ(term.text(0, 21, 1), "╚") << term.dump();
  EXPECT_EQ(term.text(50, 21, 1), "└") << term.dump();
  EXPECT_EQ(term.text(79, 21, 1), "┘") << term.dump();
  EXPECT_EQ(term.rowText(22), tmp.path("one") + "/..") << term.dump();
}

}  // namespace
}  // namespace kx::test

namespace kx::test {
namespace {

std::unique_ptr<Terminal> startPanels(const TempDir& tmp, const TempDir& trees, int cols, int rows,
                                      const std::vector<std::pair<std::string, std::string>>& env) {
  TerminalOptions options = toolOptions("xterm-256color", cols, rows);
  options.env.push_back({"KAVOREX_DRIVES", "C=" + tmp.root()});
  options.env.push_back({"KX_TREE_DIR", trees.root()});
  for (const auto& e : env) options.env.push_back(e);
  auto term = std::make_unique<Terminal>(options);
  EXPECT_TRUE(term->start({toolPath("kx_panels"), tmp.path("one"), tmp.path("two")}));
  EXPECT_TRUE(term->waitForText(tmp.root().substr(0, 5))) << term->dump();  // the status line
  EXPECT_TRUE(term->waitSettled(300));
  return term;
}

// On a terminal smaller than the layout the counters and their captions
// stay inside their windows: nothing of them on the menu and drive rows,
// the status line or the key bar.
TEST(SmallTerminal, CountersStayInsideTheirWindows) {
  TempDir tmp, trees;
  tmp.writeFile("one/alpha", "x");
  tmp.writeFile("two/delta", "x");
  const char* const counters[] = {"DATEIEN", "GESAMT", "SELEKT", "GES-AZ", "DAT-GR", "GRÖSSE", "FREI", "[1]"};
  for (auto [cols, rows] : {std::pair{40, 12}, std::pair{20, 6}})
    for (const char* layout : {"0", "1", "3"}) {
      SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows) + " layout " + layout);
      auto term = startPanels(tmp, trees, cols, rows, {{"KX_LAYOUT", layout}});
      for (int row : {0, 1, rows - 3, rows - 2, rows - 1})
        for (const char* word : counters)
          EXPECT_EQ(term->rowText(row).find(word), std::string::npos) << word << " on row " << row << "\n"
                                                                      << term->dump();
    }
}

// Emulation 1's tree layout starts at row 2 like its list: the tree window
// covers the row the drive bar has in the own emulation.
TEST(CommanderTreeLayout, TheTreeStartsOnTheListsRow) {
  TempDir tmp, trees;
  tmp.writeFile("one/alpha", "x");
  tmp.writeFile("two/delta", "x");
  auto term = startPanels(tmp, trees, 80, 25, {{"KX_LAYOUT", "1"}, {"KX_EMULATION", "1"}});
  EXPECT_EQ(term->text(0, 1, 1), "╔") << term->dump();
  EXPECT_EQ(term->text(50, 1, 1), "┌") << term->dump();
  EXPECT_EQ(term->text(79, 1, 1), "┐") << term->dump();
  EXPECT_EQ(term->text(79, 22, 1), "┘") << term->dump();
}

}  // namespace
}  // namespace kx::test

namespace kx::test {
namespace {

class CommanderLayouts : public ::testing::TestWithParam<Size> {};

// Emulation 1 through its layouts and back, twice: each shows its own
// windows from row 2 and the function-key bar stays.
TEST_P(CommanderLayouts, ShiftF3StepsThroughEveryLayoutAndBack) {
  const int S = GetParam().cols, R = GetParam().rows;
  TempDir tmp, trees;
  tmp.writeFile("one/alpha", "x");
  tmp.makeDir("one/subdir");
  TerminalOptions options = toolOptions("xterm-256color", S, R);
  options.env.push_back({"KAVOREX_DRIVES", "C=" + tmp.root()});
  options.env.push_back({"KX_TREE_DIR", trees.root()});
  options.env.push_back({"KX_EMULATION", "1"});
  Terminal term(options);
  ASSERT_TRUE(term.start({toolPath("kx_panels"), tmp.path("one"), tmp.path("one")}));
  ASSERT_TRUE(term.waitForText("alpha"));
  // The top left corner of each layout's windows on row 2 (0-based 1).
  auto layoutShown = [&](int layout) {
    switch (layout) {
      case 0:  // one list in the right half
        return term.text(S / 2, 1, 1) == "┌" && term.text(0, 1, 1) != "╔" && term.text(0, 1, 1) != "┌";
      case 1:  // the list at the left, the tree beside it
        return term.text(0, 1, 1) == "╔" && term.text(S / 2 + 10, 1, 1) == "┌";
      default:  // two lists
        return term.text(0, 1, 1) == "╔" && term.text(S / 2, 1, 1) == "┌";
    }
  };
  ASSERT_TRUE(term.waitUntil([&] { return layoutShown(0); }, "layout 0")) << term.dump();
  for (int round = 0; round < 2; ++round)
    for (int layout : {1, 3, 0}) {
      SCOPED_TRACE("round " + std::to_string(round) + " layout " + std::to_string(layout));
      term.sendKey(functionKey(3), VTERM_MOD_SHIFT);
      ASSERT_TRUE(term.waitUntil([&] { return layoutShown(layout); }, "the next layout")) << term.dump();
      ASSERT_TRUE(term.waitSettled(300));
      EXPECT_NE(term.rowText(R - 1).find("1HILFE"), std::string::npos) << term.dump();
      EXPECT_FALSE(term.contains("GESAMTGRÖSSE")) << term.dump();  // no counters column
      EXPECT_TRUE(term.contains("subdir")) << term.dump();
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CommanderLayouts, ::testing::Values(Size{80, 25}, Size{132, 43}),
                         [](const auto& p) {
                           return std::to_string(p.param.cols) + "x" + std::to_string(p.param.rows);
                         });

}  // namespace
}  // namespace kx::test
