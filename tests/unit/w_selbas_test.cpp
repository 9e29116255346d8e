// The list order against a reference that places every entry by walking
// the list from its start and sorts again by exchange passes, exactly as
// the panel's order is defined; on many small random lists with ties.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "config/w_setup.h"
#include "panels/parallel_sort.h"
#include "panels/w_selbas.h"

namespace kx {
namespace {

bool isDir(const FileEntry* e) {
  return e->attributes & ATTR_DIRECTORY;
}
int cmp(const char* a, const char* b) {
  return std::strcmp(a, b);
}
// The extension starts at the first dot, not the last: "c.b.a" gives ".b.a" and ".rc" is all
// extension. A name without a dot gives null, which the callers handle separately.
const char* ext(const FileEntry* e) {
  return std::strchr(e->name, '.');
}
// The ".." directory leads in every order.
bool isParent(const FileEntry* e) {
  return isDir(e) && cmp(e->name, "..") == 0;
}

// Does the new entry go before this file node (reading)?
bool goesBefore(const FileEntry* node, const FileEntry* fresh, int order) {
  switch (order) {
    case 0:
    // While reading, mode order is plain name order; marks play no part here, only in exchange.
    case 4:
      return cmp(node->name, fresh->name) > 0;
    case 1:
      // Larger sizes come first and equal sizes go by name: 300 is placed ahead of 10, and "a"
      // ahead of "b" when both have 300.
      if (node->size < fresh->size) return true;
      return node->size == fresh->size && cmp(node->name, fresh->name) > 0;
    case 2:
      // The latest date comes first, then the latest time, then the name.
      if (node->date < fresh->date) return true;
      if (node->date == fresh->date && node->time < fresh->time) return true;
      return node->date == fresh->date && node->time == fresh->time && cmp(node->name, fresh->name) > 0;
    case 3: {
      const char* en = ext(node);
      const char* ef = ext(fresh);
      if (en && ef) {
        if (cmp(en, ef) > 0) return true;
        return cmp(en, ef) == 0 && cmp(node->name, fresh->name) > 0;
      }
      // Names without a dot go behind all names that have one, so "z.a" and "x.c" both precede
      // "y".
      if (!en && ef) return true;
      if (en && !ef) return false;
      return cmp(node->name, fresh->name) > 0;
    }
    default:
      // In unsorted order a new file never passes another one and lands at the end.
      return false;
  }
}

void referenceInsert(std::vector<FileEntry*>& list, FileEntry* fresh, int order) {
  // The list has three zones: "..", the other directories, then files. Every new entry first skips
  // the leading "..", which is already the right place for another "..". Directories go by name
  // whatever the order is, with equal names in order of arrival; only files ask goesBefore, and
  // they stop at the first file they precede.
  size_t i = 0;
  while (i < list.size() && isParent(list[i])) ++i;
  if (isParent(fresh)) {
    // after the ".." before it
  } else if (isDir(fresh)) {
    while (i < list.size() && isDir(list[i]) && cmp(list[i]->name, fresh->name) <= 0) ++i;
  } else {
    while (i < list.size() && isDir(list[i])) ++i;
    while (i < list.size() && !goesBefore(list[i], fresh, order)) ++i;
  }
  list.insert(list.begin() + static_cast<long>(i), fresh);
}

// Entry and marks travel together, as sorting again moves both from node to node.
struct Item {
  FileEntry* entry;
  uint32_t marks;
};

// Exchange the node with its predecessor?
bool exchange(const Item& pred, const Item& node, int order) {
  // Only strict differences ask for an exchange, so equal items keep their order and the passes
  // come to an end.
  const FileEntry* p = pred.entry;
  const FileEntry* n = node.entry;
  if (isDir(n) && !isDir(p)) return true;
  if (isDir(n) != isDir(p)) return false;
  // ".." keeps its place before the others (and among its like).
  if (isParent(n) || isParent(p)) return isParent(n) && !isParent(p);
  // Both items are now of the same kind. Unlike in referenceInsert, two directories are also
  // compared by the chosen order here, for example by size.
  switch (order) {
    case 0:
      return cmp(n->name, p->name) < 0;
    case 1:
      if (p->size < n->size) return true;
      return p->size == n->size && cmp(n->name, p->name) < 0;
    case 2:
      if (p->date < n->date) return true;
      if (p->date == n->date && p->time < n->time) return true;
      return p->date == n->date && p->time == n->time && cmp(n->name, p->name) < 0;
    case 3: {
      const char* en = ext(n);
      const char* ep = ext(p);
      if (en && ep) return cmp(en, ep) < 0 || (cmp(en, ep) == 0 && cmp(n->name, p->name) < 0);
      // Two names without a dot keep their present order, whereas goesBefore would sort them by
      // name.
      return en && !ep;
    }
    case 4:
      // The marks compare as a number, the greater value first.
      if (pred.marks < node.marks) return true;
      return pred.marks == node.marks && cmp(n->name, p->name) < 0;
    default:
      return false;
  }
}

// Repeats passes over neighbours until one pass changes nothing. For c, b, a by name the first
// pass gives b, a, c, the second a, b, c, and the third finds nothing to do.
void referenceResort(std::vector<Item>& items, int order) {
  bool changed = true;
  while (changed) {
    changed = false;
    for (size_t i = 1; i < items.size(); ++i) {
      if (!exchange(items[i - 1], items[i], order)) continue;
      std::swap(items[i - 1], items[i]);
      changed = true;
    }
  }
}

// Nodes made by the tests are kept in owned_ and freed at the end, unless a list has taken them
// over. A node must never belong to both, or it could be freed twice.
class SortOrderTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (FileNode* n : owned_) freeNode(n);
    // One test changes this global setting, so it is put back for those that follow.
    gSetup.sortOrder = 0;
  }

