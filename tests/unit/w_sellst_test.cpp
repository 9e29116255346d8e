/*
 * Checks how directory readings, tree searches and archive member lists fill a panel, using real
 * files in a temporary directory. The fixture makes that directory the current one, and a reading
 * goes through readDirectory into the fixture's panel, whose chain of nodes the tests then walk.
 * The settings come from the global gSetup at each call, so a test changes gSetup first and reads
 * afterwards. File-system objects put in place with setFileSystem simulate failures or other
 * file-system types, and recorded dialogs stand in for the user. The last test needs no disk: it
 * passes member paths straight to addArchiveMember.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/w_setup.h"
#include "panels/w_selbas.h"
#include "panels/w_sellst.h"
#include "platform/drives.h"
#include "platform/fs.h"
#include "platform/testing/fault_injecting_fs.h"
#include "test_support/recording_dialogs.h"
#include "test_support/temp_dir.h"
#include "tui/dialogs.h"
#include "tui/w_inter.h"

namespace kx {
namespace {

// The list settings of the setup record as the tests set it.
ListSettings setupSettings() {
  // Built anew from gSetup at each call, so a level or layout changed between two readings takes
  // effect in the second.
  return listSettingsOf(gSetup, keyEmulation);
}

// Reports a chosen file-system type for every path.
class TypedFileSystem : public FaultInjectingFileSystem {
 public:
  TypedFileSystem(FileSystem& inner, std::string type)
      : FaultInjectingFileSystem(inner), type_(std::move(type)) {}
  // Ignores the path and reports success, so a reading sees the chosen type wherever the temporary
  // directory really lies.
  int fsTypeName(const std::string&, std::string& type) override {
    type = type_;
    return 0;
  }

 private:
  std::string type_;
};

// Ties one panel, a temporary current directory and recorded dialogs together. What a test changes
// in process-wide state (current directory, file system, gSetup) is put back in TearDown, so that
// the tests do not depend on their order.
class ReadDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must be taken before the change of directory, since TearDown returns to it.
    start_ = currentDirectory();
    ASSERT_EQ(changeDirectory(dir_.root()), 0);
    gSetup.userLevel = LEVEL_ADVANCED;
    gSetup.sortOrder = SORT_NAME;
  }
  void TearDown() override {
    clearList(panel_.list, panel_);
    // Puts the default back, because tests install file systems that are local variables of their
    // own bodies.
    setFileSystem(nullptr);
    EXPECT_EQ(changeDirectory(start_), 0);
    gSetup = SetupData{};
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (FileNode* n = panel_.list.first; n; n = n->next) out.push_back(n->entry->name);
    return out;
  }
  // Compares names exactly, including case, which lets the FAT test tell a lowered name from the
  // original. Gives null when the name is not in the list.
  FileNode* find(const char* name) const {
    for (FileNode* n = panel_.list.first; n; n = n->next)
      if (std::strcmp(n->entry->name, name) == 0) return n;
    return nullptr;
  }
  // The mask has no directory part, so the current directory is what gets read. A second call
  // replaces the list of the first.
  void read(const std::string& mask = "*.*") { readDirectory(panel_.list, mask, panel_, setupSettings()); }

  TempDir dir_;
  Panel panel_;
  std::string start_;
  // The recorded texts come back without their prefix, in the order they were shown.
  std::vector<std::string> messages() const { return dialogs_.texts("message: "); }
  RecordingDialogs dialogs_;
  // Has to stay below dialogs_: members are built in order of declaration and destroyed in
  // reverse, so the recorder exists for as long as this object refers to it.
  DialogsInUse inUse_{dialogs_};
};

TEST_F(ReadDirectoryTest, DirectoriesFirstThenFilesByNameWithCounters) {
  dir_.writeFile("b.txt", "12345");
  dir_.writeFile("A.c", "1");
  dir_.makeDir("zdir");
  dir_.makeDir("adir");
  read();
  EXPECT_EQ(names(), (std::vector<std::string>{"..", "adir", "zdir", "A.c", "b.txt"}));
  // The count includes "..": two directories, two files and the way up make 5. The size is 5 + 1 =
  // 6 bytes, as directories add nothing.
  EXPECT_EQ(panel_.entryCount, 5);
  EXPECT_EQ(panel_.totalSize, 6);
  EXPECT_EQ(panel_.caseFlag, 1);  // not FAT: names as the system gives them
  EXPECT_TRUE(isDirectory(find("adir")->entry));
  EXPECT_EQ(find("adir")->entry->size, 0);
  EXPECT_EQ(find("b.txt")->marks, 0u);
}

// A link is marked as one; its target's size is shown but not counted in
// the total; a dangling link shows its own size.
TEST_F(ReadDirectoryTest, SymbolicLinksAreMarkedAndTheirTargetsNotCounted) {
  dir_.writeFile("data.bin", std::string(1000, 'x'));
  dir_.makeDir("real");
  ASSERT_EQ(::symlink("data.bin", dir_.path("to-data").c_str()), 0);
  ASSERT_EQ(::symlink("real", dir_.path("to-real").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere-at-all", dir_.path("dangling").c_str()), 0);
  read();
  // For the dangling link the size is the length of its target text: "nowhere-at-all" has 14
  // characters.
  struct Case {
    const char* name;
    uint32_t linkBits;
    bool directory;
    int64_t size;
  } cases[] = {{"data.bin", 0, false, 1000},
               {"to-data", ATTR_LINK, false, 1000},
               {"to-real", ATTR_LINK, true, 0},
               {"dangling", ATTR_LINK | ATTR_DANGLING, false, 14}};
  for (const Case& c : cases) {
    FileNode* n = find(c.name);
    ASSERT_NE(n, nullptr) << c.name;
    EXPECT_EQ(n->entry->attributes & (ATTR_LINK | ATTR_DANGLING), c.linkBits) << c.name;
    EXPECT_EQ(isDirectory(n->entry), c.directory) << c.name;
    EXPECT_EQ(n->entry->size, c.size) << c.name;
  }
  // Only data.bin counts; the 1000 shown for to-data and the 14 of the dangling link stay out of
  // the sum.
  EXPECT_EQ(panel_.totalSize, 1000);
}

TEST_F(ReadDirectoryTest, AnEmptyDirectoryShowsOnlyDotDot) {
  read();
  EXPECT_EQ(names(), (std::vector<std::string>{".."}));
}

TEST_F(ReadDirectoryTest, MaskFiltersFilesButNeverDirectories) {
  dir_.writeFile("a.c", "");
  dir_.writeFile("a.h", "");
  dir_.writeFile("a.bak", "");
  dir_.makeDir("sub.x");
  read("*.c;*.h");
  EXPECT_EQ(names(), (std::vector<std::string>{"..", "sub.x", "a.c", "a.h"}));
  // A leading "<" turns the mask round: a.bak matches and is left out, a.c and a.h stay.
  // Directories are listed either way.
  read("<*.bak");
  EXPECT_EQ(names(), (std::vector<std::string>{"..", "sub.x", "a.c", "a.h"}));
}

TEST_F(ReadDirectoryTest, NothingMatchingLeavesTheErrorPlaceholder) {
  // Without "..", a mask that matches nothing leaves no entry at all.
  struct Source {
    // Fails on the first call, before any entry is delivered. The returned 18 reappears in the
    // placeholder's name, "Error:  18".
    static int none(int, FileEntry&, std::string&, void*) { return 18; }
  };
  readDirectoryVia(panel_.list, "*.*", panel_, Source::none, nullptr, setupSettings());
  ASSERT_NE(panel_.list.first, nullptr);
  EXPECT_EQ(panel_.list.first->next, nullptr);
  EXPECT_EQ(panel_.list.first->marks, MARKS_PLACEHOLDER);
  EXPECT_STREQ(panel_.list.first->entry->name, "Error:  18");
}

TEST_F(ReadDirectoryTest, HiddenEntriesOnlyAboveTheBeginnerLevel) {
  dir_.writeFile(".profile", "");
  dir_.makeDir(".config");
  dir_.writeFile("seen", "");
  gSetup.userLevel = LEVEL_BEGINNER;
  read();
  EXPECT_EQ(names(), (std::vector<std::string>{"..", "seen"}));
  gSetup.userLevel = LEVEL_ADVANCED;
  read();
  EXPECT_EQ(names(), (std::vector<std::string>{"..", ".config", ".profile", "seen"}));
  EXPECT_TRUE(find(".profile")->entry->attributes & ATTR_HIDDEN);
  // The name ".." also starts with a dot, but must not count as hidden, or a beginner would lose
  // the way up.
  EXPECT_FALSE(find("..")->entry->attributes & ATTR_HIDDEN);
}

TEST_F(ReadDirectoryTest, TheFileWindowOfTheTreeLayoutListsNoDirectories) {
  dir_.makeDir("sub");
  dir_.writeFile("f", "");
  // This layout drops ".." along with the other directories, so a single file is all that remains.
  panel_.layoutKind = PANEL_TREE_FILES;
  read();
  EXPECT_EQ(names(), (std::vector<std::string>{"f"}));
}

TEST_F(ReadDirectoryTest, AttributesFromPermissionsAndStoredBits) {
  dir_.writeFile("ro", "");
  dir_.writeFile("stored", "");
  ::chmod(dir_.path("ro").c_str(), 0444);
  // The value is the four characters of "0x26", without a terminating zero: 0x20 archive + 0x04
  // system + 0x02 hidden. Not every file system takes user attributes, so the check below depends
  // on this call's success.
  bool xattrs = ::setxattr(dir_.path("stored").c_str(), "user.DOSATTRIB", "0x26", 4, 0) == 0;
  ::symlink("sub", dir_.path("link").c_str());
  // The link was made before its target. That is enough, because it is resolved during the
  // reading, when "sub" exists.
  dir_.makeDir("sub");
  read();
  EXPECT_EQ(find("ro")->entry->attributes, ATTR_READONLY);
  if (xattrs) {
    EXPECT_EQ(find("stored")->entry->attributes, ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE);
  }
  // A link to a directory is listed as a directory.
  ASSERT_NE(find("link"), nullptr);
  EXPECT_TRUE(isDirectory(find("link")->entry));
}

TEST_F(ReadDirectoryTest, ModificationTimeIsPackedInLocalTime) {
  dir_.writeFile("f", "");
  struct tm tm {};
  tm.tm_year = 2000 - 1900;
  tm.tm_mon = 0;
  tm.tm_mday = 1;
  tm.tm_hour = 13;
  tm.tm_min = 5;
  tm.tm_sec = 42;
  // Lets mktime work out whether summer time applies, so the hour is 13 local time in any zone.
  tm.tm_isdst = -1;
  time_t t = mktime(&tm);
  struct timespec times[2] = {{t, 0}, {t, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, dir_.path("f").c_str(), times, 0), 0);
  read();
  const FileEntry* e = find("f")->entry;
  EXPECT_EQ(entryYear(e->date), 2000);
  EXPECT_EQ(entryMonth(e->date), 1);
  EXPECT_EQ(entryDay(e->date), 1);
  EXPECT_EQ(entryHour(e->time), 13);
  EXPECT_EQ(entryMinute(e->time), 5);
  EXPECT_EQ(entrySecond(e->time), 42);
}

// Only the year is clamped: 1979 becomes 1980 and 2108 becomes 2107, while the month stays June.
// Noon in mid-June keeps month and year the same in every time zone, so timegm can be used
// although the packing is in local time.
TEST_F(ReadDirectoryTest, YearsOutsideThePackedRangeAreClamped) {
  struct Case {
    int year;
    int expected;
  } cases[] = {{1979, 1980}, {1970, 1980}, {2107, 2107}, {2108, 2107}, {2200, 2107}};
  for (const Case& c : cases) {
    struct tm tm {};
    tm.tm_year = c.year - 1900;
    tm.tm_mon = 5;
    tm.tm_mday = 15;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    uint32_t date = 0, time = 0;
    packLocalTime(static_cast<int64_t>(timegm(&tm)), date, time);
    EXPECT_EQ(entryYear(date), c.expected) << c.year;
    EXPECT_EQ(entryMonth(date), 6) << c.year;
  }
}

TEST_F(ReadDirectoryTest, AnUnreadableDirectoryReportsAccessError) {
  FaultInjectingFileSystem faulty(posixFileSystem());
  // The failure has to last beyond the first open, since the second reading, at the root, must
  // fail as well.
  faulty.failCall(FsOp::Open, 1, EACCES, true);
  setFileSystem(&faulty);
  read();
  // ".." stays, so that the user can leave a directory that may be entered
  // but not read.
  ASSERT_NE(panel_.list.first, nullptr);
  EXPECT_STREQ(panel_.list.first->entry->name, "..");
  EXPECT_TRUE(panel_.list.first->entry->attributes & ATTR_DIRECTORY);
  EXPECT_EQ(panel_.list.first->next, nullptr);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], "ACCESS ERROR");
  // At the root there is no way up: the failure's placeholder.
  ASSERT_EQ(changeDirectory("/"), 0);
  read();
  ASSERT_NE(panel_.list.first, nullptr);
  EXPECT_EQ(panel_.list.first->marks, MARKS_PLACEHOLDER);
  EXPECT_EQ(panel_.list.first->next, nullptr);
}

TEST_F(ReadDirectoryTest, OnFatNamesAreStoredInLowerCase) {
  dir_.writeFile("ReadMe.TXT", "");
  TypedFileSystem fat(posixFileSystem(), "msdos");
  setFileSystem(&fat);
  read();
  EXPECT_EQ(panel_.caseFlag, 0);
  EXPECT_NE(find("readme.txt"), nullptr);
  TypedFileSystem vfat(posixFileSystem(), "vfat");
  setFileSystem(&vfat);
  read();
  EXPECT_EQ(panel_.caseFlag, 1);
  EXPECT_NE(find("ReadMe.TXT"), nullptr);
}

TEST_F(ReadDirectoryTest, EscDuringALongReadingKeepsWhatWasRead) {
  // Enough files for the key to be noticed before the reading ends. A complete list would have
  // 3001 entries, the files and "..", so a smaller count shows that it was broken off.
  for (int i = 0; i < 3000; ++i) dir_.writeFile("f" + std::to_string(i), "");
  dialogs_.escapeAlways = true;
  dialogs_.noAnswer = Answer::Yes;
  read();
  std::vector<std::string> questions = dialogs_.texts("ask: ");
  for (const std::string& q : questions) EXPECT_EQ(q, " Wollen Sie abbrechen ? ");
  int asked = int(questions.size());
  EXPECT_EQ(asked, 1);
  EXPECT_GT(panel_.entryCount, 0);
  EXPECT_LT(panel_.entryCount, 3001);
  EXPECT_NE(panel_.list.first->marks, MARKS_PLACEHOLDER);
}

TEST_F(ReadDirectoryTest, TheSameReadingThroughTheSingleCalls) {
  // The decorator has no whole-directory scan of its own: the portable scan
  // made of readDir and stat gives the same list.
  for (const char* n : {"q.c", "b", "a.h"}) dir_.writeFile(n, "xy");
  dir_.makeDir("d");
  read();
  std::vector<std::string> fast = names();
  FaultInjectingFileSystem plain(posixFileSystem());
  setFileSystem(&plain);
  read();
  EXPECT_EQ(names(), fast);
  // Proves that the second list really came through single stat calls; without this, equal names
  // could come from the same fast scan twice.
  EXPECT_GT(plain.callCount(FsOp::Stat), 0);
}

TEST_F(ReadDirectoryTest, RefreshEntryReadsSizeAgain) {
  dir_.writeFile("f", "1");
  read();
  FileNode* f = find("f");
  ASSERT_NE(f, nullptr);
  f->marks = MARK_SELECTED;
  dir_.writeFile("f", "12345");
  EXPECT_EQ(refreshEntry(f, panel_, setupSettings()), 0);
  EXPECT_EQ(f->entry->size, 5);
  // The old size is taken out before the new one is added: 1 - 1 + 5 = 5. Adding alone would give
  // 6.
  EXPECT_EQ(panel_.totalSize, 5);
  EXPECT_EQ(f->marks, MARK_SELECTED);
  ::unlink(dir_.path("f").c_str());
  EXPECT_EQ(refreshEntry(f, panel_, setupSettings()), -ENOENT);
}

TEST_F(ReadDirectoryTest, CollectingATreeFindsFilesInSubdirectories) {
  dir_.writeFile("top.c", "1");
  dir_.writeFile("sub/deep/x.c", "22");
  dir_.writeFile("sub/y.h", "333");
  dir_.writeFile(".hidden/z.c", "");
  ::symlink(dir_.path("sub").c_str(), dir_.path("loop").c_str());
  Panel result;
  // Of the files below, y.h fails the mask and .hidden/z.c is not found. The link "loop" is not
  // followed, otherwise x.c would turn up twice. The sizes 1 + 2 give the total of 3.
  int found = findFiles(dir_.root(), "*.c", nullptr, nullptr, result, setupSettings());
  EXPECT_EQ(found, 2);
  std::vector<std::string> paths;
  for (FileNode* n = result.list.first; n; n = n->next) paths.push_back(entryFullPath(n));
  EXPECT_EQ(paths, (std::vector<std::string>{dir_.path("top.c"), dir_.path("sub/deep/x.c")}));
  EXPECT_EQ(result.totalSize, 3);
  clearList(result.list, result);
}

TEST_F(ReadDirectoryTest, CollectionFilterDecidesAndCanStop) {
  for (const char* n : {"a.c", "b.c", "c.c"}) dir_.writeFile(n, "");
  struct Filter {
    static int keepFirstAndStop(const std::string&, void* seen) {
      // Counts first, then compares: the first call makes the counter 1 and returns 27, which
      // keeps that file and ends the search. Hence one file found and one call seen.
      return ++*static_cast<int*>(seen) == 1 ? 27 : 1;
    }
  };
  int seen = 0;
  Panel result;
  EXPECT_EQ(findFiles(dir_.root(), "*.c", Filter::keepFirstAndStop, &seen, result, setupSettings()), 1);
  EXPECT_EQ(seen, 1);
  clearList(result.list, result);
  Panel none;
  EXPECT_EQ(findFiles(dir_.root(), "*.zzz", nullptr, nullptr, none, setupSettings()), 0);
  EXPECT_EQ(messages().back(), " Keine Dateien gefunden ! ");
  clearList(none.list, none);
}

TEST_F(ReadDirectoryTest, OneListOwnLayoutShowsTheReadingNotice) {
  gSetup.panelLayout = LAYOUT_ONE_LIST;
  read();
  gSetup.panelLayout = LAYOUT_TWO_LISTS;
  read();
  std::vector<std::string> events;
  for (const std::string& entry : dialogs_.log) {
    // Cuts the eight characters of "notice: ". The notice text begins with a blank of its own,
    // which separates it from "open". Two readings but one pair of events show that the two-list
    // layout gives no notice.
    if (entry.rfind("notice: ", 0) == 0) events.push_back("open" + entry.substr(8));
    if (entry == "progress closed") events.push_back("close");
  }
  EXPECT_EQ(events, (std::vector<std::string>{"open Lese Verzeichnis  ", "close"}));
}

TEST_F(ReadDirectoryTest, CollectionWritesAProgressLinePerFile) {
  dir_.writeFile("sub/x.c", "1234");
  struct tm tm {};
  tm.tm_year = 2001 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 4;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  time_t t = mktime(&tm);
  struct timespec times[2] = {{t, 0}, {t, 0}};
  ::utimensat(AT_FDCWD, dir_.path("sub/x.c").c_str(), times, 0);
  gSetup.timeFlags = TIME_24_HOURS;
  Panel result;
  findFiles(dir_.root(), "*.c", nullptr, nullptr, result, setupSettings());
  std::vector<std::string> lines = dialogs_.texts("progress line: ");
  ASSERT_EQ(lines.size(), 1u);
  char expected[300];
  // The date is day, month and year, the year counted from 2000 without a leading zero: 4 March
  // 2001 ends the line as "04.03.1".
  std::snprintf(expected, sizeof expected, "%-40s Bytes : %-9d %02d.%02d.%d", dir_.path("sub/x.c").c_str(), 4,
                4, 3, 1);
  EXPECT_EQ(lines[0], expected);
  clearList(result.list, result);
}

TEST(ArchiveMemberTest, MembersBelowTheArchiveDirectoryBecomeOneDirectory) {
  Panel panel;
  panel.caseFlag = 1;
  panel.mask = "/tmp/a.zip/*.*";
  // The list starts with a placeholder, which is gone from the names once members have been added.
  newPlaceholder(panel.list);
  FileEntry member{.size = 7};
  for (const char* m : {"sub/dir/file.txt", "sub/other.txt", "top.txt", "SUB/x", "zz/"})
    addArchiveMember(panel.list, panel, member, m, SORT_NAME);
  FileEntry up{.attributes = ATTR_DIRECTORY};
  addArchiveMember(panel.list, panel, up, "..", SORT_NAME);
  std::vector<std::string> names;
  for (FileNode* n = panel.list.first; n; n = n->next) names.push_back(n->entry->name);
  // The two members below "sub" fold into one directory, while "SUB" stays separate. Directories
  // come first, and capitals sort before small letters.
  EXPECT_EQ(names, (std::vector<std::string>{"..", "SUB", "sub", "zz", "top.txt"}));
  // Only top.txt adds its 7 bytes; members folded into a directory add nothing.
  EXPECT_EQ(panel.totalSize, 7);
  // From here the list shows the inside of "sub/": the prefix is cut off, so sub/dir/file.txt
  // appears as "dir", and top.txt is left out because it lies elsewhere. "Sub/Third.txt" is
  // accepted too, so the prefix is matched without regard to case even with caseFlag 1.
  panel.archiveDir = "sub/";
  clearList(panel.list, panel);
  panel.caseFlag = 1;
  newPlaceholder(panel.list);
  for (const char* m : {"sub/dir/file.txt", "sub/other.txt", "top.txt", "Sub/Third.txt"})
    addArchiveMember(panel.list, panel, member, m, SORT_NAME);
  names.clear();
  for (FileNode* n = panel.list.first; n; n = n->next) names.push_back(n->entry->name);
  EXPECT_EQ(names, (std::vector<std::string>{"dir", "Third.txt", "other.txt"}));
  clearList(panel.list, panel);
}

}  // namespace
}  // namespace kx
