// The text search in files: findText, the block loop and the keys of the
// hit window.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>
#include <filesystem>

#include "fileops/w_grep.h"
#include "test_support/recording_dialogs.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

// Answers each hit with the next scripted key (defaultKey when none is
// left) and keeps what was shown.
class ScriptedHits final : public HitDisplay {
 public:
  std::deque<KeyCode> keys;
  KeyCode defaultKey = ' ';
  std::vector<std::string> shown;
  std::vector<std::string> paths;
  int hexDumps = 0;
  KeyCode showHit(const std::string& path, std::string_view text, bool) override {
    paths.push_back(path);
    // The view is copied into a string of its own, cut to 40 bytes; a shorter text is taken whole.
    shown.emplace_back(text.substr(0, 40));
    if (keys.empty()) return defaultKey;
    KeyCode k = keys.front();
    keys.pop_front();
    return k;
  }
  void showHex(std::string_view) override { ++hexDumps; }
};

// Expected values are byte offsets: in "Grüße GRÜSSE" the ü and ß take two bytes each, so the
// second word starts at 8, not 6. The s suffix keeps the zero bytes inside the buffers, and these
// do not end the search in either mode. Ignoring case matches ß with ß but not with SS.
TEST(FindText, CaseRulesTextAndBinary) {
  using std::string_literals::operator""s;
  struct Case {
    std::string buffer;
    const char* text;
    bool ignoreCase;
    size_t expected;
  } cases[] = {
      {"say HELLO", "Hello", false, TEXT_NOT_FOUND},
      {"say HELLO", "HELLO", true, 4},
      {"say hello", "HELLO", true, 4},
      {"say Hello", "Hello", false, 4},
      {"say hello", "Hello", false, TEXT_NOT_FOUND},
      {"Grüße GRÜSSE", "GRÜSSE", true, 8},
      {"x größe", "GRÖSSE", true, TEXT_NOT_FOUND},
      {"x größe", "GRÖßE", true, 2},
      {"ab\0cd\0hello"s, "hello", false, 6},
      {"ab\0cd\0HeLLo"s, "HELLO", true, 6},
      {"hell", "hello", false, TEXT_NOT_FOUND},
      {"", "x", false, TEXT_NOT_FOUND},
  };
  // The binary flag must not change the result, so each case runs with both values.
  for (const Case& c : cases)
    for (bool binary : {false, true})
      EXPECT_EQ(findText(c.buffer.data(), c.buffer.size(), c.text, binary, c.ignoreCase), c.expected)
          << c.text << " in '" << c.buffer << "' binary " << binary;
}

TEST(FindText, ACandidateRunningPastTheLengthIsNoHit) {
  // The bytes behind the given length would complete the match: "abcd" starts at 2 and needs six
  // bytes. A search that read beyond length 5 would wrongly report a hit.
  const char buffer[] = "xxabcdef";
  EXPECT_EQ(findText(buffer, 5, "abcd", true, false), TEXT_NOT_FOUND);
  EXPECT_EQ(findText(buffer, 6, "abcd", true, false), 2u);
  EXPECT_EQ(findText(buffer, 5, "ABCD", true, true), TEXT_NOT_FOUND);
  EXPECT_EQ(findText(buffer, 5, "abcd", false, false), TEXT_NOT_FOUND);
}

class GrepTest : public ::testing::Test {
 protected:
  int search(const std::string& name, const std::string& text, bool show = true, bool ignore = false) {
    return searchTextInFile(tmp.path(name), text, show, ignore, dialogs, hits);
  }
  TempDir tmp;
  RecordingDialogs dialogs;
  ScriptedHits hits;
};

// The offsets put the word exactly before the block end, across it by one or more bytes, right at
// the next block's start, and across the second end. One shown hit each time means that the
// overlap between blocks neither loses the word nor reports it twice.
TEST_F(GrepTest, AHitAcrossTheBlockEndIsFound) {
  const std::string text = "NEEDLE";
  const size_t block = GREP_BUFFER - (text.size() + 1);
  for (size_t offset : {block - 6, block - 5, block - 3, block - 1, block, 2 * block - 2}) {
    std::string data(offset, 'x');
    data += "NEEDLE";
    data += std::string(100, 'y');
    tmp.writeFile("f.txt", data);
    // The display keeps its records between searches, so the count of one would include the hits
    // of the offsets before.
    hits.shown.clear();
    EXPECT_EQ(search("f.txt", "NEEDLE"), GREP_FOUND) << offset;
    ASSERT_EQ(hits.shown.size(), 1u) << offset;
    EXPECT_EQ(search("f.txt", "needle", false, true), GREP_FOUND) << offset;
    EXPECT_EQ(search("f.txt", "needle", false, false), GREP_NOT_FOUND) << offset;
  }
}

