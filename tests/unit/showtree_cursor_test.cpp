// The tree window's cursor logic: moves, pages, levels, speed search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disp/showtree.h"
#include "platform/keycodes.h"

namespace kx {
namespace {

// root, then: docs, Programme(2: alt, Projekte), src(2: proto, tui), tmp, prod
class TreeViewTest : public ::testing::Test {
 protected:
  // The rows go in from top to bottom of the tree, and the level says how deep a name sits. The
  // root and these nine names make ten nodes, and the expected rows and tops below are counted
  // from that order.
  void SetUp() override {
    const std::vector<std::pair<const char*, uint16_t>> rows = {
        {"docs", 1},  {"Programme", 1}, {"alt", 2}, {"Projekte", 2}, {"src", 1},
        {"proto", 2}, {"tui", 2},       {"tmp", 1}, {"PROD", 1},
    };
    TreeNode* last = tree.root();
    // The node just inserted becomes the anchor for the next one, which keeps the list in table
    // order.
    for (auto& [name, level] : rows) last = tree.insertAfter(last, name, level);
    computeParentsAndPrefixes(tree);
    view.tree = &tree;
    // Four rows for ten nodes make the cursor tests scroll; with a taller window their expected
    // tops would be wrong.
    view.rows = 4;
    view.place(tree.root(), 1);
  }
  // Compares the exact spelling, so "PROD" and "prod" differ here although the speed search
  // ignores case. An unknown name gives nullptr, which the tests would pass straight on to
  // place().
  TreeNode* node(const std::string& name) {
    for (TreeNode* n = tree.root(); n; n = n->next)
      if (n->name == name) return n;
    return nullptr;
  }
  Tree tree;
  TreeView view;
};

// The steps share one view, so their order matters. "pRo" still fits Programme and the cursor
// stays; "pRoj" no longer does, and the search moves on to Projekte.
TEST_F(TreeViewTest, SpeedSearchFindsNamesInAnyCase) {
  struct Step {
    char letter;
    const char* expectCurrent;
    bool found;
    const char* expectText;
  };
  // Typed from the root: "pro" finds Programme first; a second "p" ...
  const std::vector<Step> steps = {
      {'p', "Programme", true, "p"},   {'R', "Programme", true, "pR"},   {'o', "Programme", true, "pRo"},
      {'j', "Projekte", true, "pRoj"}, {'z', "Projekte", false, "pRoj"},  // no match: the letter is taken off
                                                                          // again
  };
  for (const Step& s : steps) {
    EXPECT_EQ(view.typeLetter(s.letter), s.found) << s.letter;
    EXPECT_EQ(view.current->name, s.expectCurrent) << s.letter;
    EXPECT_EQ(view.searchText, s.expectText) << s.letter;
  }
  EXPECT_EQ(view.cursorRow, 2) << "a match goes to row 2 in a window of its own";
}

// From src the search passes over the earlier Programme and Projekte and takes proto first.
TEST_F(TreeViewTest, SearchStartsAtTheCursorAndF4WrapsToTheRoot) {
  view.place(node("src"), 1);
  for (char c : std::string("PRO")) ASSERT_TRUE(view.typeLetter(c));
  EXPECT_EQ(view.current->name, "proto");
  ASSERT_TRUE(view.searchNext());
  EXPECT_EQ(view.current->name, "PROD");
  ASSERT_TRUE(view.searchNext());  // past the last match: from the root
  EXPECT_EQ(view.current->name, "Programme");
  ASSERT_TRUE(view.searchNext());
  EXPECT_EQ(view.current->name, "Projekte");
  view.clearSearch();
  // A rejected letter leaves no trace, so the second z is tried alone again and not as "zz"; text
  // and cursor stay as they were.
  for (char c : std::string("zz")) EXPECT_FALSE(view.typeLetter(c));
  EXPECT_EQ(view.searchText, "");
  EXPECT_EQ(view.current->name, "Projekte");
}

// The name has 50 letters so that the limit stops the text and not a missing match. The 41st
// letter still returns true, but the text stays at 40.
TEST_F(TreeViewTest, FortyLettersAtMost) {
  tree.insertAfter(tree.last(), std::string(50, 'a'), 1);
  for (int i = 0; i < 41; ++i) ASSERT_TRUE(view.typeLetter('a'));
  EXPECT_EQ(view.searchText, std::string(40, 'a'));
}

// Three steps down reach row 4 on alt; the next two scroll by one line each, which moves the top
// from the root to Programme. Going up, three steps reach row 1 and the fourth scrolls.
TEST_F(TreeViewTest, ArrowsScrollAtTheEdges) {
  for (int i = 0; i < 5; ++i) view.down();
  EXPECT_EQ(view.current->name, "src");
  EXPECT_EQ(view.cursorRow, 4);
  EXPECT_EQ(view.top->name, "Programme");
  for (int i = 0; i < 4; ++i) view.up();
  EXPECT_EQ(view.current->name, "docs");
  EXPECT_EQ(view.cursorRow, 1);
  EXPECT_EQ(view.top, view.current);
  view.up();
  view.up();  // stays on the root
  EXPECT_EQ(view.current, tree.root());
  EXPECT_EQ(view.cursorRow, 1);
}

// A page is the full four rows: docs is node 1 counted from the root as 0, src is 5 and PROD is 9.
// The cursor keeps row 2 as long as enough nodes stand above it.
TEST_F(TreeViewTest, PagesHomeEndAndParents) {
  view.place(node("docs"), 2);
  view.pageDown();
  EXPECT_EQ(view.current->name, "src");
  EXPECT_EQ(view.cursorRow, 2);
  view.pageDown();
  view.pageDown();  // stops at the last node
  EXPECT_EQ(view.current->name, "PROD");
  view.pageUp();
  EXPECT_EQ(view.current->name, "src");
  EXPECT_EQ(view.cursorRow, 2);
  view.pageUp();
  EXPECT_EQ(view.current->name, "docs");
  EXPECT_EQ(view.cursorRow, 2);
  view.pageUp();  // stops at the root, which then stands on row 1
  EXPECT_EQ(view.current, tree.root());
  EXPECT_EQ(view.cursorRow, 1);
  view.end();
  EXPECT_EQ(view.current->name, "PROD");
  EXPECT_EQ(view.cursorRow, 4);
  EXPECT_EQ(view.top->name, "proto");
  // With tui on row 4 the page starts at Projekte, which puts the parent src on row 2.
  view.place(node("tui"), 4);
  view.toParent();
  EXPECT_EQ(view.current->name, "src");
  EXPECT_EQ(view.cursorRow, 2) << "the parent is on the page: the page stays";
  view.home();
  EXPECT_EQ(view.current, tree.root());
  EXPECT_EQ(view.cursorRow, 1);
}

// Steps compare the level along the list and do not stop at a parent's last child: from Projekte
// under Programme the next one is proto under src.
TEST_F(TreeViewTest, SameLevelSteps) {
  view.place(node("Projekte"), 1);
  view.nextAtSameLevel();
  EXPECT_EQ(view.current->name, "proto");
  view.previousAtSameLevel();
  EXPECT_EQ(view.current->name, "Projekte");
  EXPECT_EQ(view.cursorRow, 1);
  view.previousAtSameLevel();
  view.previousAtSameLevel();  // none before alt: the root
  EXPECT_EQ(view.current, tree.root());
  view.nextAtSameLevel();  // nothing at the root
  EXPECT_EQ(view.current, tree.root());
}

// Row 12 would need eleven nodes above src, but there are five, so the cursor goes to row 6 and no
// blank rows appear above the root.
TEST_F(TreeViewTest, ShortTreeStartsOnRowOne) {
  view.rows = 20;
  view.place(node("src"), 12);
  EXPECT_EQ(view.top, tree.root());
  EXPECT_EQ(view.cursorRow, 6);
  EXPECT_EQ(view.nodeOnRow(6), node("src"));
}

// A key either stays with the tree, with its translation in out and 0 in ends, or ends the tree,
// with out 0 and the untranslated key in ends. In each row one of the two is therefore 0.
TEST(TreeKeys, FirstEmulationTranslation) {
  struct Case {
    KeyCode in;
    KeyCode out;
    KeyCode ends;
  };
  const std::vector<Case> cases = {
      {F7, F2, 0},
      {F8, DEL, 0},
      {F2, 366, 0},
      {ALT_F1, ',', 0},
      {ALT_F1 + 1, ',', 0},
      {ALT_F9, '.', 0},
      {CTRL_R, F3, 0},
      {KEY_ENTER, KEY_ENTER, 0},
      {KEY_ESC, KEY_ESC, 0},
      {F3, 0, F3},
      {F6, 0, F6},
      {F9, 0, F9},
      {F10, 0, F10},
      {CTRL_J, 0, CTRL_J},
      // Enter, Ins and Esc stay; what the panels' own table of the
      // emulation turns into other commands ends the tree.
      {INS, INS, 0},
      {GREY_PLUS, 0, GREY_PLUS},
      {GREY_MINUS, 0, GREY_MINUS},
      {GREY_STAR, 0, GREY_STAR},
      {CTRL_PGUP, 0, CTRL_PGUP},
      {ALT_D, 0, ALT_D},
      {ALT_P, 0, ALT_P},
      {ALT_M, 0, ALT_M},
      {ALT_F7, 0, ALT_F7},
      {ALT_F10, 0, ALT_F10},
      {CTRL_F1, 0, CTRL_F1},
      {CTRL_F1 + 9, 0, CTRL_F1 + 9},
      {CTRL_E, 0, CTRL_E},
      {CTRL_X, 0, CTRL_X},
      {CTRL_O, 0, CTRL_O},
      {CTRL_Q, 0, CTRL_Q},
      // Unchanged by that table: the tree keeps them.
      {DEL, DEL, 0},
      {UP, UP, 0},
      {DOWN, DOWN, 0},
      {CTRL_PGDN, CTRL_PGDN, 0},
      {ALT_F1 + 7, ALT_F1 + 7, 0},
      {'p', 'p', 0},
      {'+', '+', 0},
      {CTRL_A, CTRL_A, 0},
      {MOUSE_LEFT, MOUSE_LEFT, 0},
      {KEY_SHIFT_CHANGE, KEY_SHIFT_CHANGE, 0},
  };
  for (const Case& c : cases) {
    // Starting from -1 shows that the function also writes ends for keys the tree keeps; a value
    // left untouched would not equal 0.
    KeyCode ends = -1;
    EXPECT_EQ(translateTreeKeyForCommander(c.in, ends), c.out) << c.in;
    EXPECT_EQ(ends, c.ends) << c.in;
  }
}

// The pattern comes first and must fit from the start of the name, which is why "pro*" does not
// find the "pro" inside "apro".
TEST(TreeNames, WildcardsIgnoreCase) {
  EXPECT_TRUE(treeNameMatches("pro*", "PROGRAMME"));
  EXPECT_TRUE(treeNameMatches("P?O*", "prod"));
  EXPECT_FALSE(treeNameMatches("pro*", "apro"));
}

}  // namespace
}  // namespace kx
