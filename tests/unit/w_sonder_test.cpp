/*
 * Checks how archive programs are chosen and called: a definition file is read by archive
 * extension into eight slots, slots and member names become an argument list, and real zip and
 * unzip runs show what reaches the disk. The first three tests need no archiver installed, since
 * they compare slots, messages and argument lists. Fixture tests that need an archive build it
 * first, with TMP pointing into the test's own tree so that leftovers can be noticed. Messages are
 * collected by a RecordingDialogs object, which makes their wording and number part of what is
 * checked.
 */
#include "archive/w_sonder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "test_support/recording_dialogs.h"
#include "test_support/temp_dir.h"
#include "zipinfo/zipinfo.h"

namespace kx {
namespace {

// The LHA section has ten lines for eight slots, so nine and ten are dropped with one message
// each. The indented # line inside the ZIP section takes no slot, and the blanks before
// /usr/bin/lha are stripped.
TEST(ArchiverDefTest, SectionsCommentsAndLimits) {
  TempDir tmp;
  tmp.writeFile("kx2.ASE",
                "# archivers\n"
                "F> ZIP\n"
                "/usr/bin/zip\n"
                "/usr/bin/unzip\n"
                "   # F> ZIP\n"
                "-q -r\n"
                "-q -d\n"
                "-o -q\n"
                "F> LHA,LZH\n"
                "  /usr/bin/lha\n"
                "/usr/bin/lha\n"
                "a\nd\nxf\n6\n7\n8\nnine\nten\n");
  struct Case {
    const char* archive;
    std::vector<std::string> slots;  // the filled slots
    size_t messages;
  };
  // SRC.ZIP shows that the extension is matched without regard to case and is not taken from the
  // x.y directory. A missing or unlisted extension is no error: the result is 0 with empty slots.
  const Case cases[] = {
      {"a.zip", {"/usr/bin/zip", "/usr/bin/unzip", "-q -r", "-q -d", "-o -q"}, 0},
      {"/data/x.y/SRC.ZIP", {"/usr/bin/zip", "/usr/bin/unzip", "-q -r", "-q -d", "-o -q"}, 0},
      {"x.lha", {"/usr/bin/lha", "/usr/bin/lha", "a", "d", "xf", "6", "7", "8"}, 2},
      {"noextension", {}, 0},
      {"a.rar", {}, 0},
  };
  for (const Case& c : cases) {
    RecordingDialogs dialogs;
    ArchiverDef def;
    // The load must empty a used ArchiverDef even when no section matches; otherwise a.rar would
    // inherit this program.
    def.slots[0] = "left over";
    EXPECT_EQ(loadArchiverDef(tmp.path("kx2.ASE"), c.archive, def, dialogs), 0);
    for (size_t i = 0; i < def.slots.size(); ++i)
      EXPECT_EQ(def.slots[i], i < c.slots.size() ? c.slots[i] : "") << c.archive << " slot " << i;
    EXPECT_EQ(dialogs.log.size(), c.messages) << c.archive;
    for (const std::string& m : dialogs.log) EXPECT_EQ(m, "message: Maximum 8 Definitions");
  }
}

// A faulty line is reported with its number and text and reading goes on, so the ZIP section after
// it still loads and the result is 0.
TEST(ArchiverDefTest, FaultyLinesMissingFileAndLongLines) {
  TempDir tmp;
  tmp.writeFile("a.ASE", "# x\nX> wrong\nF> ZIP\n" + std::string(250, 'p') + "\n");
  RecordingDialogs dialogs;
  ArchiverDef def;
  EXPECT_EQ(loadArchiverDef(tmp.path("a.ASE"), "a.zip", def, dialogs), 0);
  ASSERT_EQ(dialogs.log.size(), 1u);
  EXPECT_EQ(dialogs.log[0], "message: Fehler in Zeile 2, 'X> wrong'");
  // A line beyond the reading limit arrives as two lines.
  EXPECT_EQ(def.packer(), std::string(199, 'p'));
  // 250 characters are cut at 199, and the remaining 51 move into the next slot.
  EXPECT_EQ(def.unpacker(), std::string(51, 'p'));

  RecordingDialogs missing;
  EXPECT_EQ(loadArchiverDef(tmp.path("none.ASE"), "a.zip", def, missing), -1);
  EXPECT_EQ(missing.log, std::vector<std::string>{"message: File " + tmp.path("none.ASE") + " fehlt"});
  EXPECT_EQ(archiverDefinitionFile("/home/u/.config/kavorex/kx2.SET"), "/home/u/.config/kavorex/kx2.ASE");
  // The dot in the directory a.b does not count as an extension, so .ASE is appended to the whole
  // path.
  EXPECT_EQ(archiverDefinitionFile("/a.b/kx2"), "/a.b/kx2.ASE");
}

TEST(ArchiverArgumentsTest, NamesNeverBecomeOptionsOrWildcards) {
  // Both program slots and all three option slots get the same text, so the expected list does not
  // depend on which slot a task reads.
  auto def = [](const std::string& program, const std::string& options) {
    ArchiverDef d;
    d.slots = {program, program, options, options, options, "", "", ""};
    return d;
  };
  using V = std::vector<std::string>;
  struct Case {
    ArchiverDef def;
    ArchiverTask task;
    V names;
    V want;
  };
  // Programs differ in how a name is kept literal. unzip gets bracket patterns, so [x]? becomes
  // [[]x][?] with the closing bracket unchanged. zip gets -nw against wildcards and -- before the
  // names, 7zz gets -spd, and lha gets ./ before a leading dash.
  const Case cases[] = {
      {def("/usr/bin/unzip", "-o -q"),
       ArchiverTask::Extract,
       {"-o", "a*b", "[x]?"},
       {"/usr/bin/unzip", "-o", "-q", "A.ZIP", "[-]o", "a[*]b", "[[]x][?]"}},
      {def("/usr/bin/zip", "-q -d"),
       ArchiverTask::Delete,
       {"-o", "a*b"},
       {"/usr/bin/zip", "-q", "-d", "-nw", "A.ZIP", "--", "-o", "a*b"}},
      {def("7zz", "x -y"), ArchiverTask::Extract, {"-o"}, {"7zz", "x", "-y", "-spd", "--", "A.ZIP", "-o"}},
      {def("/usr/bin/arj", "d -y"),
       ArchiverTask::Delete,
       {"-o"},
       {"/usr/bin/arj", "d", "-y", "A.ZIP", "--", "-o"}},
      {def("/usr/bin/lha", "a"),
       ArchiverTask::Pack,
       {"-o", "x"},
       {"/usr/bin/lha", "a", "A.ZIP", "./-o", "x"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(archiverArguments(c.def, c.task, "A.ZIP", c.names), c.want) << c.want[0];
}

class ArchiverRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // After a skip the test body does not run, but TearDown still does.
    if (std::system("command -v zip >/dev/null && command -v unzip >/dev/null") != 0)
      GTEST_SKIP() << "zip and unzip are not installed";
    // The slot order is packing program, unpacking program, then the options for packing, deleting
    // and extracting.
    def.slots = {"/usr/bin/zip", "/usr/bin/unzip", "-q -r", "-q -d", "-o -q", "", "", ""};
    // TMP must be set before an ExtractionDirectory is created, so that tmpIsEmpty looks where the
    // private directories appear.
    setenv("TMP", tmp.path("tmp").c_str(), 1);
    std::filesystem::create_directories(tmp.path("tmp"));
  }
  void TearDown() override { unsetenv("TMP"); }

  std::set<std::string> members(const std::string& archive) {
    RecordingDialogs d;
    std::set<std::string> out;
    listZipFile(archive, d, [&](const ArchiveMember& m) { out.insert(m.name); });
    return out;
  }
  bool tmpIsEmpty() { return std::filesystem::is_empty(tmp.path("tmp")); }

  TempDir tmp;
  ArchiverDef def;
  RecordingDialogs dialogs;
};

const char* const kHostileNames[] = {"-o", ";touch x", "$(id)", "a*b", "[x]", "x y", "`id`"};

TEST_F(ArchiverRunTest, HostileMembersAreExtractedExactlyAndNothingRuns) {
  std::vector<std::string> files(std::begin(kHostileNames), std::end(kHostileNames));
  files.push_back("a1b");
  for (const std::string& f : files) tmp.writeFile("src/" + f, "content of " + f);
  ASSERT_EQ(packFiles(def, tmp.path("h.zip"), files, tmp.path("src"), dialogs), 0) << dialogs.log.size();
  ASSERT_EQ(members(tmp.path("h.zip")).size(), files.size());
  for (const char* name : kHostileNames) {
    std::string extracted;
    {
      // The inner block destroys the directory object before tmpIsEmpty is asked, because the
      // removal happens in its destructor.
      std::unique_ptr<ExtractionDirectory> dir = ExtractionDirectory::create(dialogs);
      ASSERT_TRUE(dir);
      ASSERT_EQ(extractMember(def, tmp.path("h.zip"), name, *dir, extracted, dialogs), 0) << name;
      EXPECT_EQ(extracted, dir->path() + "/" + name);
      // readFile takes a path relative to the temporary root, so the root and its slash are cut
      // off.
      EXPECT_EQ(tmp.readFile(extracted.substr(tmp.root().size() + 1)), std::string("content of ") + name);
      // Exactly the one member came out: a*b did not bring a1b.
      size_t count = 0;
      for (auto& e : std::filesystem::directory_iterator(dir->path())) count += e.is_regular_file();
      EXPECT_EQ(count, 1u) << name;
    }
    EXPECT_TRUE(tmpIsEmpty()) << "the private directory is removed";
  }
  // A shell obeying ";touch x" would create x in its working directory, which could be src or the
  // directory the test was started in.
  EXPECT_FALSE(std::filesystem::exists(tmp.path("src/x")));
  EXPECT_FALSE(std::filesystem::exists("x"));
  EXPECT_TRUE(dialogs.log.empty());
}

// As a pattern a*b would also match a1b, and -o could be read as an option; the single survivor
// shows that both were taken as plain names.
TEST_F(ArchiverRunTest, DeletingAWildcardNameRemovesOnlyThatMember) {
  for (const char* f : {"a*b", "a1b", "-o"}) tmp.writeFile(std::string("src/") + f, "x");
  ASSERT_EQ(packFiles(def, tmp.path("d.zip"), {"a*b", "a1b", "-o"}, tmp.path("src"), dialogs), 0);
  ASSERT_EQ(deleteMembers(def, tmp.path("d.zip"), {"a*b", "-o"}, dialogs), 0);
  EXPECT_EQ(members(tmp.path("d.zip")), std::set<std::string>{"a1b"});
}

TEST_F(ArchiverRunTest, MembersThatLeadOutOfTheDirectoryAreRefused) {
  std::filesystem::create_directories(tmp.path("src/in"));
  ASSERT_EQ(::symlink("/etc/passwd", tmp.path("src/link").c_str()), 0);
  tmp.writeFile("src/in/file", "data");
  // The first zip stores link as a symbolic link because of -y. The second runs without -y from
  // in/, so it follows the link instead of storing it.
  std::string cmd = "cd '" + tmp.path("src") +
                    "' && zip -q -y ../l.zip link in/file && cd in && zip -q ../../l.zip ../link";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  for (const char* member : {"link", "../link", "in/../link"}) {
    std::unique_ptr<ExtractionDirectory> dir = ExtractionDirectory::create(dialogs);
    ASSERT_TRUE(dir);
    std::string extracted;
    EXPECT_NE(extractMember(def, tmp.path("l.zip"), member, *dir, extracted, dialogs), 0) << member;
    EXPECT_TRUE(extracted.empty()) << member;
  }
  EXPECT_TRUE(tmpIsEmpty());
  EXPECT_FALSE(std::filesystem::exists(tmp.path("link")));
}

TEST_F(ArchiverRunTest, AMissingProgramIsReported) {
  ArchiverDef missing;
  missing.slots = {"/nonexistent/zip", "/nonexistent/unzip", "", "", "", "", "", ""};
  EXPECT_NE(deleteMembers(missing, tmp.path("x.zip"), {"a"}, dialogs), 0);
  ASSERT_EQ(dialogs.log.size(), 1u);
  // rfind with position 0 is a prefix test, so text after the first line stays unchecked.
  EXPECT_EQ(dialogs.log[0].rfind("message: Ret 2 Termination Code 0  Return Code 0 \n", 0), 0u)
      << dialogs.log[0];
}

}  // namespace
}  // namespace kx
