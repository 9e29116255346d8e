/*
 * Checks the command history as a plain list and as the window that selectFromHistory opens over
 * it. The list tests add commands and compare what is kept. The window tests queue their keys
 * before the call, because it reads them from the console and returns once they have led to a
 * command or to leaving without one. The returned command and the changed list are then compared.
 */
#include "commands/w_cmd.h"

#include <gtest/gtest.h>

#include "test_support/tui_screen_fixture.h"

namespace kx {
namespace {

TEST(CommandHistoryTest, KeepsTheLastTwenty) {
  CommandHistory h;
  for (int i = 1; i <= 21; ++i) h.add("cmd " + std::to_string(i));
  ASSERT_EQ(h.entries().size(), 20u);
  EXPECT_EQ(h.entries().front(), "cmd 2");
  EXPECT_EQ(h.entries().back(), "cmd 21");
  // The first command filled the empty entry the history starts with.
  CommandHistory first;
  first.add("only");
  EXPECT_EQ(first.entries(), std::deque<std::string>{"only"});
  EXPECT_EQ(first.count(), 1);
}

class HistoryWindowTest : public TuiScreenTest {
 protected:
  void type(const std::string& text) {
    // Going through unsigned char keeps a byte above 0x7F from becoming a negative key code.
    for (char c : text) con->pushKey(static_cast<KeyCode>(static_cast<unsigned char>(c)));
  }
  CommandHistory h;
};

TEST_F(HistoryWindowTest, EmptyHistoryOffersNothing) {
  EXPECT_FALSE(selectFromHistory(h).has_value());
  EXPECT_EQ(con->pendingInput(), 0u);
}

TEST_F(HistoryWindowTest, OlderCommandChangedAtThePromptRunsAndStays) {
  h.add("ls -l");
  h.add("make test");
  con->pushKey(UP);
  con->pushKey(KEY_ENTER);
  con->pushKey(END);  // a cursor key first keeps the text instead of replacing it
  type(" | head");
  con->pushKey(KEY_ENTER);
  std::optional<std::string> taken = selectFromHistory(h);
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(*taken, "ls -l | head");
  EXPECT_EQ(h.entries()[0], "ls -l | head");
}

TEST_F(HistoryWindowTest, DownOnTheNewestGivesAnEmptyPromptAndDelEmpties) {
  h.add("ls");
  con->pushKey(DOWN);
  type("pwd");
  con->pushKey(KEY_ENTER);
  std::optional<std::string> taken = selectFromHistory(h);
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(*taken, "pwd");
  EXPECT_EQ(h.entries(), (std::deque<std::string>{"ls", "pwd"}));

  // One DEL clears both entries, not just one.
  con->pushKey(DEL);
  con->pushKey(KEY_ESC);
  EXPECT_FALSE(selectFromHistory(h).has_value());
  EXPECT_TRUE(h.entries().empty());
}

}  // namespace
}  // namespace kx