// After a hit the search goes on one byte further, not behind the match, so a line of 99 letters
// holds 97 hits. The data reach into a third block, and the expected number is counted directly,
// without blocks.
TEST_F(GrepTest, EveryOverlappingHitIsShownOnceAcrossBlocks) {
  const size_t block = GREP_BUFFER - 4;
  std::string data;
  while (data.size() < 2 * block + 7) data += std::string(99, 'a') + "\n";
  size_t expected = 0;
  for (size_t i = 0; i + 3 <= data.size(); ++i) expected += data.compare(i, 3, "aaa") == 0;
  tmp.writeFile("a.txt", data);
  EXPECT_EQ(search("a.txt", "aaa"), GREP_FOUND);
  EXPECT_EQ(hits.shown.size(), expected);
}

// Each line has one hit. The last answer decides: u, blank, u ends as not found although the
// middle hit was accepted, while u, u, blank ends as found. F, S, E and Esc stop at once with
// their own results. H dumps the hit and moves on, so three keys cover the three hits.
TEST_F(GrepTest, KeysOfTheHitWindow) {
  tmp.writeFile("k.txt", "one word\ntwo word\nthree word\n");
  struct Case {
    std::vector<KeyCode> keys;
    int result;
    size_t shown;
  } cases[] = {
      {{'u', 'U', 'u'}, GREP_NOT_FOUND, 3}, {{'u', ' ', 'u'}, GREP_NOT_FOUND, 3},
      {{'u', 'u', ' '}, GREP_FOUND, 3},     {{'f'}, GREP_FOUND, 1},
      {{'x', KEY_ESC}, GREP_ABORTED, 2},    {{'S'}, GREP_FOUND_QUIET, 1},
      {{' ', 'e'}, GREP_FOUND_EDIT, 2},     {{'h', 'H', ' '}, GREP_FOUND, 3},
  };
  for (const Case& c : cases) {
    hits.keys.assign(c.keys.begin(), c.keys.end());
    hits.shown.clear();
    EXPECT_EQ(search("k.txt", "word"), c.result);
    EXPECT_EQ(hits.shown.size(), c.shown);
  }
  // Only the last case uses h and H, so the total over all cases is two.
  EXPECT_EQ(hits.hexDumps, 2);
  EXPECT_EQ(hits.shown.back(), "three word\n");  // the hit's line from its start
}

TEST_F(GrepTest, EditLeadsToTheRegisteredEditor) {
  tmp.writeFile("e.txt", "find me");
  std::string opened;
  setHitEditor([&](const std::string& path, const std::string& text, bool) { opened = path + "|" + text; });
  hits.keys = {'E'};
  EXPECT_EQ(search("e.txt", "me"), GREP_FOUND_EDIT);
  // The registered function outlives the search and holds a reference to the local string, so it
  // is removed before that string goes away.
  setHitEditor(nullptr);
  EXPECT_EQ(opened, tmp.path("e.txt") + "|me");
}

TEST_F(GrepTest, AZeroByteMakesTheFileBinary) {
  // The length 7 is given because a string built from the literal alone would stop at its first
  // zero byte. The split after \x7f keeps the E from being read as a hex digit.
  std::string data = std::string(
                         "\x7f"
                         "ELF\0\0\1",
                         7) +
                     std::string(70000, '\0') + "magic word" + "\0\0";
  tmp.writeFile("b.bin", data);
  EXPECT_EQ(search("b.bin", "MAGIC", false, true), GREP_FOUND);
  EXPECT_EQ(search("b.bin", "MAGIC", false, false), GREP_NOT_FOUND);
  EXPECT_EQ(search("b.bin", "magic word"), GREP_FOUND);
  ASSERT_EQ(hits.shown.size(), 1u);
  EXPECT_EQ(hits.shown[0].substr(0, 10), "magic word");  // back to the last byte below 32
}

