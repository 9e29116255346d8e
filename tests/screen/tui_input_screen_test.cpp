// The menu bar, help pages and forms on a real terminal emulator, driven
// with the byte sequences terminals send.
#include <string>
#include <vector>

#include "harness/terminal.h"

namespace kx::test {
namespace {

const std::string kDemo = KX_TOOLS_DIR "/kx_menudemo";

std::vector<std::string> screenRows(const Terminal& term, int count) {
  std::vector<std::string> rows;
  for (int r = 0; r < count; ++r) rows.push_back(term.rowText(r));
  return rows;
}

struct AltForm {
  const char* name;
  const char* bytes;  // Alt+a
};

TEST(MenuScreen, PulldownOpenedWithAltLetterIsDrivenWithArrowsAndEscRestoresTheScreen) {
  const AltForm forms[] = {{"ESC prefix",
                            "\x1b"
                            "a"},
                           {"kitty", "\x1b[97;3u"}};
  for (const AltForm& form : forms) {
    SCOPED_TRACE(form.name);
    Terminal term({.cols = 80, .rows = 25});
    ASSERT_TRUE(term.start({kDemo}));
    ASSERT_TRUE(term.waitForText("bereit"));
    ASSERT_TRUE(term.waitSettled());
    std::vector<std::string> before = screenRows(term, 24);
    EXPECT_NE(before[0].find("Datei"), std::string::npos);

    ASSERT_TRUE(term.send(form.bytes));
    ASSERT_TRUE(term.waitForText("Attribute"));
    EXPECT_NE(term.rowText(2).find("Attribute"), std::string::npos) << "the pull-down hangs below the bar";
    // The current item is highlighted; DOWN twice moves the bar to "Dateien suchen".
    ASSERT_TRUE(term.send("\x1b[B\x1b[B"));
    ASSERT_TRUE(term.waitUntil(
        [&] {
          int row = 4;
          int col = static_cast<int>(term.rowText(row).find("Dateien suchen"));
          // Highlighted on black, the other items on the menu colour.
          return col > 0 && term.cell(col, row).bg == 0 && term.cell(col, row + 1).bg != 0 &&
                 term.cell(col, row - 1).bg != 0;
        },
        "the highlight on the third item"));
    ASSERT_TRUE(term.send("\x1b"));
    ASSERT_TRUE(term.waitForText("Ergebnis 0"));
    EXPECT_EQ(screenRows(term, 24), before);
    ASSERT_TRUE(term.send("q"));
    ExitStatus status;
    ASSERT_TRUE(term.waitExit(status));
    EXPECT_TRUE(status.exited);
  }
}

TEST(MenuScreen, RightMovesToTheNextPulldownAndEnterChoosesAnItem) {
  Terminal term({.cols = 80, .rows = 25});
  ASSERT_TRUE(term.start({kDemo}));
  ASSERT_TRUE(term.waitForText("bereit"));
  ASSERT_TRUE(
      term.send("\x1b"
                "a"));
  ASSERT_TRUE(term.waitForText("Attribute"));
  ASSERT_TRUE(term.send("\x1b[C"));
  ASSERT_TRUE(term.waitForText("Neu einlesen"));
  EXPECT_FALSE(term.contains("Attribute"));
  // F3 "Neu einlesen" is the third item: DOWN twice and Enter gives 317.
  ASSERT_TRUE(term.send("\x1b[B\x1b[B\r"));
  ASSERT_TRUE(term.waitForText("Ergebnis 317"));
}

TEST(MenuScreen, MouseClickOnAPulldownItemChoosesItAndAClickOutsideCloses) {
  Terminal term({.cols = 80, .rows = 25});
  ASSERT_TRUE(term.start({kDemo}));
  ASSERT_TRUE(term.waitForText("bereit"));
  ASSERT_TRUE(
      term.send("\x1b"
                "a"));
  ASSERT_TRUE(term.waitForText("Kopieren mit"));
  int row = 0;
  while (row < term.rows() && term.rowText(row).find(" Kopieren ") == std::string::npos) ++row;
  ASSERT_LT(row, term.rows());
  ASSERT_TRUE(term.click(6, row));
  ASSERT_TRUE(term.waitForText("Ergebnis 4110"));
  ASSERT_TRUE(
      term.send("\x1b"
                "r"));
  ASSERT_TRUE(term.waitForText("Neu einlesen"));
  ASSERT_TRUE(term.click(70, 20));
  ASSERT_TRUE(term.waitForText("Ergebnis 0"));
  EXPECT_FALSE(term.contains("Neu einlesen"));
}

TEST(HelpScreen, HelpPageShowsTheTopicAndPages) {
  Terminal term({.cols = 80, .rows = 25});
  ASSERT_TRUE(term.start({kDemo, "0"}));
  ASSERT_TRUE(term.waitForText("bereit"));
  ASSERT_TRUE(term.send("h"));
  ASSERT_TRUE(term.waitForText("HELP 0"));
  ASSERT_TRUE(term.waitForText("Beliebige Taste betätigen !"));
  EXPECT_TRUE(term.contains("KAVOREX - Dateilisten"));
  EXPECT_FALSE(term.contains("rechte Taste selektiert")) << "the last line is on the second page";
  ASSERT_TRUE(term.send(" "));
  ASSERT_TRUE(term.waitForText("rechte Taste selektiert"));
  EXPECT_FALSE(term.contains("KAVOREX - Dateilisten"));
  ASSERT_TRUE(term.send(" "));
  ASSERT_TRUE(term.waitForText("Hilfe zu"));
  EXPECT_FALSE(term.contains("HELP 0"));
}

TEST(FormScreen, FormIsFilledAndConfirmedWithRealKeys) {
  Terminal term({.cols = 80, .rows = 25});
  ASSERT_TRUE(term.start({kDemo}));
  ASSERT_TRUE(term.waitForText("bereit"));
  ASSERT_TRUE(term.send("f"));
  ASSERT_TRUE(term.waitForText("Formular"));
  // Umlauts arrive as UTF-8; Tab skips the caption; blank toggles JA/NEIN;
  // Shift+Tab as CSI Z goes back.
  ASSERT_TRUE(term.send("Müller"));
  ASSERT_TRUE(term.send("\t"));
  ASSERT_TRUE(term.send(" "));
  ASSERT_TRUE(term.waitForText("[ JA ]"));
  ASSERT_TRUE(
      term.send("\t"
                "x42"));
  // Back to the name: the cursor starts on its first character; End,
  // Backspace and one more letter.
  ASSERT_TRUE(
      term.send("\x1b[Z\x1b[Z"
                "\x1b[F\x7f"
                "n"));
  ASSERT_TRUE(term.send("\r"));
  ASSERT_TRUE(term.waitForText("Form 13 name=Müllen flag=1 zahl=42"));
  EXPECT_FALSE(term.contains("Formular"));
}

}  // namespace
}  // namespace kx::test
