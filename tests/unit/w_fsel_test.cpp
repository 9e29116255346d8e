// The file selection dialog's list and keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "fileops/w_fsel.h"
#include "platform/drives.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

// Plays the user of the dialog: keys and texts are taken from queues, and each draw is recorded,
// so the tests can follow the list, directory and cursor step by step.
class ScriptedSelect final : public FileSelectScreen {
 public:
  std::deque<KeyCode> keys;
  std::deque<std::string> texts;  // for editName and askMask
  std::vector<std::vector<std::string>> lists;
  std::vector<std::string> directories;
  std::vector<size_t> cursors;
  int rows = 17;
  int beeps = 0;
  void draw(const FileSelection& sel) override {
    std::vector<std::string> names;
    // The names are copied because the selection changes when the dialog enters a directory or
    // takes another mask.
    for (const SelectEntry& e : sel.entries) names.push_back(e.name);
    lists.push_back(names);
    directories.push_back(sel.directory);
    cursors.push_back(sel.cursor);
  }
  int pageRows() const override { return rows; }
  KeyCode readKey() override {
    // An empty queue answers Esc, so a run ends even when the script has no closing key.
    if (keys.empty()) return KEY_ESC;
    KeyCode k = keys.front();
    keys.pop_front();
    return k;
  }
  bool editName(std::string& text) override { return next(text); }
  bool askMask(std::string& mask) override { return next(mask); }
  char chooseDrive() override { return 0; }
  void beep() override { ++beeps; }

 private:
  // Without a scripted text it returns false and leaves the argument alone. An empty string in the
  // queue is still an answer and returns true.
  bool next(std::string& text) {
    if (texts.empty()) return false;
    text = texts.front();
    texts.pop_front();
    return true;
  }
};

bool has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

class FileSelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp.writeFile("kx/a.dat", "1");
    tmp.writeFile("kx/b.dat", "2");
    tmp.writeFile("kx/c.txt", "3");
    tmp.writeFile("kx/sub/inner.dat", "4");
    // Remembered so that tests can check that browsing leaves the process in the directory where
    // it started.
    before = currentDirectory();
  }
  TempDir tmp;
  ScriptedSelect screen;
  std::string before;
};

// No keys are scripted, so the first read gives Esc after a single draw. The mask filters files
// but not directories: "sub" is listed although it does not match *.dat.
TEST_F(FileSelectTest, AMaskListsOnlyItsFilesAndEscLeavesTheDirectory) {
  std::optional<std::string> r = runFileSelection(tmp.path("kx/*.dat"), 0, nullptr, screen);
  EXPECT_FALSE(r.has_value());
  ASSERT_EQ(screen.lists.size(), 1u);
  const std::vector<std::string>& names = screen.lists[0];
  EXPECT_TRUE(has(names, "a.dat"));
  EXPECT_TRUE(has(names, "b.dat"));
  EXPECT_FALSE(has(names, "c.txt"));
  EXPECT_TRUE(has(names, "sub"));
  EXPECT_EQ(screen.directories[0], tmp.path("kx"));
  EXPECT_EQ(currentDirectory(), before);
}

TEST_F(FileSelectTest, CursorKeysMoveByOneByAPageAndToTheEnds) {
  for (int i = 0; i < 6; ++i) tmp.writeFile("many/f" + std::to_string(i), "x");  // with ".." 7 entries
  // With a page of 3 and indexes 0 to 6, RIGHT and PGDN add 3, LEFT and PGUP take 3 away, and both
  // ends hold: 4 + 3 becomes 6 and 2 - 3 becomes 0.
  screen.rows = 3;
  struct Case {
    KeyCode key;
    size_t cursor;
  } cases[] = {{DOWN, 1}, {RIGHT, 4}, {PGDN, 6}, {DOWN, 6}, {UP, 5},   {LEFT, 2},
               {PGUP, 0}, {UP, 0},    {END, 6},  {HOME, 0}, {PGDN, 3}, {PGUP, 0}};
  for (const Case& c : cases) screen.keys.push_back(c.key);
  runFileSelection(tmp.path("many/*"), 0, nullptr, screen);
  ASSERT_EQ(screen.lists[0].size(), 7u);
  ASSERT_EQ(screen.cursors.size(), std::size(cases) + 1);  // drawn once more for each key
  // Entry 0 is the draw before any key, so the effect of key i is found at i + 1.
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(screen.cursors[i + 1], cases[i].cursor) << i;
  EXPECT_EQ(screen.beeps, 0);
}