// The filter returns 1 for a file to keep, 0 for one to leave out and 27 to stop. One TreeSearch
// serves all the calls, so what a key changes in it carries over to the next file.
TEST_F(GrepTest, FileSkipEndsOnlyThatFile) {
  tmp.writeFile("t/one.txt", "hit hit hit");
  tmp.writeFile("t/two.txt", "hit hit");
  TreeSearch run;
  run.settings.text = "hit";
  run.dialogs = &dialogs;
  run.display = &hits;
  hits.keys = {'F'};
  EXPECT_EQ(treeSearchFilter(tmp.path("t/one.txt"), &run), 1);
  EXPECT_EQ(hits.shown.size(), 1u);
  // F was used up on the first file and lasted just for it; the default blank walks through both
  // hits here, making 1 + 2 = 3 shown.
  EXPECT_EQ(treeSearchFilter(tmp.path("t/two.txt"), &run), 1);
  EXPECT_EQ(hits.shown.size(), 3u);
  // S stops the showing for the rest of the run; the files still count.
  hits.keys = {'S'};
  EXPECT_EQ(treeSearchFilter(tmp.path("t/one.txt"), &run), 1);
  EXPECT_EQ(treeSearchFilter(tmp.path("t/two.txt"), &run), 1);
  // S added one shown hit, and the second file none, although both files were counted.
  EXPECT_EQ(hits.shown.size(), 4u);
  // A file without the text is left out; Esc stops the file search.
  tmp.writeFile("t/none.txt", "nothing");
  EXPECT_EQ(treeSearchFilter(tmp.path("t/none.txt"), &run), 0);
  // Switched on again after S, since without a shown hit there would be no question for Esc to
  // answer.
  run.settings.showHits = true;
  hits.keys = {KEY_ESC};
  EXPECT_EQ(treeSearchFilter(tmp.path("t/one.txt"), &run), 27);
  // This file does contain the text; it gives 0 because the run stays aborted after Esc.
  EXPECT_EQ(treeSearchFilter(tmp.path("t/two.txt"), &run), 0);
}

TEST_F(GrepTest, UnopenableFilesAndSpecialFiles) {
  // An ordinary blocking open of a FIFO for reading waits for a writer, and none exists here, so
  // the search has to reject it without such a wait.
  ASSERT_EQ(::mkfifo(tmp.path("fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(tmp.path("dir"));
  for (const char* name : {"fifo", "dir", "missing"}) {
    dialogs.log.clear();
    EXPECT_EQ(search(name, "x"), GREP_NOT_FOUND) << name;
    EXPECT_EQ(dialogs.log,
              std::vector<std::string>{"message: Datei " + tmp.path(name) + " kann nicht geöffnet werden\n"});
    // The second search runs without showing hits; the same text then comes as a flash instead of
    // a message.
    dialogs.log.clear();
    EXPECT_EQ(search(name, "x", false), GREP_NOT_FOUND) << name;
    EXPECT_EQ(dialogs.log,
              std::vector<std::string>{"flash: Datei " + tmp.path(name) + " kann nicht geöffnet werden\n"});
  }
}

TEST_F(GrepTest, IgnoringCaseInFilesWithAndWithoutLettersAboveAscii) {
  // The phrase is longer than the 20 bytes left before GREP_BUFFER, so it runs over that limit and
  // the case rules are tested together with the change of block.
  std::string data = std::string(GREP_BUFFER - 20, 'x') + " Viele GRÜSSE aus Köln, Straße 7 [at] {z} ";
  tmp.writeFile("u.txt", data);
  struct Case {
    const char* text;
    bool ignoreCase;
    int result;
  } cases[] = {{"grüsse", true, GREP_FOUND},    {"grüsse", false, GREP_NOT_FOUND},
               {"KÖLN", true, GREP_FOUND},      {"Köln", false, GREP_FOUND},
               {"köln", false, GREP_NOT_FOUND}, {"STRASSE", true, GREP_NOT_FOUND},
               {"straße", true, GREP_FOUND},    {"[AT] {Z}", true, GREP_FOUND},
               {"@", true, GREP_NOT_FOUND},     {"viele", true, GREP_FOUND}};
  for (const Case& c : cases) EXPECT_EQ(search("u.txt", c.text, false, c.ignoreCase), c.result) << c.text;
}

TEST_F(GrepTest, NotFoundIsReportedForTheCursorFile) {
  tmp.writeFile("n.txt", "abc");
  TextSearchSettings s;
  s.text = "xyz";
  EXPECT_EQ(searchCursorFile(tmp.path("n.txt"), s, dialogs, hits), GREP_NOT_FOUND);
  // The complete log is compared: a miss gives exactly one message, which names the text searched
  // for.
  EXPECT_EQ(dialogs.log, std::vector<std::string>{"message: String 'xyz' nicht gefunden ! "});
}

}  // namespace
}  // namespace kx
