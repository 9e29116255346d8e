// The tree list: parents, prefixes, full paths, find by path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disp/dispdirs.h"

namespace kx {
namespace {

struct Row {
  const char* name;
  uint16_t level;
};

// root
// ├─ apps          (level 1)
// │ ├─ bin         (level 2)
// │ └─ lib         (level 2)
// │   └─ deep      (level 3)
// ├─ home          (level 1)
// └─ var           (level 1)
//   └─ log         (level 2)
void buildSample(Tree& tree) {
  // The rows stand in depth-first order, and the level alone tells where a row belongs: deep (3)
  // goes under lib (2), and home (1) climbs back to the root.
  const std::vector<Row> rows = {{"apps", 1}, {"bin", 2}, {"lib", 2}, {"deep", 3},
                                 {"home", 1}, {"var", 1}, {"log", 2}};
  TreeNode* last = tree.root();
  // Inserting after the node just added keeps the list in row order; inserting after the root each
  // time would reverse it.
  for (const Row& r : rows) last = tree.insertAfter(last, r.name, r.level);
  // This has to follow the inserts, because a branch sign depends on whether a later sibling
  // exists.
  computeParentsAndPrefixes(tree);
}

std::vector<TreeNode*> nodesOf(const Tree& tree) {
  std::vector<TreeNode*> v;
  for (TreeNode* n = tree.root(); n; n = n->next) v.push_back(n);
  return v;
}

TEST(TreeModel, ParentsFollowTheLevels) {
  Tree tree;
  buildSample(tree);
  auto n = nodesOf(tree);
  ASSERT_EQ(n.size(), 8u);
  // Pairs of list positions, child first. The root at 0 is its own parent, so a climb towards the
  // root must not wait for a null.
  const std::vector<std::pair<int, int>> childToParent = {{0, 0}, {1, 0}, {2, 1}, {3, 1},
                                                          {4, 3}, {5, 0}, {6, 0}, {7, 6}};
  for (auto [child, parent] : childToParent) EXPECT_EQ(n[child]->parent, n[parent]) << n[child]->name;
}

TEST(TreeModel, PrefixesDrawTheBranches) {
  Tree tree;
  buildSample(tree);
  // The fifth entry, deep, has a bar for apps, which home follows, and blanks for lib, which is
  // the last child of apps.
  const std::vector<std::string> expected = {
      "──", "  ├─", "  │ ├─", "  │ └─", "  │   └─", "  ├─", "  └─", "    └─",
  };
  auto n = nodesOf(tree);
  ASSERT_EQ(n.size(), expected.size());
  for (size_t i = 0; i < n.size(); ++i) EXPECT_EQ(prefixOf(tree, n[i]), expected[i]) << n[i]->name;
}

TEST(TreeModel, LoneRootIsACorner) {
  Tree tree;
  computeParentsAndPrefixes(tree);
  // With no node after it the root ends in a corner, while the root of the sample tree gets a
  // straight line.
  EXPECT_EQ(prefixOf(tree, tree.root()), "└─");
}

TEST(TreeModel, FullPathsAndFindByPath) {
  Tree tree;
  tree.rootPath = "/data";
  setNodeName(*tree.root(), "/data");
  buildSample(tree);
  auto n = nodesOf(tree);
  EXPECT_EQ(fullPathOf(tree, n[0]), "/data");
  EXPECT_EQ(fullPathOf(tree, n[4]), "/data/apps/lib/deep");
  EXPECT_EQ(findNode(tree, "/data/apps/lib/deep"), n[4]);
  // A trailing slash does not change the result.
  EXPECT_EQ(findNode(tree, "/data/apps/lib/"), n[3]);
  EXPECT_EQ(findNode(tree, "/data"), n[0]);
  EXPECT_EQ(findNode(tree, "/data/var/log"), n[7]);
  // "log" is under var, not under home; and a sibling's prefix is no match.
  EXPECT_EQ(findNode(tree, "/data/home/log"), nullptr);
  EXPECT_EQ(findNode(tree, "/dataapps"), nullptr);
  EXPECT_EQ(findNode(tree, "/other/apps"), nullptr);
}

TEST(TreeModel, CaseMattersOnlyWhereTheFileSystemIgnoresIt) {
  Tree tree;
  buildSample(tree);
  EXPECT_EQ(findNode(tree, "/APPS/Bin"), nullptr);
  // The flag is read at lookup time, so setting it on a finished tree is enough.
  tree.caseInsensitive = true;
  ASSERT_NE(findNode(tree, "/APPS/Bin"), nullptr);
  EXPECT_EQ(findNode(tree, "/APPS/Bin")->name, "bin");
}

TEST(TreeModel, NearestAncestor) {
  Tree tree;
  buildSample(tree);
  auto n = nodesOf(tree);
  // The component new does not exist, so the search ends at lib, the deepest match; with no match
  // at all it ends at the root.
  EXPECT_EQ(findNearestAncestor(tree, "/apps/lib/new/deeper"), n[3]);
  EXPECT_EQ(findNearestAncestor(tree, "/nothere"), n[0]);
  EXPECT_EQ(findNearestAncestor(tree, "/var/log"), n[7]);
}

TEST(TreeModel, RemoveDescendantsKeepsSiblings) {
  Tree tree;
  buildSample(tree);
  // Taken before the removal: n[1] stays valid, but n[2] to n[4] leave the list and must not be
  // used afterwards.
  auto n = nodesOf(tree);
  tree.removeDescendants(n[1]);  // apps
  computeParentsAndPrefixes(tree);
  std::vector<std::string> names;
  for (TreeNode* x = tree.root(); x; x = x->next) names.push_back(x->name);
  EXPECT_EQ(names, (std::vector<std::string>{"/", "apps", "home", "var", "log"}));
  // The back link is checked separately, since the walk above follows next alone.
  EXPECT_EQ(n[1]->next->prev, n[1]);
  tree.clear();
  EXPECT_EQ(tree.root()->next, nullptr);
}

}  // namespace
}  // namespace kx
