// The block storage of a reading, the chain's index, a copied and a shared
// reading and sorting on keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "config/w_setup.h"
#include "panels/w_selbas.h"
#include "panels/w_sellst.h"
#include "platform/posix/drives.h"
#include "test_support/temp_dir.h"
#include "tui/w_inter.h"

namespace kx {
namespace {

// The list settings of the setup record as the tests set it.
ListSettings setupSettings() {
  return listSettingsOf(gSetup, keyEmulation);
}

std::vector<std::string> namesOf(const FileList& list) {
  std::vector<std::string> out;
  for (FileNode* n = list.first; n; n = n->next) out.push_back(n->entry->name);
  return out;
}

// The index agrees with a walk of the chain.
void expectIndexMatchesChain(const FileList& list) {
  size_t i = 0;
  FileNode* last = nullptr;
  for (FileNode* n = list.first; n; n = n->next, ++i) {
    ASSERT_EQ(nodeAt(list, i), n) << "at " << i;
    last = n;
  }
  EXPECT_EQ(listLength(list), i);
  EXPECT_EQ(nodeAt(list, i), nullptr);
  EXPECT_EQ(lastNode(list), last);
}

class ListStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start_ = currentDirectory();
    for (const char* f : {"b.txt", "a.c", "c", "Z.h"}) dir_.writeFile(f, "x");
    dir_.writeFile("sub/inner", "");
    ASSERT_EQ(changeDirectory(dir_.root()), 0);
    gSetup.userLevel = LEVEL_ADVANCED;
    gSetup.sortOrder = SORT_NAME;
  }
  void TearDown() override {
    clearList(first_.list, first_);
    clearList(second_.list, second_);
    EXPECT_EQ(changeDirectory(start_), 0);
    gSetup = SetupData{};
  }
  TempDir dir_;
  std::string start_;
  Panel first_, second_;
};

TEST_F(ListStoreTest, ACopiedReadingIsAListOfItsOwn) {
  readDirectory(first_.list, "*.*", first_, setupSettings());
  first_.list.first->next->marks = MARK_SELECTED;
  copyReading(second_.list, second_, first_.list, first_);
  EXPECT_EQ(namesOf(second_.list), namesOf(first_.list));
  EXPECT_EQ(second_.entryCount, first_.entryCount);
  EXPECT_EQ(second_.totalSize, first_.totalSize);
  expectIndexMatchesChain(second_.list);
  for (FileNode* n = second_.list.first; n; n = n->next) EXPECT_EQ(n->marks, 0u);

  // Unlinking in one list leaves the other whole; so does clearing it.
  FileNode* victim = nodeAt(first_.list, 2);
  std::string gone = victim->entry->name;
  unlinkNode(first_.list, victim);
  freeNode(victim);
  expectIndexMatchesChain(first_.list);
  EXPECT_EQ(listLength(second_.list), listLength(first_.list) + 1);
  EXPECT_EQ(std::string(nodeAt(second_.list, 2)->entry->name), gone);
  // A renamed entry keeps its new name until the last list that shows it goes.
  setEntryName(nodeAt(first_.list, 1)->entry, "renamed-to-a-longer-name");
  clearList(first_.list, first_);
  EXPECT_EQ(std::string(nodeAt(second_.list, 1)->entry->name), "renamed-to-a-longer-name");
  EXPECT_EQ(namesOf(second_.list).front(), "..");
}

// Two panels on one reading hold its nodes once; the one that takes nodes
// of its own keeps its order, marks and cursor, and from then on neither
// list sees the other's changes. The list it shared with keeps the nodes.
TEST_F(ListStoreTest, ASharedReadingIsHeldOnceUntilOnePanelTakesItsOwnNodes) {
  readDirectory(first_.list, "*.*", first_, setupSettings());
  nodeAt(first_.list, 1)->marks = MARK_SELECTED;
  shareReading(second_.list, second_, first_.list, first_);
  EXPECT_TRUE(sharesNodes(first_.list));
  EXPECT_TRUE(sharesNodes(second_.list));
  EXPECT_EQ(second_.list.first, first_.list.first);
  EXPECT_EQ(second_.entryCount, first_.entryCount);
  EXPECT_EQ(second_.totalSize, first_.totalSize);

  FileNode* firstCursor = nodeAt(first_.list, 3);
  first_.cursor = firstCursor;
  second_.cursor = nodeAt(second_.list, 2);
  takeOwnNodes(second_);
  EXPECT_FALSE(sharesNodes(first_.list));
  EXPECT_FALSE(sharesNodes(second_.list));
  EXPECT_NE(second_.list.first, first_.list.first);
  EXPECT_EQ(first_.cursor, firstCursor);
  EXPECT_EQ(nodeAt(first_.list, 3), firstCursor);
  EXPECT_EQ(second_.cursor, nodeAt(second_.list, 2));
  EXPECT_EQ(namesOf(second_.list), namesOf(first_.list));
  expectIndexMatchesChain(second_.list);
  for (size_t i = 0; i < listLength(first_.list); ++i)
    EXPECT_EQ(nodeAt(second_.list, i)->marks, nodeAt(first_.list, i)->marks) << i;

  nodeAt(second_.list, 2)->marks = MARK_SELECTED;
  EXPECT_EQ(nodeAt(first_.list, 2)->marks, 0u);
  FileNode* victim = nodeAt(first_.list, 2);
  unlinkNode(first_.list, victim);
  freeNode(victim);
  EXPECT_EQ(listLength(second_.list), listLength(first_.list) + 1);
  clearList(first_.list, first_);
  EXPECT_EQ(namesOf(second_.list).front(), "..");
  takeOwnNodes(second_);  // nothing shared any more: the same nodes
  EXPECT_EQ(second_.cursor, nodeAt(second_.list, 2));
}

