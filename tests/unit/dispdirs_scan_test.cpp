// Scanning directories into the tree: levels, limits, what is skipped and
// what is never followed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "disp/dispdirs.h"
#include "fileops/w_rdsub.h"
#include "platform/fs.h"
#include "platform/testing/fault_injecting_fs.h"
#include "test_support/deep_tree.h"
#include "test_support/mounting_fs.h"
#include "test_support/recording_dialogs.h"
#include "test_support/scoped_mount.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

// A chain of `depth` directories all called name, made and removed through
// descriptors because the paths do not fit PATH_MAX.
bool makeDeepChainHere(const std::string& top, const std::string& name, int depth) {
  int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
  for (int i = 0; i < depth && fd >= 0; ++i) {
    if (::mkdirat(fd, name.c_str(), 0755) != 0) break;
    // The child is opened before its parent is closed, so two descriptors are enough for a chain
    // of any depth. If the open fails, fd turns negative, which ends the loop and makes the result
    // false.
    int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = child;
  }
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Removes one directory per round, the deepest, walking down from the top each time: a chain of
// 500 takes 500 rounds. It ends with true once the name can no longer be opened below top, and
// with false when a removal fails.
bool removeDeepChain(const std::string& top, const std::string& name) {
  for (;;) {
    int parent = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
    int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
      ::close(parent);
      return true;
    }
    // Walk down to the deepest one and remove it.
    for (;;) {
      // When no child opens, fd is the deepest directory and parent the one holding it. Both are
      // needed, as a directory is removed by its name within its parent.
      int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
      if (child < 0) break;
      ::close(parent);
      parent = fd;
      fd = child;
    }
    ::close(fd);
    // AT_REMOVEDIR makes this an rmdir, which succeeds only on an empty directory; hence the work
    // from the bottom up.
    int rc = ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
    ::close(parent);
    if (rc != 0) return false;
  }
}

// Treats a temporary directory as a drive: scan() fills the tree from it and paths() gives the
// result in a form that can be compared.
class TreeScan : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scan state is not part of the tree and outlives a test. Without the reset, the abort
    // flag set by AbortKeepsWhatWasFound would still be set for the next test in the same process.
    scanState() = ScanState{};
    tree.rootPath = drive.root();
    setNodeName(*tree.root(), drive.root());
  }
  // Scans the whole drive with the given recursion settings.
  void scan(bool recursive, int depthLimit = 0) {
    ScanState& st = scanState();
    st.recursive = recursive;
    st.depthLimit = depthLimit;
    // Set anew for each scan, because a test may clear the tree in between and the old pointer
    // would then refer to a node that is gone.
    st.lastNode = tree.root();
    std::unique_ptr<ProgressWindow> counter = dialogs.openNotice("");
    // A failed ASSERT leaves only this helper, not the test that called it; the test then goes on
    // with a tree whose parents were not computed.
    ASSERT_EQ(scanDirectory(tree, drive.root(), 0, dialogs, counter.get()), 0);
    computeParentsAndPrefixes(tree);
  }
  // Leaves out the root and cuts the drive's own path off, so a directory reads "/a/b". Sorting is
  // needed because the file system returns names in no fixed order.
  std::vector<std::string> paths() {
    std::vector<std::string> v;
    for (TreeNode* n = tree.root()->next; n; n = n->next)
      v.push_back(fullPathOf(tree, n).substr(drive.root().size()));
    std::sort(v.begin(), v.end());
    return v;
  }
  TempDir drive;
  Tree tree;
  RecordingDialogs dialogs;
};

TEST_F(TreeScan, DriveWithoutSubdirectoriesIsTheRootAlone) {
  drive.writeFile("file", "x");
  scan(true);
  EXPECT_EQ(tree.root()->next, nullptr);
}

