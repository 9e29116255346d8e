/*
 * Checks the text helpers against tables of inputs and wanted results: name masks and mask lists,
 * sizes shortened to a column width, name and command checks, and file system types sorted into
 * classes. The table tests hand one row at a time to the function and print the row when it fails,
 * so a new case is just a new row. The name and command checks report through message boxes; their
 * fixture puts a recorder in place of the screen and resets the shared user level after each test.
 */
#include <gtest/gtest.h>

#include "config/w_setup.h"
#include "test_support/recording_dialogs.h"
#include "tui/dialogs.h"
#include "tui/string.h"

namespace kx {
namespace {

struct MaskCase {
  const char* mask;
  const char* name;
  int expected;
};

TEST(MaskTest, SingleMasks) {
  // "*." stands for names without an extension: README and "dot." match, A.TXT does not. Letters
  // are compared with their case, and a "[" that is never closed counts as a plain character.
  const MaskCase cases[] = {
      {"*.*", "README", 1},  {"*.*", "a.txt", 1},   {"*.", "README", 1}, {"*.", "A.TXT", 0},
      {"*.", "dot.", 1},     {"A.", "A", 1},        {"A.", "A.B", 0},    {"[a-c]*", "b1", 1},
      {"[a-c]*", "d1", 0},   {"[!a]?", "bc", 1},    {"[!a]?", "ac", 0},  {"?", "", 0},
      {"a?c", "abc", 1},     {"a*c", "ac", 1},      {"a*c", "abxc", 1},  {"a*c", "abxd", 0},
      {"*?", "", 0},         {"*??", "ab", 1},      {"*??", "a", 0},     {"x\\y", "x\\y", 1},
      {"A*", "abc", 0},      {"[xyz].c", "y.c", 1}, {"[a-]", "-", 1},    {"[ab", "[ab", 1},
      {"*.c", "x.c.bak", 0},
  };
  for (const MaskCase& c : cases)
    EXPECT_EQ(matchMask(c.mask, c.name), c.expected) << c.mask << " ~ " << c.name;
}

TEST(MaskTest, MaskLists) {
  // "<" excludes, and an exclusion wins wherever it stands: xy.c fails "*.c;<x*" and xa.c fails
  // "<x*;*.c". A list of exclusions alone accepts the rest, but once an including mask is present
  // one must match, so y.h fails "*.c;<x*".
  const MaskCase cases[] = {
      {"*.c;*.h", "x.h", 1},  {"*.c;*.h", "x.o", 0},       {"<*.bak", "x.c", 1},
      {"<*.bak", "x.bak", 0}, {"*.c;<x*", "xy.c", 0},      {"*.c;<x*", "y.c", 1},
      {"*.c;<x*", "y.h", 0},  {"<*.bak;<*.tmp", "a.c", 1}, {"<*.bak;<*.tmp", "a.tmp", 0},
      {"<x*;*.c", "xa.c", 0}, {"*.c;;*.h", "q.h", 1},
  };
  for (const MaskCase& c : cases)
    EXPECT_EQ(matchMaskList(c.mask, c.name), c.expected) << c.mask << " ~ " << c.name;
}

// With the third argument true, a leading dot must be matched by a dot in the mask; neither "*"
// nor "?" covers it.
TEST(MaskTest, HiddenDotFilesAreNotMatchedByWildcards) {
  EXPECT_EQ(matchWildcard("*", ".profile", true), 0);
  EXPECT_EQ(matchWildcard("?profile", ".profile", true), 0);
  EXPECT_EQ(matchWildcard(".*", ".profile", true), 1);
  EXPECT_EQ(matchWildcard("*", ".profile", false), 1);
}

TEST(FormatSizeTest, FitsNumbersIntoColumns) {
  // The dotted number is used where it fits: 12345 needs six columns as 12.345 and turns into 12.3
  // kB at five. Units step by 1000 and digits are cut off, not rounded: 123456789 gives 123.4 MB.
  struct Case {
    uint64_t bytes;
    int width;
    const char* expected;
  } cases[] = {
      {999, 3, "999"},
      {0, 8, "0"},
      {1234567, 10, "1.234.567"},
      {1234567, 6, "1.2 MB"},
      {12345, 5, "12.3 kB"},
      {12345, 6, "12.345"},
      {123456789, 8, "123.4 MB"},
      {123456789, 11, "123.456.789"},
      {2147483647, 8, "2.1 GB"},
      {1000, 4, "1.000"},
      {5000000000ULL, 8, "5.0 GB"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(formatSize(c.bytes, c.width), c.expected) << c.bytes << " in " << c.width;
}

class NameCheckTest : public ::testing::Test {
 protected:
  void TearDown() override { gSetup.userLevel = 0; }
  std::vector<std::string> messages() const { return dialogs.texts("message: "); }
  RecordingDialogs dialogs;
  // Declared after the recorder, so it is set up later and destroyed earlier than the object it
  // refers to.
  DialogsInUse inUse{dialogs};
};

TEST_F(NameCheckTest, BeginnersGetForbiddenCharactersRefused) {
  gSetup.userLevel = LEVEL_BEGINNER;
  // A colon is accepted only after a single drive letter: C:NAME passes, AB:C and A:B: do not.
  const struct {
    const char* name;
    int expected;
  } cases[] = {{"C:NAME", 0}, {"plain.txt", 0}, {"AB:C", 4}, {"A:B:", 4}, {"a|b", 4}, {"x=y", 4},
               {"a;b", 4},    {"a,b", 4},       {"a*", 4},   {"a?", 4},   {"<a>", 4}, {"d/e", 4}};
  for (const auto& c : cases) EXPECT_EQ(checkName(c.name, gSetup.userLevel), c.expected) << c.name;
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages()[0], "\nFehler in Namen AB:C");
}

TEST_F(NameCheckTest, OtherLevelsAcceptEveryName) {
  gSetup.userLevel = LEVEL_ADVANCED;
  EXPECT_EQ(checkName("A:B:", gSetup.userLevel), 0);
  EXPECT_EQ(checkName("a|b", gSetup.userLevel), 0);
  EXPECT_TRUE(messages().empty());
}

TEST_F(NameCheckTest, CommandsAreLookedUpAlongPath) {
  // Only the first word is looked up, so arguments do not matter; a path with slashes works as
  // well.
  EXPECT_EQ(checkCommand("sh -c true"), 0);
  EXPECT_EQ(checkCommand("/bin/sh"), 0);
  EXPECT_EQ(checkCommand("no-such-program-kx --help"), 1);
  EXPECT_EQ(checkCommand(""), 1);
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_EQ(messages()[0],
            "Kommando 'no-such-program-kx' nicht ausführbar,\nBitte überprüfen Sie den Aufruf !");
}

TEST(FsClassTest, TypeNamesMapToClasses) {
  EXPECT_EQ(fsClassOfType("msdos"), FS_FAT);
  EXPECT_EQ(fsClassOfType("vfat"), FS_HPFS);
  EXPECT_EQ(fsClassOfType("exfat"), FS_HPFS);
  EXPECT_EQ(fsClassOfType("ntfs3"), FS_HPFS);
  EXPECT_EQ(fsClassOfType("ext4"), FS_NFS);
  EXPECT_EQ(fsClassOfType("tmpfs"), FS_NFS);
  EXPECT_EQ(fsClassOfType(""), FS_UNKNOWN);
}

}  // namespace
}  // namespace kx
