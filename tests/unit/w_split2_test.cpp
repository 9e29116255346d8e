// Splitting files into parts and joining them again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>

#include "fileops/w_build2.h"
#include "fileops/w_split2.h"
#include "platform/drives.h"
#include "platform/fs.h"
#include "platform/testing/fault_injecting_fs.h"
#include "test_support/recording_dialogs.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// A fixed seed gives the same bytes on each run, so a failure can be repeated.
std::string randomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

// EXPECT is used because ASSERT cannot return from a function that has a result; after a failed
// read the caller compares whatever s holds.
std::string slurp(const std::string& path) {
  std::string s;
  EXPECT_EQ(readWholeFile(path, s), 0) << path;
  return s;
}

// A temporary tree with drive C at "/" and A mapped to a directory of it.
class SplitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(tmp.path("a"));
    fs::create_directories(tmp.path("parts"));
    // The drive table is global. A path below a counts as drive A and the rest of the tree as C,
    // which decides whether a split asks for diskettes and whether a join deletes the parts.
    setDriveTable({DriveMapping{'A', tmp.path("a"), "", ""}, DriveMapping{'C', "/", "", ""}});
  }
  // Takes the mapping to this temporary tree out again so that later tests do not see it.
  void TearDown() override { reloadDriveTable(); }

  // The name is relative to the temporary tree, while the prefix is passed on unchanged and so has
  // to be a full path.
  int split(const std::string& name, uint64_t size, const std::string& prefix) {
    SplitSettings s;
    s.partSize = size;
    s.targetPrefix = prefix;
    return splitWith(tmp.path(name), s, dialogs);
  }

  TempDir tmp;
  RecordingDialogs dialogs;
};

// The 291-byte header sits in part 0 alone and counts towards its size: 360000 - 291 = 359709 data
// bytes, then 360000, then 1000000 - 359709 - 360000 = 280291.
TEST_F(SplitTest, MillionBytesGiveThreePartsOfExactSizes) {
  std::string data = randomBytes(1000000, 1);
  tmp.writeFile("file.bin", data);
  ASSERT_EQ(split("file.bin", 360000, tmp.path("parts/")), 0);
  EXPECT_EQ(fs::file_size(tmp.path("parts/file.000")), 360000u);
  EXPECT_EQ(fs::file_size(tmp.path("parts/file.001")), 360000u);
  EXPECT_EQ(fs::file_size(tmp.path("parts/file.002")), 280291u);
  EXPECT_FALSE(fs::exists(tmp.path("parts/file.003")));
  std::string part0 = slurp(tmp.path("parts/file.000"));
  SplitHeader h = decodeSplitHeader(reinterpret_cast<const uint8_t*>(part0.data()), SPLIT_HEADER_SMALL);
  EXPECT_EQ(h.format, 2);
  EXPECT_EQ(h.name, "file.bin");
  EXPECT_EQ(h.size, 1000000u);
  EXPECT_EQ(part0.substr(SPLIT_HEADER_SMALL), data.substr(0, 359709));
  EXPECT_EQ(dialogs.entries("message"), std::vector<std::string>{});
}

