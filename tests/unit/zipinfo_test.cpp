/*
 * Feeds zip archives to the lister and checks its result code, the members passed to the callback
 * and the messages shown. Most archives are built in memory by ZipBuilder, whose fields bend
 * single values such as the member count or the directory offset, so each test damages one thing.
 * ZipFileTest works on real files instead, partly with archives made by the zip program. Members
 * are delivered while the directory is being read, so those found before an error remain in the
 * list.
 */
#include "zipinfo/zipinfo.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "test_support/recording_dialogs.h"
#include "test_support/temp_dir.h"
#include "test_support/zip_builder.h"

namespace kx {
namespace {

// Gathers what one listing produced. The result stays -1 until listBytes has stored a return
// value, and the members keep the order in which the callback received them.
struct Listing {
  int result = -1;
  std::vector<ArchiveMember> members;
  RecordingDialogs dialogs;
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const ArchiveMember& m : members) out.push_back(m.name);
    return out;
  }
};

// Appends to out.members without clearing it, so each archive needs a fresh Listing.
void listBytes(const std::string& bytes, Listing& out) {
  MemoryArchiveInput input(bytes);
  out.result = listZipMembers(input, out.dialogs, [&](const ArchiveMember& m) { out.members.push_back(m); });
}

// Holds a file in a folder, a stored folder and a plain file. Other tests rely on these three
// names and sizes, for example in the offset arithmetic of EndRecordCases.
ZipBuilder threeMembers() {
  ZipBuilder b;
  b.members = {{"a/b/c.txt", "hello"}, {"a/", ""}, {"d.txt", "0123456789"}};
  return b;
}

TEST(ZipListingTest, MembersWithFoldersTimesAndSizes) {
  Listing l;
  listBytes(threeMembers().build(), l);
  EXPECT_EQ(l.result, ZIP_LISTED);
  EXPECT_TRUE(l.dialogs.log.empty());
  ASSERT_EQ(l.names(), (std::vector<std::string>{"a/b/c.txt", "a", "d.txt"}));
  EXPECT_EQ(l.members[0].size, 5u);
  EXPECT_EQ(l.members[0].attributes, 0u);
  EXPECT_EQ(l.members[1].attributes, 0x10u);  // the stored folder, its "/" removed
  EXPECT_EQ(l.members[2].size, 10u);
  // Time and date are in the packed MS-DOS form. 0x6000 >> 11 is hour 12, with minutes and seconds
  // 0. 0x5821 holds year 44 after 1980, month 1 and day 1, so 1 January 2024.
  EXPECT_EQ(l.members[2].time, 0x6000u);
  EXPECT_EQ(l.members[2].date, 0x5821u);
}

TEST(ZipListingTest, EndRecordCases) {
  struct Case {
    const char* what;
    ZipBuilder builder;
    int result;
    size_t members;
    const char* message;  // the start of the one message, or nullptr for none
  };
  ZipBuilder empty;
  ZipBuilder junk = threeMembers();
  junk.prefix = std::string(20, 'j');
  ZipBuilder missing = threeMembers();
  // The end record now claims a directory 1000 bytes further on than it is, which is the number
  // the message must give.
  missing.offsetDelta = 1000;
  ZipBuilder noOffset = threeMembers();
  noOffset.prefix = std::string(20, 'j');
  // 30 fixed bytes for each of 3 local headers, then names and data: 90 + 14 + 2 + 15 = 121.
  // Adding a member or changing a name in threeMembers changes this sum.
  noOffset.offsetDelta = -(3 * 30 + 9 + 5 + 2 + 5 + 10);  // the local headers: stored offset 0
  ZipBuilder multi = threeMembers();
  multi.thisDisk = 1;
  const Case cases[] = {
      {"empty archive", empty, ZIP_LISTED, 0, nullptr},
      {"20 bytes in front", junk, ZIP_WARNING, 3, "Warnung:  extra 20 bytes am anfang oderim zipfile"},
      {"directory past the record", missing, ZIP_END_RECORD_BAD, 0, "Fehler: es fehlen 1000 bytes"},
      {"no directory offset", noOffset, ZIP_END_RECORD_BAD, 0, "Fehler: Kein directory offset"},
      {"multi-disk part", multi, ZIP_MULTI_DISK, 0, "Zipfile ist Teil eines multi-disk archives"},
  };
  for (const Case& c : cases) {
    Listing l;
    listBytes(c.builder.build(), l);
    EXPECT_EQ(l.result, c.result) << c.what;
    EXPECT_EQ(l.members.size(), c.members) << c.what;
    // Without an expected message the log must be empty, so a stray warning fails the case too.
    if (c.message) {
      ASSERT_EQ(l.dialogs.log.size(), 1u) << c.what;
      EXPECT_EQ(l.dialogs.log[0].rfind(std::string("message: ") + c.message, 0), 0u)
          << c.what << ": " << l.dialogs.log[0];
    } else {
      EXPECT_TRUE(l.dialogs.log.empty()) << c.what;
    }
  }
}

