// The key translation of emulation 1, row by row, and the pair table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/w_selalg_commander.h"
#include "shell/w_select_codes.h"

namespace kx {
namespace {

// Records what the translation asked of the program and answers the
// pop-ups from a script.
class FakeHost : public CommanderHost {
 public:
  std::vector<int> answers;  // consumed front to back by the pop-ups
  std::vector<std::string> calls;
  // In these three fields -1 means that the setter was not called. Zero would not do, since 0 is a
  // real sort order.
  int pendingState = -1;
  KeyCode pendingKey = -1;
  int sortOrder = -1;

  int askCurrentOrSelection() override { return next("pair"); }
  int askRenameOrMove() override { return next("renmov"); }
  void historyPrevious() override { calls.push_back("prev"); }
  void historyNext() override { calls.push_back("next"); }
  // The three setters only store their value and add nothing to calls, so an empty calls list does
  // not prove that they were left alone.
  void setSortOrder(int order) override { sortOrder = order; }
  void setPendingState(Refresh state) override { pendingState = int(state); }
  void setPendingKey(KeyCode key) override { pendingKey = key; }
  void toggleSetupLayout() override { calls.push_back("layout"); }
  void hidePanels() override { calls.push_back("hide"); }
  void showPanels() override { calls.push_back("show"); }
  void toggleHalfScreen() override { calls.push_back("half"); }

