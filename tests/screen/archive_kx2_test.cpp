// Archives inside kx2: Alt+O opens a zip as a panel of its own, folders are
// entered and left, a member is viewed and deleted from the archive itself, Alt+F5
// packs the cursor file and Alt+F6 unpacks the cursor archive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "harness/terminal.h"
#include "kx2_terminal.h"
#include "test_support/recording_dialogs.h"
#include "test_support/temp_dir.h"
#include "zipinfo/zipinfo.h"

namespace kx {
namespace {

// Drives kx2 in an emulated terminal over a real zip file and checks the outcome on the screen and
// on disk. SetUp packs the sources from src_ into data.zip in work_, so the archive's files do not
// lie loose in the directory the program shows. A test starts its own Terminal, moves the cursor
// with goTo and then sends the command, which acts on the cursor entry or the selection. Screen
// waits tell that the program has reached a state; members() reads the archive back without going
// through the screen.
class ArchiveInKx2 : public ::testing::Test {
 protected:
  void SetUp() override {
    // One missing tool makes the whole && chain fail. Skipping here, in SetUp, also keeps the test
    // body from running.
    if (std::system("command -v zip >/dev/null && command -v unzip >/dev/null") != 0)
      GTEST_SKIP() << "zip and unzip are not installed";
    src_.writeFile("docs/readme.txt", "read me");
    src_.writeFile("top.c", "int main;");
    src_.writeFile("old.txt", "old");
    // The cd makes the stored names relative, docs/readme.txt rather than a full path. With -r zip
    // also stores an entry for the directory itself, hence "docs" in the set compared later.
    std::string cmd =
        "cd '" + src_.root() + "' && zip -q -r '" + work_.path("data.zip") + "' docs top.c old.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    work_.writeFile("pack.me", "to be packed");
    work_.makeDir("out");
  }
  // Reads the file anew on each call, so it can be polled while kx2 is still at work. The set
  // drops duplicates: a name stored twice counts once.
  std::set<std::string> members(const std::string& archive) {
    RecordingDialogs dialogs;
    std::set<std::string> names;
    listZipFile(archive, dialogs, [&](const ArchiveMember& m) { names.insert(m.name); });
    return names;
  }
  // A failed ASSERT returns from goTo only; the calling test goes on with its next line. The final
  // wait lets the cursor arrive before the caller sends a key that acts on it.
  void goTo(test::Terminal& term, const std::string& name) {
    term.send("g");
    ASSERT_TRUE(term.waitForText("Gehe zu :"));
    term.send(name + "\r");
    ASSERT_TRUE(term.waitSettled());
  }
  void quit(test::Terminal& term) { test::quitThroughTheQuestion(term); }
  TempDir home_;
  TempDir work_;
  TempDir src_;
};

TEST_F(ArchiveInKx2, OpenEnterLeaveAndDeleteAMember) {
  test::Terminal term(test::kx2Options(home_, work_));
  ASSERT_TRUE(term.start({KX_BIN_DIR "/kx2"}));
  ASSERT_TRUE(term.waitForText(work_.root() + "/*.*"));
  goTo(term, "data.zip");
  term.sendChar('o', VTERM_MOD_ALT);
  ASSERT_TRUE(term.waitForText(work_.path("data.zip") + "/*.*")) << term.dump();
  ASSERT_TRUE(term.waitForText("docs"));
  ASSERT_TRUE(term.waitForText("top"));
  // The archive panel stands where the directory's panel stood.
  for (int row = 3; row < 17; ++row)
    EXPECT_EQ(term.text(0, row, 40).find("pack"), std::string::npos) << term.dump();
  goTo(term, "docs");
  term.sendKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.waitForText(work_.path("data.zip") + "/docs/*.*")) << term.dump();
  ASSERT_TRUE(term.waitForText("readme"));
  term.sendKey(VTERM_KEY_BACKSPACE);
  ASSERT_TRUE(term.waitForText("top")) << term.dump();
  // z views a member: an extracted copy is shown.
  goTo(term, "top.c");
  term.send("z");
  ASSERT_TRUE(term.waitForText("int main;")) << term.dump();
  term.sendKey(VTERM_KEY_ESCAPE);
  // Both conditions are needed: the member's text gone and the list painted again, or the next "g"
  // could reach the viewer.
  ASSERT_TRUE(
      term.waitUntil([&] { return !term.contains("int main;") && term.contains("top"); }, "the panel back"))
      << term.dump();
  goTo(term, "old.txt");
  term.send("d");
  ASSERT_TRUE(term.waitForText("Wollen Sie 'old.txt' löschen ?")) << term.dump();
  term.send("J");
  ASSERT_TRUE(term.waitUntil([&] { return members(work_.path("data.zip")).count("old.txt") == 0; },
                             "the member deleted from the archive"))
      << term.dump();
  EXPECT_EQ(members(work_.path("data.zip")), (std::set<std::string>{"docs", "docs/readme.txt", "top.c"}));
  ASSERT_TRUE(term.waitSettled());
  // The name is searched as padded to eight columns, "old" and five spaces, before its extension.
  EXPECT_FALSE(term.contains("old     .txt")) << term.dump();
  // Backspace at the archive's root gives the directory back.
  term.sendKey(VTERM_KEY_BACKSPACE);
  // The slash ties the check to the archive's panel path; data.zip itself is still a file of the
  // directory that comes back.
  ASSERT_TRUE(term.waitUntil([&] { return !term.contains("data.zip/"); }, "the archive left")) << term.dump();
  ASSERT_TRUE(term.waitForText(work_.root() + "/*.*"));
  quit(term);
}

TEST_F(ArchiveInKx2, PackTheCursorFileAndUnpackTheCursorArchive) {
  test::Terminal term(test::kx2Options(home_, work_));
  ASSERT_TRUE(term.start({KX_BIN_DIR "/kx2"}));
  ASSERT_TRUE(term.waitForText(work_.root() + "/*.*"));
  goTo(term, "pack.me");
  term.sendKey(test::functionKey(5), VTERM_MOD_ALT);
  ASSERT_TRUE(term.waitForText("ARCHIVE :")) << term.dump();
  ASSERT_TRUE(term.waitForText("KX.ZIP"));
  // Enter accepts the preset name, and KX.ZIP is then expected in the directory of the panel.
  term.sendKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.waitUntil([&] { return members(work_.path("KX.ZIP")).count("pack.me") == 1; }, "packed"))
      << term.dump();
  goTo(term, "data.zip");
  term.sendKey(test::functionKey(6), VTERM_MOD_ALT);
  ASSERT_TRUE(term.waitForText("Zielpfad :")) << term.dump();
  term.send(work_.path("out") + "\r");
  ASSERT_TRUE(term.waitUntil([&] { return work_.exists("out/docs/readme.txt"); }, "unpacked")) << term.dump();
  EXPECT_EQ(work_.readFile("out/top.c"), "int main;");
  quit(term);
}

