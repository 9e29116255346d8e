// The attribute and time dialog and the EA view against real files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <ctime>
#include <deque>
#include <filesystem>

#include "fileops/w_attr.h"
#include "panels/w_sellst.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

// Plays a script of keys and typed fields and keeps what the dialog did.
class ScriptedAttr final : public EaScreen {
 public:
  std::deque<KeyCode> keys;
  // One field entry: the row the dialog is expected to ask for, the text left in the field, and
  // the key that ends it, Enter to confirm or Esc to abandon.
  struct Edit {
    int row;
    std::string text;
    KeyCode end;
  };
  std::deque<Edit> edits;
  std::vector<std::string> shown;  // attribute letters of every pass
  std::vector<std::string> prefills;
  std::vector<std::string> messages;
  std::vector<std::string> longNames;
  std::deque<std::string> typedNames;
  int beeps = 0;

  void show(const AttrInfo& info) override { shown.push_back(attributeLetters(info.attributes)); }
  KeyCode readKey() override {
    // A used-up script answers Esc, so a dialog that asks for more keys than planned ends instead
    // of hanging the test.
    if (keys.empty()) return KEY_ESC;
    KeyCode k = keys.front();
    keys.pop_front();
    return k;
  }
  KeyCode editField(int row, std::string& text) override {
    // The incoming text is the dialog's own suggestion and has to be saved before the script
    // overwrites it.
    prefills.push_back(text);
    if (edits.empty()) return KEY_ESC;
    Edit e = edits.front();
    edits.pop_front();
    EXPECT_EQ(e.row, row);
    text = e.text;
    return e.end;
  }
  void beep() override { ++beeps; }
  void message(const std::string& text) override { messages.push_back(text); }
  void showLongName(const std::string& name) override { longNames.push_back(name); }
  bool inputLongName(std::string& name) override {
    if (typedNames.empty()) return false;
    name = typedNames.front();
    typedNames.pop_front();
    return true;
  }
};

struct stat statOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st;
}

// Sets and removes a probe attribute, since not every file system carries user attributes; tests
// that need them skip on false.
bool userXattrsWork(const std::string& path) {
  return ::setxattr(path.c_str(), "user.kxprobe", "1", 1, 0) == 0 &&
         ::removexattr(path.c_str(), "user.kxprobe") == 0;
}

time_t localTime(int y, int mo, int d, int h, int mi) {
  struct tm t = {};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  // -1 lets mktime work out daylight saving for that date itself.
  t.tm_isdst = -1;
  return mktime(&t);
}

class AttrTest : public ::testing::Test {
 protected:
  // Each test gets a fresh file. The time is set last because writing the content would replace
  // it, and chmod fixes the mode whatever the umask is.
  void SetUp() override {
    tmp.writeFile("f.txt", "data");
    ::chmod(file().c_str(), 0664);
    // A time with nanoseconds that the dialog must not round away.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 123456789}};
    ::utimensat(AT_FDCWD, file().c_str(), times, 0);
  }
  std::string file() const { return tmp.path("f.txt"); }
  TempDir tmp;
  ScriptedAttr screen;
};

TEST_F(AttrTest, ReadOnlyTwiceIsWrittenEachTimeAndEndsAsItWas) {
  // Each R is written at once: 0664 becomes 0444, and taking the attribute back returns only the
  // owner's write bit, so the result is 0644 and not the mode at the start.
  screen.keys = {'r', 'R', KEY_ENTER};
  EXPECT_EQ(runAttributeDialog(file(), screen), 0);
  EXPECT_EQ(screen.shown, (std::vector<std::string>{"....", "..R.", "...."}));
  EXPECT_EQ(statOf(file()).st_mode & 0777, 0644u);  // the owner may write again
  // Esc leaves the dialog but does not undo what R has already written.
  screen.keys = {'R', KEY_ESC};
  runAttributeDialog(file(), screen);
  EXPECT_EQ(statOf(file()).st_mode & 0777, 0444u);  // every write bit gone
  EXPECT_EQ(statOf(file()).st_mtim.tv_nsec, 123456789);
}

