// Keyword colouring: the keyword file's sections and faults, the case rules
// of the file types, keywords only as whole words, separators, comments
// within and across lines, and search hits over everything.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "list/e_allg.h"
#include "list/e_kett.h"
#include "test_support/recording_dialogs.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

// In the order plain, search hit, marked. The class colours below keep the high half of the plain
// value, 1, and change the low half.
const LineColours kColours{0x10, 0x4F, 0x70};
constexpr uint8_t P = 0x10;    // plain
constexpr uint8_t H = 0x4F;    // search hit, class 10
constexpr uint8_t M = 0x70;    // marked
constexpr uint8_t C0 = 0x1D;   // class 0: bright magenta on the window's blue
constexpr uint8_t C1 = 0x1B;   // class 1: bright cyan
constexpr uint8_t C2 = 0x1A;   // class 2: bright green
constexpr uint8_t YEL = 0x1E;  // class 3 and unknown classes: yellow

// The colours of text as one letter per byte: . plain, h hit, m marked,
// 0/1/2 classes, y yellow, ? anything else.
std::string picture(const std::vector<uint8_t>& colours) {
  // One letter per byte also makes a result of the wrong length fail the comparison.
  std::string out;
  for (uint8_t c : colours) {
    switch (c) {
      case P:
        out += '.';
        break;
      case H:
        out += 'h';
        break;
      case M:
        out += 'm';
        break;
      case C0:
        out += '0';
        break;
      case C1:
        out += '1';
        break;
      case C2:
        out += '2';
        break;
      case YEL:
        out += 'y';
        break;
      default:
        // A colour outside the table becomes visible in the failure text instead of passing as
        // plain.
        out += '?';
        break;
    }
  }
  return out;
}

KeywordTable tableFor(const std::string& keywordFile, const std::string& fileName,
                      RecordingDialogs& dialogs) {
  // The table starts empty, so its content comes from this one parse; messages about faults end up
  // in the caller's dialogs.
  KeywordTable table;
  parseKeywords(keywordFile, fileName, table, dialogs);
  return table;
}

std::string colours(const KeywordTable& table, const std::string& text, const std::string& search = "",
                    bool inComment = false) {
  // The third argument is the marked state, off here. The true beside the search text lets "int"
  // also hit "Int".
  return picture(colourLine(text, inComment, false, table, {search, true}, kColours));
}

TEST(KeywordColours, CaseRulesOfTheFileTypes) {
  // The keyword is in upper case on purpose: a type that ignores case colours if as well, while
  // XYZ takes the exact spelling alone.
  const std::string file = "F> BAT CMD XYZ\nIF, 2\n";
  struct Case {
    const char* fileName;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"RUN.BAT", "if If IF iF", "22.22.22.22"},
      {"run.cmd", "if x", "22.."},
      {"/etc/config.sys", "IF", ""},  // no section names SYS: no keywords
      {"a.xyz", "if If IF", "......22"},
      {"a.txt", "IF", ".."},
  };
  for (const Case& c : cases) {
    RecordingDialogs dialogs;
    KeywordTable table = tableFor(file, c.fileName, dialogs);
    // An empty expectation stands for a plain line, one dot per byte of the text.
    std::string expected = *c.expected ? c.expected : std::string(std::string(c.text).size(), '.');
    EXPECT_EQ(colours(table, c.text), expected) << c.fileName;
    EXPECT_TRUE(dialogs.log.empty());
  }
  EXPECT_TRUE(typeIgnoresCase("x.Sys"));
  EXPECT_TRUE(typeIgnoresCase("X.bat"));
  EXPECT_FALSE(typeIgnoresCase("x.c"));
  for (const char* name : {"a.c", "a.H", "a.hpp", "a.HXX", "a.cpp", "a.CXX"})
    EXPECT_TRUE(typeSpansComments(name));
  // The list of extensions is exact: cpp and cxx span comments, cc does not.
  EXPECT_FALSE(typeSpansComments("a.cc"));
  EXPECT_FALSE(typeSpansComments("Makefile"));
}

