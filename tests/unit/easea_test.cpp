// Extended attributes: the type table's verdicts, short names for FAT,
// the EA set copied with a file, the long name on a FAT target and back,
// and a target that keeps no EAs.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <string>
#include <vector>

#include "fileops/easea.h"
#include "fileops/w_copy.h"
#include "platform/fs.h"
#include "platform/testing/fault_injecting_fs.h"
#include "test_support/recording_dialogs.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

// Builds an attribute value as type word, length word and data, both words low byte first.
// lengthDelta changes the stored length but not the real size, so ea(0xFFFD, "abc", 2) gives FD FF
// 05 00 61 62 63: a header promising five data bytes in front of three.
std::vector<uint8_t> ea(uint16_t type, const std::string& data, int lengthDelta = 0) {
  size_t length = data.size() + static_cast<size_t>(lengthDelta);
  std::vector<uint8_t> v(4 + data.size());
  v[0] = static_cast<uint8_t>(type & 0xFF);
  v[1] = static_cast<uint8_t>(type >> 8);
  v[2] = static_cast<uint8_t>(length & 0xFF);
  v[3] = static_cast<uint8_t>(length >> 8);
  for (size_t i = 0; i < data.size(); ++i) v[4 + i] = static_cast<uint8_t>(data[i]);
  return v;
}

// Goes straight to the system call, so preparing a test adds nothing to the call counts of the
// fault injecting file system. The assertion needs a void function and ends just this helper; the
// calling test runs on with the failure recorded.
void setEa(const std::string& path, const std::string& name, const std::vector<uint8_t>& value) {
  ASSERT_EQ(::lsetxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0), 0) << name;
}

// A zero size asks for the value's length without reading it, so an attribute with an empty value
// still counts as present. Errors of whatever kind, a missing file included, read as absent.
bool hasEa(const std::string& path, const std::string& name) {
  return ::lgetxattr(path.c_str(), name.c_str(), nullptr, 0) >= 0;
}

// Directories whose name begins with "fat" lie on a FAT file system.
class FatFileSystem : public FaultInjectingFileSystem {
 public:
  // Forwards to the real file system, so the inherited fault rules and call counters stay usable
  // beside the faked type.
  FatFileSystem() : FaultInjectingFileSystem(posixFileSystem()) {}
  int fsTypeName(const std::string& path, std::string& type) override {
    int rc = FaultInjectingFileSystem::fsTypeName(path, type);
    size_t slash = path.rfind('/');
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    // The last component is tested for a relative "fat", the search for "/fat" covers what lies
    // below: for ".../fat/Program_.txt" the last component alone would not match. The type is
    // replaced only after a successful query, so errors still come through.
    if (rc == 0 && (last.rfind("fat", 0) == 0 || path.find("/fat") != std::string::npos)) type = "msdos";
    return rc;
  }
};

// Installs its own file system as the global one for the length of a test and prepares a plain
// source, a plain target and a faked FAT target. GoogleTest builds a new fixture per test, so a
// CopyRun switched off by one test does not reach the next.
class Eas : public ::testing::Test {
 protected:
  void SetUp() override {
    setFileSystem(&fs);
    dir.makeDir("src");
    dir.makeDir("dst");
    dir.makeDir("fat");
    run.redrawIntervalMs = 0;
    // The temporary directory must keep user attributes for these tests.
    dir.writeFile("probe", "");
    supported = ::setxattr(dir.path("probe").c_str(), "user.p", "x", 1, 0) == 0;
  }
  // The global pointer has to be reset here, because fs is a member and dies with the fixture
  // right after.
  void TearDown() override { setFileSystem(nullptr); }

  TempDir dir;
  FatFileSystem fs;
  RecordingDialogs dialogs;
  // Must stay declared after dialogs: members are built in declaration order, and run is
  // constructed from that object.
  CopyRun run{dialogs, DialogPolicy{}};
  bool supported = false;
};

