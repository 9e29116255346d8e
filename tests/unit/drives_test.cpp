/*
 * Turns mount table text or an override string into a table of drive letters, then resolves paths
 * against such a table. The first tests call buildDriveTable on fixed text and touch no shared
 * state. The fixture installs its own table through setDriveTable, with E lying inside D, and
 * changes the current directory; both are shared by the whole process, so TearDown puts them back.
 * Calls to changeDirectory also set the directory remembered for a drive, which is why several
 * tests make two of them before they resolve or select anything.
 */
#include <gtest/gtest.h>

#include "platform/posix/drives.h"
#include "test_support/temp_dir.h"
#include "tui/string.h"

namespace kx {
namespace {

// Linux mountinfo lines: the fifth field is the mount point, and the type and source follow the
// hyphen. Of the two plain tmpfs mounts /run is dropped and /tmp kept, so the type alone does not
// decide. The /etc/hosts line mounts a single file and gets no letter.
const char* const kMountinfo =
    "22 1 0:21 / / rw,relatime shared:1 - overlay overlay rw\n"
    "23 22 0:5 / /proc rw,nosuid - proc proc rw\n"
    "24 22 0:6 / /sys ro - sysfs sysfs ro\n"
    "25 24 0:26 / /sys/fs/cgroup ro - cgroup2 cgroup rw\n"
    "26 22 0:22 / /dev rw - tmpfs tmpfs rw\n"
    "27 26 0:23 / /dev/pts rw - devpts devpts rw\n"
    "28 22 8:1 / /data rw - ext4 /dev/sda1 rw\n"
    "29 22 8:17 / /mnt/usb\\040stick rw - vfat /dev/sdb1 rw\n"
    "30 22 0:40 / /run rw - tmpfs tmpfs rw\n"
    "31 22 8:1 /hosts /etc/hosts rw - ext4 /dev/sda1 rw\n"
    "32 22 0:41 / /srv/share rw - nfs4 server:/share rw\n"
    "33 22 0:42 / /tmp rw - tmpfs tmpfs rw\n";

TEST(DriveTableTest, DataMountsGetLettersFromDInMountOrder) {
  auto table = buildDriveTable(kMountinfo, "");
  ASSERT_EQ(table.size(), 5u);
  EXPECT_EQ(table[0].letter, 'C');
  EXPECT_EQ(table[0].root, "/");
  EXPECT_EQ(table[0].fsType, "overlay");
  EXPECT_EQ(table[1].letter, 'D');
  EXPECT_EQ(table[1].root, "/data");
  EXPECT_EQ(table[2].letter, 'E');
  // The text has \040, the octal escape for a space, which must be decoded before the path is
  // usable.
  EXPECT_EQ(table[2].root, "/mnt/usb stick");
  EXPECT_EQ(table[2].fsType, "vfat");
  EXPECT_EQ(table[3].root, "/srv/share");
  EXPECT_EQ(table[3].source, "server:/share");
  EXPECT_EQ(table[4].root, "/tmp");
}

TEST(DriveTableTest, OverrideReplacesTheAutomaticTable) {
  // The letters need no matching mount: /mnt/x is not in the text. The slash after /data is cut
  // off, the entry without an equals sign is skipped, and C: stays on the root although the
  // override does not name it.
  auto table = buildDriveTable(kMountinfo, "D=/data/;E=/mnt/x;A=/media/floppy;bogus");
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[0].letter, 'C');
  EXPECT_EQ(table[0].root, "/");
  EXPECT_EQ(table[1].root, "/data");
  EXPECT_EQ(table[3].letter, 'A');
}

class DriveUseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = driveTable();
    // The table can name directories that do not exist yet; they are created just below.
    setDriveTable(buildDriveTable("", "D=" + dir_.path("d") + ";E=" + dir_.path("d/e")));
    dir_.makeDir("d/e/f");
    dir_.makeDir("d/g");
    start_ = currentDirectory();
  }
  void TearDown() override {
    EXPECT_EQ(changeDirectory(start_), 0);
    setDriveTable(saved_);
  }
  TempDir dir_;
  std::vector<DriveMapping> saved_;
  std::string start_;
};

// Under d/e both D and E match, and the longer root wins; a path under neither falls to C, the
// root.
TEST_F(DriveUseTest, DriveOfAPathIsTheLongestPrefix) {
  EXPECT_EQ(driveOfPath(dir_.path("d/g")), 'D');
  EXPECT_EQ(driveOfPath(dir_.path("d/e/f")), 'E');
  EXPECT_EQ(driveOfPath(dir_.path("d/e")), 'E');
  EXPECT_EQ(driveOfPath(dir_.path("d") + "x"), 'C');  // a sibling with the same start
  EXPECT_EQ(driveOfPath("/usr"), 'C');
}

TEST_F(DriveUseTest, TypedDrivePathsResolveAgainstTheDrives) {
  // The first call leaves d/g as the directory of D, the second leaves d/e/f as that of E and as
  // the current one.
  ASSERT_EQ(changeDirectory(dir_.path("d/g")), 0);
  ASSERT_EQ(changeDirectory(dir_.path("d/e/f")), 0);
  EXPECT_EQ(fullPath("D:"), dir_.path("d/g"));
  // Without a slash after the colon the path starts at the drive's remembered directory, with one
  // it starts at the drive's root.
  EXPECT_EQ(fullPath("D:x"), dir_.path("d/g/x"));
  EXPECT_EQ(fullPath("D:\\x\\y"), dir_.path("d/x/y"));
  EXPECT_EQ(fullPath("d:/x"), dir_.path("d/x"));
  EXPECT_EQ(fullPath("E:.."), dir_.path("d/e"));
  // A path without a letter starts at the current directory, here d/e/f.
  EXPECT_EQ(fullPath("../f/./z"), dir_.path("d/e/f/z"));
  EXPECT_EQ(fullPath("/a//b/../c/"), "/a/c");
  EXPECT_EQ(fullPath("C:\\"), "/");
}

TEST_F(DriveUseTest, SelectDriveChangesToTheDrivesCurrentDirectory) {
  ASSERT_EQ(changeDirectory(dir_.path("d/g")), 0);
  ASSERT_EQ(changeDirectory(dir_.path("d/e/f")), 0);
  int previous = 0;
  // Drives are numbered from A = 1, so 4 is D and 5 is E.
  EXPECT_EQ(selectDrive(4, previous), 0);
  EXPECT_EQ(previous, 5);
  EXPECT_EQ(currentDirectory(), dir_.path("d/g"));
  // B: is not mapped: not ready, and the current drive stays.
  EXPECT_NE(selectDrive(2, previous), 0);
  // The previous drive is written on failure too: it held 5 before this call and now names D.
  EXPECT_EQ(previous, 4);
  EXPECT_EQ(currentDirectory(), dir_.path("d/g"));
}

TEST_F(DriveUseTest, DriveInfoReportsSpaceAndClass) {
  DriveRecord record;
  ASSERT_EQ(driveInfo(4, record), 0);
  // Sizes differ between machines, so the checks compare them with each other or with zero.
  EXPECT_GT(record.totalBytes(), 0u);
  EXPECT_LE(record.freeBytes(), record.totalBytes());
  EXPECT_NE(record.fsClass, FS_UNKNOWN);
  EXPECT_NE(driveInfo(1, record), 0);  // A: is not mapped
}

}  // namespace
}  // namespace kx