TEST(KeywordColours, KeywordsAreWholeWords) {
  RecordingDialogs dialogs;
  // The sections contain #if beside #ifdef to show that the shorter one does not claim the start
  // of the longer: "#ifdef A" is one run of eight, and "#ifx" stays plain.
  KeywordTable table = tableFor("F> C\nint,1\nif,0\n(,3\n#if,2\n#ifdef,2\n", "x.c", dialogs);
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"int x", "111.."},       {"intx", "...."},     // followed by a letter
      {"xint", "...."},                               // inside a word
      {"if(int", "00y111"},                           // ( is a keyword of one character and a separator
      {"(if", "y00"},           {"int\tx", "111.."},  // a TAB parts words too
      {"#ifdef A", "222222.."}, {"#if A", "222.."},  {"#ifx", "...."}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(colours(table, c.text), c.expected) << c.text;
  // The keyword ( has joined the space as a separator, which is what lets int start right after it
  // in "if(int". A TAB parts words without being listed here.
  EXPECT_EQ(table.separators(), " (");
}

TEST(KeywordColours, CommentsWithinALine) {
  RecordingDialogs dialogs;
  // Classes 20, 21 and 22 give the comment texts their roles and do not colour them.
  KeywordTable table = tableFor("F> C\nint,1\n/*,20\n//,21\n*/,22\n", "x.c", dialogs);
  EXPECT_EQ(table.commentStart(), "/*");
  EXPECT_EQ(table.commentLine(), "//");
  EXPECT_EQ(table.commentEnd(), "*/");
  struct Case {
    const char* text;
    bool inComment;
    const char* expected;
  };
  // In the first case the nine bytes of the comment and a space on either side give eleven dots,
  // so the delimiters are plain too. In the third the line begins inside a comment, and int counts
  // again after the end text.
  const Case cases[] = {
      {"int /* int */ int", false, "111...........111"},
      {"int // int", false, "111......."},
      {"int */ int", true, ".......111"},
      {"int", true, "..."},
  };
  for (const Case& c : cases) EXPECT_EQ(colours(table, c.text, "", c.inComment), c.expected) << c.text;
}

TEST(KeywordColours, SearchHitsShowEverywhere) {
  RecordingDialogs dialogs;
  KeywordTable table = tableFor("F> C\nint,1\nhit,10\n//,21\n", "x.c", dialogs);
  // A hit ignores word limits and comments: it lies inside pint, replaces the keyword colour of
  // int, and shows behind the // as well.
  EXPECT_EQ(colours(table, "int pint // Int", "int"), "hhh..hhh....hhh");
  EXPECT_EQ(colours(table, "hit it", ""), "hhh...");  // class 10 looks like a hit
  // On a marked line int loses its keyword colour, but the hit on x still shows.
  EXPECT_EQ(picture(colourLine("int x", false, true, table, {"x", true}, kColours)), "mmmmh");
  // An empty search text hits nothing, so the keyword keeps its colour.
  EXPECT_EQ(picture(colourLine("a int", false, false, table, {"", true}, kColours)), "..111");
}

TEST(KeywordColours, CommentsAcrossLines) {
  RecordingDialogs dialogs;
  KeywordTable table = tableFor("F> C\nint,1\n/*,20\n*/,22\n", "x.c", dialogs);
  EditFile file;
  for (const char* text :
       {"int a; /* open", "", "int inside", "still */ int b;", "int c;", "/* x */ /* y", "int", "a */"})
    file.appendLine(text, LineEnd::Lf);
  std::vector<bool> inside;
  for (EditLine* l = file.startLine()->next(); l; l = l->next()) inside.push_back(startsInComment(table, l));
  EXPECT_EQ(inside, (std::vector<bool>{false, true, true, true, false, false, true, true}));
  // Handed on from row to row, the state is the same as found upwards.
  bool state = startsInComment(table, file.startLine());
  std::vector<bool> handedOn;
  // Feeding each line with the state at its start gives the state for the next. The walk begins at
  // the start line and stops before the last one, giving eight values for eight lines.
  for (EditLine* l = file.startLine(); l->next(); l = l->next()) {
    state = continuesInComment(table, *l, state);
    handedOn.push_back(state);
  }
  EXPECT_EQ(handedOn, inside);
  EditLine* third = file.nth(file.startLine(), 3);
  // The whole line is plain, int included, because the comment opened two lines above.
  EXPECT_EQ(colours(table, std::string(third->text()), "", startsInComment(table, third)), "..........");
  EditLine* fourth = third->next();
  EXPECT_EQ(colours(table, std::string(fourth->text()), "", true), ".........111...");

  // Without spanning comments (a type other than C) nothing starts inside.
  KeywordTable other = tableFor("F> C SH\nint,1\n/*,20\n*/,22\n", "x.sh", dialogs);
  // The same line starts inside a comment for x.c. Here the table has both comment texts, but the
  // type sh does not span lines.
  EXPECT_FALSE(startsInComment(other, third));
}