// The number is hexadecimal with at least three digits, so 4095 gives fff and 4096 grows to 1000.
// It replaces just the last extension, and the upper-case setting applies to name and digits
// alike.
TEST(SplitNames, NumbersAndCase) {
  struct Case {
    const char* name;
    unsigned number;
    bool upper;
    const char* expected;
  } cases[] = {
      {"file.bin", 0, false, "p/file.000"},  {"File.bin", 10, true, "p/FILE.00A"},
      {"File.bin", 10, false, "p/File.00a"}, {"a.tar.gz", 1, false, "p/a.tar.001"},
      {"noext", 4095, false, "p/noext.fff"}, {"noext", 4096, false, "p/noext.1000"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(splitPartName("p/", c.name, c.number, c.upper), c.expected) << c.name << " " << c.number;
}

TEST_F(SplitTest, EleventhPartIsNamed00a) {
  // Together with the 291-byte header this is exactly 11 * 400 bytes, so part 00a is full and no
  // empty 00b may follow.
  tmp.writeFile("f.dat", randomBytes(11 * 400 - 291, 2));
  ASSERT_EQ(split("f.dat", 400, tmp.path("parts")), 0);  // an existing directory without "/"
  EXPECT_TRUE(fs::exists(tmp.path("parts/f.00a")));
  EXPECT_FALSE(fs::exists(tmp.path("parts/f.00b")));
  ASSERT_EQ(joinWith(tmp.path("parts/f.005"), tmp.path("a/../out"), dialogs), 1);  // no such target dir
  fs::create_directories(tmp.path("out"));
  // A join may be started from a middle part; f.005 leads back to f.000. The refused call above
  // must have left the parts in place, or this one would fail.
  ASSERT_EQ(joinWith(tmp.path("parts/f.005"), tmp.path("out"), dialogs), 0);
  EXPECT_EQ(slurp(tmp.path("out/f.dat")), slurp(tmp.path("f.dat")));
}

TEST_F(SplitTest, PartSizesThatCannotHoldDataAreRefused) {
  tmp.writeFile("f.dat", "x");
  // 291 bytes would hold the header and no data, which makes 292 the smallest part size that gets
  // anywhere.
  for (uint64_t size : {uint64_t{0}, uint64_t{1}, uint64_t{291}}) {
    dialogs.log.clear();
    EXPECT_EQ(split("f.dat", size, tmp.path("parts/")), 1) << size;
    EXPECT_EQ(dialogs.entries("message"),
              std::vector<std::string>{"message:  Teilgröße mindestens 292 Bytes ! "});
    EXPECT_TRUE(fs::is_empty(tmp.path("parts")));
  }
  EXPECT_EQ(split("f.dat", 292, tmp.path("parts/")), 0);
  EXPECT_EQ(fs::file_size(tmp.path("parts/f.000")), 292u);
}

// Part 0 of f.000 would itself be named f.000 in the same directory, so the split has to refuse
// before it touches the target.
TEST_F(SplitTest, AFileIsNeverOverwrittenByItsOwnPart) {
  tmp.writeFile("parts/f.000", randomBytes(1000, 3));
  std::string before = slurp(tmp.path("parts/f.000"));
  EXPECT_EQ(split("parts/f.000", 500, tmp.path("parts/")), 1);
  EXPECT_EQ(slurp(tmp.path("parts/f.000")), before);
}

TEST(SplitHeaderFormat, LargeFilesRecordSixtyFourBits) {
  struct Case {
    uint64_t size;
    int format;
    // 0xFFFFFFFF is the last size that fits 32 bits. One byte more switches to format 3, whose
    // header is four bytes longer, 295 instead of 291.
    size_t length;
  } cases[] = {{0, 2, 291}, {0xFFFFFFFFull, 2, 291}, {0x100000000ull, 3, 295}, {0x123456789Aull, 3, 295}};
  for (const Case& c : cases) {
    std::vector<uint8_t> h = encodeSplitHeader("big.img", c.size);
    ASSERT_EQ(h.size(), c.length);
    // The length must be readable from the header bytes themselves, since a reader does not know
    // the format beforehand.
    EXPECT_EQ(splitHeaderSize(h.data()), c.length);
    SplitHeader d = decodeSplitHeader(h.data(), h.size());
    EXPECT_EQ(d.format, c.format);
    EXPECT_EQ(d.size, c.size);
    EXPECT_EQ(d.name, "big.img");
  }
}

TEST_F(SplitTest, JoinRestoresBytesAndPartZeroTimeAndDeletesPartsOnC) {
  std::string data = randomBytes(100000, 4);
  tmp.writeFile("orig.bin", data);
  ASSERT_EQ(split("orig.bin", 30000, tmp.path("parts/")), 0);
  // A date this old cannot come from the run itself, so finding it on the target shows that it was
  // taken from part 0, although the join is started with part 2. UTIME_OMIT leaves the access time
  // alone.
  struct timespec times[2] = {{0, UTIME_OMIT}, {915148800, 0}};  // part 0: 1 January 1999
  ASSERT_EQ(::utimensat(AT_FDCWD, tmp.path("parts/orig.000").c_str(), times, 0), 0);
  fs::create_directories(tmp.path("out"));
  ASSERT_EQ(joinWith(tmp.path("parts/orig.002"), tmp.path("out/"), dialogs), 0);
  EXPECT_EQ(slurp(tmp.path("out/orig.bin")), data);
  struct stat st;
  ASSERT_EQ(::stat(tmp.path("out/orig.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 915148800);
  EXPECT_TRUE(fs::is_empty(tmp.path("parts")));
  EXPECT_EQ(fs::directory_iterator(tmp.path("out"))->path().filename(), "orig.bin");  // no temporary left
}

TEST_F(SplitTest, PartsOnDiskettesStay) {
  std::string data = randomBytes(5000, 5);
  tmp.writeFile("d.bin", data);
  dialogs.noAnswer = Answer::Yes;  // every diskette is put in
  // 5000 data bytes and the 291-byte header make three parts of at most 2000 bytes, and each part
  // asks for a disk once.
  ASSERT_EQ(split("d.bin", 2000, tmp.path("a/")), 0);
  EXPECT_EQ(dialogs.entries("ask").size(), 3u);
  EXPECT_EQ(dialogs.entries("ask")[0], "ask: Disk in LW A einlegen ! ");
  fs::create_directories(tmp.path("out"));
  ASSERT_EQ(joinWith(tmp.path("a/d.000"), tmp.path("out"), dialogs), 0);
  EXPECT_EQ(slurp(tmp.path("out/d.bin")), data);
  for (const char* p : {"a/d.000", "a/d.001", "a/d.002"}) EXPECT_TRUE(fs::exists(tmp.path(p))) << p;
}

TEST_F(SplitTest, JoinRefusals) {
  tmp.writeFile("j.bin", randomBytes(3000, 6));
  ASSERT_EQ(split("j.bin", 1000, tmp.path("parts/")), 0);
  // An existing target is not touched.
  tmp.writeFile("out/j.bin", "keep");
  EXPECT_EQ(joinWith(tmp.path("parts/j.000"), tmp.path("out"), dialogs), 1);
  EXPECT_EQ(slurp(tmp.path("out/j.bin")), "keep");
  EXPECT_EQ(dialogs.entries("message").back(),
            "message: Datei " + tmp.path("out/j.bin") + " kann nicht geöffnet werden\n");
  // A target that is one of the parts (part 0 records "j.001").
  std::string part0 = slurp(tmp.path("parts/j.000"));
  std::string crafted = part0;
  // The explicit length 6 keeps the terminating zero in the string, and j.001 is as long as j.bin,
  // so nothing else in the header moves.
  crafted.replace(SPLIT_NAME_OFFSET, 6, std::string("j.001\0", 6));
  tmp.writeFile("parts/j.000", crafted);
  std::string part1 = slurp(tmp.path("parts/j.001"));
  // The target would be j.001, which is still needed as input, so its bytes must survive the
  // refusal.
  EXPECT_EQ(joinWith(tmp.path("parts/j.000"), tmp.path("parts"), dialogs), 1);
  EXPECT_EQ(slurp(tmp.path("parts/j.001")), part1);
  // A missing middle part: the size check fails, nothing is left, parts stay.
  tmp.writeFile("parts/j.000", part0);
  // The join stops at the gap: part 0 gives 1000 - 291 = 709 bytes, and j.002 is not appended
  // although it exists.
  fs::remove(tmp.path("parts/j.001"));
  // With the old target in place the join would be refused for that reason and the size check
  // would not be reached.
  fs::remove(tmp.path("out/j.bin"));
  dialogs.log.clear();
  EXPECT_EQ(joinWith(tmp.path("parts/j.000"), tmp.path("out"), dialogs), 1);
  EXPECT_EQ(dialogs.entries("message"),
            std::vector<std::string>{"message: Achtung Fehler !,\n709 Bytes statt 3000 Bytes nach " +
                                     tmp.path("out/j.bin") + " geschrieben !"});
  EXPECT_TRUE(fs::is_empty(tmp.path("out")));
  EXPECT_TRUE(fs::exists(tmp.path("parts/j.000")));
  EXPECT_TRUE(fs::exists(tmp.path("parts/j.002")));
  // A short header.
  tmp.writeFile("parts/k.000", std::string(100, 'x'));
  dialogs.log.clear();
  // 100 bytes are fewer than the 291 of the smallest header, so the file is not accepted as a
  // first part.
  EXPECT_EQ(joinWith(tmp.path("parts/k.000"), tmp.path("out"), dialogs), 1);
  EXPECT_EQ(dialogs.entries("message"),
            std::vector<std::string>{"message:  Quellfile " + tmp.path("parts/k.000") +
                                     " inkonsistent, falscher Kopf\nAbbruch ! "});
}

// The recorded name is cut down to what follows its last slash, so a/b/../../y lands as y. When
// nothing usable is left, as with dir/ or .., the join is refused.
TEST_F(SplitTest, HostileRecordedNamesLandInTheTarget) {
  struct Case {
    const char* recorded;
    const char* landsAs;  // null: refused
  } cases[] = {{"../x", "x"},  {"/etc/x", "x"}, {"a/b/../../y", "y"}, {"..", nullptr},
               {".", nullptr}, {"", nullptr},   {"dir/", nullptr}};
  for (const Case& c : cases) {
    std::vector<uint8_t> h = encodeSplitHeader(c.recorded, 3);
    std::string part(h.begin(), h.end());
    tmp.writeFile("parts/h.000", part + "abc");
    // A fresh tree for each case keeps the second x from meeting an existing target and keeps the
    // entry count exact.
    fs::remove_all(tmp.path("out"));
    fs::create_directories(tmp.path("out/sub"));
    int rc = joinWith(tmp.path("parts/h.000"), tmp.path("out/sub"), dialogs);
    if (c.landsAs) {
      EXPECT_EQ(rc, 0) << c.recorded;
      EXPECT_EQ(slurp(tmp.path(std::string("out/sub/") + c.landsAs)), "abc") << c.recorded;
    } else {
      EXPECT_EQ(rc, 1) << c.recorded;
      EXPECT_TRUE(fs::exists(tmp.path("parts/h.000")));
    }
    // Only sub may be in out; a file written through ../ would show up as a second entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path("out")), fs::directory_iterator()), 1)
        << c.recorded;
  }
  // A machine may have an /etc/x of its own, so only a file of three bytes, the length of abc,
  // counts as written here.
  EXPECT_FALSE(fs::exists("/etc/x") && fs::file_size("/etc/x") == 3);
}

TEST_F(SplitTest, AFailedWriteLeavesNoTarget) {
  tmp.writeFile("w.bin", randomBytes(50000, 7));
  ASSERT_EQ(split("w.bin", 20000, tmp.path("parts/")), 0);
  fs::create_directories(tmp.path("out"));
  FaultInjectingFileSystem faulty(posixFileSystem());
  // The split has already run on the ordinary file system, so the fault hits the join. ENOSPC
  // imitates a full disk.
  faulty.failCall(FsOp::Write, 2, ENOSPC);
  setFileSystem(&faulty);
  int rc = joinWith(tmp.path("parts/w.000"), tmp.path("out"), dialogs);
  // The global pointer refers to a local object and must be cleared before the function ends, so
  // no ASSERT may stand between the two setFileSystem calls.
  setFileSystem(nullptr);
  EXPECT_EQ(rc, 1);
  EXPECT_TRUE(fs::is_empty(tmp.path("out")));
  for (const char* p : {"parts/w.000", "parts/w.001", "parts/w.002"})
    EXPECT_TRUE(fs::exists(tmp.path(p))) << p;
  EXPECT_EQ(dialogs.entries("message").back(), "message: Write Error");
}

TEST_F(SplitTest, UpperCasePartsFromAFatDriveJoinElsewhere) {
  tmp.writeFile("u.bin", randomBytes(5000, 8));
  SplitSettings s;
  s.partSize = 400;
  s.targetPrefix = tmp.path("parts/");
  s.upperCase = true;
  ASSERT_EQ(splitWith(tmp.path("u.bin"), s, dialogs), 0);
  // 5291 bytes in parts of 400 run past number 9, where letters first appear. U.000 has none in
  // its suffix, so the join must find 00A and its successors without a hint from there.
  EXPECT_TRUE(fs::exists(tmp.path("parts/U.00A")));
  fs::create_directories(tmp.path("out"));
  ASSERT_EQ(joinWith(tmp.path("parts/U.000"), tmp.path("out"), dialogs), 0);
  // The header keeps the original spelling, so the result is u.bin although the parts are named U.
  EXPECT_EQ(slurp(tmp.path("out/u.bin")), slurp(tmp.path("u.bin")));
  EXPECT_TRUE(fs::is_empty(tmp.path("parts")));
}

// Opening a FIFO for reading normally blocks until a writer appears, so the file type has to be
// checked first; otherwise this test would hang instead of failing.
TEST_F(SplitTest, SpecialFilesAreNeverOpened) {
  ASSERT_EQ(::mkfifo(tmp.path("fifo").c_str(), 0600), 0);
  EXPECT_EQ(split("fifo", 1000, tmp.path("parts/")), 1);
  ASSERT_EQ(::mkfifo(tmp.path("parts/q.000").c_str(), 0600), 0);
  EXPECT_EQ(joinWith(tmp.path("parts/q.000"), tmp.path(""), dialogs), 1);
}

}  // namespace
}  // namespace kx
