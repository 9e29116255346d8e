// Deleting a directory tree deeper than the usual soft limit of open
// descriptors: the walk keeps one descriptor per level, so kx2 must not be
// bound by a soft limit its hard limit would lift.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>

#include "harness/terminal.h"
#include "kx2_terminal.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

constexpr int kDepth = 600;
constexpr rlim_t kLowSoftLimit = 256;

class DeepTreeInKx2 : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string level = "top";
    for (int i = 0; i < kDepth; ++i) level += "/d";
    work_.writeFile(level + "/last.txt", "x");
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved_), 0);
  }
  void TearDown() override { setrlimit(RLIMIT_NOFILE, &saved_); }
  test::TerminalOptions options() { return test::kx2Options(home_, work_); }
  TempDir home_;
  TempDir work_;
  rlimit saved_{};
};

TEST_F(DeepTreeInKx2, DeleteRemovesATreeDeeperThanTheInheritedSoftLimit) {
  if (saved_.rlim_max != RLIM_INFINITY && saved_.rlim_max < rlim_t(kDepth) + 100)
    GTEST_SKIP() << "hard descriptor limit below the tree's depth";
  // kx2 inherits the lowered soft limit from this process.
  rlimit lowered = saved_;
  lowered.rlim_cur = kLowSoftLimit;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  test::Terminal term(options());
  bool started = term.start({KX_BIN_DIR "/kx2"});
  setrlimit(RLIMIT_NOFILE, &saved_);
  ASSERT_TRUE(started);
  ASSERT_TRUE(term.waitForText(work_.root() + "/*.*"));
  ASSERT_TRUE(term.waitForText("top"));
  term.sendKey(VTERM_KEY_DOWN);
  term.send("d");
  ASSERT_TRUE(term.waitForText("Wollen Sie alle Verzeichnisse unter ' top ' löschen ?"));
  term.send("J");
  ASSERT_TRUE(term.waitForText("WERDEN GELöSCHT !"));
  term.send("J");
  ASSERT_TRUE(term.waitForText("1 Dateien und " + std::to_string(kDepth + 1) + " Verzeichnisse gelöscht !"));
  EXPECT_FALSE(work_.exists("top"));
}

}  // namespace
}  // namespace kx