  // The nodes linked into a list are the list's from now on.
  void giveTo(const FileList& list) {
    // To be called after the nodes are linked, because it walks the list to find them. Nodes that
    // were never in owned_ are simply not found.
    for (FileNode* n = list.first; n; n = n->next)
      owned_.erase(std::remove(owned_.begin(), owned_.end(), n), owned_.end());
  }

  // A random entry from a small pool of names, sizes and times, so that
  // every kind of tie occurs.
  FileNode* randomNode(std::mt19937& rng) {
    static const char* const names[] = {"a",  "b",     "a.c", "b.c", "x.h", "y",  "z.a",
                                        "..", "c.b.a", ".rc", "A",   "b.C", " b", "-x"};
    FileNode* node = newNode();
    FileEntry* e = node->entry;
    // The directory flag is drawn independently of the name, so ".." also occurs as a plain file,
    // which must not get the leading place.
    std::string name = names[rng() % std::size(names)];
    e->name = newName(name.data(), name.size());
    e->attributes = rng() % 4 == 0 ? ATTR_DIRECTORY : 0;
    // 300 is listed twice to make ties likelier, and 5000000000 does not fit in 32 bits, so a
    // comparison of shortened sizes would show.
    static const int64_t sizes[] = {0, 10, 300, 300, -1, 5000000000LL};
    e->size = sizes[rng() % std::size(sizes)];
    e->date = 100 + rng() % 3;
    e->time = rng() % 3;
    // About one node in three is selected; of the rest, one in five is marked older.
    node->marks = (rng() % 3 == 0) ? MARK_SELECTED : (rng() % 5 == 0 ? MARK_OLDER : 0);
    owned_.push_back(node);
    return node;
  }

  std::vector<FileNode*> owned_;
};

// Collects the entries in list order and checks on the way that each back link names the node
// before, null for the first. The pointers tell apart entries with equal contents, so a wrong
// order among ties is noticed.
std::vector<FileEntry*> entriesOf(const FileList& list) {
  std::vector<FileEntry*> out;
  const FileNode* prev = nullptr;
  for (FileNode* n = list.first; n; n = n->next) {
    EXPECT_EQ(n->prev, prev);
    prev = n;
    out.push_back(n->entry);
  }
  return out;
}

TEST_F(SortOrderTest, ReadingOrderEqualsPlacingEachEntryFromTheStart) {
  // A fixed seed gives the same lists in every run, so the order and round in a failure message
  // can be repeated.
  std::mt19937 rng(4711);
  for (int order = 0; order <= 5; ++order) {
    for (int round = 0; round < 300; ++round) {
      // Gives 0 to 13 entries, so the empty list is covered too.
      int count = static_cast<int>(rng() % 14);
      std::vector<FileNode*> nodes;
      std::vector<FileEntry*> expected;
      for (int i = 0; i < count; ++i) {
        nodes.push_back(randomNode(rng));
        referenceInsert(expected, nodes.back()->entry, order);
      }
      FileList list;
      std::vector<FileNode*> batch = nodes;
      addSorted(list, batch, order);
      giveTo(list);
      ASSERT_EQ(entriesOf(list), expected) << "order " << order << " round " << round;
    }
  }
}