TEST(ZipListingTest, NotAZipFile) {
  Listing l;
  listBytes(std::string(5000, 'x'), l);
  EXPECT_EQ(l.result, ZIP_END_RECORD_BAD);
  ASSERT_EQ(l.dialogs.log.size(), 1u);
  EXPECT_EQ(l.dialogs.log[0], "message: End-of-central-directory nicht gefunden. Kein gültiges Zipfile.");
}

TEST(ZipListingTest, CountThatDoesNotMatchTheDirectory) {
  ZipBuilder more = threeMembers();
  // The end record now promises 5 members where 3 exist. The search for a fourth header fails, and
  // since the message counts from 0 it names file #3.
  more.countDelta = 2;
  Listing l;
  listBytes(more.build(), l);
  EXPECT_EQ(l.result, ZIP_HEADER_BAD);
  EXPECT_EQ(l.members.size(), 3u);  // entries before the error stay
  ASSERT_EQ(l.dialogs.log.size(), 1u);
  EXPECT_EQ(l.dialogs.log[0],
            "message: error:  expected central file header signature not found (file #3).\n");

  ZipBuilder fewer = threeMembers();
  // With 2 promised, the third header stands where the end of the directory is expected. That is
  // only a warning, and the third member is not listed.
  fewer.countDelta = -1;
  Listing f;
  listBytes(fewer.build(), f);
  EXPECT_EQ(f.result, ZIP_WARNING);
  EXPECT_EQ(f.members.size(), 2u);
  ASSERT_EQ(f.dialogs.log.size(), 1u);
  EXPECT_NE(f.dialogs.log[0].find("didn't find end-of-central-dir signature"), std::string::npos);
}

TEST(ZipListingTest, ExtraLengthBeyondTheRecordStopsWithoutReadingPastIt) {
  ZipBuilder b = threeMembers();
  // The claimed extra field is longer than the whole archive. The first entry is already affected,
  // so no member may be delivered.
  b.extraLengthOverride = 60000;
  Listing l;
  listBytes(b.build(), l);
  EXPECT_EQ(l.result, ZIP_CUT_OFF);
  EXPECT_TRUE(l.members.empty());
}

TEST(ZipListingTest, LongNameIsCutWithAWarning) {
  ZipBuilder b;
  b.members = {{std::string(300, 'n'), "x"}};
  Listing l;
  listBytes(b.build(), l);
  EXPECT_EQ(l.result, ZIP_WARNING);
  ASSERT_EQ(l.members.size(), 1u);
  // Of 300 characters 259 are kept and the member is still listed; the message quotes only the
  // first 41.
  EXPECT_EQ(l.members[0].name, std::string(259, 'n'));
  ASSERT_EQ(l.dialogs.log.size(), 1u);
  EXPECT_EQ(l.dialogs.log[0],
            "message: warning:  filename too long--truncating.\n[ " + std::string(41, 'n') + " ]\n");
}

TEST(ZipListingTest, EndRecordFoundAtTheBlockSizesOfTheSearch) {
  // Archives of exactly 4096 and 4097 bytes, and larger ones, padded by
  // their comment so that the record sits at every interesting place.
  for (size_t total :
       {size_t{22}, size_t{4096}, size_t{4097}, size_t{4099}, size_t{65536 + 7}, size_t{200000}}) {
    ZipBuilder b;
    b.members = {{"f", "data"}};
    size_t bare = b.build().size();
    ASSERT_LE(bare, total < bare ? bare : total);
    // 22 bytes is the size of an end record alone, too small for an archive with a member, so that
    // total is skipped.
    if (total < bare) continue;
    // The padding goes in front, so the end record stays at the end of the input while the total
    // size moves it against the search blocks.
    b.prefix = std::string(total - bare, 'p');
    Listing l;
    listBytes(b.build(), l);
    EXPECT_EQ(l.members.size(), 1u) << total;
    // Bytes in front cause a warning, so anything up to ZIP_WARNING counts as listed.
    EXPECT_LE(l.result, ZIP_WARNING) << total;
  }
}

TEST(ZipListingTest, EveryCutOfASmallArchiveEndsCleanly) {
  const std::string whole = threeMembers().build();
  // Starts with an empty input and stops one byte short of the whole archive. The exact result
  // depends on the cut, so only its lower bound and the number of members are checked.
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    Listing l;
    listBytes(whole.substr(0, cut), l);
    EXPECT_GE(l.result, ZIP_LISTED) << cut;
    EXPECT_LE(l.members.size(), 3u) << cut;
  }
}