TEST_F(FileSelectTest, KeysChooseEnterAndLeave) {
  // Enter on a file gives directory and name (a first run finds its place).
  auto r = runFileSelection(tmp.path("kx/a.*"), 0, nullptr, screen);
  EXPECT_FALSE(r.has_value());
  // The place of a.dat is looked up in the first run's list, so the test does not depend on the
  // sort order. As many DOWN keys as its index, then Enter, select it in the second run.
  for (size_t i = 0; i < screen.lists[0].size(); ++i)
    if (screen.lists[0][i] == "a.dat") {
      screen.keys.clear();
      for (size_t k = 0; k < i; ++k) screen.keys.push_back(DOWN);
      screen.keys.push_back(KEY_ENTER);
    }
  r = runFileSelection(tmp.path("kx/a.*"), 0, nullptr, screen);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, tmp.path("kx/a.dat"));
  // Into the directory, its file, back with Backspace.
  screen.lists.clear();
  screen.keys.clear();
  // Gives the number of names when the name is missing.
  auto position = [&](const std::vector<std::string>& names, const std::string& name) {
    return static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
  };
  runFileSelection(tmp.path("kx/*.dat"), 0, nullptr, screen);
  size_t sub = position(screen.lists[0], "sub");
  screen.keys.clear();
  for (size_t k = 0; k < sub; ++k) screen.keys.push_back(DOWN);
  screen.keys.push_back(KEY_ENTER);
  screen.keys.push_back(KEY_BACKSPACE);
  screen.keys.push_back(KEY_ESC);
  // Cleared so that just the second run counts. Its draws show kx, then kx/sub after Enter, then
  // kx after Backspace; Esc ends without another draw, which is why the last two entries are
  // compared.
  screen.directories.clear();
  runFileSelection(tmp.path("kx/*.dat"), 0, nullptr, screen);
  ASSERT_GE(screen.directories.size(), 3u);
  EXPECT_EQ(screen.directories[screen.directories.size() - 2], tmp.path("kx/sub"));
  EXPECT_EQ(screen.directories.back(), tmp.path("kx"));
  // The mask key: lower case, empty gives every file.
  screen.lists.clear();
  screen.keys = {'k', 'K', KEY_ESC};
  screen.texts = {"*.TXT", ""};
  runFileSelection(tmp.path("kx/*.dat"), 0, nullptr, screen);
  // One draw with the starting mask and one after each new mask. Both k and K ask for a mask.
  ASSERT_EQ(screen.lists.size(), 3u);
  EXPECT_TRUE(has(screen.lists[1], "c.txt"));
  EXPECT_FALSE(has(screen.lists[1], "a.dat"));
  EXPECT_TRUE(has(screen.lists[2], "c.txt"));
  EXPECT_TRUE(has(screen.lists[2], "a.dat"));
  // Tab: the typed text is the result; another key beeps.
  screen.keys = {'x', KEY_TAB};
  screen.texts = {"typed/name.c"};
  r = runFileSelection(tmp.path("kx/*.dat"), 0, nullptr, screen);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, "typed/name.c");
  EXPECT_EQ(screen.beeps, 1);
  EXPECT_EQ(currentDirectory(), before);
}

// The names come from the function instead of a directory. One DOWN reaches the second name, so no
// parent entry stands before them, and the chosen string is returned unchanged.
TEST_F(FileSelectTest, ListSourceModeGivesTheNameAlone) {
  screen.keys = {DOWN, KEY_ENTER};
  auto r = runFileSelection(
      "*.*", 1,
      [] {
        return std::vector<std::string>{"/x/one.c", "/y/two.c"};
      },
      screen);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, "/y/two.c");
}

}  // namespace
}  // namespace kx