TEST_F(SortOrderTest, AddingToAFilledListAndSingleInsertionsAgree) {
  std::mt19937 rng(1234);
  for (int order = 0; order <= 5; ++order) {
    gSetup.sortOrder = static_cast<uint16_t>(order);
    for (int round = 0; round < 200; ++round) {
      std::vector<FileEntry*> expected;
      FileList list;
      // Some entries one at a time through insertSorted, then a batch.
      int single = static_cast<int>(rng() % 8);
      for (int i = 0; i < single; ++i) {
        FileNode* source = randomNode(rng);
        referenceInsert(expected, source->entry, order);
        // Only the position is tested here: the entry is passed by reference to its fields, and
        // the placed node is a new one that owned_ does not know.
        FileNode* placed = insertSorted(list, *source->entry, order);
        // Move the source's entry into the placed node, as a reader fills it.
        freeEntry(placed->entry);
        // The expected list holds the source's entry pointer, so that very entry has to move into
        // the placed node for the comparison to hold.
        placed->entry = source->entry;
        // The source node stays in owned_ and needs an entry of its own; otherwise two nodes would
        // refer to the moved one.
        source->entry = newEntry();
      }
      std::vector<FileNode*> batch;
      int more = static_cast<int>(rng() % 8);
      for (int i = 0; i < more; ++i) {
        // The batch meets a list that already has entries, so merging must give the same result as
        // placing them one after the other.
        batch.push_back(randomNode(rng));
        referenceInsert(expected, batch.back()->entry, order);
      }
      addSorted(list, batch, order);
      giveTo(list);
      ASSERT_EQ(entriesOf(list), expected) << "order " << order << " round " << round;
    }
  }
}

TEST_F(SortOrderTest, SortingAgainEqualsExchangePassesAndKeepsTheNodes) {
  std::mt19937 rng(99);
  for (int order = 0; order <= 5; ++order) {
    for (int round = 0; round < 300; ++round) {
      int count = static_cast<int>(rng() % 14);
      FileList list;
      std::vector<Item> expected;
      std::vector<FileNode*> nodesBefore;
      FileNode* last = nullptr;
      for (int i = 0; i < count; ++i) {
        FileNode* n = randomNode(rng);
        owned_.pop_back();  // the list owns it now
        linkAfter(list, last, n);
        last = n;
        // Takes the state before sorting; the reference works on these copies and never touches
        // the list.
        expected.push_back(Item{n->entry, n->marks});
        nodesBefore.push_back(n);
      }
      referenceResort(expected, order);
      resort(list, order);
      std::vector<FileNode*> nodesAfter;
      size_t i = 0;
      for (FileNode* n = list.first; n; n = n->next, ++i) {
        nodesAfter.push_back(n);
        // Stops before reading past the expected items, should the list have grown too long.
        ASSERT_LT(i, expected.size());
        EXPECT_EQ(n->entry, expected[i].entry) << "order " << order << " round " << round << " at " << i;
        EXPECT_EQ(n->marks, expected[i].marks);
      }
      // Code that holds a node pointer keeps its place in the list, but after sorting it may find
      // a different entry there.
      EXPECT_EQ(nodesAfter, nodesBefore);  // contents moved, links stayed
    }
  }
}

