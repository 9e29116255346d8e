// Making directory paths: path states, creating every missing level, and
// the path prompt with its question.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/w_setup.h"
#include "fileops/w_mdsub.h"
#include "platform/drives.h"
#include "test_support/recording_dialogs.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

// Test fixture whose dialogs accept by default: Enter keeps the offered text and a question is
// answered with Yes, so a test sets only the reply it is about. Each test gets a new object and so
// its own temp directory.
class MakePath : public ::testing::Test {
 protected:
  void SetUp() override {
    dialogs.noAnswer = Answer::Yes;
    dialogs.noInput = "\r";  // Enter on the text given
    policy.userLevel = LEVEL_ADVANCED;
    // refuseNames() changes the global setup. Without this copy and its restore in TearDown(),
    // later tests would run at beginner level.
    savedLevel = gSetup.userLevel;
  }
  void TearDown() override {
    // Holds for every test of the fixture: whatever question was asked, Yes must have been its
    // default answer.
    for (bool defaultYes : dialogs.askDefaults) EXPECT_TRUE(defaultYes);
    gSetup.userLevel = savedLevel;
  }
  std::vector<std::string> messages() const { return dialogs.texts("message: "); }
  std::vector<std::string> questions() const { return dialogs.texts("ask: "); }
  // The name rules refuse new names: a beginner types a forbidden character.
  void refuseNames() {
    // Both levels are lowered, the global one and the one in the policy, so the refusal does not
    // depend on which of them a check reads.
    gSetup.userLevel = LEVEL_BEGINNER;
    policy.userLevel = LEVEL_BEGINNER;
  }
  TempDir dir;
  RecordingDialogs dialogs;
  DialogPolicy policy;
  int savedLevel = 0;
};

TEST_F(MakePath, PathStates) {
  dir.makeDir("sub");
  dir.writeFile("file.txt", "x");
  // fullForm is what pathState() must leave in its argument, which is input and output at once.
  struct Case {
    std::string path;
    int state;
    std::string fullForm;
  };
  const std::vector<Case> cases = {
      {dir.path("missing"), PATH_MISSING, dir.path("missing")},
      {dir.path("sub"), PATH_DIRECTORY, dir.path("sub")},
      {dir.path("sub/"), PATH_DIRECTORY, dir.path("sub")},
      {dir.path("sub/../sub//."), PATH_DIRECTORY, dir.path("sub")},
      {dir.path("file.txt"), PATH_UNUSABLE, dir.path("file.txt")},
      {dir.path("file.txt/x"), PATH_MISSING, dir.path("file.txt/x")},  // not found, as on any lookup
      {"", PATH_UNUSABLE, ""},
      {"C:", PATH_DRIVE_ONLY, "C:"},
      {"/", PATH_DIRECTORY, "/"},
  };
  for (const Case& c : cases) {
    // A copy is passed because pathState() rewrites its argument: "sub/../sub//." comes back as
    // the plain path of "sub", while "C:" and the empty text stay as they are.
    std::string p = c.path;
    EXPECT_EQ(pathState(p, dialogs), c.state) << c.path;
    EXPECT_EQ(p, c.fullForm) << c.path;
  }
  EXPECT_TRUE(messages().empty());
}

TEST_F(MakePath, DriveLettersAndRelativePathsBecomeFullPaths) {
  dir.makeDir("sub");
  // D is mapped to the temp directory, so "D:/sub/" must lose its letter and its trailing slash
  // and become the real path of "sub".
  setDriveTable({{'C', "/", "ext4", ""}, {'D', dir.root(), "ext4", ""}});
  std::string lettered = "D:/sub/";
  EXPECT_EQ(pathState(lettered, dialogs), PATH_DIRECTORY);
  EXPECT_EQ(lettered, dir.path("sub"));
  // Asserted, because the relative path below would otherwise be created in whatever directory the
  // test program was started from.
  ASSERT_EQ(changeDirectory(dir.path("sub")), 0);
  EXPECT_EQ(makePath("new/deeper", dialogs, policy), PATH_MISSING);
  EXPECT_TRUE(dir.exists("sub/new/deeper"));
  // The working directory and the drive table belong to the whole process, so both are put back
  // for the tests that follow.
  EXPECT_EQ(changeDirectory("/"), 0);
  reloadDriveTable();
}

