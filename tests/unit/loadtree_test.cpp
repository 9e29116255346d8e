// Tree files: the record format, its validity rules, and loading a drive's
// tree from the file or from a scan.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/w_setup.h"
#include "disp/loadtree.h"
#include "test_support/recording_dialogs.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

// Puts tree file bytes together by hand and compares them with what the encoder and decoder make
// of trees, then runs the loader on temporary directories. Flattening a tree to "level:name"
// strings lets whole trees be compared in order. The tests share process-wide state: the tree file
// directory, scanState() and gSetupPath. The fixture sets the first two before each of its tests;
// the test that changes gSetupPath puts it back itself. Where it matters whether the file or the
// disk was read, the file holds a directory "fromfile" that the disk lacks.
std::string record(uint16_t nameSize, uint16_t level, const std::string& name) {
  std::string r;
  r.push_back(static_cast<char>(nameSize & 0xFF));
  r.push_back(static_cast<char>(nameSize >> 8));
  r.push_back(static_cast<char>(level & 0xFF));
  r.push_back(static_cast<char>(level >> 8));
  r += name;
  return r;
}

// The stored size counts the closing NUL: rec(1, "a") gives 02 00 01 00, then 'a' and 00. Tests
// that need a size or an ending that breaks the format call record directly.
std::string rec(uint16_t level, const std::string& name) {
  return record(static_cast<uint16_t>(name.size() + 1), level, name + std::string(1, '\0'));
}

// Follows the next links only, so equal results say nothing about the parent links.
std::vector<std::string> namesOf(const Tree& tree) {
  std::vector<std::string> v;
  for (TreeNode* n = tree.root(); n; n = n->next) v.push_back(std::to_string(n->level) + ":" + n->name);
  return v;
}

TEST(TreeFile, EncodesRecordsExactly) {
  Tree tree;
  TreeNode* a = tree.insertAfter(tree.root(), "a", 1);
  tree.insertAfter(a, "bc", 2);
  // The explicit lengths keep the embedded NULs, at which a plain C string would end. The literals
  // are split before "a" and "bc" because \x takes in every hex digit that follows: "\x00a" would
  // be one character.
  std::string expected = std::string("\x02\x00\x00\x00/\x00", 6) +
                         std::string(
                             "\x02\x00\x01\x00"
                             "a\x00",
                             6) +
                         std::string(
                             "\x03\x00\x02\x00"
                             "bc\x00",
                             7);
  EXPECT_EQ(encodeTreeFile(tree), expected);
}

TEST(TreeFile, RoundTripThroughTheDisk) {
  TempDir dir;
  setTreeFileDirectory(dir.root());
  Tree tree;
  tree.drive = 'D';
  tree.rootPath = "/data";
  // A new tree's root is named "/". The root record has to carry the drive's root path, or the
  // file counts as that of another drive.
  setNodeName(*tree.root(), "/data");
  TreeNode* last = tree.root();
  // The name of 255 letters has the size 256 with its NUL, so the high byte of the size field is
  // in use. The row after it climbs from level 3 to 1, which is valid; only going down is limited
  // to one level at a time.
  const std::vector<std::pair<std::string, uint16_t>> rows = {
      {"src", 1}, {"tui", 2}, {"disp", 2}, {std::string(255, 'x'), 3}, {"Grüße", 1}};
  for (auto& [name, level] : rows) last = tree.insertAfter(last, name, level);
  ASSERT_EQ(writeTreeFile(tree, activeDialogs()), 0);
  EXPECT_TRUE(dir.exists("KX_D.TRE"));

  Tree back;
  back.drive = 'D';
  back.rootPath = "/data";
  ASSERT_TRUE(readTreeFile(back));
  EXPECT_EQ(namesOf(back), namesOf(tree));
  // The file holds levels, not parents, so the reader has to work them out: "tui" at level 2
  // belongs to "src", the level 1 node before it.
  EXPECT_EQ(back.root()->next->next->parent, back.root()->next);
}

