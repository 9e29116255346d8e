/*
 * Tests the ARJ reader on an archive packed by the arj program itself; without that program the
 * fixture's tests are skipped. The fixture keeps the archive's bytes in memory, so a test can put
 * data in front, cut them off or change one byte and pass the result to list(). Completing file
 * names, opening by path and the checksum are tested beside that.
 */
#include "arj/arj.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "test_support/temp_dir.h"

namespace kx {
namespace {

class ArjListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v arj >/dev/null 2>&1") != 0) GTEST_SKIP() << "arj is not installed";
    tmp.writeFile("DIR/A.TXT", "hello\n");
    tmp.writeFile("OTHER/A.TXT", "other text\n");
    tmp.writeFile("top.txt", std::string(3000, 't'));
    std::string cmd = "cd '" + tmp.root() + "' && arj a t.arj DIR/A.TXT OTHER/A.TXT top.txt >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    archive = tmp.readFile("t.arj");
    ASSERT_GT(archive.size(), 100u);
  }

  static std::vector<ArchiveMember> list(const std::string& bytes) {
    MemoryArchiveInput input(bytes);
    std::vector<ArchiveMember> out;
    int n = listArjMembers(input, [&](const ArchiveMember& m) { out.push_back(m); });
    // The returned count must equal the number of callbacks, also for cut or damaged input.
    EXPECT_EQ(n, static_cast<int>(out.size()));
    return out;
  }
  static std::vector<std::string> names(const std::vector<ArchiveMember>& members) {
    std::vector<std::string> out;
    for (const ArchiveMember& m : members) out.push_back(m.name);
    return out;
  }

  TempDir tmp;
  std::string archive;
};

TEST_F(ArjListingTest, MembersShowUnderTheirNamesWithoutThePath) {
  std::vector<ArchiveMember> members = list(archive);
  ASSERT_EQ(names(members), (std::vector<std::string>{"A.TXT", "A.TXT", "top.txt"}));
  // Sizes tell the two members called A.TXT apart: "hello" with its newline has 6 bytes, "other
  // text" with its newline 11.
  EXPECT_EQ(members[0].size, 6u);
  EXPECT_EQ(members[1].size, 11u);
  EXPECT_EQ(members[2].size, 3000u);
  EXPECT_EQ(members[2].attributes, 0u);
  EXPECT_NE(members[2].date, 0u);  // a packed DOS date from the time stamp
}

TEST_F(ArjListingTest, FoundBehindAStubAndPastAFalseHeader) {
  // A stub that holds the header id with a size whose CRC does not match.
  std::string stub =
      std::string(1000, 'S') + "\x60\xEA\x30\x00" + std::string(60, 'x') + std::string(2000, 'S');
  EXPECT_EQ(list(stub + archive).size(), 3u);
  // Beyond the searched range the archive is not found.
  EXPECT_TRUE(list(std::string(ARJ_SEARCH_LIMIT + 10, 'S') + archive).empty());
}

TEST_F(ArjListingTest, DamagedArchivesKeepWhatWasComplete) {
  // Every cut lists a prefix of the members, never more.
  for (size_t cut = 0; cut < archive.size(); cut += 7) {
    std::vector<ArchiveMember> members = list(archive.substr(0, cut));
    ASSERT_LE(members.size(), 3u) << cut;
    std::vector<std::string> want = {"A.TXT", "A.TXT", "top.txt"};
    // Shortening the wanted list to the number found makes the comparison demand the first members
    // in order: two found must be the two A.TXT.
    want.resize(members.size());
    EXPECT_EQ(names(members), want) << cut;
  }
  // A flipped byte in the second file header's name breaks its CRC: the
  // listing ends before it.
  std::string bad = archive;
  size_t second = bad.find("OTHER/A.TXT");
  ASSERT_NE(second, std::string::npos);
  bad[second] = 'X';
  // Only the member from DIR is left: top.txt is undamaged, but it lies behind the broken header
  // and is not reached.
  EXPECT_EQ(list(bad).size(), 1u);
}

TEST_F(ArjListingTest, FileNamesAndMissingArchive) {
  struct Case {
    const char* given;
    const char* file;
  };
  // A name without a dot gets ".arj", a final dot is dropped and stops that, and a dot in the
  // directory part does not count.
  const Case cases[] = {
      {"TEST", "TEST.arj"}, {"TEST.", "TEST"}, {"a.b/TEST", "a.b/TEST.arj"}, {"x.ARJ", "x.ARJ"}};
  for (const Case& c : cases) EXPECT_EQ(arjFileName(c.given), c.file) << c.given;
  std::vector<ArchiveMember> seen;
  EXPECT_EQ(listArjFile(tmp.path("t"), [&](const ArchiveMember& m) { seen.push_back(m); }), 3);
  EXPECT_EQ(seen.size(), 3u);
  // A negative result keeps a file that cannot be opened apart from an archive with no members,
  // which gives 0.
  EXPECT_LT(listArjFile(tmp.path("missing"), [](const ArchiveMember&) {}), 0);
}

TEST(ArjCrcTest, StandardCheckValue) {
  EXPECT_EQ(crc32Of("123456789", 9), 0xCBF43926u);
}

}  // namespace
}  // namespace kx