TEST_F(MakePath, CreatesEveryMissingLevel) {
  dir.makeDir("a");
  // The result is the state found before the call did its work: PATH_MISSING here means the levels
  // "b" and "c" were made, and the second call finds them and returns PATH_DIRECTORY.
  EXPECT_EQ(makePath(dir.path("a/b/c"), dialogs, policy), PATH_MISSING);
  EXPECT_TRUE(dir.exists("a/b/c"));
  EXPECT_EQ(makePath(dir.path("a/b/c"), dialogs, policy), PATH_DIRECTORY);
  // A trailing "/" makes the directory and reports it as made.
  EXPECT_EQ(makePath(dir.path("new/"), dialogs, policy), PATH_MISSING);
  EXPECT_TRUE(dir.exists("new"));
  EXPECT_EQ(makePath("C:", dialogs, policy), PATH_DRIVE_ONLY);
}

TEST_F(MakePath, FileInTheMiddleStopsTheWalk) {
  dir.writeFile("a/file.txt", "x");
  // "a" exists but "file.txt" is no directory, so "x" cannot be made below it and the walk ends
  // before "y".
  const std::string path = dir.path("a/file.txt/x/y");
  EXPECT_EQ(makePath(path, dialogs, policy), PATH_UNUSABLE);
  EXPECT_EQ(makeDirectory(path, dialogs, policy), PATH_UNUSABLE);
  // One message for two calls: makePath() fails silently and makeDirectory() does the reporting.
  EXPECT_EQ(messages(), (std::vector<std::string>{"\nKritischer Fehler bei MDSUB " + path}));
  EXPECT_EQ(dir.readFile("a/file.txt"), "x");
}

TEST_F(MakePath, MakeDirectoryMessages) {
  dir.makeDir("there");
  // An existing directory is a success like a new one; only the message tells the two cases apart.
  EXPECT_EQ(makeDirectory(dir.path("there"), dialogs, policy), 0);
  EXPECT_EQ(messages(),
            (std::vector<std::string>{"\nVerzeichnis " + dir.path("there") + " schon vorhanden "}));
  dialogs.log.clear();
  EXPECT_EQ(makeDirectory(dir.path("fresh"), dialogs, policy), 0);
  EXPECT_TRUE(messages().empty());
  refuseNames();
  // A refused name gives a nonzero code even though no drive is involved, and nothing is created.
  EXPECT_EQ(makeDirectory(dir.path("re;fused"), dialogs, policy), PATH_DRIVE_ONLY);
  EXPECT_FALSE(dir.exists("re;fused"));
}

TEST_F(MakePath, PromptTakesAnExistingDirectoryWithoutAsking) {
  dir.makeDir("there");
  // The trailing slash and the blanks must both be gone from the text after the call, since the
  // caller goes on with the cleaned path.
  std::string text = dir.path("there/") + "   ";
  PathPromptResult r = pathPrompt("Zielpfad :", text, dialogs, policy);
  EXPECT_EQ(r.result, 1);
  EXPECT_FALSE(r.created);
  EXPECT_EQ(text, dir.path("there"));
  EXPECT_TRUE(questions().empty());
  EXPECT_TRUE(messages().empty());
}

