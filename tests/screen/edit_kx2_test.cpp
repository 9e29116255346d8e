// The built-in editor inside kx2: `f` on a file, typing, F2 with its
// backup, F3 back to the panels; search; blocks; the editor opened from
// the hit window of the text search; keyword colours of a C file.
#include <gtest/gtest.h>

#include <string>

#include "harness/terminal.h"
#include "kx2_terminal.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

class EditInKx2 : public ::testing::Test {
 protected:
  void start() {
    ASSERT_TRUE(term_.start({KX_BIN_DIR "/kx2"}));
    ASSERT_TRUE(term_.waitForText(work_.root() + "/*.*"));
    ASSERT_TRUE(term_.waitSettled());
  }
  void cursorTo(const std::string& name) {
    for (int i = 0; i < 10 && !term_.contains(work_.path(name)); ++i) {
      term_.sendKey(VTERM_KEY_DOWN);
      term_.waitSettled(80);
    }
    ASSERT_TRUE(term_.waitForText(work_.path(name))) << term_.dump();
  }
  // `f` on the file: the editor with the start line on row 1.
  void edit(const std::string& name) {
    cursorTo(name);
    term_.send("f");
    ASSERT_TRUE(term_.waitForText("DATEIANFANG")) << term_.dump();
    ASSERT_TRUE(term_.waitForText("Zeile 1 ")) << term_.dump();
    ASSERT_TRUE(term_.waitSettled());
  }
  void quit() {
    term_.sendKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(term_.waitForText("Wollen Sie das Programm beenden ?"));
    term_.send("J");
    test::ExitStatus status;
    ASSERT_TRUE(term_.waitExit(status));
  }
  void key(int n) { term_.sendKey(test::functionKey(n)); }

  TempDir home_;
  TempDir work_;
  test::Terminal term_{test::kx2Options(home_, work_)};
};

TEST_F(EditInKx2, FTypingF2AndF3SaveTheFileWithItsBackup) {
  const std::string before = "erste Zeile\n\tzweite  \r\nohne Ende";
  work_.writeFile("notiz.txt", before);
  start();
  edit("notiz.txt");
  EXPECT_EQ(term_.text(0, 1, 46), " ═════════════════ DATEIANFANG ══════════════ ");
  EXPECT_EQ(term_.text(0, 2, 11), "erste Zeile");
  EXPECT_EQ(term_.text(0, 3, 14), "        zweite") << "the TAB stands to column 8";
  EXPECT_NE(term_.rowText(24).find(work_.path("notiz.txt")), std::string::npos) << term_.dump();
  EXPECT_NE(term_.rowText(24).find("Zeile 1     Spalte 1    EINFÜGEN"), std::string::npos) << term_.dump();
  term_.send("Neu ");
  ASSERT_TRUE(term_.waitForText("Neu erste Zeile")) << term_.dump();
  EXPECT_NE(term_.rowText(24).find("Spalte 5 "), std::string::npos) << term_.dump();
  key(2);
  ASSERT_TRUE(term_.waitForText("Dateiname")) << term_.dump();
  term_.sendKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term_.waitUntil([&] { return work_.readFile("notiz.txt") != before; }, "the file saved"));
  EXPECT_EQ(work_.readFile("notiz.txt"), "Neu erste Zeile\n\tzweite  \r\nohne Ende");
  EXPECT_EQ(work_.readFile("notiz.BAK"), before);
  ASSERT_TRUE(term_.waitSettled());
  // Unchanged since the save: F3 closes without a question.
  key(3);
  ASSERT_TRUE(term_.waitForText(work_.root() + "/*.*")) << term_.dump();
  EXPECT_FALSE(term_.contains("DATEIANFANG"));
  quit();
}

}  // namespace
}  // namespace kx
