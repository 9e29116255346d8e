/*
 * Checks the start and end of the program without running its screen: reading the command line,
 * choosing the place of the setup file, and writing the file that lets a shell follow to the last
 * directory. The tests are mostly tables of inputs and expected results, with the case put into
 * the failure message. Where the file system decides the result, a TempDir supplies real
 * directories and files. The clock line, the version text and the built-in texts are checked as
 * plain strings.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/winmain.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

// Takes the arguments by value, because argv needs writable characters. The program name goes in
// before the pointers are collected; inserting it later could move the strings and leave the
// pointers dangling.
CommandLine parse(std::vector<std::string> args) {
  args.insert(args.begin(), "kx2");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLineTest, OptionsInTheirOrder) {
  // "/nc" sets emulation 1 and the digit of "/KXT3" sets startOption 3, while a bare "/kxt" gives
  // 0. Letter case does not matter for options, but the path in "/1/data/Src" keeps its own. A
  // number that cannot be read, as in "/zx", leaves the default. "/ascii" is not taken for "/asc",
  // and of two file names the last one wins.
  struct Case {
    std::vector<std::string> args;
    int emulation, startOption, rows, cols;
    bool ascii, debug, keyTest, menu;
    const char* edit;
    const char* first;
    const char* second;
  } cases[] = {
      {{"/KXT3", "/nc", "readme.txt"}, 1, 3, 0, 0, false, false, false, false, "readme.txt", "", ""},
      {{"/kxt"}, -1, 0, 0, 0, false, false, false, false, "", "", ""},
      {{"/kx"}, 0, -1, 0, 0, false, false, false, false, "", "", ""},
      {{"/xt9"}, 2, -1, 0, 0, false, false, false, false, "", "", ""},
      {{"/z50", "/S132"}, -1, -1, 50, 132, false, false, false, false, "", "", ""},
      {{"/zx"}, -1, -1, 0, 0, false, false, false, false, "", "", ""},
      {{"/asc", "/deb", "/tst", "/men", "/win", "/fdeb"}, -1, -1, 0, 0, true, true, true, true, "", "", ""},
      {{"/1/data/Src", "/2D:\\TEMP"}, -1, -1, 0, 0, false, false, false, false, "", "/data/Src", "D:\\TEMP"},
      {{"/1", "/2"}, -1, -1, 0, 0, false, false, false, false, "", "", ""},
      {{"/", "x", "/unknown"}, -1, -1, 0, 0, false, false, false, false, "", "", ""},
      {{"a.txt", "b.txt"}, -1, -1, 0, 0, false, false, false, false, "b.txt", "", ""},
      {{"/tmp/notes.txt"}, -1, -1, 0, 0, false, false, false, false, "/tmp/notes.txt", "", ""},
      {{"/ascii"}, -1, -1, 0, 0, false, false, false, false, "", "", ""},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    // Names the arguments in each failure of this pass, as the eleven checks below do not print
    // them.
    SCOPED_TRACE(joined);
    CommandLine cl = parse(c.args);
    EXPECT_EQ(cl.emulation, c.emulation);
    EXPECT_EQ(cl.startOption, c.startOption);
    EXPECT_EQ(cl.rows, c.rows);
    EXPECT_EQ(cl.cols, c.cols);
    EXPECT_EQ(cl.asciiFrames, c.ascii);
    EXPECT_EQ(cl.debugAlloc, c.debug);
    EXPECT_EQ(cl.keyTest, c.keyTest);
    EXPECT_EQ(cl.userMenu, c.menu);
    EXPECT_EQ(cl.editFile, c.edit);
    EXPECT_EQ(cl.firstPath, c.first);
    EXPECT_EQ(cl.secondPath, c.second);
  }
}

// A directory where a file to edit would stand starts the first panel
// there; alone it is taken before the option rules ("/tmp" is no option).
TEST(CommandLineTest, ADirectoryArgumentStartsThere) {
  TempDir dirs;
  dirs.makeDir("src");
  dirs.writeFile("notes.txt", "");
  // A path given with "/1" wins over a directory argument, which then sets neither field. A path
  // that does not exist is kept as a file to edit, so that a new file can be named.
  struct Case {
    std::vector<std::string> args;
    std::string edit;
    std::string first;
  } cases[] = {
      {{dirs.path("src")}, "", dirs.path("src")},
      {{"/"}, "", "/"},
      {{"/tmp"}, "", "/tmp"},
      {{"/asc", dirs.path("src")}, "", dirs.path("src")},
      {{"/1/data", dirs.path("src")}, "", "/data"},
      {{dirs.path("notes.txt")}, dirs.path("notes.txt"), ""},
      {{dirs.path("missing")}, dirs.path("missing"), ""},
  };
  for (const Case& c : cases) {
    CommandLine cl = parse(c.args);
    EXPECT_EQ(cl.editFile, c.edit) << c.args.back();
    EXPECT_EQ(cl.firstPath, c.first) << c.args.back();
  }
}

TEST(CommandLineTest, HelpAndVersionAreTakenBeforeEverythingElse) {
  // The first matching argument decides: "--version" before "-h" asks for the version. "/h" and
  // "-help" are near misses that must not match.
  struct Case {
    std::vector<std::string> args;
    InformationRequest request;
  } cases[] = {
      {{"--help"}, InformationRequest::Usage},
      {{"-h"}, InformationRequest::Usage},
      {{"/nc", "--help"}, InformationRequest::Usage},
      {{"--version"}, InformationRequest::Version},
      {{"x", "--version", "-h"}, InformationRequest::Version},
      {{"/h"}, InformationRequest::None},
      {{"-help"}, InformationRequest::None},
      {{}, InformationRequest::None},
  };
  for (Case& c : cases) {
    // This also makes args.back() valid for the case without arguments, where it is then the
    // program name.
    c.args.insert(c.args.begin(), "kx2");
    std::vector<char*> argv;
    for (std::string& a : c.args) argv.push_back(a.data());
    EXPECT_EQ(informationRequest(static_cast<int>(argv.size()), argv.data()), c.request) << c.args.back();
  }
  // Every option of the command line is explained.
  for (const char* option : {"/1",
                             "/2",
                             "/KX",
                             "/NC",
                             "/XT",
                             "/ASC",
                             "/Z",
                             "/S",
                             "/MEN",
                             "/TST",
                             "/DEB",
                             "/KXT",
                             "/WIN",
                             "/FDEB",
                             "--help",
                             "--version",
                             "KAVOREX_DRIVES",
                             "KAVOREX_SHARE",
                             "KAVOREX_LPT",
                             "NO_COLOR"})
    EXPECT_NE(usageText().find(option), std::string::npos) << option;
  // rfind with position 0 can only match at the start, so this is a test for the prefix.
  EXPECT_EQ(versionLine().rfind("kx2 (KAVOREX) ", 0), 0u);
}

TEST(SetupPathTest, NeverInASystemProgramDirectory) {
  // Whole path components are compared from the root: "/opt/kavorex/bin" lies under "/opt", but
  // "/optional" only shares its letters, and "/tmp/usr" has the name in the wrong place.
  struct Case {
    const char* path;
    bool system;
  } cases[] = {{"/usr/bin", true},   {"/usr/local/bin", true}, {"/usr", true},
               {"/bin", true},       {"/sbin", true},          {"/opt/kavorex/bin", true},
               {"/opt", true},       {"/home/u/bin", false},   {"/usrlocal/bin", false},
               {"/optional", false}, {"/tmp/usr", false},      {"/", false}};
  for (const Case& c : cases) EXPECT_EQ(isSystemProgramDirectory(c.path), c.system) << c.path;
}

TEST(SystemVersionTest, KernelVersionAsUnix) {
  EXPECT_EQ(systemVersionText(6, 1), "UNIX V6.1");
  EXPECT_EQ(systemVersionText(5, 15), "UNIX V5.15");
  // The form without arguments depends on the machine, so only its beginning can be checked.
  EXPECT_EQ(systemVersionText().rfind("UNIX V", 0), 0u);
}

TEST(SetupPathTest, FallbacksInOrder) {
  TempDir dirs;
  dirs.makeDir("kx");
  dirs.makeDir("tmp");
  dirs.makeDir("prog");
  const std::string fallback = dirs.path("config/kavorex");
  // tmp is a plain pointer so that a variable that is not set (nullptr) and an empty one ("") can
  // both be tried. Of a list in kavorex the first directory is taken, and a trailing slash is not
  // doubled. If kavorex names a missing directory, the result is the fallback, even though the
  // program's own directory exists.
  struct Case {
    std::string kavorex;
    std::string executable;
    const char* tmp;
    std::string expected;
  } cases[] = {
      {dirs.path("kx"), dirs.path("prog/kx2"), nullptr, dirs.path("kx/kx2.SET")},
      {dirs.path("kx") + ";" + dirs.path("tmp"), "", nullptr, dirs.path("kx/kx2.SET")},
      {dirs.path("kx") + "/", "", nullptr, dirs.path("kx/kx2.SET")},
      {dirs.path("missing"), dirs.path("prog/kx2"), nullptr, fallback + "/kx2.SET"},
      {"", dirs.path("prog/kx2"), nullptr, dirs.path("prog/kx2.SET")},
      {"", "", "", fallback + "/kx2.SET"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kavorex + " | " + c.executable);
    SetupPathInputs in;
    in.kavorex = c.kavorex.c_str();
    in.executable = c.executable;
    in.argv0 = "./kx2";
    in.tmp = c.tmp;
    in.fallbackDir = fallback;
    EXPECT_EQ(findSetupPath(in).setupPath, c.expected);
  }
  // Neither config nor config/kavorex was made above, so findSetupPath had to create both levels.
  EXPECT_TRUE(dirs.exists("config/kavorex"));  // the fallback was made
  SetupPathInputs in;
  in.tmp = nullptr;
  in.temp = nullptr;
  // Needs a name of its own: in.tmp keeps only the pointer, and a temporary string would be gone
  // before the call.
  std::string tmp = dirs.path("tmp");
  in.tmp = tmp.c_str();
  // With neither kavorex nor an executable path set here, the existing tmp directory is chosen
  // ahead of the fallback, and not the directory in argv0.
  in.argv0 = "/opt/bin/kx2.exe";
  in.fallbackDir = fallback;
  EXPECT_EQ(findSetupPath(in).setupPath, dirs.path("tmp/kx2.SET"));
}

TEST(ExitFileTest, OneQuotedCdLine) {
  EXPECT_EQ(exitFileText("/home/u/src"), "cd -- '/home/u/src'\n");
  // Inside single quotes a shell has no escape, so each apostrophe closes the quotes, adds \' and
  // opens them again: it's becomes 'it'\''s'. The "--" keeps a path that starts with a dash from
  // being read as an option.
  EXPECT_EQ(exitFileText("/tmp/it's a dir"), "cd -- '/tmp/it'\\''s a dir'\n");
  EXPECT_EQ(exitFileText("/x/$(rm -rf)`;\"\\"), "cd -- '/x/$(rm -rf)`;\"\\'\n");
  // The exit file stands beside the setup file; only the last path component is replaced.
  EXPECT_EQ(exitFilePath("/home/u/.config/kavorex/kx2.SET"), "/home/u/.config/kavorex/__kxcd.cmd");
  TempDir dir;
  ASSERT_EQ(writeExitFile(dir.path("kx2.SET"), "/tmp/it's a dir"), 0);
  EXPECT_EQ(dir.readFile("__kxcd.cmd"), "cd -- '/tmp/it'\\''s a dir'\n");
  // The line really brings a shell there.
  dir.makeDir("it's a dir");
  ASSERT_EQ(writeExitFile(dir.path("kx2.SET"), dir.path("it's a dir")), 0);
  // The file is sourced with "." and not executed, since a cd in a child process would be lost
  // before pwd runs. All of it happens in a separate sh, so the test's own directory stays as it
  // is.
  std::string command = "sh -c '. \"$1\" && pwd' sh " + dir.path("__kxcd.cmd") + " > " + dir.path("out");
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(dir.readFile("out"), dir.path("it's a dir") + "\n");
  // The parent directory does not exist, and the failure must come back as a nonzero result.
  EXPECT_NE(writeExitFile(dir.path("missing/kx2.SET"), "/tmp"), 0);
}

TEST(ClockTest, FourFormatsAndStartColumns) {
  struct tm tm {};
  // struct tm counts years from 1900 and months from 0, so 11 is December.
  tm.tm_year = 2026 - 1900;
  tm.tm_mon = 11;
  tm.tm_mday = 24;
  struct Case {
    int hour, minute, second;
    bool seconds, german;
    const char* text;
    int startCol;
  } cases[] = {
      {13, 5, 9, true, true, "    4096 24.12.2026 13:05:09", 52},
      {13, 5, 9, true, false, "    4096 12-24-2026 01:05:09p", 51},
      {13, 5, 9, false, true, "    4096 24.12.2026 13:05", 55},
      {13, 5, 9, false, false, "    4096 12-24-2026 01:05p", 54},
      {12, 30, 0, false, false, "    4096 12-24-2026 12:30a", 54},
      {0, 15, 0, false, false, "    4096 12-24-2026 00:15a", 54},
  };
  for (const Case& c : cases) {
    tm.tm_hour = c.hour;
    tm.tm_min = c.minute;
    tm.tm_sec = c.second;
    // The start column follows from the length: 28 characters with seconds in the German form
    // start at 80 - 28 = 52, and the "p" of the other form moves that to 51.
    ClockLine line = clockLine(4096, tm, c.seconds, c.german);
    EXPECT_EQ(line.text, c.text);
    EXPECT_EQ(line.startCol, c.startCol);
    EXPECT_EQ(line.startCol + static_cast<int>(line.text.size()) - 1, 79);  // every variant ends at column 79
  }
}

TEST(ScrambledTextTest, BannerFitsAndIsNotStoredPlain) {
  std::string banner = bannerText();
  ASSERT_FALSE(banner.empty());
  EXPECT_LE(banner.size(), 18u);
  const uint8_t scrambled[] = {0xB4, 0x14, 0x65};
  EXPECT_EQ(unscramble(scrambled, 3), "KAV");
  // This test program holds the texts too: only in their scrambled form.
  std::ifstream self("/proc/self/exe", std::ios::binary);
  std::string image((std::istreambuf_iterator<char>(self)), std::istreambuf_iterator<char>());
  // An empty image would let both searches below succeed without having looked at anything.
  ASSERT_FALSE(image.empty());
  EXPECT_EQ(image.find(banner), std::string::npos);
  EXPECT_EQ(image.find(exitText()), std::string::npos);
}

}  // namespace
}  // namespace kx