TEST_F(TreeScan, RecursionAndDepthLimit) {
  drive.makeDir("a/b/c/d");
  drive.makeDir("e");
  struct Case {
    bool recursive;
    int depthLimit;
    std::vector<std::string> expected;
  };
  // A limit of 0 means no limit. Limit 1 lists the same as a scan without recursion, and limit 2
  // adds /a/b but not /a/b/c.
  const std::vector<Case> cases = {
      {false, 0, {"/a", "/e"}},
      {true, 1, {"/a", "/e"}},
      {true, 2, {"/a", "/a/b", "/e"}},
      {true, 0, {"/a", "/a/b", "/a/b/c", "/a/b/c/d", "/e"}},
  };
  for (const Case& c : cases) {
    tree.clear();
    scan(c.recursive, c.depthLimit);
    EXPECT_EQ(paths(), c.expected) << "recursive " << c.recursive << " limit " << c.depthLimit;
  }
}

TEST_F(TreeScan, ListIsDepthFirstWithLevels) {
  drive.makeDir("a/b");
  drive.makeDir("c/d");
  scan(true);
  for (TreeNode* n = tree.root()->next; n; n = n->next) {
    EXPECT_EQ(n->level, n->parent->level + 1);
    std::string parentPath = fullPathOf(tree, n->parent);
    EXPECT_EQ(fullPathOf(tree, n), parentPath + "/" + n->name);
  }
  // Every child directly follows its parent or a sibling's subtree.
  std::vector<std::string> order;
  for (TreeNode* n = tree.root()->next; n; n = n->next) order.push_back(n->name);
  // Only neighbours are compared, since a and c may be read in either order: "a b c d" and "c d a
  // b" both pass.
  auto at = [&](const char* s) { return std::find(order.begin(), order.end(), s) - order.begin(); };
  EXPECT_EQ(at("b"), at("a") + 1);
  EXPECT_EQ(at("d"), at("c") + 1);
}

TEST_F(TreeScan, SkipsDotNamesFilesAndLinks) {
  TempDir outside;
  outside.makeDir("secret/inner");
  drive.makeDir(".cfg/sub");
  drive.makeDir("visible");
  drive.writeFile("visible/file", "x");
  ASSERT_EQ(::symlink(outside.path("secret").c_str(), drive.path("link").c_str()), 0);
  ASSERT_EQ(::symlink(outside.path("secret").c_str(), drive.path("visible/link").c_str()), 0);
  scan(true);
  EXPECT_EQ(paths(), (std::vector<std::string>{"/visible"}));
}

// Refuses to open directories of one name, as a directory without
// permission would (the tests may run as root, who is never refused).
class RefusingFileSystem : public FaultInjectingFileSystem {
 public:
  RefusingFileSystem(std::string name)
      : FaultInjectingFileSystem(posixFileSystem()), name_(std::move(name)) {}
  int openAt(int dirFd, const std::string& path, int flags, uint32_t mode) override {
    // Compares the path exactly as passed, so it matches an open by bare name relative to dirFd,
    // not one by full path. Errors are returned as negative errno values.
    if (path == name_) return -EACCES;
    return FaultInjectingFileSystem::openAt(dirFd, path, flags, mode);
  }

 private:
  std::string name_;
};

TEST_F(TreeScan, UnreadableDirectoryIsReportedAndTheRestGoesOn) {
  drive.makeDir("closed/inner");
  drive.makeDir("open/inner");
  RefusingFileSystem refusing("closed");
  setFileSystem(&refusing);
  scan(true);
  // The replacement is a local object, so the default must be back before the test returns and
  // destroys it.
  setFileSystem(nullptr);
  std::vector<std::string> messages = dialogs.texts("message: ");
  // The refused directory itself stays in the list, as its parent could be read; only its content
  // is absent.
  EXPECT_EQ(paths(), (std::vector<std::string>{"/closed", "/open", "/open/inner"}));
  EXPECT_EQ(messages, (std::vector<std::string>{"Cant change to " + drive.path("closed")}));
  // The level must be right again after the refusal: open/inner is at 2, and closed and open are
  // both at 1.
  for (TreeNode* n = tree.root()->next; n; n = n->next) EXPECT_EQ(n->level, n->name == "inner" ? 2 : 1);
}

TEST_F(TreeScan, DoesNotCrossIntoAnotherFileSystem) {
  drive.makeDir("mnt/inside");
  drive.makeDir("here/inside");
  MountingFileSystem mounting("mnt");
  setFileSystem(&mounting);
  scan(true);
  setFileSystem(nullptr);
  // The mount point is listed as a directory, but nothing below it is.
  EXPECT_EQ(paths(), (std::vector<std::string>{"/here", "/here/inside", "/mnt"}));
}