TEST_F(MakePath, PromptAsksBeforeCreating) {
  struct Case {
    int level;
    Answer answer;
    bool asked;
    int result;
  };
  // At professional level the path is made without a question, so the No in the last row is never
  // used. In the other rows anything but Yes leaves the disk unchanged.
  const std::vector<Case> cases = {
      {LEVEL_ADVANCED, Answer::Yes, true, 1},
      {LEVEL_BEGINNER, Answer::No, true, 0},
      {LEVEL_ADVANCED, Answer::Cancel, true, 0},
      {LEVEL_PROFESSIONAL, Answer::No, false, 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    dialogs.log.clear();
    dialogs.noAnswer = c.answer;
    policy.userLevel = c.level;
    // Each case gets its own two missing levels, "p0/q", "p1/q" and so on, since a path made by an
    // earlier case would no longer lead to a question.
    std::string rel = "p" + std::to_string(n++) + "/q";
    std::string text = dir.path(rel);
    PathPromptResult r = pathPrompt("Pfad anlegen :", text, dialogs, policy);
    EXPECT_EQ(r.result, c.result) << rel;
    EXPECT_EQ(r.created, c.result == 1) << rel;
    EXPECT_EQ(dir.exists(rel), c.result == 1) << rel;
    if (c.asked)
      EXPECT_EQ(questions(), (std::vector<std::string>{"Pfad '" + dir.path(rel) + "' anlegen ? "})) << rel;
    else
      EXPECT_TRUE(questions().empty()) << rel;
  }
}

// A path through a file is not there: the prompt offers to make it, and the
// failure says so instead of ending without a word.
TEST_F(MakePath, PromptThroughAFileReportsTheFailure) {
  dir.writeFile("a.txt", "x");
  std::string text = dir.path("a.txt/x");
  // The default Yes gets past the question, so the failure comes from the creation itself.
  EXPECT_EQ(pathPrompt("Pfad anlegen :", text, dialogs, policy).result, 0);
  EXPECT_EQ(questions(), (std::vector<std::string>{"Pfad '" + dir.path("a.txt/x") + "' anlegen ? "}));
  EXPECT_EQ(messages(), (std::vector<std::string>{"\nKritischer Fehler bei MDSUB " + dir.path("a.txt/x")}));
  EXPECT_EQ(dir.readFile("a.txt"), "x");
}

TEST_F(MakePath, PromptShortensALongPathInItsQuestion) {
  // Sixty characters are too long for the question however short the temp directory's path is.
  std::string rel = std::string(60, 'x');
  std::string text = dir.path(rel);
  dialogs.noAnswer = Answer::No;
  pathPrompt("Pfad anlegen :", text, dialogs, policy);
  ASSERT_EQ(questions().size(), 1u);
  std::string full = dir.path(rel);
  // The end of the path is kept, as it tells more than its start: "~" and the last 44 characters,
  // here all "x".
  EXPECT_EQ(questions()[0], "Pfad '~" + full.substr(full.size() - 44) + "' anlegen ? ");
}

TEST_F(MakePath, PromptGivesNothingForEmptyRefusedOrCancelled) {
  std::string blank = "   ";
  EXPECT_EQ(pathPrompt("Pfad anlegen :", blank, dialogs, policy).result, 0);
  std::string fileText = dir.path("f");
  dir.writeFile("f", "x");
  // An existing file is turned down like blank text, with result 0.
  EXPECT_EQ(pathPrompt("Zielpfad :", fileText, dialogs, policy).result, 0);

  refuseNames();
  std::string refused = dir.path("b;ad");
  EXPECT_EQ(pathPrompt("Pfad anlegen :", refused, dialogs, policy).result, 0);
  EXPECT_FALSE(dir.exists("b;ad"));
  // Only the policy goes back to advanced here; the global level stays at beginner until
  // TearDown().
  policy.userLevel = LEVEL_ADVANCED;

  dialogs.log.clear();
  dialogs.inputLimits.clear();
  // Esc gives -1, which a caller can tell from the 0 of a refused or empty path. The log and the
  // limits are cleared first because the prompts above left entries in them.
  dialogs.inputs = {"\x1b"};
  std::string any;
  EXPECT_EQ(makePathPrompt(any, dialogs, policy).result, -1);
  std::vector<std::string> prompts = dialogs.texts("input: ");
  EXPECT_EQ(prompts, (std::vector<std::string>{"Pfad anlegen :"}));
  EXPECT_EQ(dialogs.inputLimits, (std::vector<int>{75}));
  EXPECT_TRUE(questions().empty());
}

}  // namespace
}  // namespace kx
