/*
 * Checks how entries of a panel are marked: one at a time, by mask, by inversion and by comparing
 * two panels. Each test works on lists built by fill and reads the result back by name, mostly
 * through nodeNamed and selected. Marks live in the nodes while the count and size of the
 * selection live in the panel, so several tests check both sides against each other. Searching
 * from a node and sorting by marks are covered as well.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/w_setup.h"
#include "panels/w_selbas.h"

namespace kx {
namespace {

struct EntryLine {
  const char* name;
  int64_t size;
  uint32_t date;
  uint32_t time;
  bool dir;
};

// Builds a panel's list in the given order.
void fill(Panel& panel, const std::vector<EntryLine>& entries) {
  // Starts at the head without looking at what is there, so the panel's list should be empty; the
  // comparison test clears its panel before filling it again.
  FileNode* last = nullptr;
  for (const EntryLine& s : entries) {
    FileNode* n = newNode();
    n->entry->name = newName(s.name, std::strlen(s.name));
    n->entry->size = s.size;
    n->entry->date = s.date;
    n->entry->time = s.time;
    n->entry->attributes = s.dir ? ATTR_DIRECTORY : 0;
    linkAfter(panel.list, last, n);
    last = n;
  }
}

FileNode* nodeNamed(Panel& panel, const char* name) {
  // The comparison is exact in case, so "B.TXT" must be asked for in capitals. Callers use the
  // result unchecked and have to name an entry that exists.
  for (FileNode* n = panel.list.first; n; n = n->next)
    if (std::strcmp(n->entry->name, name) == 0) return n;
  return nullptr;
}

std::string selected(const Panel& panel) {
  // Names come in list order, each followed by a blank, which is why the expected strings end in
  // one.
  std::string out;
  for (FileNode* n = panel.list.first; n; n = n->next)
    if (n->marks & MARK_SELECTED) out += std::string(n->entry->name) + " ";
  return out;
}

class SelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two directories and four files with sizes 10 to 40, so that every set of files used here has
    // a size that is easy to check. The other panel stays empty until a test fills it.
    fill(panel_, {{"..", 0, 0, 0, true},
                  {"docs", 0, 0, 0, true},
                  {"a.txt", 10, 0, 0, false},
                  {"B.TXT", 20, 0, 0, false},
                  {"c.c", 30, 0, 0, false},
                  {"d.h", 40, 0, 0, false}});
  }
  void TearDown() override {
    clearList(panel_.list, panel_);
    clearList(other_.list, other_);
  }
  Panel panel_;
  Panel other_;
};

TEST_F(SelectionTest, ToggleKeepsTheCountersAndSkipsDotDotAndPlaceholders) {
  toggleSelection(nodeNamed(panel_, "a.txt"), panel_);
  toggleSelection(nodeNamed(panel_, "c.c"), panel_);
  // The parent entry must stay unmarked and must not count: the totals are 2 files and 10 + 30 =
  // 40 bytes.
  toggleSelection(nodeNamed(panel_, ".."), panel_);
  EXPECT_EQ(selected(panel_), "a.txt c.c ");
  EXPECT_EQ(panel_.selectedCount, 2);
  EXPECT_EQ(panel_.selectedSize, 40);
  toggleSelection(nodeNamed(panel_, "a.txt"), panel_);
  EXPECT_EQ(panel_.selectedCount, 1);
  EXPECT_EQ(panel_.selectedSize, 30);
  // A placeholder carries its own marks, and toggling must leave them exactly as they are.
  Panel empty;
  FileNode* placeholder = newPlaceholder(empty.list);
  toggleSelection(placeholder, empty);
  EXPECT_EQ(placeholder->marks, MARKS_PLACEHOLDER);
  clearList(empty.list, empty);
}

TEST_F(SelectionTest, SelectFormsWithAndWithoutAdding) {
  // The case flag is clear: typed masks are turned to lower case, so the
  // name stored in capitals (B.TXT) does not pass "*.txt".
  struct Case {
    const char* mask;
    bool invert;
    bool add;
    const char* before;  // selected beforehand
    const char* expected;
  } cases[] = {
      {"*.txt", false, false, "d.h", "a.txt "},    {"  *.TXT ", false, false, "", "a.txt "},
      {"*.txt", false, true, "d.h", "a.txt d.h "}, {"*.txt", true, false, "a.txt", "B.TXT c.c d.h "},
      {"*.txt", true, true, "a.txt c.c", "c.c "},  {"", false, false, "", "a.txt B.TXT c.c d.h "},
  };
  panel_.caseFlag = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + (c.invert ? " invert" : "") + (c.add ? " add" : ""));
    // Wipes the marks of the previous case, since the adding cases would carry them over.
    clearSelection(panel_.list.first, panel_);
    // Searches each name within the text of the earlier selection; this works because no name in
    // the list is part of another. The marks are set without the counters, so the form has to
    // count again.
    for (FileNode* n = panel_.list.first; n; n = n->next)
      if (std::strstr(c.before, n->entry->name)) n->marks |= MARK_SELECTED;
    applySelectForm(panel_, c.mask, c.invert, c.add);
    EXPECT_EQ(selected(panel_), c.expected);
    // Counts from the marks themselves, independent of the panel's running totals.
    int64_t count = 0, size = 0;
    for (FileNode* n = panel_.list.first; n; n = n->next)
      if (n->marks & MARK_SELECTED) ++count, size += n->entry->size;
    EXPECT_EQ(panel_.selectedCount, count);
    EXPECT_EQ(panel_.selectedSize, size);
  }
}

TEST_F(SelectionTest, CaseFlagSetMatchesOnlyTheStoredCase) {
  panel_.caseFlag = 1;
  // With the flag set the mask is used as typed and finds the stored capitals; with it clear, the
  // same mask becomes "*.txt" and finds a.txt instead.
  applySelectForm(panel_, "*.TXT", false, false);
  EXPECT_EQ(selected(panel_), "B.TXT ");
  panel_.caseFlag = 0;
  applySelectForm(panel_, "*.TXT", false, false);
  EXPECT_EQ(selected(panel_), "a.txt ");
}

TEST_F(SelectionTest, InvertLeavesDirectoriesAndClearWipesAllMarks) {
  nodeNamed(panel_, "docs")->marks = MARK_SELECTED | MARK_NEWER;
  // A marked directory stays marked and ".." stays unmarked, while the four files change over.
  invertSelection(panel_.list.first, panel_);
  EXPECT_EQ(selected(panel_), "docs a.txt B.TXT c.c d.h ");
  nodeNamed(panel_, "c.c")->marks |= MARK_SIZE_KNOWN | MARK_OLDER;
  clearSelection(panel_.list.first, panel_);
  // Checks whole mark words and not just the selected bit, as clearing also removes the size and
  // comparison marks, on directories too.
  for (FileNode* n = panel_.list.first; n; n = n->next) EXPECT_EQ(n->marks, 0u) << n->entry->name;
  EXPECT_EQ(panel_.selectedCount, 0);
}

TEST_F(SelectionTest, NearestUnselectedLooksForwardThenBack) {
  for (const char* n : {"a.txt", "B.TXT"}) nodeNamed(panel_, n)->marks |= MARK_SELECTED;
  // The search includes the start node: from c.c, which is unmarked, the answer is c.c itself.
  EXPECT_EQ(nearestUnselected(nodeNamed(panel_, "a.txt")), nodeNamed(panel_, "c.c"));
  EXPECT_EQ(nearestUnselected(nodeNamed(panel_, "c.c")), nodeNamed(panel_, "c.c"));
  for (const char* n : {"c.c", "d.h"}) nodeNamed(panel_, n)->marks |= MARK_SELECTED;
  // Nothing is free after B.TXT, so the search turns back, passes the marked a.txt and stops at
  // docs.
  EXPECT_EQ(nearestUnselected(nodeNamed(panel_, "B.TXT")), nodeNamed(panel_, "docs"));
  for (FileNode* n = panel_.list.first; n; n = n->next) n->marks |= MARK_SELECTED;
  EXPECT_EQ(nearestUnselected(nodeNamed(panel_, "c.c")), nullptr);
}

TEST_F(SelectionTest, FindMatchingFromANode) {
  EXPECT_EQ(findMatching(panel_.list.first, "c*"), nodeNamed(panel_, "c.c"));
  // The search runs forward only; c.c lies before d.h and is not found.
  EXPECT_EQ(findMatching(nodeNamed(panel_, "d.h"), "c*"), nullptr);
  // The list order decides, not the order of the patterns: c.c comes before d.h although "*.h" is
  // named first.
  EXPECT_EQ(findMatching(panel_.list.first, "*.h;*.c"), nodeNamed(panel_, "c.c"));
}

TEST_F(SelectionTest, CompareMarksDifferencesOnBothSides) {
  clearList(panel_.list, panel_);
  // Each name covers one outcome: equal, later date, same date with later time, other size, and
  // present on one side only.
  fill(panel_, {{"..", 0, 0, 0, true},
                {"same", 5, 100, 10, false},
                {"newer", 5, 101, 10, false},
                {"later", 5, 100, 11, false},
                {"big", 9, 100, 10, false},
                {"only", 1, 100, 10, false}});
  fill(other_, {{"..", 0, 0, 0, true},
                {"same", 5, 100, 10, false},
                {"newer", 5, 100, 10, false},
                {"later", 5, 100, 10, false},
                {"big", 3, 100, 10, false},
                {"theirs", 1, 100, 10, false}});
  // The comparison is given one panel and reaches the other through this link, so it must be set
  // first.
  panel_.otherNext = &other_;
  other_.otherPrev = &panel_;
  // An earlier selection must not survive: equal entries end with no marks at all.
  nodeNamed(panel_, "same")->marks = MARK_SELECTED;
  compareDirectories(panel_);
  struct Expect {
    Panel* panel;
    const char* name;
    uint32_t marks;
  } expects[] = {
      {&panel_, "..", 0},
      {&panel_, "same", 0},
      {&panel_, "newer", MARK_SELECTED | MARK_NEWER},
      {&panel_, "later", MARK_SELECTED | MARK_NEWER},
      {&panel_, "big", MARK_SELECTED | MARK_LARGER},
      {&panel_, "only", MARK_SELECTED | MARK_NO_COUNTERPART},
      {&other_, "same", 0},
      {&other_, "newer", MARK_SELECTED | MARK_OLDER},
      {&other_, "later", MARK_SELECTED | MARK_OLDER},
      {&other_, "big", MARK_SELECTED | MARK_SMALLER},
      {&other_, "theirs", MARK_SELECTED | MARK_NO_COUNTERPART},
  };
  for (const Expect& e : expects) EXPECT_EQ(nodeNamed(*e.panel, e.name)->marks, e.marks) << e.name;
  // Four entries differ on this side: 5 + 5 + 9 + 1 = 20 bytes.
  EXPECT_EQ(panel_.selectedCount, 4);
  EXPECT_EQ(panel_.selectedSize, 20);
  EXPECT_EQ(other_.selectedCount, 4);
}

TEST_F(SelectionTest, ComparingWithAnIdenticalCopySelectsNothing) {
  fill(other_, {{"..", 0, 0, 0, true},
                {"docs", 0, 0, 0, true},
                {"a.txt", 10, 0, 0, false},
                {"B.TXT", 20, 0, 0, false},
                {"c.c", 30, 0, 0, false},
                {"d.h", 40, 0, 0, false}});
  panel_.otherNext = &other_;
  compareDirectories(panel_);
  EXPECT_EQ(selected(panel_), "");
  EXPECT_EQ(selected(other_), "");
  for (FileNode* n = panel_.list.first; n; n = n->next) EXPECT_EQ(n->marks, 0u);
}

TEST_F(SelectionTest, ModeOrderPutsMarkedEntriesFirstWhenSortingAgain) {
  // Marks sort as numbers, highest first: the extra newer bit puts B.TXT before d.h. Entries with
  // equal marks follow by name, and the directories stay ahead of all files.
  nodeNamed(panel_, "d.h")->marks = MARK_SELECTED;
  nodeNamed(panel_, "B.TXT")->marks = MARK_SELECTED | MARK_NEWER;
  resort(panel_.list, SORT_MODE);
  std::vector<std::string> names;
  for (FileNode* n = panel_.list.first; n; n = n->next) names.push_back(n->entry->name);
  EXPECT_EQ(names, (std::vector<std::string>{"..", "docs", "B.TXT", "d.h", "a.txt", "c.c"}));
}

}  // namespace
}  // namespace kx