// A value passes when its type is one the table accepts and, for the length preceded types, the
// stored length equals the bytes that follow. The third case stores 5 in front of four bytes and
// is refused although its type is fine.
TEST(EaTypes, WhichValuesAreCopied) {
  struct Case {
    std::vector<uint8_t> value;
    bool accepted;
    const char* text;
  };
  const std::vector<Case> cases = {
      {ea(0xFFFD, "text"), true, "Length preceeded ascii"},
      {ea(0xFFFE, "\x01\x02"), true, "Length preceeded hex binary"},
      {ea(0xFFFD, "text", 1), false, "Length preceeded ascii"},  // stored length disagrees with the size
      {ea(0xFFFC, "zero"), false, "Asciiz"},
      {ea(0xFFDF, "anything"), true, "Multi value multi type field"},
      {ea(0xFFDE, ""), true, "Multi value single type field"},
      {ea(0x1234, "x"), false, "Non conventional format"},
      {{0xFD}, false, "Length preceeded ascii"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(eaValueAccepted(c.value), c.accepted) << c.text;
    // The one-byte value holds no complete type word, and reading c.value[1] would run past its
    // end.
    if (c.value.size() < 2) continue;
    EXPECT_STREQ(eaTypeOf(static_cast<uint16_t>(c.value[0] | c.value[1] << 8)).text, c.text);
  }
}

// The last dot starts the extension and earlier dots become underscores, so "a.b.c" gives "a_b.c".
// Without a dot the characters after the eighth move into the extension: "ABCDEFGHIJ" gives
// "ABCDEFGH.IJ". The two functions differ on blanks: "my file" fits, yet its short form is
// "my_file".
TEST(EaNames, ShortFormsForFat) {
  struct Case {
    const char* name;
    bool fits;
    const char* shortName;
  };
  const std::vector<Case> cases = {
      {"README.TXT", true, "README.TXT"},
      {"ABCDEFGHI.TXT", false, "ABCDEFGH.TXT"},
      {"a.b.c", false, "a_b.c"},
      {"ABCDEFGH.TEXT", false, "ABCDEFGH.TEX"},
      {"Program Files.txt", false, "Program_.txt"},
      {"ABCDEFGH", true, "ABCDEFGH"},
      {"ABCDEFGHIJ", false, "ABCDEFGH.IJ"},
      {"my file", true, "my_file"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitsShortName(c.name), c.fits) << c.name;
    EXPECT_EQ(makeShortName(c.name), c.shortName) << c.name;
  }
}

// Code 13 stands for the codes without a text of their own: the number itself is put into the
// message, with the blanks exactly as listed.
TEST(EaErrors, EveryCodeHasItsText) {
  const std::vector<std::pair<int, std::string>> cases = {
      {32, "EA-Error, SHARING_VIOLATION"},     {87, "EA-Error, INVALID_PARAMETER"},
      {122, "EA-Error, INSUFFICIENT_BUFFER"},  {124, "EA-Error, INVALID_LEVEL"},
      {206, "EA-Error, FILENAME_EXCED_RANGE"}, {254, "EA-Error, INVALID_EA_NAME"},
      {255, "EA-Error, EA_LIST_INCONSISTENT"}, {276, "EA-Error, EA_FILE_CORRUPT"},
      {277, "EA-Error, EA_TABLE_FULL"},        {281, "EA-Error, EA_FILE_OPEN"},
      {282, "EA-Error, EAS_NOT_SUPPORTED"},    {13, "EA-Error,  Code 13 "},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(eaErrorText(code), text);
  // File system calls report failure as a negated errno, which has to be translated before a text
  // can be looked up.
  EXPECT_EQ(eaErrorCode(-ENOTSUP), EA_NOT_SUPPORTED);
  EXPECT_EQ(eaErrorCode(-ENOSPC), EA_TABLE_FULL);
}

TEST_F(Eas, AcceptedAttributesTravelWithTheFile) {
  if (!supported) GTEST_SKIP() << "no user attributes in the temporary directory";
  dir.writeFile("src/f", "data");
  setEa(dir.path("src/f"), "user.SUBJECT", ea(0xFFFD, "Hello"));
  setEa(dir.path("src/f"), "user.MULTI", ea(0xFFDF, "\x01\x02\x03"));
  setEa(dir.path("src/f"), "user.ZERO", ea(0xFFFC, "z"));
  setEa(dir.path("src/f"), "user.BROKEN", ea(0xFFFD, "abc", 2));
  setEa(dir.path("src/f"), "user.DOSATTRIB", std::vector<uint8_t>{'0', 'x', '4'});
  ASSERT_EQ(copyFiles(run, dir.path("src/f"), dir.path("dst/f"), 0), COPY_OK);
  std::vector<uint8_t> value;
  ASSERT_GE(posixFileSystem().getXattr(dir.path("dst/f"), "user.SUBJECT", value), 0);
  EXPECT_EQ(value, ea(0xFFFD, "Hello"));
  ASSERT_GE(posixFileSystem().getXattr(dir.path("dst/f"), "user.MULTI", value), 0);
  EXPECT_EQ(value, ea(0xFFDF, "\x01\x02\x03"));
  EXPECT_FALSE(hasEa(dir.path("dst/f"), "user.ZERO"));
  EXPECT_FALSE(hasEa(dir.path("dst/f"), "user.BROKEN"));
  EXPECT_FALSE(hasEa(dir.path("dst/f"), "user.DOSATTRIB"));  // attributes are not carried over
  // Values refused by type or length are left out silently, and they do not switch attribute
  // copying off for the run.
  EXPECT_TRUE(dialogs.entries("message: ").empty());
  EXPECT_TRUE(run.eaCopy());
}

TEST_F(Eas, ATargetWithoutAttributesGetsTheDataAndOneMessage) {
  if (!supported) GTEST_SKIP() << "no user attributes in the temporary directory";
  for (const char* n : {"a", "b", "c"}) {
    dir.writeFile(std::string("src/") + n, n);
    setEa(dir.path(std::string("src/") + n), "user.SUBJECT", ea(0xFFFD, n));
  }
  // With repeat set, the first and all later attempts fail. A count of 1 after three files
  // therefore shows that the run stopped trying after the first refusal, which also explains the
  // single pair of messages.
  fs.failCall(FsOp::SetXattr, 1, ENOTSUP, true);
  ASSERT_EQ(copyFiles(run, dir.path("src/*"), dir.path("dst"), COPY_INTO_DIRECTORY), COPY_OK);
  for (const char* n : {"a", "b", "c"}) EXPECT_EQ(dir.readFile(std::string("dst/") + n), n);
  EXPECT_EQ(dialogs.entries("message: "),
            (std::vector<std::string>{"message: EA-Error, EAS_NOT_SUPPORTED",
                                      "message: Fehler beim Kopieren der erweiterten Attribute"}));
  EXPECT_FALSE(run.eaCopy());
  EXPECT_EQ(fs.callCount(FsOp::SetXattr), 1);
}

// A name that does not fit is shortened on the FAT target and the long one is kept in an attribute
// of type 0xFFFD; copying back to a normal file system restores it. README.TXT fits and gets no
// such attribute.
TEST_F(Eas, LongNameOnAFatTargetAndBack) {
  if (!supported) GTEST_SKIP() << "no user attributes in the temporary directory";
  dir.writeFile("src/Program Files.txt", "pf");
  dir.writeFile("src/README.TXT", "rd");
  ASSERT_EQ(copyFiles(run, dir.path("src/*"), dir.path("fat"), COPY_INTO_DIRECTORY), COPY_OK);
  EXPECT_EQ(dir.readFile("fat/Program_.txt"), "pf");
  EXPECT_EQ(dir.readFile("fat/README.TXT"), "rd");
  std::string name;
  uint16_t type = 0;
  ASSERT_EQ(readLongName(dir.path("fat/Program_.txt"), name, type), 0);
  EXPECT_EQ(name, "Program Files.txt");
  EXPECT_EQ(type, 0xFFFD);
  EXPECT_EQ(readLongName(dir.path("fat/README.TXT"), name, type), EA_NONE);
  // name still held "Program Files.txt" from the call before, so this shows that the output is
  // emptied when there is no long name.
  EXPECT_EQ(name, "");

  dir.makeDir("back");
  // The target asks for the short name, but the stored long name wins and replaces the last
  // component.
  ASSERT_EQ(copyFiles(run, dir.path("fat/Program_.txt"), dir.path("back/Program_.txt"), 0), COPY_OK);
  EXPECT_EQ(dir.readFile("back/Program Files.txt"), "pf");
  EXPECT_FALSE(dir.exists("back/Program_.txt"));
  EXPECT_TRUE(dialogs.entries("message: ").empty());
}

}  // namespace
}  // namespace kx