TEST(TreeFile, RejectsInvalidFiles) {
  const std::string good = rec(0, "/") + rec(1, "a") + rec(2, "b");
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The row with size 258 really has 257 letters and a NUL behind its header, so only the size
  // limit can reject it. Likewise "ab" has the two bytes its header promises and fails for the
  // missing NUL alone.
  const std::vector<Case> cases = {
      {"empty file", ""},
      {"last record cut short", good.substr(0, good.size() - 1)},
      {"last header cut short", good + std::string("\x02\x00", 2)},
      {"name size 258", rec(0, "/") + record(258, 1, std::string(257, 'n') + std::string(1, '\0'))},
      {"root of another drive", rec(0, "/mnt") + rec(1, "a")},
      {"first record not level 0", rec(1, "/") + rec(1, "a")},
      {"level jumps two deeper", rec(0, "/") + rec(2, "a")},
      {"name without its NUL", rec(0, "/") + record(2, 1, "ab")},
      {"name with a slash", rec(0, "/") + rec(1, "a/b")},
      {"name \"..\" (the root's parent)", rec(0, "/") + rec(1, "..")},
      {"name \".\" below a node", rec(0, "/") + rec(1, "a") + rec(2, ".")},
  };
  for (const Case& c : cases) {
    Tree tree;
    // The address is kept, not just the name: after a rejected file the very same node must still
    // hang below the root, so the decoder may replace the tree only once the whole file has
    // passed.
    TreeNode* keep = tree.insertAfter(tree.root(), "keep", 1);
    EXPECT_FALSE(decodeTreeFile(c.bytes, tree)) << c.what;
    EXPECT_EQ(tree.root()->next, keep) << c.what << ": the tree must stay as it was";
  }
  Tree ok;
  EXPECT_TRUE(decodeTreeFile(good, ok));
  EXPECT_EQ(namesOf(ok), (std::vector<std::string>{"0:/", "1:a", "2:b"}));
  // 257 is the largest size allowed.
  Tree longest;
  // 256 letters and the NUL make 257.
  EXPECT_TRUE(decodeTreeFile(rec(0, "/") + rec(1, std::string(256, 'n')), longest));
}

// A file of 30,000 nested levels: it decodes, and the deepest node is drawn
// with a prefix of two cells per level.
TEST(TreeFile, DeepNestingDecodesAndDrawsItsDeepestRow) {
  std::string bytes = rec(0, "/");
  for (int level = 1; level <= 30000; ++level) bytes += rec(static_cast<uint16_t>(level), "d");
  Tree tree;
  ASSERT_TRUE(decodeTreeFile(bytes, tree));
  computeParentsAndPrefixes(tree);
  const TreeNode* deepest = tree.last();
  ASSERT_EQ(deepest->level, 30000);
  // Each node is an only child, so its prefix is blanks and a closing corner, two blanks per
  // level: 2 for level 1, 60000 for level 30000.
  EXPECT_EQ(prefixOf(tree, deepest), std::string(60000, ' ') + "└─");
  EXPECT_EQ(prefixOf(tree, tree.root()->next), "  └─");
  EXPECT_EQ(encodeTreeFile(tree), bytes);
}

class LoadTree : public ::testing::Test {
 protected:
  void SetUp() override {
    setTreeFileDirectory(treeDir.root());
    tree.drive = 'D';
    tree.rootPath = drive.root();
    // The scan state outlives a test. A depth limit or a recursive setting left by an earlier one
    // would change how deep the next scan goes.
    scanState() = ScanState{};
    drive.makeDir("one/two/three");
    drive.makeDir("alpha");
    // A plain file, which must not turn up as a node of the tree.
    drive.writeFile("alpha/file.txt", "x");
  }
  TempDir treeDir;
  TempDir drive;
  Tree tree;
};

TEST_F(LoadTree, FirstScanReadsOneLevelAndWritesTheFile) {
  ASSERT_EQ(loadTree(LOAD_TREE_USE_FILE, tree, 1, activeDialogs()), 0);
  std::vector<std::string> names = namesOf(tree);
  // The order of directory entries is up to the file system, so the names are sorted; the root
  // stays in front. The file is compared with the tree itself, which keeps the scan's order.
  std::sort(names.begin() + 1, names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"0:" + drive.root(), "1:alpha", "1:one"}));
  std::string written = treeDir.readFile("KX_D.TRE");
  EXPECT_EQ(written, encodeTreeFile(tree));
}

TEST_F(LoadTree, UsesAValidFileAndScansWhenItIsBroken) {
  // A file that names a directory the disk does not have shows that the
  // file, not the disk, was read.
  Tree fake;
  fake.rootPath = drive.root();
  setNodeName(*fake.root(), drive.root());
  fake.insertAfter(fake.root(), "fromfile", 1);
  treeDir.writeFile("KX_D.TRE", encodeTreeFile(fake));
  loadTree(LOAD_TREE_USE_FILE, tree, 1, activeDialogs());
  EXPECT_EQ(namesOf(tree), (std::vector<std::string>{"0:" + drive.root(), "1:fromfile"}));

  std::string cut = encodeTreeFile(fake);
  // Cuts off the NUL and the last letter of "fromfile", so the last record is shorter than its
  // header says.
  treeDir.writeFile("KX_D.TRE", cut.substr(0, cut.size() - 2));
  loadTree(LOAD_TREE_USE_FILE, tree, 1, activeDialogs());
  EXPECT_EQ(tree.root()->next->level, 1);
  EXPECT_NE(tree.root()->next->name, "fromfile");
  EXPECT_EQ(treeDir.readFile("KX_D.TRE"), encodeTreeFile(tree)) << "rewritten after the scan";

  loadTree(LOAD_TREE_USE_FILE, tree, 1, activeDialogs());  // mode 1 scans even with a valid file
  treeDir.writeFile("KX_D.TRE", encodeTreeFile(fake));
  loadTree(LOAD_TREE_SCAN, tree, 1, activeDialogs());
  EXPECT_NE(tree.root()->next->name, "fromfile");
}