TEST(ZipListingTest, Zip64CountsAndSizes) {
  ZipBuilder b;
  b.zip64 = true;
  // 70000 is more than the 65535 that the 16-bit count of a plain end record can hold.
  for (int i = 0; i < 70000; ++i) b.members.push_back({"m" + std::to_string(i), ""});
  // Only the recorded size is raised, the member has no data. 5 << 30 is 5368709120, above the
  // 32-bit limit of 4294967295.
  b.members[5].claimedSize = 5ull << 30;  // 5 GiB, beyond the 32-bit field
  Listing l;
  listBytes(b.build(), l);
  EXPECT_EQ(l.result, ZIP_LISTED);
  ASSERT_EQ(l.members.size(), 70000u);
  EXPECT_EQ(l.members[5].size, 5ull << 30);
  EXPECT_EQ(l.members[69999].name, "m69999");
}

TEST(ZipListingTest, Zip64WithBytesInFront) {
  ZipBuilder b;
  b.zip64 = true;
  // The stored zip64 positions are now 100 bytes too low as well, and both members must still be
  // found.
  b.prefix = std::string(100, 's');
  b.members = {{"x", "1"}, {"y", "22"}};
  Listing l;
  listBytes(b.build(), l);
  EXPECT_EQ(l.result, ZIP_WARNING);
  EXPECT_EQ(l.members.size(), 2u);
}

class ZipFileTest : public ::testing::Test {
 protected:
  static bool haveZip() { return std::system("command -v zip >/dev/null 2>&1") == 0; }
  TempDir tmp;
};

TEST_F(ZipFileTest, ListsAnArchiveMadeByZipAndFindsItWithoutItsExtension) {
  if (!haveZip()) GTEST_SKIP() << "zip is not installed";
  tmp.writeFile("src/dir/inner.txt", "inner");
  tmp.writeFile("src/empty.txt", "");
  tmp.writeFile("src/top.c", std::string(1234, 'c'));
  // zip runs inside src, so the stored names are relative to it, such as "dir/inner.txt".
  std::string cmd = "cd '" + tmp.path("src") + "' && zip -q -r ../DATA.zip . >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  RecordingDialogs dialogs;
  // Keyed by name, because the order in which zip stores the files is not fixed.
  std::map<std::string, ArchiveMember> seen;
  int rc = listZipFile(tmp.path("DATA"), dialogs, [&](const ArchiveMember& m) { seen[m.name] = m; });
  EXPECT_EQ(rc, ZIP_LISTED);
  EXPECT_TRUE(dialogs.log.empty());
  ASSERT_EQ(seen.count("dir"), 1u);
  EXPECT_EQ(seen["dir"].attributes, 0x10u);
  EXPECT_EQ(seen["dir/inner.txt"].size, 5u);
  EXPECT_EQ(seen["empty.txt"].size, 0u);
  EXPECT_EQ(seen["top.c"].size, 1234u);
}

TEST_F(ZipFileTest, ZipMadeArchiveOfManyMembersUsesZip64) {
  if (!haveZip()) GTEST_SKIP() << "zip is not installed";
  // xargs spreads the 70000 names over as many touch calls as needed. The count again exceeds
  // 65535, this time in an archive that ZipBuilder did not write.
  std::string cmd = "mkdir -p '" + tmp.path("many") + "' && cd '" + tmp.path("many") +
                    "' && seq 1 70000 | xargs touch && zip -q ../many.zip * >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  RecordingDialogs dialogs;
  size_t count = 0;
  int rc = listZipFile(tmp.path("many.zip"), dialogs, [&](const ArchiveMember&) { ++count; });
  EXPECT_EQ(rc, ZIP_LISTED);
  EXPECT_EQ(count, 70000u);
}

TEST_F(ZipFileTest, MissingArchiveAndOneThatIsNoFile) {
  RecordingDialogs dialogs;
  auto ignore = [](const ArchiveMember&) {};
  EXPECT_EQ(listZipFile(tmp.path("nothing"), dialogs, ignore), ZIP_NOT_FOUND);
  EXPECT_TRUE(dialogs.log.empty());
  // The pipe exists but is no regular file. A plain blocking open for reading would wait for a
  // writer and hang the test, so it must be refused, with a message that the missing archive above
  // does not get.
  ASSERT_EQ(::mkfifo(tmp.path("pipe.zip").c_str(), 0600), 0);
  EXPECT_EQ(listZipFile(tmp.path("pipe.zip"), dialogs, ignore), ZIP_NOT_FOUND);
  ASSERT_EQ(dialogs.log.size(), 1u);
  EXPECT_EQ(dialogs.log[0], "message: error:  can't open zipfile [ " + tmp.path("pipe.zip") + " ]\n");
}

}  // namespace
}  // namespace kx
