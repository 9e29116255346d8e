// Leaving the tree window gives the panel screen back whole: the key bar in
// the bottom rows, not the tree's hint lines.
#include <gtest/gtest.h>

#include <string>

#include "harness/terminal.h"
#include "kx2_terminal.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

class TreeReturnInKx2 : public ::testing::Test {
 protected:
  void SetUp() override { work_.makeDir("alpha/beta"); }
  test::TerminalOptions options() { return test::kx2Options(home_, work_); }
  TempDir home_;
  TempDir work_;
};

TEST_F(TreeReturnInKx2, KeyBarComesBackAfterTheTreeWindow) {
  struct Case {
    const char* what;
    const char* keys;  // sent after the tree is shown
    std::string titleAfter;
  } cases[] = {
      {"Esc", "\x1b", work_.root() + "/*.*"},
      {"Enter on a found directory", "alp\r", work_.path("alpha") + "/*.*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::Terminal term(options());
    ASSERT_TRUE(term.start({KX_BIN_DIR "/kx2"}));
    ASSERT_TRUE(term.waitForText(work_.root() + "/*.*"));
    const int last = term.rows() - 1;
    ASSERT_TRUE(term.waitForRowText(last, "Att Cop Del"));
    // The first screen may still be arriving: take the bars when it is whole.
    ASSERT_TRUE(term.waitSettled());
    const std::string keyBar = term.rowText(last);
    const std::string hintsBar = term.rowText(last - 1);
    term.send("t");
    ASSERT_TRUE(term.waitForText("F2=Anlegen F3=Lesen F4=Weiter"));
    ASSERT_TRUE(term.waitForText("─alpha"));
    term.send(c.keys);
    ASSERT_TRUE(term.waitForText(c.titleAfter));
    ASSERT_TRUE(term.waitSettled());
    EXPECT_EQ(term.rowText(last), keyBar);
    EXPECT_EQ(term.rowText(last - 1), hintsBar);
  }
}

}  // namespace
}  // namespace kx