TEST_F(SortOrderTest, ExamplesOfTheOrders) {
  // Every node made here is entered in owned_, so each block has to call giveTo once its list is
  // built.
  auto make = [this](const char* name, int64_t size, bool dir = false) {
    FileNode* n = newNode();
    n->entry->name = newName(name, std::strlen(name));
    n->entry->size = size;
    n->entry->attributes = dir ? ATTR_DIRECTORY : 0;
    owned_.push_back(n);
    return n;
  };
  auto names = [](const FileList& list) {
    std::string out;
    for (FileNode* n = list.first; n; n = n->next) out += std::string(n->entry->name) + " ";
    return out;
  };
  {
    FileList list;
    std::vector<FileNode*> nodes = {make("t", 10), make("b", 300), make("a", 300)};
    addSorted(list, nodes, SORT_SIZE);
    giveTo(list);
    // Two files share size 300 and go by name, before the 10 of "t".
    EXPECT_EQ(names(list), "a b t ");
  }
  {
    FileList list;
    std::vector<FileNode*> nodes = {make("x.c", 0), make("y", 0), make("z.a", 0)};
    addSorted(list, nodes, SORT_EXTENSION);
    giveTo(list);
    EXPECT_EQ(names(list), "z.a x.c y ");
  }
  {
    FileList list;
    std::vector<FileNode*> nodes = {make("q", 0), make("sub", 0, true), make("c", 0), make("..", 0, true),
                                    make("a", 0)};
    addSorted(list, nodes, SORT_UNSORTED);
    giveTo(list);
    // Even unsorted, ".." and the directory move ahead; only the files q, c, a keep the order of
    // arrival.
    EXPECT_EQ(names(list), ".. sub q c a ");
  }
  // ".." before names that begin with a blank or "-", in every order.
  for (int order : {SORT_NAME, SORT_SIZE, SORT_DATE, SORT_EXTENSION, SORT_UNSORTED, SORT_MODE}) {
    // Blank and "-" come before "." in character order, so comparing names alone would put these
    // directories ahead of "..". Size 9 would likewise bring "-opt" to the front when sorting
    // again by size.
    FileList list;
    std::vector<FileNode*> nodes = {make(" sp", 0, true), make("-opt", 9, true), make("..", 0, true),
                                    make(" f", 0)};
    addSorted(list, nodes, order);
    giveTo(list);
    EXPECT_EQ(list.first->entry->name, std::string("..")) << order;
    // Placing and sorting again follow different rules, so the leading place is checked after
    // each.
    resort(list, order);
    EXPECT_EQ(list.first->entry->name, std::string("..")) << order;
  }
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// The workers' sort with its scratch area, at lengths around its runs.
TEST(ParallelSortTest, ThePartSortIsStableAtEveryLength) {
  std::mt19937 rng(11);
  // Compares the key only. The second member is the original position, and the final comparison
  // includes it, so a swap among equal keys fails the test.
  auto byKey = [](const std::pair<int, size_t>& a, const std::pair<int, size_t>& b) {
    return a.first < b.first;
  };
  for (size_t n : {0, 1, 2, 23, 24, 25, 47, 48, 49, 97, 5000}) {
    std::vector<std::pair<int, size_t>> items, scratch(n);
    // With just seven keys, the longer lengths are full of ties.
    for (size_t i = 0; i < n; ++i) items.emplace_back(static_cast<int>(rng() % 7), i);
    auto expected = items;
    std::stable_sort(expected.begin(), expected.end(), byKey);
    detail::stableSortWithBuffer(items.data(), scratch.data(), n, byKey);
    ASSERT_EQ(items, expected) << n << " items";
  }
}

TEST(ParallelSortTest, GivesTheOrderOfOneStableSort) {
  std::mt19937 rng(7);
  // Lengths on both sides of the minimum are tried. The braces of size_t{10} matter, as all values
  // in the list must have one type.
  for (size_t n : {size_t{10}, PARALLEL_SORT_MINIMUM - 1, PARALLEL_SORT_MINIMUM + 12345, size_t{300000}}) {
    std::vector<std::pair<int, size_t>> items;
    for (size_t i = 0; i < n; ++i) items.emplace_back(static_cast<int>(rng() % 50), i);
    auto byKey = [](const std::pair<int, size_t>& a, const std::pair<int, size_t>& b) {
      return a.first < b.first;
    };
    auto expected = items;
    std::stable_sort(expected.begin(), expected.end(), byKey);
    // The thread counts are fixed so that the test does not depend on the machine, and each must
    // give the very same sequence, ties included.
    for (unsigned threads : {2u, 3u, 8u}) {
      // Sorting happens in place, so every thread count starts from a new copy.
      auto got = items;
      parallelStableSort(got, byKey, threads);
      ASSERT_EQ(got, expected) << n << " items, " << threads << " threads";
    }
  }
}

}  // namespace
}  // namespace kx