// Alt+F5 with files selected asks current file or selection; the selection
// is packed file by file into the archive named.
TEST_F(ArchiveInKx2, PackTheSelection) {
  // Written before the start, so that the first listing already has both files.
  work_.writeFile("one.txt", "1");
  work_.writeFile("two.txt", "2");
  test::Terminal term(test::kx2Options(home_, work_));
  ASSERT_TRUE(term.start({KX_BIN_DIR "/kx2"}));
  ASSERT_TRUE(term.waitForText(work_.root() + "/*.*"));
  for (const char* name : {"one.txt", "two.txt"}) {
    goTo(term, name);
    term.send("!");  // selects the cursor entry
    ASSERT_TRUE(term.waitSettled());
  }
  term.sendKey(test::functionKey(5), VTERM_MOD_ALT);
  ASSERT_TRUE(term.waitForText("Selektierte Dateien")) << term.dump();
  term.send("S");
  ASSERT_TRUE(term.waitForText("Archivname :")) << term.dump();
  term.send("\r");
  ASSERT_TRUE(term.waitForText("Mit Einzelbestätigung ?")) << term.dump();
  term.send("N");
  // Files go in one at a time, so the count may pass through 1. The exact comparison below then
  // shows that nothing unselected, such as pack.me, was packed.
  ASSERT_TRUE(term.waitUntil([&] { return members(work_.path("KX.ZIP")).size() == 2; }, "both files packed"))
      << term.dump();
  EXPECT_EQ(members(work_.path("KX.ZIP")), (std::set<std::string>{"one.txt", "two.txt"}));
  ASSERT_TRUE(term.waitSettled());
  quit(term);
}

}  // namespace
}  // namespace kx
