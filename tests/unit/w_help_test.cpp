/*
 * Drives the help display on an in-memory console: tests write small topic files into a temporary
 * directory, queue keys, call showHelp or showAbout, and then compare the screens captured at the
 * waits for input. The keys have to be queued before the call, because the display takes them
 * while it runs. The path of the help file is global state, so it is set and put back around the
 * tests. The last two tests need no screen; they check how the help path is chosen and that the
 * shipped text is complete.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "config/w_setup.h"
#include "test_support/temp_dir.h"
#include "test_support/tui_input_fixture.h"
#include "tui/w_help.h"

namespace kx {
namespace {

class HelpTest : public TuiInputTest {
 protected:
  // The help path outlives the fixture, so it is reset here; otherwise it would still name a file
  // in this test's directory when the next test starts.
  void TearDown() override {
    setHelpFile("");
    TuiInputTest::TearDown();
  }
  void useHelpText(const std::string& text) {
    dir.writeFile("kx2.hlp", text);
    setHelpFile(dir.path("kx2.hlp"));
  }
  // Rows 1..n of the info window's interior in capture k (window at (2,3)).
  std::string helpRow(size_t capture, int row) const { return con->capturedRow(capture, 2 + row, 2, 20); }

  TempDir dir;
};

TEST_F(HelpTest, TopicShowsOnlyItsOwnLines) {
  // The three headers differ in the blanks before and after '>', and topic 51 has a neighbour on
  // each side, so both a late start and a late stop would show.
  useHelpText("> 50\nfünfzig\n>   51\nEinundfünfzig erste\nzweite Zeile\n  >52\nzweiundfünfzig\n");
  con->pushKey('x');
  showHelp(51);
  ASSERT_EQ(con->shownAtInput.size(), 1u);
  EXPECT_NE(con->capturedRow(0, 2).find("HELP 51"), std::string::npos);
  // Rows are compared by screen column: the text fills 19 columns plus one blank, although the
  // umlaut takes two bytes in UTF-8.
  EXPECT_EQ(helpRow(0, 1), "Einundfünfzig erste ");
  EXPECT_EQ(helpRow(0, 2), "zweite Zeile        ");
  EXPECT_EQ(helpRow(0, 3), std::string(20, ' '));
  EXPECT_NE(con->capturedRow(0, 23).find("Beliebige Taste betätigen !"), std::string::npos)
      << "on the bottom line";
  EXPECT_EQ(con->pendingInput(), 0u);
  EXPECT_FALSE(shownNow("HELP 51")) << "closed after the key";
}

TEST_F(HelpTest, LongTopicPausesPerPageAndEscStopsAtOnce) {
  std::string text = "> 7\n";
  for (int i = 1; i <= 45; ++i) text += "Zeile " + std::to_string(i) + "\n";
  text += "> 8\nanderes\n";
  useHelpText(text);
  // The info window has 20 inner rows: 19 lines per page.
  con->pushKeys({' ', ' ', 'q'});
  showHelp(7);
  // 45 lines at 19 per page give pages of 19, 19 and 7 lines, hence three waits, the last one
  // before closing.
  ASSERT_EQ(con->shownAtInput.size(), 3u);
  EXPECT_EQ(helpRow(0, 1), "Zeile 1             ");
  EXPECT_EQ(helpRow(0, 19), "Zeile 19            ");
  EXPECT_EQ(helpRow(1, 1), "Zeile 20            ");
  EXPECT_EQ(helpRow(2, 1), "Zeile 39            ");
  EXPECT_EQ(helpRow(2, 7), "Zeile 45            ");
  EXPECT_EQ(helpRow(2, 8), std::string(20, ' '));

  // Emptied so that the second run counts its own waits from zero.
  con->shownAtInput.clear();
  con->pushKey(KEY_ESC);
  con->pushKey('z');
  showHelp(7);
  EXPECT_EQ(con->shownAtInput.size(), 1u);
  EXPECT_EQ(readKey(), 'z') << "Esc at the first pause closed help without a further wait";
}

TEST_F(HelpTest, MissingFileOrTopicGivesAnEmptyWindowThatClosesWithAKey) {
  setHelpFile(dir.path("nichts.hlp"));
  con->pushKey('x');
  showHelp(3);
  ASSERT_EQ(con->shownAtInput.size(), 1u);
  EXPECT_EQ(helpRow(0, 1), std::string(20, ' '));
  useHelpText("> 1\neins\n");
  con->pushKey('x');
  showHelp(2);
  // Capture 1, because the captures of the first showHelp call are still in the list.
  EXPECT_EQ(helpRow(1, 1), std::string(20, ' '));
}

TEST_F(HelpTest, LongLinesAreCutAtTheWindowEdge) {
  useHelpText("> 9\n" + std::string(150, 'w') + "\n");
  con->pushKey('x');
  showHelp(9);
  // Interior columns 2..77 of the 78-wide window; the frame follows.
  EXPECT_EQ(con->capturedRow(0, 3, 2, 76), std::string(76, 'w'));
  EXPECT_EQ(con->capturedRow(0, 3, 78, 1), "│");
}

TEST_F(HelpTest, AboutShowsTopic51AndTheProgramLine) {
  con->pushKeys({'a', 'b'});
  showAbout();
  // The first capture is the help page and the second the program line, which is why the search
  // below looks in capture 1.
  ASSERT_EQ(con->shownAtInput.size(), 2u);
  EXPECT_NE(con->capturedRow(0, 2).find("HELP 51"), std::string::npos);
  bool found = false;
  for (int row = 0; row < 25; ++row)
    found = found || con->capturedRow(1, row).find(aboutLine()) != std::string::npos;
  EXPECT_TRUE(found);
  EXPECT_NE(aboutLine().find("KAVOREX"), std::string::npos);
}

// The copy beside the setup file serves while it is there; without it
// (a directory that cannot be written, a copy removed) the shipped file
// does, so that F1 never shows an empty page.
TEST(HelpFilePathTest, HelpFileLiesBesideTheSetupFileOrIsTheShippedOne) {
  setHelpFile("");
  TempDir dir;
  dir.writeFile("kx2.hlp", ">1\n");
  dir.writeFile("other", "");
  // kx3.SET lies in the same directory as kx2.hlp and still gets the shipped file, so the copy is
  // found by the setup file's base name and not by the directory alone.
  struct Case {
    std::string setupPath;
    std::string help;
  } cases[] = {{dir.path("kx2.SET"), dir.path("kx2.hlp")},
               {dir.path("kx2"), dir.path("kx2.hlp")},
               {dir.path("kx3.SET"), shareDirectory() + "/kx2.hlp"},
               {"/nonexistent/kx2.SET", shareDirectory() + "/kx2.hlp"},
               {"", shareDirectory() + "/kx2.hlp"}};
  for (const Case& c : cases) {
    setHelpLocation(c.setupPath, shareDirectory());
    EXPECT_EQ(helpFile(), c.help) << c.setupPath;
  }
  // The unit tests are programs of the build tree: they read the sources.
  EXPECT_EQ(shareDirectory(), KX_SHARE_DIR);
  setHelpLocation("", KX_SHARE_DIR);
}

// The shipped help file has a text for every topic the program uses.
TEST(HelpFileTest, EveryTopicTheProgramUsesHasText) {
  std::ifstream in(KX_SHARE_DIR "/kx2.hlp");
  ASSERT_TRUE(in);
  std::map<int, int> lines;
  // Lines before the first header belong to no topic; 0 cannot mark that state because it is a
  // real topic number.
  int topic = -1;
  for (std::string line; std::getline(in, line);) {
    // size() counts bytes and an umlaut takes two in UTF-8, so the limit of 199 is doubled; the
    // width check below counts columns instead.
    EXPECT_LE(line.size(), 199u * 2) << line;
    size_t i = line.find_first_not_of(' ');
    if (i != std::string::npos && line[i] == '>') {
      topic = std::stoi(line.substr(i + 1));
      EXPECT_EQ(lines.count(topic), 0u) << "topic " << topic << " twice";
      lines[topic] = 0;
    } else if (topic >= 0 && !line.empty()) {
      ++lines[topic];
      EXPECT_LE(textWidth(line), 76) << "wider than the help window: " << line;
    }
  }
  const std::pair<int, int> ranges[] = {{0, 0},     {2, 3},     {50, 86},   {100, 121}, {200, 209},
                                        {220, 244}, {260, 260}, {300, 321}, {400, 414}, {500, 500}};
  for (auto [first, last] : ranges) {
    // Both ends of a range are included. lines[t] creates a zero entry for an absent topic, so a
    // missing topic fails just like one without text.
    for (int t = first; t <= last; ++t) EXPECT_GT(lines[t], 0) << "topic " << t;
  }
}

}  // namespace
}  // namespace kx
