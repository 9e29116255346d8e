// Taking an entry off a panel's list: the counters follow and the node in
// its place is the next one, or the previous one at the end.
#include <gtest/gtest.h>

#include <string>

#include "panels/w_sellst.h"
#include "panels/w_sellst_unlink.h"

namespace kx {
namespace {

// Starts with a.txt (10), b.txt (20) and the directory sub, b.txt selected: entryCount 3,
// totalSize 30, selectedCount 1, selectedSize 20.
class RemoveListEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.txt", "b.txt", "sub"}) add(name);
    // add() leaves the selection counters alone, so the mark and its two counters are set by hand
    // and must agree.
    b()->marks |= MARK_SELECTED;
    panel.selectedCount = 1;
    panel.selectedSize = 20;
  }
  void TearDown() override { clearList(panel.list, panel); }
  void add(const std::string& name) {
    FileNode* n = newNode();
    setEntryName(n->entry, name);
    if (name == "sub") {
      n->entry->attributes = ATTR_DIRECTORY;
    } else {
      n->entry->size = name == "a.txt" ? 10 : 20;
      // Only files count towards totalSize: 10 + 20 = 30, with nothing for sub.
      panel.totalSize += n->entry->size;
    }
    linkAfter(panel.list, lastNode(panel.list), n);
    ++panel.entryCount;
  }
  FileNode* a() { return panel.list.first; }
  // Looked up anew at each call: once b.txt is gone, b() yields the node that moved up.
  FileNode* b() { return a()->next; }
  Panel panel;
};

TEST_F(RemoveListEntryTest, ASelectedFileTakesItsSizeAndSelectionAlong) {
  // Taken before the removal, since b() would then mean this very node.
  FileNode* last = b()->next;
  EXPECT_EQ(removeListEntry(panel.list, panel, b()), last);
  EXPECT_EQ(panel.entryCount, 2);
  EXPECT_EQ(panel.totalSize, 10);
  EXPECT_EQ(panel.selectedCount, 0);
  EXPECT_EQ(panel.selectedSize, 0);
  EXPECT_EQ(a()->next, last);
  EXPECT_EQ(last->prev, a());
}

TEST_F(RemoveListEntryTest, TheLastEntryHandsOverToThePreviousAndADirectoryKeepsTheSizes) {
  FileNode* sub = b()->next;
  EXPECT_EQ(removeListEntry(panel.list, panel, sub), b());
  EXPECT_EQ(panel.entryCount, 2);
  EXPECT_EQ(panel.totalSize, 30);
  EXPECT_EQ(panel.selectedCount, 1);
  EXPECT_EQ(b()->next, nullptr);
}

TEST_F(RemoveListEntryTest, TheOnlyEntryLeavesAnEmptyList) {
  // Back to front, because b() and b()->next are reached through the nodes before them.
  removeListEntry(panel.list, panel, b()->next);
  removeListEntry(panel.list, panel, b());
  EXPECT_EQ(removeListEntry(panel.list, panel, a()), nullptr);
  EXPECT_EQ(panel.list.first, nullptr);
  EXPECT_EQ(panel.entryCount, 0);
  EXPECT_EQ(panel.totalSize, 0);
}

}  // namespace
}  // namespace kx
