/*
 * Checks how an archive's kind is told from its file name and how tar and 7z archives are listed
 * member by member. The name cases need no files; the listing cases pack archives in a temporary
 * directory with the installed packers and collect what the callback of listLibraryArchive
 * receives. A RecordingDialogs takes the place of the screen, so a message can be compared, or its
 * absence shown.
 */
#include "zipinfo/archive_kinds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "test_support/recording_dialogs.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

TEST(ArchiveKindTest, EndingsWithoutCase) {
  struct Case {
    const char* name;
    int kind;
  };
  // The dot belongs to the ending, so "zip" alone is no archive; "s.gz" is none either, though
  // "s.tar.gz" and "s.TGZ" name the same kind.
  const Case cases[] = {
      {"a.zip", ARCHIVE_ZIP},         {"A.ZIP", ARCHIVE_ZIP},      {"x.lha", ARCHIVE_LHA},
      {"x.zoo", ARCHIVE_ZOO},         {"X.Arj", ARCHIVE_ARJ},      {"s.tar", ARCHIVE_TAR},
      {"s.tar.gz", ARCHIVE_TAR_GZ},   {"s.TGZ", ARCHIVE_TAR_GZ},   {"s.tar.xz", ARCHIVE_TAR_XZ},
      {"s.tar.zst", ARCHIVE_TAR_ZST}, {"s.7z", ARCHIVE_7Z},        {"s.gz", ARCHIVE_NONE},
      {"zip", ARCHIVE_NONE},          {"readme.txt", ARCHIVE_NONE}};
  for (const Case& c : cases) EXPECT_EQ(archiveKindOfName(c.name), c.kind) << c.name;
  RecordingDialogs dialogs;
  EXPECT_EQ(archiveTypeOf("readme.txt", dialogs), ARCHIVE_NONE);
  EXPECT_EQ(dialogs.log, std::vector<std::string>{"message: Archive type unknown "});
}

TEST(LibraryArchiveTest, TarFormsAnd7zListTheirMembers) {
  TempDir tmp;
  tmp.writeFile("src/dir/inner.txt", "inner");
  tmp.writeFile("src/top.c", std::string(1234, 'c'));
  struct Case {
    const char* file;
    const char* command;  // run in src
  };
  const Case cases[] = {
      {"a.tar", "tar cf ../a.tar dir top.c"},
      {"a.tar.gz", "tar czf ../a.tar.gz dir top.c"},
      {"a.tar.xz", "tar cJf ../a.tar.xz dir top.c"},
      {"a.tar.zst", "command -v zstd >/dev/null && tar --zstd -cf ../a.tar.zst dir top.c"},
      {"a.7z", "command -v 7zz >/dev/null && 7zz a -bd ../a.7z dir top.c >/dev/null"},
  };
  for (const Case& c : cases) {
    std::string cmd = "cd '" + tmp.path("src") + "' && " + c.command;
    if (std::system(cmd.c_str()) != 0) continue;  // that packer is not installed here
    RecordingDialogs dialogs;
    std::map<std::string, ArchiveMember> seen;
    EXPECT_EQ(
        listLibraryArchive(tmp.path(c.file), dialogs, [&](const ArchiveMember& m) { seen[m.name] = m; }),
        ZIP_LISTED)
        << c.file;
    EXPECT_TRUE(dialogs.log.empty()) << c.file;
    // 0x10 is the DOS directory attribute. A member that was not listed is created zeroed by the
    // map's operator[], so it fails the comparison.
    EXPECT_EQ(seen["dir"].attributes, 0x10u) << c.file;
    EXPECT_EQ(seen["dir/inner.txt"].size, 5u) << c.file;
    EXPECT_EQ(seen["top.c"].size, 1234u) << c.file;
    EXPECT_NE(seen["top.c"].date, 0u) << c.file;
  }
}

TEST(LibraryArchiveTest, CutOffAndMissingArchives) {
  TempDir tmp;
  for (int i = 0; i < 20; ++i) tmp.writeFile("src/f" + std::to_string(i), std::string(5000, 'a' + i));
  // In the cut archive a member takes 512 bytes of header and 5000 bytes padded to 5120, so 30000
  // bytes end inside the sixth member's data.
  std::string cmd =
      "cd '" + tmp.path("src") + "' && tar cf ../a.tar f* && head -c 30000 ../a.tar > ../cut.tar";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  RecordingDialogs dialogs;
  size_t count = 0;
  EXPECT_EQ(listLibraryArchive(tmp.path("cut.tar"), dialogs, [&](const ArchiveMember&) { ++count; }),
            ZIP_HEADER_BAD);
  EXPECT_GT(count, 0u);
  EXPECT_LT(count, 20u);
  EXPECT_EQ(listLibraryArchive(tmp.path("none.tar"), dialogs, [](const ArchiveMember&) {}), ZIP_NOT_FOUND);
}

}  // namespace
}  // namespace kx