 private:
  // Records the pop-up before answering, so calls also counts the questions. With no answer left
  // it returns 27, the value the tests use for a cancelled pop-up, so an unscripted question acts
  // as a cancel.
  int next(const char* what) {
    calls.push_back(what);
    if (answers.empty()) return 27;
    int a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
};

// Takes the command line by value, so a change to it is lost here. A test that checks the line
// must call translateCommanderKey itself. The false says that the key was typed, not clicked with
// the mouse.
KeyCode translate(KeyCode key, FakeHost& host, CommanderState state = {}, std::string line = {}) {
  return translateCommanderKey({key, false}, line, state, host);
}

TEST(ShellCommander, PlainReplacements) {
  struct Row {
    KeyCode key;
    KeyCode expected;
  };
  // These results hold for the default state: empty command line, no selection, panels shown. Keys
  // without a replacement, such as 'x', HOME or CTRL_A, must come back unchanged.
  const Row rows[] = {
      {KEY_ESC, KEY_ESC},
      {F2, ALT_F7},
      {F3, 'v'},
      {F4, 'e'},
      {F7, SHIFT_F5},
      {F9, ALT_A},
      {F10, KEY_ESC},
      {UP, UP},
      {DOWN, DOWN},
      {CTRL_F1 + 1, '*'},
      {CTRL_F1 + 7, SHIFT_F3},
      {CTRL_F1 + 9, INS},
      {ALT_F1, ' '},
      {ALT_F1 + 1, 'l'},
      {ALT_F7, cmd::TREE_TEXT_SEARCH},
      {ALT_F1 + 7, ALT_F1 + 7},
      {ALT_F9, '.'},
      {ALT_F10, 't'},
      {CTRL_PGUP, KEY_BACKSPACE},
      {CTRL_R, F3},
      {GREY_STAR, '-'},
      {GREY_MINUS, 'u'},
      {GREY_PLUS, 's'},
      {'x', 'x'},
      {HOME, HOME},
      {CTRL_A, CTRL_A},
      {F1 + 20, F1 + 20},
      {KEY_BACKSPACE, KEY_BACKSPACE},
  };
  for (const Row& r : rows) {
    FakeHost host;
    EXPECT_EQ(translate(r.key, host), r.expected) << "key " << r.key;
    EXPECT_TRUE(host.calls.empty()) << "key " << r.key;
  }
}

TEST(ShellCommander, EnterDependsOnCommandLineAndEntry) {
  struct Row {
    const char* line;
    const char* name;
    bool directory;
    bool hidden;
    KeyCode expected;
  };
  // The checks have an order. Text on the command line wins even over a directory and hidden
  // panels; blanks alone do not count as text. Next, hidden panels give 0, then a directory gives
  // KEY_ENTER. Only then does the last extension decide, in either case of letters: "x.tar.Zip"
  // gives ALT_O, while "zip.txt" gives 'q'.
  const Row rows[] = {
      {"  ls -l ", "a.txt", false, false, cmd::RUN_COMMAND_LINE},
      {"make", "sub", true, true, cmd::RUN_COMMAND_LINE},
      {"   ", "a.txt", false, true, 0},
      {"", "sub", true, false, KEY_ENTER},
      {"", "README", false, false, 'q'},
      {"", "pack.ZIP", false, false, ALT_O},
      {"", "old.arj", false, false, ALT_O},
      {"", "x.tar.Zip", false, false, ALT_O},
      {"", "music.lha", false, false, KEY_ENTER},
      {"", "a.ZOO", false, false, KEY_ENTER},
      {"", "zip.txt", false, false, 'q'},
      {"", "notes.", false, false, 'q'},
  };
  for (const Row& r : rows) {
    FakeHost host;
    // The values go by position: name, directory, selection present, panels hidden, function key
    // set active.
    CommanderState s{r.name, r.directory, false, r.hidden, false};
    EXPECT_EQ(translate(KEY_ENTER, host, s, r.line), r.expected) << "'" << r.line << "' " << r.name;
  }
}

TEST(ShellCommander, CtrlEnterAppendsTheCursorNameWhilePanelsShow) {
  FakeHost host;
  std::string line = "cp";
  CommanderState shown{"a b.txt", false, false, false, false};
  // The line is changed in place: one blank and then the name as it stands, without quotes. The
  // result 0 leaves no key to carry out.
  EXPECT_EQ(translateCommanderKey({CTRL_ENTER, false}, line, shown, host), 0);
  EXPECT_EQ(line, "cp a b.txt");
  CommanderState hidden = shown;
  hidden.panelsHidden = true;
  EXPECT_EQ(translateCommanderKey({CTRL_ENTER, false}, line, hidden, host), 0);
  EXPECT_EQ(line, "cp a b.txt");
}

TEST(ShellCommander, SelectionPopUpChoosesBetweenPairs) {
  struct Row {
    KeyCode key;
    KeyCode current;
    KeyCode selection;
  };
  const Row rows[] = {{F5, 'c', ALT_C},
                      {F8, DEL, ALT_D},
                      {DEL, DEL, ALT_D},
                      {CTRL_F1 + 8, cmd::PRINT_CURRENT, cmd::PRINT_SELECTION}};
  for (const Row& r : rows) {
    {
      FakeHost host;
      EXPECT_EQ(translate(r.key, host), r.current) << r.key;
      EXPECT_TRUE(host.calls.empty()) << "no pop-up without a selection";
    }
    CommanderState selected{"f", false, true, false, false};
    struct Answer {
      int answer;
      KeyCode expected;
    };
    // For F5 with a selection, 'A' gives 'c', 'S' gives ALT_C and 27 gives 0, so a cancel runs
    // neither command.
    for (Answer a : {Answer{'A', r.current}, Answer{'S', r.selection}, Answer{27, 0}}) {
      FakeHost host;
      host.answers = {a.answer};
      EXPECT_EQ(translate(r.key, host, selected), a.expected) << r.key << " answer " << a.answer;
      EXPECT_EQ(host.calls, (std::vector<std::string>{"pair"}));
    }
  }
}

TEST(ShellCommander, F6RenamesOrMoves) {
  struct Row {
    std::vector<int> answers;
    KeyCode expected;
    size_t popUps;
  };
  // 'M' leads to a second question even without a selection, and there only 'S' gives ALT_M; 27
  // still gives 'm'. A cancel at the first question gives 0 and asks nothing more.
  const Row rows[] = {{{'R'}, 'r', 1},      {{'r'}, 'r', 1},     {{'M', 'S'}, ALT_M, 2},
                      {{'M', 'A'}, 'm', 2}, {{'M', 27}, 'm', 2}, {{27}, 0, 1}};
  for (const Row& r : rows) {
    FakeHost host;
    host.answers = r.answers;
    EXPECT_EQ(translate(F6, host), r.expected);
    EXPECT_EQ(host.calls.size(), r.popUps);
  }
}

TEST(ShellCommander, HistoryBrowsingWhilePanelsAreHidden) {
  CommanderState hidden{"", false, false, true, false};
  struct Row {
    KeyCode key;
    bool hidden;
    const char* call;
  };
  // UP and DOWN browse the history only while the panels are hidden; with panels shown they stay
  // cursor keys. CTRL_E and CTRL_X browse in both states.
  for (const Row& r : {Row{UP, true, "prev"}, Row{DOWN, true, "next"}, Row{CTRL_E, false, "prev"},
                       Row{CTRL_X, false, "next"}, Row{CTRL_E, true, "prev"}, Row{CTRL_X, true, "next"}}) {
    FakeHost host;
    CommanderState s = hidden;
    s.panelsHidden = r.hidden;
    EXPECT_EQ(translate(r.key, host, s), 0) << r.key;
    EXPECT_EQ(host.calls, (std::vector<std::string>{r.call})) << r.key;
  }
}

TEST(ShellCommander, InsTogglesTheSelectionOfFilesAndDirectories) {
  FakeHost host;
  // INS depends on the kind of entry. The INS that CTRL_F1 + 9 gives is a final result and does
  // not pass through this choice again.
  EXPECT_EQ(translate(INS, host, {"sub", true}), '!');
  EXPECT_EQ(translate(INS, host, {"f.c", false}), KEY_ENTER);
}

TEST(ShellCommander, LayoutToggleAndSortKeys) {
  FakeHost host;
  EXPECT_EQ(translate(CTRL_F1, host), cmd::APPLY_LAYOUT);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"layout"}));
  struct Row {
    KeyCode key;
    int order;
  };
  // The order numbers do not follow the keys: CTRL_F1 + 3 sets 3, but CTRL_F1 + 5 sets 1. The key
  // itself gives 0, and the work is left to the host through the order and the pending state.
  for (Row r : {Row{CTRL_F1 + 2, 0}, Row{CTRL_F1 + 3, 3}, Row{CTRL_F1 + 4, 2}, Row{CTRL_F1 + 5, 1},
                Row{CTRL_F1 + 6, 5}}) {
    FakeHost sorter;
    EXPECT_EQ(translate(r.key, sorter), 0);
    EXPECT_EQ(sorter.sortOrder, r.order) << r.key;
    EXPECT_EQ(sorter.pendingState, 5);
  }
}