// A real bind mount (root only): the same file system shown again below the
// drive is another mount, listed but not read.
TEST_F(TreeScan, BindMountOfTheSameFileSystemIsNotEntered) {
  TempDir elsewhere;
  elsewhere.makeDir("sub/deeper");
  drive.makeDir("bound");
  drive.makeDir("here/inside");
  ScopedMount bound = ScopedMount::bind(elsewhere.root(), drive.path("bound"));
  if (!bound.available()) GTEST_SKIP() << "mounting needs root";
  scan(true);
  EXPECT_EQ(paths(), (std::vector<std::string>{"/bound", "/here", "/here/inside"}));
}

// 3000 levels with the descriptor limit far below that.
TEST_F(TreeScan, DeepTreeUnderALowDescriptorLimit) {
  ASSERT_TRUE(makeDeepChain(drive.root(), "d", 3000));
  {
    // The low limit covers the scan alone; building the chain before it and deleting it afterwards
    // run under the normal one. With 40 descriptors the scan cannot keep one open for each of the
    // 3000 levels.
    ScopedDescriptorLimit limit(40);
    ASSERT_TRUE(limit.active());
    scan(true);
  }
  int depth = 0;
  // The tree is a single chain, so the levels must run 1, 2, 3 and so on without a gap or a
  // repeat.
  for (TreeNode* n = tree.root()->next; n; n = n->next) ASSERT_EQ(n->level, ++depth);
  EXPECT_EQ(depth, 3000);
  // Back at 0, each step down has been matched by a step up.
  EXPECT_EQ(scanState().currentLevel, 0);
  std::vector<std::string> messages = dialogs.texts("message: ");
  EXPECT_TRUE(messages.empty()) << messages.front();
  RecordingDialogs quiet;
  EXPECT_EQ(deleteTree(drive.path("d"), false, quiet, DialogPolicy{}), 1);
}

TEST_F(TreeScan, AbortKeepsWhatWasFound) {
  drive.makeDir("a/b");
  drive.makeDir("c");
  drive.makeDir("d");
  // Esc at the third entry, and the stop confirmed.
  dialogs.escapeAtCall = {3};
  dialogs.noAnswer = Answer::Yes;
  scan(true);
  EXPECT_TRUE(scanState().abort);
  EXPECT_FALSE(paths().empty());
  // The drive holds four directories, so a stopped scan must have found between one and three.
  EXPECT_LT(paths().size(), 4u);
}

TEST_F(TreeScan, ProgressCountsDirectories) {
  drive.makeDir("a/b");
  drive.makeDir("c");
  scan(true);
  std::vector<int> counts;
  for (const std::string& line : dialogs.texts("line 1:  Lese Verzeichnis   "))
    counts.push_back(std::stoi(line));
  // The directories a, a/b and c raise the count by one each; the root is not counted.
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 3}));
}

TEST_F(TreeScan, TreeDeeperThanPathMax) {
  // 500 levels of 12-character names: the paths are far beyond PATH_MAX.
  const std::string name = "level_of_500";
  ASSERT_TRUE(makeDeepChainHere(drive.root(), name, 500));
  scan(true);
  int depth = 0;
  TreeNode* deepest = tree.root();
  for (TreeNode* n = tree.root()->next; n; n = n->next) {
    EXPECT_EQ(n->level, ++depth);
    deepest = n;
  }
  EXPECT_EQ(depth, 500);
  std::string path = fullPathOf(tree, deepest);
  // Each level adds 13 characters with its slash, so 500 levels add 6500, well over the 4096 of
  // PATH_MAX.
  EXPECT_GT(path.size(), 4096u);
  EXPECT_EQ(findNode(tree, path), deepest);
  // The kernel refuses a path of this length in a single open, so this succeeds only if the path
  // is taken in shorter pieces.
  int fd = openDirectoryPath(drive.root(), path);
  EXPECT_GE(fd, 0);
  if (fd >= 0) ::close(fd);
  EXPECT_TRUE(removeDeepChain(drive.root(), name));
}

}  // namespace
}  // namespace kx