TEST_F(LoadTree, DisketteDrivesAreScannedAgainAfterAnotherDrive) {
  Tree fake;
  fake.rootPath = drive.root();
  setNodeName(*fake.root(), drive.root());
  fake.insertAfter(fake.root(), "fromfile", 1);
  treeDir.writeFile("KX_A.TRE", encodeTreeFile(fake));
  treeDir.writeFile("KX_D.TRE", encodeTreeFile(fake));
  auto usedFile = [](const Tree& t) { return t.root()->next && t.root()->next->name == "fromfile"; };
  struct Step {
    char drive;
    int layout;
    bool fromFile;
    const char* why;
  };
  // The steps build on each other, since the loader remembers the last drive between calls: the
  // same drive A: is scanned after D: but read from its file the next time.
  const std::vector<Step> steps = {
      {'D', 1, true, "a fixed drive uses its file"},
      {'A', 1, false, "A: after another drive is scanned"},
      {'A', 1, true, "A: again uses its file"},
      {'A', 0, false, "layout 0 always scans A:"},
  };
  for (const Step& s : steps) {
    // A scan overwrites the tree file with the real directories, so the marker has to be written
    // again before a step that expects to find it.
    if (s.fromFile) treeDir.writeFile(std::string("KX_") + s.drive + ".TRE", encodeTreeFile(fake));
    Tree t;
    t.drive = s.drive;
    t.rootPath = drive.root();
    loadTree(LOAD_TREE_USE_FILE, t, s.layout, activeDialogs());
    EXPECT_EQ(usedFile(t), s.fromFile) << s.why;
  }
}

TEST_F(LoadTree, TreeFilesLieBesideTheSetupFileUnlessSetElsewhere) {
  std::string savedSetup = gSetupPath;
  // An empty directory takes back the one from SetUp, so the path is derived from gSetupPath
  // again.
  setTreeFileDirectory("");
  gSetupPath = treeDir.path("kx2.SET");
  EXPECT_EQ(treeFilePath('E'), treeDir.path("KAVOREX.TRE/KX_E.TRE"));
  treeDir.makeDir("KAVOREX.TRE");
  loadTree(LOAD_TREE_SCAN, tree, 1, activeDialogs());
  EXPECT_TRUE(treeDir.exists("KAVOREX.TRE/KX_D.TRE"));
  // Without a setup file there is no tree file, and nothing lands in the
  // current directory.
  gSetupPath.clear();
  EXPECT_EQ(treeFilePath('D'), "");
  RecordingDialogs dialogs;
  loadTree(LOAD_TREE_SCAN, tree, 1, dialogs);
  std::vector<std::string> messages = dialogs.texts("message: ");
  // The tree file that cannot be written is reported once, and the scanned tree is there all the
  // same.
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_NE(tree.root()->next, nullptr);
  // SetUp does not reset this path. The test uses EXPECT throughout, as a failing ASSERT would
  // return before this line.
  gSetupPath = savedSetup;
}

TEST_F(LoadTree, FailedWriteIsReportedAndTheTreeStillServes) {
  setTreeFileDirectory(treeDir.path("missing/dir"));
  RecordingDialogs dialogs;
  loadTree(LOAD_TREE_SCAN, tree, 1, dialogs);
  std::vector<std::string> messages = dialogs.texts("message: ");
  // ASSERT, because the next line reads the first message.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Datei " + treeDir.path("missing/dir") + "/KX_D.TRE kann nicht geöffnet werden\n");
  EXPECT_NE(tree.root()->next, nullptr);
}

TEST_F(LoadTree, RescanBelowANodeReadsItsLevelsAndReplacesTheFile) {
  loadTree(LOAD_TREE_SCAN, tree, 1, activeDialogs());
  TreeNode* one = findNode(tree, drive.path("one"));
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(findNode(tree, drive.path("one/two")), nullptr);
  // The limit counts from the rescanned node: "two" is read, "three" below it is not. It holds for
  // one rescan and is back at 0 afterwards.
  scanState().depthLimit = 1;
  TreeNode* fresh = rescanSubtree(tree, one, 1, activeDialogs());
  EXPECT_EQ(scanState().depthLimit, 0);
  EXPECT_EQ(fullPathOf(tree, fresh), drive.path("one"));
  EXPECT_NE(findNode(tree, drive.path("one/two")), nullptr);
  EXPECT_EQ(findNode(tree, drive.path("one/two/three")), nullptr) << "depth limit 1";
  EXPECT_EQ(treeDir.readFile("KX_D.TRE"), encodeTreeFile(tree));

  // With recursive now on, a full scan reads every level.
  loadTree(LOAD_TREE_SCAN, tree, 1, activeDialogs());
  EXPECT_NE(findNode(tree, drive.path("one/two/three")), nullptr);
}

}  // namespace
}  // namespace kx
