/*
 * Checks how the setup record is loaded, corrected and saved, and how the files kept beside it are
 * found, read and installed. A typical test writes a byte image into a temporary directory and
 * calls loadSetup(), which fills the global gSetup, replaces impossible values, passes the colours
 * to the table behind gColourTable and writes the result back. The test then compares the record
 * in memory with the one on disk. gSetup, gColourTable and the file system in use are global, so
 * they have to be set up before each case, and an injected file system has to be removed again
 * afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "config/w_pref.h"
#include "config/w_setup.h"
#include "platform/fs.h"
#include "platform/testing/fault_injecting_fs.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

// A setup file image with recognisable bytes: every byte its offset's low
// bits, colours set, a given version string.
std::string imageWithVersion(const char* version) {
  SetupData d{};
  auto* bytes = reinterpret_cast<uint8_t*>(&d);
  // Neighbouring bytes differ by 7, so data that ends up shifted is noticed. The pattern also puts
  // words out of range: the sort order at 0x254 becomes 0x544D, which a load replaces. The words
  // the tests look at are therefore set separately below.
  for (size_t i = 0; i < sizeof d; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  // Clears the pattern behind the version text, which strcpy() would leave in place after the
  // terminating zero.
  std::memset(d.version, 0, sizeof d.version);
  std::strcpy(d.version, version);
  d.blankerDelay = 12;
  d.emulation = EMULATION_COMMANDER;
  d.timeFlags = 0;
  d.panelState1 = 9;
  d.panelState2 = 8;
  d.panelLayout = LAYOUT_ONE_LIST;
  // Built with an explicit length because the record contains zero bytes.
  return std::string(reinterpret_cast<const char*>(&d), sizeof d);
}

// Gives each test an empty record and a colour table of its own. Tests with several cases call
// SetUp() again for each one, since a load changes both; the temporary directory stays the same,
// and the next case overwrites the file in it.
class SetupFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gSetup = SetupData{};
    gSetup.panelLayout = LAYOUT_TWO_LISTS;
    // 0x55 stands for the colours the program would start with, so a test can tell whether a table
    // entry came from here or from the file.
    std::memset(colours_, 0x55, sizeof colours_);
    gColourTable = colours_;
    path_ = dir_.path("kx2.SET");
  }
  void TearDown() override { gSetup = SetupData{}; }

  // Reads the file back as a record. No more than the record's size is copied, and a file that is
  // too short leaves the rest zero, so a wrong size fails the check without reading past the text.
  SetupData savedRecord() const {
    std::string bytes = dir_.readFile("kx2.SET");
    EXPECT_EQ(bytes.size(), SETUP_FILE_SIZE);
    SetupData d{};
    std::memcpy(&d, bytes.data(), std::min(bytes.size(), sizeof d));
    return d;
  }

  TempDir dir_;
  std::string path_;
  uint8_t colours_[COLOUR_SLOT_COUNT];
};

// The words are kept as byte pairs, low byte first, so 0x1234 is stored as 0x34, 0x12 whatever the
// machine's own byte order.
TEST_F(SetupFileTest, LittleEndianWordsAtOddOffsets) {
  SetupData d{};
  d.sortOrder = 0x1234;
  const auto* bytes = reinterpret_cast<const uint8_t*>(&d);
  EXPECT_EQ(bytes[0x254], 0x34);
  EXPECT_EQ(bytes[0x255], 0x12);
  EXPECT_EQ(static_cast<int>(d.sortOrder), 0x1234);
}

TEST_F(SetupFileTest, FirstStartWritesDefaultsOfTheCurrentVersion) {
  // There is no file yet. The load has to supply the defaults and create the file, from which most
  // values below are read.
  loadSetup(path_);
  SetupData d = savedRecord();
  EXPECT_STREQ(d.version, "6.49");
  EXPECT_EQ(d.blankerDelay, 5);
  EXPECT_EQ(d.panelLayout, LAYOUT_TWO_LISTS);
  EXPECT_EQ(gSetup.panelLayout, LAYOUT_TWO_LISTS);
  EXPECT_EQ(d.timeFlags, TIME_24_HOURS | TIME_CLOCK_ON);
  EXPECT_EQ(d.reserved017, 1);
  // The path field takes at most 80 characters. The temporary directory may have a longer path, so
  // the expected text is cut in the same way.
  EXPECT_EQ(std::string(d.setupPath), path_.substr(0, 80));
  // The display colours stayed the defaults and were written into the file.
  EXPECT_EQ(colours_[0], 0x55);
  EXPECT_EQ(d.colours[3], 0x55);
}

TEST_F(SetupFileTest, ShortFilesFillTheRecordFromTheStart) {
  const std::string full = imageWithVersion("6.49");
  // Nothing at all, a file ending inside the editor text, and one that lacks just the last of the
  // 3066 bytes.
  for (size_t length : {size_t{0}, size_t{100}, size_t{3065}}) {
    SCOPED_TRACE(length);
    SetUp();
    gSetup.editor[50] = 'Q';  // beyond 100 bytes: must survive a short file
    // The last word of the record. Its high byte 0x77 differs from the image's 0, so it shows
    // whether the missing byte was kept.
    gSetup.panelState2 = 0x7700;
    dir_.writeFile("kx2.SET", full.substr(0, length));
    loadSetup(path_);
    SetupData d = savedRecord();
    const auto* got = reinterpret_cast<const uint8_t*>(&d);
    // Only the part from the editor text at 0x1D up to 0xBF is compared, as far as the file
    // reaches; other parts of the record may be corrected or set by the load.
    for (size_t i = 0x1D; i < std::min<size_t>(length, 0x0BF); ++i)
      ASSERT_EQ(got[i], static_cast<uint8_t>(full[i]));
    // editor[50] is byte 29 + 50 = 79 of the record. The 100-byte file covers it, so the old value
    // survives only with the empty file.
    if (length <= 0x1D + 50) {
      EXPECT_EQ(d.editor[50], 'Q');
    }
    // The last byte is missing: the low byte comes from the file, the high one stays.
    if (length == 3065) {
      EXPECT_EQ(d.panelState2, 0x7708);
    }
  }
}

TEST_F(SetupFileTest, ExactAndLongerFilesOfThisVersionKeepTheirValues) {
  for (const std::string& extra : {std::string(), std::string("trailing bytes")}) {
    SCOPED_TRACE(extra.size());
    SetUp();
    dir_.writeFile("kx2.SET", imageWithVersion("6.49") + extra);
    loadSetup(path_);
    EXPECT_EQ(gSetup.emulation, EMULATION_COMMANDER);
    // No time flags at all is a valid choice: in a file of this version 0 is not replaced by the
    // default flags.
    EXPECT_EQ(gSetup.timeFlags, 0);
    EXPECT_EQ(gSetup.panelState1, 9);
    EXPECT_EQ(gSetup.blankerDelay, 12);
    EXPECT_EQ(gSetup.panelLayout, LAYOUT_ONE_LIST);
    // Colours set in the file go into the colour table.
    SetupData image{};
    std::string bytes = imageWithVersion("6.49");
    std::memcpy(&image, bytes.data(), sizeof image);
    EXPECT_EQ(0, std::memcmp(colours_, image.colours, COLOUR_SLOT_COUNT));
    // Bytes behind the record are ignored on reading and gone after the write-back.
    EXPECT_EQ(dir_.readFile("kx2.SET").size(), SETUP_FILE_SIZE);
  }
}

// The write-back at load leaves a file alone that already holds exactly the
// record; any difference (older version, a longer or shorter file, colours
// that come from the table) writes it anew.
TEST_F(SetupFileTest, TheWriteBackLeavesAnUpToDateFileAlone) {
  // The first load makes the file, and its content then serves as the up-to-date image from which
  // the other rows are derived.
  loadSetup(path_);
  const std::string current = dir_.readFile("kx2.SET");
  struct Case {
    const char* what;
    std::string file;
    bool rewritten;
  } cases[] = {
      {"up to date", current, false},
      {"longer", current + "x", true},
      {"shorter", current.substr(0, current.size() - 1), true},
      {"older version", imageWithVersion("6.48"), true},
      {"no colours: the table's go in", std::string(15, '\0') + current.substr(15), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts the record and the table back to what they were when the current image was made;
    // otherwise a leftover of the previous row could cause a difference.
    SetUp();
    dir_.writeFile("kx2.SET", c.file);
    struct stat before {};
    ASSERT_EQ(::stat(path_.c_str(), &before), 0);
    loadSetup(path_);
    struct stat after {};
    ASSERT_EQ(::stat(path_.c_str(), &after), 0);
    // Writing anew puts another file in place of the old one, so the inode number changes; a file
    // left alone keeps it. This also catches a rewrite with identical bytes, which comparing the
    // content would miss.
    EXPECT_EQ(after.st_ino != before.st_ino, c.rewritten);
    EXPECT_EQ(dir_.readFile("kx2.SET").size(), SETUP_FILE_SIZE);
    EXPECT_STREQ(savedRecord().version, "6.49");
  }
}

// Only an older version loses these settings. "6.5" does not count as older than "6.49", although
// 5 is less than 49 when the parts are compared as numbers, and an empty version does count as
// older. Whatever the file said, also "7.00", the record carries "6.49" afterwards.
TEST_F(SetupFileTest, OlderVersionResetsEmulationPanelStateAndTimeFlags) {
  struct Case {
    const char* version;
    bool reset;
  } cases[] = {{"6.48", true}, {"", true}, {"5.99", true}, {"6.5", false}, {"7.00", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    SetUp();
    dir_.writeFile("kx2.SET", imageWithVersion(c.version));
    loadSetup(path_);
    EXPECT_STREQ(gSetup.version, "6.49");
    EXPECT_EQ(gSetup.emulation, c.reset ? EMULATION_OWN : EMULATION_COMMANDER);
    EXPECT_EQ(gSetup.panelState1, c.reset ? 0 : 9);
    EXPECT_EQ(gSetup.panelState2, c.reset ? 0 : 8);
    // The image has no time flags set, so a reset shows as both default flags and a kept value as
    // 0.
    EXPECT_EQ(gSetup.timeFlags, c.reset ? TIME_24_HOURS | TIME_CLOCK_ON : 0);
    EXPECT_STREQ(savedRecord().version, "6.49");
  }
}

TEST_F(SetupFileTest, BlankerDelayOutOfRangeBecomesFive) {
  // Below the range, far above it, and the largest value a word can hold.
  for (unsigned delay : {0u, 30000u, 65535u}) {
    SetUp();
    std::string image = imageWithVersion("6.49");
    // The delay is written into the image as two bytes, low one first: 30000 is 0x7530 and becomes
    // 0x30, 0x75.
    image[0x256] = static_cast<char>(delay & 0xFF);
    image[0x257] = static_cast<char>(delay >> 8);
    dir_.writeFile("kx2.SET", image);
    loadSetup(path_);
    EXPECT_EQ(gSetup.blankerDelay, 5) << delay;
  }
}

// A damaged file: every value outside its range takes its default, values
// inside stay, so that no dialog opens on an impossible value.
TEST_F(SetupFileTest, ValuesOutsideTheirRangesTakeTheirDefaults) {
  // bad lies outside the range, in several rows right next to the limit, and good is a value that
  // must be kept, so a limit that is off by one fails on one side. The layout has a gap: 0, 1 and
  // 3 are valid, and 2 is not. The printer port is tried at both ends because 0 is not a port.
  struct Case {
    const char* field;
    size_t offset;
    unsigned bad;
    unsigned good;
    unsigned fallback;
    Le16 SetupData::*member;
  } cases[] = {
      {"sort order", 0x254, 6, 5, SORT_NAME, &SetupData::sortOrder},
      {"blanker delay", 0x256, 10000, 9999, 5, &SetupData::blankerDelay},
      {"user level", 0x258, 3, 2, LEVEL_BEGINNER, &SetupData::userLevel},
      {"panel layout", 0x480, 2, 1, LAYOUT_TWO_LISTS, &SetupData::panelLayout},
      {"panel layout", 0x480, 0xFFFF, 0, LAYOUT_TWO_LISTS, &SetupData::panelLayout},
      {"video mode", 0x7B8, 7, 6, 0, &SetupData::videoMode},
      {"printer port", 0xBF2, 0, 9, 1, &SetupData::printerPort},
      {"printer port", 0xBF2, 10, 1, 1, &SetupData::printerPort},
      {"emulation", 0xBF4, 3, 2, EMULATION_OWN, &SetupData::emulation},
  };
  for (const Case& c : cases) {
    // Both values run through the same steps, so a correction that is too eager is found as well
    // as one that is missing.
    for (bool damaged : {true, false}) {
      SCOPED_TRACE(std::string(c.field) + (damaged ? " damaged" : " valid"));
      SetUp();
      std::string image = imageWithVersion("6.49");
      unsigned value = damaged ? c.bad : c.good;
      image[c.offset] = static_cast<char>(value & 0xFF);
      image[c.offset + 1] = static_cast<char>(value >> 8);
      dir_.writeFile("kx2.SET", image);
      loadSetup(path_);
      unsigned want = damaged ? c.fallback : c.good;
      EXPECT_EQ(unsigned(gSetup.*c.member), want);
      // The corrected value must also reach the file, or the next start would meet the damaged one
      // again.
      EXPECT_EQ(unsigned(savedRecord().*c.member), want);
    }
  }
}

TEST_F(SetupFileTest, ZeroFirstFifteenColourBytesKeepDefaultColours) {
  std::string image = imageWithVersion("6.49");
  // These fifteen bytes alone decide. Byte 15 of the image is still 15 * 7 + 1 = 106, yet the
  // colours from the file are not used.
  for (int i = 0; i < 15; ++i) image[static_cast<size_t>(i)] = 0;
  dir_.writeFile("kx2.SET", image);
  loadSetup(path_);
  for (uint8_t c : colours_) EXPECT_EQ(c, 0x55);
}

// The table is what counts when saving: the colour is changed there and not in gSetup, and still
// reaches the file.
TEST_F(SetupFileTest, SaveCopiesTheColourTableIntoTheFile) {
  colours_[4] = 0x1E;
  saveSetup(path_);
  EXPECT_EQ(savedRecord().colours[4], 0x1E);
}

// A setup file kept elsewhere through a link: saving writes there, and the
// link and the file's mode stay.
TEST_F(SetupFileTest, SavingThroughALinkKeepsTheLinkAndTheMode) {
  dir_.writeFile("dotfiles/kx2.SET", imageWithVersion("6.49"));
  ASSERT_EQ(::chmod(dir_.path("dotfiles/kx2.SET").c_str(), 0600), 0);
  // The link's target is relative to the directory the link is in, so it points to the file just
  // written.
  ASSERT_EQ(::symlink("dotfiles/kx2.SET", path_.c_str()), 0);
  loadSetup(path_);
  saveSetup(path_);
  struct stat st {};
  // lstat() looks at the link itself and would show a regular file if saving had replaced it.
  // stat() below follows the link to the real file, whose mode and size are checked.
  ASSERT_EQ(::lstat(path_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_size, 3066);
}

// The dot in the directory name "/x.d" must not be taken for the start of an extension; a file
// name without one simply gets it added.
TEST(SetupSiblingTest, ReplacesOnlyTheFileNamesExtension) {
  EXPECT_EQ(setupSibling("/x/kx2.SET", "pre"), "/x/kx2.pre");
  EXPECT_EQ(setupSibling("/x.d/kx2", "dat"), "/x.d/kx2.dat");
}

TEST(PreferencesTest, RulesAndLookup) {
  TempDir dir;
  dir.writeFile("kx2.pre",
                "# comment\n"
                "\n"
                "   \n"
                "txt less\n"
                "#c  vi\n"
                "  c   cc -o out   \n"
                "PDF xdg-open\n"
                "zip\n"
                "*.  plain\n");
  std::string pre = dir.path("kx2.pre");
  struct Case {
    const char* file;
    int result;
    const char* command;
  } cases[] = {
      {"readme.txt", 1, "less"}, {"prog.c", 1, "cc -o out"}, {"BOOK.PDF", 1, "xdg-open"},
      {"a.zip", 1, " "},         {"makefile", 1, "plain"},   {"x.tar.gz", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string command;
    EXPECT_EQ(lookupPreference(pre, c.file, command), c.result);
    if (c.result == 1) {
      EXPECT_EQ(command, c.command);
    }
  }
  std::string command;
  EXPECT_EQ(lookupPreference(dir.path("missing.pre"), "a.txt", command), -1);
}

// The file is called "txt" but has no dot, so its extension is empty and the rule for "txt" must
// not apply.
TEST(PreferencesTest, AFileWithoutDotMatchesOnlyTheEmptyExtension) {
  auto rules = parsePreferences("txt less\n");
  ASSERT_EQ(rules.size(), 1u);
  TempDir dir;
  dir.writeFile("p.pre", "txt less\n");
  std::string command;
  EXPECT_EQ(lookupPreference(dir.path("p.pre"), "txt", command), 0);
}

TEST(PreferencesTest, AtMostFortyRulesAreRead) {
  std::string text;
  // The two digits make 45 different extensions, for example "e21" for 12, so the limit of 40 is
  // not reached by dropping duplicates.
  for (int i = 0; i < 45; ++i) text += "e" + std::to_string(i % 10) + std::to_string(i / 10) + " cmd\n";
  EXPECT_EQ(parsePreferences(text).size(), 40u);
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// The copies take their name from the setup file: kx2.ASE is installed as kavorex.ASE. The result
// is the number of files copied: 1 here, since the user's kavorex.pre is kept and no .dat file is
// shipped, and 0 the second time because everything is there.
TEST(DefaultConfigurationTest, CopiesShippedFilesButNeverReplacesTheUsersOwn) {
  TempDir share;
  share.writeFile("kx2.pre", "txt less\n");
  share.writeFile("kx2.ASE", "F> ZIP\n");
  TempDir home;
  home.writeFile("kavorex.pre", "mine\n");
  EXPECT_EQ(installDefaultConfiguration(home.path("kavorex.SET"), share.root()), 1);
  EXPECT_EQ(home.readFile("kavorex.pre"), "mine\n");
  EXPECT_EQ(home.readFile("kavorex.ASE"), "F> ZIP\n");
  EXPECT_FALSE(home.exists("kavorex.dat"));
  EXPECT_EQ(installDefaultConfiguration(home.path("kavorex.SET"), share.root()), 0);
}

// A newer shipped help file replaces a copy the user never changed; a
// changed copy stays. The checksum beside the copy tells the two apart.
TEST(DefaultConfigurationTest, TheHelpCopyFollowsTheShippedFileUntilTheUserChangesIt) {
  TempDir share;
  TempDir home;
  std::string setup = home.path("kx2.SET");
  share.writeFile("kx2.hlp", ">1\nfirst\n");
  EXPECT_EQ(installDefaultConfiguration(setup, share.root()), 1);
  EXPECT_EQ(home.readFile("kx2.hlp"), ">1\nfirst\n");
  EXPECT_TRUE(home.exists("kx2.hlp.sum"));

  // The copy still matches the checksum stored with it, so the user has not touched it and it may
  // be replaced. The next call finds nothing new and returns 0.
  share.writeFile("kx2.hlp", ">1\nsecond\n");
  EXPECT_EQ(installDefaultConfiguration(setup, share.root()), 1);
  EXPECT_EQ(home.readFile("kx2.hlp"), ">1\nsecond\n");
  EXPECT_EQ(installDefaultConfiguration(setup, share.root()), 0);

  // Now the copy no longer matches its checksum, and even a newer shipped file must not overwrite
  // it.
  home.writeFile("kx2.hlp", ">1\nmy own words\n");
  share.writeFile("kx2.hlp", ">1\nthird\n");
  EXPECT_EQ(installDefaultConfiguration(setup, share.root()), 0);
  EXPECT_EQ(home.readFile("kx2.hlp"), ">1\nmy own words\n");
}

// Without a checksum there is no telling an old shipped copy from one the user wrote, so a
// differing file is kept, and no checksum is written that would later mark it as replaceable.
TEST(DefaultConfigurationTest, AHelpCopyWithoutChecksumIsKeptUnlessItIsTheShippedOne) {
  TempDir share;
  TempDir home;
  std::string setup = home.path("kx2.SET");
  share.writeFile("kx2.hlp", ">1\nnew\n");
  home.writeFile("kx2.hlp", ">1\nold or the user's\n");
  EXPECT_EQ(installDefaultConfiguration(setup, share.root()), 0);
  EXPECT_EQ(home.readFile("kx2.hlp"), ">1\nold or the user's\n");
  EXPECT_FALSE(home.exists("kx2.hlp.sum"));
  // A copy equal to the shipped file is known from now on.
  home.writeFile("kx2.hlp", ">1\nnew\n");
  // Both files are equal now. The call records the checksum, which is what allows the replacement
  // after the next change of the shipped file.
  installDefaultConfiguration(setup, share.root());
  ASSERT_TRUE(home.exists("kx2.hlp.sum"));
  share.writeFile("kx2.hlp", ">1\nnewer\n");
  installDefaultConfiguration(setup, share.root());
  EXPECT_EQ(home.readFile("kx2.hlp"), ">1\nnewer\n");
}

// The installed program reads its own share directory, never the source
// tree it was built from.
TEST(ShareDirectoryTest, FoundBesideTheProgramOrWhereItWasInstalled) {
  // Four layouts: an installed tree with bin and share/kavorex, an unpacked one with share beside
  // the program, one without any share directory, and a directory named by the environment
  // variable.
  TempDir prefix;
  prefix.makeDir("share/kavorex");
  prefix.makeDir("bin");
  TempDir unpacked;
  unpacked.makeDir("share");
  TempDir bare;
  TempDir chosen;
  // The variable wins if its directory exists; a missing one is passed over. Next come the
  // directories near the program, then the source's share directory for programs inside the build
  // directory, and finally the installed one. The row with "-copy" starts with the same text as
  // the build directory but lies outside it, so comparing the mere beginning of the path is not
  // enough.
  struct Case {
    std::string executable;
    std::string variable;
    std::string expected;
  } cases[] = {
      {prefix.path("bin/kx2"), chosen.root(), chosen.root()},
      {prefix.path("bin/kx2"), "", prefix.path("share/kavorex")},
      {prefix.path("bin/kx2"), bare.path("missing"), prefix.path("share/kavorex")},
      {unpacked.path("kx2"), "", unpacked.path("share")},
      {std::string(KX_BUILD_DIR) + "/kx2", "", KX_SHARE_DIR},
      {std::string(KX_BUILD_DIR) + "/tests/kx_unit", "", KX_SHARE_DIR},
      {bare.path("bin/kx2"), "", KX_INSTALL_SHARE_DIR},
      {std::string(KX_BUILD_DIR) + "-copy/kx2", "", KX_INSTALL_SHARE_DIR},
      {"", "", KX_INSTALL_SHARE_DIR},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shareDirectoryFor(c.executable, c.variable.c_str()), c.expected) << c.executable;
}

TEST(DefaultConfigurationTest, TheShippedFilesAreComplete) {
  // The directory with the shipped files is handed in through the environment. Without the
  // variable the test stops with a failure here, before the null pointer is used.
  const char* dir = std::getenv("KX_TEST_SHARE");
  ASSERT_NE(dir, nullptr);
  TempDir home;
  installDefaultConfiguration(home.path("kx2.SET"), dir);
  for (const char* name : {"kx2.pre", "kx2.dat", "kx2.ASE", "kx2.COL"})
    EXPECT_TRUE(home.exists(name)) << name;
  std::string command;
  EXPECT_EQ(lookupPreference(home.path("kx2.pre"), "main.c", command), 1);
  // The rule comes from the shipped file itself, so this also shows that it can be parsed after
  // being copied.
  EXPECT_EQ(command, "[KXEDIT]");
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

TEST(SetupSaveTest, AFailedWriteLeavesTheOldFileWhole) {
  TempDir dir;
  uint8_t colours[COLOUR_SLOT_COUNT] = {};
  // colours is local to this test, so the old table pointer has to be put back before it goes out
  // of scope.
  uint8_t* savedTable = gColourTable;
  gColourTable = colours;
  gSetup = SetupData{};
  setSetupText(gSetup.editor, "first");
  saveSetup(dir.path("kx2.SET"));
  const std::string before = dir.readFile("kx2.SET");
  ASSERT_EQ(before.size(), SETUP_FILE_SIZE);
  for (int err : {ENOSPC, EIO}) {
    FaultInjectingFileSystem faulty(posixFileSystem());
    faulty.failCall(FsOp::Write, 1, err);
    setFileSystem(&faulty);
    setSetupText(gSetup.editor, "second");
    // Starts as None, so the Write expected below must have been set by the call.
    SetupSaveFailure failure = SetupSaveFailure::None;
    // The result is the negative error number, and the kind of failure comes back separately
    // through the pointer; the caller needs both to choose a message.
    EXPECT_EQ(saveSetup(dir.path("kx2.SET"), &failure), -err);  // not reported here
    setFileSystem(nullptr);
    EXPECT_EQ(failure, SetupSaveFailure::Write);
    EXPECT_EQ(dir.readFile("kx2.SET"), before);
  }
  // A temporary file that cannot be made is a file that cannot be opened.
  {
    FaultInjectingFileSystem faulty(posixFileSystem());
    faulty.failCall(FsOp::Open, 1, EACCES, true);
    setFileSystem(&faulty);
    SetupSaveFailure failure = SetupSaveFailure::None;
    EXPECT_EQ(saveSetup(dir.path("kx2.SET"), &failure), -EACCES);
    setFileSystem(nullptr);
    EXPECT_EQ(failure, SetupSaveFailure::Open);
    EXPECT_EQ(dir.readFile("kx2.SET"), before);
  }
  // Lists the whole directory after three failed saves: only the setup file itself may be there.
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.root()))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"kx2.SET"}) << "no temporary file stays behind";
  gSetup = SetupData{};
  gColourTable = savedTable;
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// A text cut to its field never ends in half a character.
TEST(SetupTextTest, CuttingKeepsWholeCharacters) {
  // The comment field has 9 bytes, one of them for the terminating zero, which leaves 8 for text.
  // In "aÄÖÜäöü" the first four characters take 1 + 3 * 2 = 7 bytes; 'ä' would need bytes 8 and 9,
  // so the text ends after 7.
  struct Case {
    const char* text;
    const char* stored;
  } cases[] = {
      {"Übersicht", "Übersic"},  // 'Ü' is two bytes: 8 bytes hold 7 characters
      {"ÄÖÜäöü", "ÄÖÜä"},        // 8 bytes exactly
      {"aÄÖÜäöü", "aÄÖÜ"},       // 'ä' would be cut in half: it goes whole
      {"plain", "plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FunctionKeyDef def{};
    setSetupText(def.comment, c.text);
    EXPECT_EQ(setupText(def.comment), c.stored);
  }
}

}  // namespace
}  // namespace kx