TEST_F(ListStoreTest, APlaceholderIsCopiedNotShared) {
  EntrySource nothing = [](int, FileEntry&, std::string&, void*) { return 18; };
  readDirectoryVia(first_.list, "*.*", first_, nothing, nullptr, setupSettings());
  shareReading(second_.list, second_, first_.list, first_);
  EXPECT_FALSE(sharesNodes(second_.list));
  ASSERT_NE(second_.list.first, nullptr);
  EXPECT_TRUE(isPlaceholder(second_.list.first));
  EXPECT_NE(second_.list.first, first_.list.first);
}

TEST_F(ListStoreTest, IndexFollowsLinkingAndAHeadSetByHand) {
  readDirectory(first_.list, "*.*", first_, setupSettings());
  expectIndexMatchesChain(first_.list);
  FileNode* extra = newNode();
  setEntryName(extra->entry, "zz-added");
  linkAfter(first_.list, lastNode(first_.list), extra);
  expectIndexMatchesChain(first_.list);
  EXPECT_EQ(lastNode(first_.list), extra);
  FileNode* head = first_.list.first;
  unlinkNode(first_.list, head);
  freeNode(head);
  expectIndexMatchesChain(first_.list);
}

// A panel copied for a nested loop must not free the nodes of the one it
// was copied from; a moved list hands its nodes over.
TEST_F(ListStoreTest, ACopiedPanelStartsEmptyAndAMovedListTakesTheNodes) {
  readDirectory(first_.list, "*.*", first_, setupSettings());
  std::vector<std::string> before = namesOf(first_.list);
  {
    Panel copy = first_;
    EXPECT_EQ(copy.list.first, nullptr);
  }
  EXPECT_EQ(namesOf(first_.list), before);
  FileList moved = std::move(first_.list);
  EXPECT_EQ(first_.list.first, nullptr);
  EXPECT_EQ(namesOf(moved), before);
  expectIndexMatchesChain(moved);
}

TEST_F(ListStoreTest, AnEmptyReadingCopiesItsPlaceholder) {
  EntrySource nothing = [](int, FileEntry&, std::string&, void*) { return 18; };
  readDirectoryVia(first_.list, "*.*", first_, nothing, nullptr, setupSettings());
  ASSERT_TRUE(isPlaceholder(first_.list.first));
  copyReading(second_.list, second_, first_.list, first_);
  ASSERT_NE(second_.list.first, nullptr);
  EXPECT_TRUE(isPlaceholder(second_.list.first));
  EXPECT_EQ(second_.list.first->next, nullptr);
  EXPECT_EQ(namesOf(second_.list), namesOf(first_.list));
  EXPECT_NE(second_.list.first->entry, first_.list.first->entry);
}

// Many names sharing long prefixes, of lengths around the key's eight
// bytes, sorted by the reading: the same order as the plain comparison.
TEST(KeyedSortTest, LongCommonPrefixesSortAsByName) {
  std::mt19937 rng(3);
  for (int order : {SORT_NAME, SORT_SIZE, SORT_DATE, SORT_EXTENSION, SORT_UNSORTED}) {
    std::vector<FileNode*> nodes;
    for (int i = 0; i < 70000; ++i) {
      FileNode* n = newNode();
      std::string name = "prefix_";
      int length = static_cast<int>(rng() % 12);
      for (int c = 0; c < length; ++c) name += static_cast<char>("ab.\xe4"[rng() % 4]);
      setEntryName(n->entry, name);
      n->entry->size = rng() % 3;
      n->entry->date = rng() % 2;
      n->entry->attributes = rng() % 10 == 0 ? ATTR_DIRECTORY : 0;
      nodes.push_back(n);
    }
    std::vector<FileNode*> expected = nodes;
    std::stable_sort(expected.begin(), expected.end(), [order](const FileNode* a, const FileNode* b) {
      return readingPrecedes(*a->entry, *b->entry, order);
    });
    FileList list;
    std::vector<FileNode*> batch = nodes;
    addSorted(list, batch, order);
    std::vector<FileNode*> got;
    for (FileNode* n = list.first; n; n = n->next) got.push_back(n);
    EXPECT_EQ(got, expected) << "order " << order;
    // Sorting again moves the contents: compare with copies of the nodes.
    std::vector<FileNode> again;
    for (FileNode* n : got) again.push_back(*n);
    std::stable_sort(again.begin(), again.end(),
                     [order](const FileNode& a, const FileNode& b) { return resortPrecedes(a, b, order); });
    resort(list, order);
    size_t i = 0;
    for (FileNode* n = list.first; n; n = n->next, ++i) {
      ASSERT_EQ(n->entry, again[i].entry) << "order " << order << " at " << i;
    }
  }
}

}  // namespace
}  // namespace kx