TEST_F(AttrTest, LookingLeavesTheTimeToTheNanosecond) {
  screen.keys = {'x', 'T', KEY_ENTER};
  // Time and date are written only together: Enter on the time counts for nothing when Esc follows
  // on the date.
  screen.edits = {{2, "14:05", KEY_ENTER}, {3, "01.02.1999", KEY_ESC}};  // the date not confirmed
  runAttributeDialog(file(), screen);
  struct stat st = statOf(file());
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
  EXPECT_TRUE(screen.messages.empty());
}

TEST_F(AttrTest, TypedTimeAndDateSetTheModificationTime) {
  screen.keys = {'t', KEY_ENTER};
  screen.edits = {{2, "14:05", KEY_ENTER}, {3, "01.02.1999", KEY_ENTER}};
  runAttributeDialog(file(), screen);
  struct stat st = statOf(file());
  EXPECT_EQ(st.st_mtim.tv_sec, localTime(1999, 2, 1, 14, 5));
  // Typed input stops at minutes, so the old nanoseconds are cleared here rather than kept.
  EXPECT_EQ(st.st_mtim.tv_nsec, 0);
  ASSERT_EQ(screen.prefills.size(), 2u);
  char expected[16];
  struct tm t;
  time_t was = 1000000000;
  localtime_r(&was, &t);
  std::snprintf(expected, sizeof expected, "%02d:%02d", t.tm_hour, t.tm_min);
  EXPECT_EQ(screen.prefills[0], expected);
  EXPECT_EQ(screen.shown.back(), "....");
}

TEST_F(AttrTest, ImpossibleTimesAndDatesAreRefusedAndTheFieldStaysOpen) {
  struct Case {
    int row;
    const char* text;
  } refused[] = {{2, "25:61"},      {2, "24:00"},      {2, "12:60"},      {3, "31.02.1999"},
                 {3, "29.02.1999"}, {3, "01.13.1999"}, {3, "00.00.0000"}, {3, "01.01.1979"},
                 {3, "01.01.2108"}, {3, "xx"}};
  // Each case types the bad value, gets one beep and the same row again for a good one. Row 3
  // needs a good time first, row 2 a good date afterwards. Years run from 1980 to 2107, and 29.02
  // fails in 1999 but passes in 2000.
  for (const Case& c : refused) {
    screen.keys = {'T', KEY_ENTER};
    screen.edits.clear();
    if (c.row == 3) screen.edits.push_back({2, "14:05", KEY_ENTER});
    screen.edits.push_back({c.row, c.text, KEY_ENTER});
    screen.edits.push_back({c.row, c.row == 2 ? "09:30" : "29.02.2000", KEY_ENTER});
    if (c.row == 2) screen.edits.push_back({3, "29.02.2000", KEY_ENTER});
    int beeps = screen.beeps;
    runAttributeDialog(file(), screen);
    EXPECT_EQ(screen.beeps, beeps + 1) << c.text;
    // An entry left over would mean that the dialog gave up instead of reopening the field.
    EXPECT_TRUE(screen.edits.empty()) << c.text;
    EXPECT_EQ(statOf(file()).st_mtim.tv_sec, localTime(2000, 2, 29, c.row == 2 ? 9 : 14, c.row == 2 ? 30 : 5))
        << c.text;
  }
  int h, m, d, mo, y;
  EXPECT_TRUE(parseTypedTime("14", h, m));  // a field that cannot be read counts as 0
  EXPECT_EQ(h * 100 + m, 1400);
  EXPECT_TRUE(parseTypedDate("31.12.2107", d, mo, y));
}

TEST_F(AttrTest, TimeOnADirectoryDoesNothing) {
  std::filesystem::create_directory(tmp.path("dir"));
  struct stat before = statOf(tmp.path("dir"));
  screen.keys = {'T', KEY_ENTER};
  screen.edits = {{2, "14:05", KEY_ENTER}, {3, "01.02.1999", KEY_ENTER}};
  runAttributeDialog(tmp.path("dir"), screen);
  // Both entries are still queued, so T opened no field for the directory.
  EXPECT_EQ(screen.edits.size(), 2u);
  EXPECT_EQ(statOf(tmp.path("dir")).st_mtim.tv_sec, before.st_mtim.tv_sec);
}

