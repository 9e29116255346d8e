// The DOS build's file system: files as they are, no extended attributes
// but the stored attribute bits.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/dos/dos_fs.h"
#include "platform/fs.h"
#include "test_support/temp_dir.h"

namespace kx::dos {
namespace {

TEST(DosFileSystemTest, OnlyTheStoredAttributeBitsPass) {
  TempDir dir;
  dir.writeFile("f.txt", "inhalt");
  const std::string path = dir.path("f.txt");
  FileSystem& real = posixFileSystem();
  const std::vector<uint8_t> value = {'0', 'x', '2'};
  if (real.setXattr(path, "user.DOSATTRIB", value) != 0 || real.setXattr(path, "user.KEYWORDS", value) != 0)
    GTEST_SKIP() << "no user extended attributes here";
  DosFileSystem fs(real);
  std::vector<std::string> names;
  ASSERT_EQ(fs.listXattr(path, names), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"user.DOSATTRIB"}));
  std::vector<uint8_t> got;
  EXPECT_EQ(fs.getXattr(path, "user.KEYWORDS", got), -ENOTSUP);
  EXPECT_EQ(fs.setXattr(path, "user.OTHER", value), -ENOTSUP);
  EXPECT_EQ(fs.removeXattr(path, "user.KEYWORDS"), -ENOTSUP);
  EXPECT_EQ(fs.getXattr(path, "user.DOSATTRIB", got), 3);
  EXPECT_EQ(got, value);
  // The files themselves are the real ones.
  FileStat st;
  ASSERT_EQ(fs.statAt(AT_CWD, path, st, true), 0);
  EXPECT_EQ(st.size, 6u);
}

}  // namespace
}  // namespace kx::dos