TEST(KeywordColours, CommentFlagsFromTheTablesTexts) {
  RecordingDialogs dialogs;
  KeywordTable table = tableFor("F> PAS\n{,20\n},22\n", "x.pas", dialogs);
  EditFile file;
  EditLine* line = file.appendLine("begin { note", LineEnd::Lf);
  EXPECT_EQ(line->flags & (LINE_COMMENT_START | LINE_COMMENT_END), 0);  // read flags know "/*" only
  // Needed once a table is loaded: appendLine has set the flags without knowing { and }.
  updateCommentFlags(table, *line);
  EXPECT_EQ(line->flags & (LINE_COMMENT_START | LINE_COMMENT_END), LINE_COMMENT_START);
}

TEST(KeywordFile, SectionsHeadersAndFaults) {
  struct Case {
    const char* what;
    std::string file;
    const char* fileName;
    std::vector<std::string> keywords;
    std::vector<std::string> messages;
  };
  // Reading stops at the header after the matching section, so an empty section gives no keywords
  // even if the next has some. Blanks around a word are trimmed and blank lines skipped. In ",,4"
  // the first comma is the keyword itself, and a line without a class is passed over without a
  // message. In the last case AT is found inside BAT.
  const Case cases[] = {
      {"second section applies",
       "F> BAT\necho,1\nF> C H\n  int, 1\n\tchar ,2\n\n   \nF> X\nbad,1\n",
       "a.h",
       {"int", "char"},
       {}},
      {"no extension stops reading", "F> C\nint,1\n", "Makefile", {}, {}},
      {"unknown header",
       "# note\nX> nothing\nF> C\nint,1\n",
       "a.c",
       {"int"},
       {"Fehler in Zeile 2, 'X> nothing'"}},
      {"empty section", "F> C\nF> H\nlong,1\n", "a.c", {}, {}},
      {"a line starting with a comma", "F> C\n,,4\n  ;,4\nnoclass\n", "a.c", {",", ";"}, {}},
      {"CR LF lines", "F> C\r\nint,1\r\n", "a.c", {"int"}, {}},
      {"extension found inside the header's text", "F> BAT CMD\nif,2\n", "a.at", {"if"}, {}},
  };
  for (const Case& c : cases) {
    RecordingDialogs dialogs;
    KeywordTable table = tableFor(c.file, c.fileName, dialogs);
    std::vector<std::string> words;
    for (const Keyword& k : table.keywords()) words.push_back(k.text);
    // Compares the order as well: keywords stay in the order of the file.
    EXPECT_EQ(words, c.keywords) << c.what;
    EXPECT_EQ(dialogs.texts("message: "), c.messages) << c.what;
  }
}

TEST(KeywordFile, AtMost300Keywords) {
  std::string file = "F> C\n";
  // Two more than the table holds: k300 and k301 are refused with one message apiece, and the
  // first 300 stay.
  for (int i = 0; i < 302; ++i) file += "k" + std::to_string(i) + ",1\n";
  RecordingDialogs dialogs;
  KeywordTable table = tableFor(file, "a.c", dialogs);
  EXPECT_EQ(table.keywords().size(), 300u);
  EXPECT_EQ(dialogs.texts("message: "),
            (std::vector<std::string>{"Maximum 300 Keywords", "Maximum 300 Keywords"}));
}

TEST(KeywordFile, MissingFileAndTheShippedOne) {
  RecordingDialogs dialogs;
  KeywordTable table;
  EXPECT_NE(loadKeywords("/nonexistent/kx2.COL", "a.c", table, dialogs), 0);
  EXPECT_EQ(dialogs.texts("message: "), (std::vector<std::string>{"File /nonexistent/kx2.COL fehlt"}));
  // A failed load leaves an empty table that can still be used for colouring, with plain text as
  // the result.
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(colours(table, "int x"), ".....");

  ASSERT_EQ(loadKeywords(std::string(KX_SHARE_DIR) + "/kx2.COL", "main.cpp", table, dialogs), 0);
  // Still the one message from the missing file above: the second load adds none.
  EXPECT_EQ(dialogs.log.size(), 1u);
  EXPECT_TRUE(table.spanComments);
  EXPECT_EQ(table.commentStart(), "/*");
  // The 0 after return is plain, and so is int, since it follows the line comment.
  EXPECT_EQ(colours(table, "return 0; // int"), "000000..........");
  EXPECT_EQ(colours(table, "#include <x>"), "22222222....");
}

}  // namespace
}  // namespace kx