TEST(ShellCommander, CtrlOHidesAndRestoresCtrlQHalvesTheScreen) {
  CommanderState shown{}, hidden{};
  hidden.panelsHidden = true;
  {
    FakeHost host;
    EXPECT_EQ(translate(CTRL_O, host, shown), 0);
    // Showing the panels again also returns F3, the same code that CTRL_R gives, while hiding them
    // returns 0.
    EXPECT_EQ(translate(CTRL_O, host, hidden), F3);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"hide", "show"}));
  }
  {
    FakeHost host;
    EXPECT_EQ(translate(CTRL_Q, host, shown), cmd::RESTART);
    // With hidden panels CTRL_Q does nothing: "half" stands in calls once, from the line before.
    EXPECT_EQ(translate(CTRL_Q, host, hidden), 0);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"half"}));
  }
}

TEST(ShellCommander, TypedAltLetterStartsAQuickSearch) {
  struct Row {
    KeyCode key;
    char letter;
  };
  for (Row r : {Row{ALT_Q, 'q'}, Row{ALT_P, 'p'}, Row{ALT_A, 'a'}, Row{ALT_L, 'l'}, Row{ALT_Z, 'z'},
                Row{ALT_M, 'm'}, Row{ALT_G, 'g'}}) {
    FakeHost host;
    // The result is the same for each letter, so the letter itself travels through setPendingKey,
    // in lower case.
    EXPECT_EQ(translate(r.key, host), cmd::QUICK_SEARCH_LETTER);
    EXPECT_EQ(host.pendingKey, r.letter);
  }
  // A menu title clicked with the mouse opens its menu.
  FakeHost host;
  std::string line;
  EXPECT_EQ(translateCommanderKey({ALT_A, true}, line, {}, host), ALT_A);
  EXPECT_EQ(host.pendingKey, -1);
  // Codes between the letter rows are no letters.
  EXPECT_EQ(translate(ALT_P + 1, host), ALT_P + 1);
  EXPECT_EQ(translate(ALT_L + 1, host), ALT_L + 1);
}

TEST(ShellCommander, ActiveFunctionKeySetPassesF5ToF10) {
  // The selection is set on purpose: without the active function key set, F5, F6 and F8 would open
  // a pop-up here, which the empty calls list rules out.
  CommanderState s{"f", false, true, false, true};
  for (KeyCode key = F5; key <= F10; ++key) {
    FakeHost host;
    EXPECT_EQ(translate(key, host, s), key);
    EXPECT_TRUE(host.calls.empty());
  }
  FakeHost host;
  EXPECT_EQ(translate(F4, host, s), 'e');
}

TEST(ShellCommander, PairTable) {
  struct Row {
    KeyCode code, current, selection;
  };
  // A code may stand for its own pair: 4117 stays 4117 for the current entry and becomes 4118 for
  // the selection. 4134 turns into 4133 when nothing is selected.
  const Row rows[] = {{4108, 'a', ALT_A}, {4109, 'e', ALT_E}, {4110, 'c', ALT_C}, {4111, 'd', ALT_D},
                      {4112, 'm', ALT_M}, {4113, 'i', ALT_I}, {4117, 4117, 4118}, {364, 4133, 4134},
                      {4134, 4133, 4134}, {4144, 'w', ALT_W}, {4145, 'x', ALT_X}};
  for (const Row& r : rows) {
    int asked = 0;
    // Counts its calls, so the test can show that without a selection the question is never asked.
    auto never = [&] { return ++asked, 0; };
    EXPECT_EQ(resolveCommandPair(r.code, false, never), r.current) << r.code;
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(resolveCommandPair(r.code, true, [] { return ANSWER_CURRENT; }), r.current) << r.code;
    EXPECT_EQ(resolveCommandPair(r.code, true, [] { return ANSWER_SELECTION; }), r.selection) << r.code;
    EXPECT_EQ(resolveCommandPair(r.code, true, [] { return 27; }), 0) << r.code;
  }
  // 4118 and 4133 are results of pairs but not codes with a pair of their own, so they come back
  // unchanged even when the answer is the selection.
  for (KeyCode other : {KeyCode('a'), KeyCode(4114), KeyCode(4118), KeyCode(4133), KeyCode(ALT_F1 + 5)}) {
    EXPECT_EQ(findCommandPair(other), nullptr) << other;
    EXPECT_EQ(resolveCommandPair(other, true, [] { return ANSWER_SELECTION; }), other);
  }
}

}  // namespace
}  // namespace kx