TEST_F(AttrTest, StoredBitsAndHiddenDotNames) {
  if (!userXattrsWork(file())) GTEST_SKIP() << "no user extended attributes here";
  // Letters toggle in either case and show in the order H, S, R, A; the second S takes the first
  // one back.
  screen.keys = {'S', 'a', 'h', 'S', KEY_ENTER};
  runAttributeDialog(file(), screen);
  EXPECT_EQ(screen.shown, (std::vector<std::string>{"....", ".S..", ".S.A", "HS.A", "H..A"}));
  char value[16] = {};
  // One byte less than the zeroed buffer is offered, because getxattr adds no terminator and the
  // comparison needs one. Hidden 0x02 and archive 0x20 together give 0x22.
  ASSERT_GT(::getxattr(file().c_str(), "user.DOSATTRIB", value, sizeof value - 1), 0);
  EXPECT_STREQ(value, "0x22");
  EXPECT_EQ(statOf(file()).st_mtim.tv_nsec, 123456789);
  tmp.writeFile(".dot", "x");
  screen.shown.clear();
  screen.keys = {KEY_ESC};
  runAttributeDialog(tmp.path(".dot"), screen);
  EXPECT_EQ(screen.shown, std::vector<std::string>{"H..."});
}

TEST_F(AttrTest, FailuresAreReportedAndTheDialogGoesOn) {
  screen.keys = {'R', KEY_ESC};
  runAttributeDialog(tmp.path("missing"), screen);
  // One R brings two reports, so the first failure did not end the dialog.
  EXPECT_EQ(screen.messages,
            (std::vector<std::string>{"DosQueryPathInfo Fehler 2", "DosQueryPathInfo Fehler 2"}));
  // Opening a FIFO for reading normally blocks until a writer comes, so a dialog that opened it
  // could hang here.
  ASSERT_EQ(::mkfifo(tmp.path("fifo").c_str(), 0600), 0);
  screen.messages.clear();
  screen.keys = {'R', KEY_ENTER};
  runAttributeDialog(tmp.path("fifo"), screen);  // never opened, its bits still change
  EXPECT_TRUE(screen.messages.empty());
  EXPECT_EQ(statOf(tmp.path("fifo")).st_mode & 0777, 0400u);
}

TEST_F(AttrTest, EaViewStoresAndShowsTheLongName) {
  if (!userXattrsWork(file())) GTEST_SKIP() << "no user extended attributes here";
  screen.keys = {'N', 's', 'N', KEY_ENTER};
  screen.typedNames = {"Ein langer Name"};
  runEaView(file(), screen);
  // The name appears only after s has stored the typed one; until then the view shows an empty
  // string.
  EXPECT_EQ(screen.longNames, (std::vector<std::string>{"", "", "Ein langer Name"}));
  std::string name;
  EXPECT_EQ(readLongNameOf(file(), name), 0);
  EXPECT_EQ(name, "Ein langer Name");
  char raw[64];
  // Two bytes of type, two of length with the low byte first, then the 15 characters without a
  // terminator.
  ssize_t n = ::getxattr(file().c_str(), "user..LONGNAME", raw, sizeof raw);
  ASSERT_EQ(n, 4 + 15);
  EXPECT_EQ(static_cast<unsigned char>(raw[0]), 0xFD);  // an ASCII EA: type, length, text
  EXPECT_EQ(static_cast<unsigned char>(raw[1]), 0xFF);
  EXPECT_EQ(raw[2], 15);
  AttrInfo info;
  ASSERT_EQ(queryAttrInfo(file(), info), 0);
  // The size counts the name without its user prefix plus the whole value: 9 + 19 = 28.
  EXPECT_EQ(info.eaSize, std::string(".LONGNAME").size() + 19);
}

}  // namespace
}  // namespace kx
