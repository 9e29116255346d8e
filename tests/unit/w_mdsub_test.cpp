// Making directory paths: path states, creating every missing level, and
// the path prompt with its question.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileops/w_mdsub.h"
#include "platform/drives.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

class MakePath : public ::testing::Test {
 protected:
  void SetUp() override {
    hooks.message = [this](const std::string& m) { messages.push_back(m); };
    hooks.askYesNo = [this](const std::string& q, bool defaultYes) {
      questions.push_back(q);
      EXPECT_TRUE(defaultYes);
      return answer;
    };
  }
  TempDir dir;
  PathHooks hooks;
  std::vector<std::string> messages;
  std::vector<std::string> questions;
  int answer = ANSWER_YES;
};

TEST_F(MakePath, PathStates) {
  dir.makeDir("sub");
  dir.writeFile("file.txt", "x");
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
      {"", PATH_UNUSABLE, ""},
      {"C:", PATH_DRIVE_ONLY, "C:"},
      {"/", PATH_DIRECTORY, "/"},
  };
  for (const Case& c : cases) {
    std::string p = c.path;
    EXPECT_EQ(pathState(p, hooks), c.state) << c.path;
    EXPECT_EQ(p, c.fullForm) << c.path;
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(MakePath, DriveLettersAndRelativePathsBecomeFullPaths) {
  dir.makeDir("sub");
  setDriveTable({{'C', "/", "ext4", ""}, {'D', dir.root(), "ext4", ""}});
  std::string lettered = "D:/sub/";
  EXPECT_EQ(pathState(lettered, hooks), PATH_DIRECTORY);
  EXPECT_EQ(lettered, dir.path("sub"));
  ASSERT_EQ(changeDirectory(dir.path("sub")), 0);
  EXPECT_EQ(makePath("new/deeper", hooks), PATH_MISSING);
  EXPECT_TRUE(dir.exists("sub/new/deeper"));
  changeDirectory("/");
  reloadDriveTable();
}

TEST_F(MakePath, CreatesEveryMissingLevel) {
  dir.makeDir("a");
  EXPECT_EQ(makePath(dir.path("a/b/c"), hooks), PATH_MISSING);
  EXPECT_TRUE(dir.exists("a/b/c"));
  EXPECT_EQ(makePath(dir.path("a/b/c"), hooks), PATH_DIRECTORY);
  // A trailing "/" makes the directory and reports it as made.
  EXPECT_EQ(makePath(dir.path("new/"), hooks), PATH_MISSING);
  EXPECT_TRUE(dir.exists("new"));
  EXPECT_EQ(makePath("C:", hooks), PATH_DRIVE_ONLY);
}

TEST_F(MakePath, FileInTheMiddleStopsTheWalk) {
  dir.writeFile("a/file.txt", "x");
  const std::string path = dir.path("a/file.txt/x/y");
  EXPECT_EQ(makePath(path, hooks), PATH_UNUSABLE);
  EXPECT_EQ(makeDirectory(path, hooks), PATH_UNUSABLE);
  EXPECT_EQ(messages, (std::vector<std::string>{"\nKritischer Fehler bei MDSUB " + path}));
  EXPECT_EQ(dir.readFile("a/file.txt"), "x");
}

TEST_F(MakePath, MakeDirectoryMessages) {
  dir.makeDir("there");
  EXPECT_EQ(makeDirectory(dir.path("there"), hooks), 0);
  EXPECT_EQ(messages, (std::vector<std::string>{"\nVerzeichnis " + dir.path("there") + " schon vorhanden "}));
  messages.clear();
  EXPECT_EQ(makeDirectory(dir.path("fresh"), hooks), 0);
  EXPECT_TRUE(messages.empty());
  hooks.checkName = [](const std::string&) { return false; };
  EXPECT_EQ(makeDirectory(dir.path("refused"), hooks), PATH_DRIVE_ONLY);
  EXPECT_FALSE(dir.exists("refused"));
}

TEST_F(MakePath, PromptTakesAnExistingDirectoryWithoutAsking) {
  dir.makeDir("there");
  std::string text = dir.path("there/") + "   ";
  PathPromptResult r = pathPrompt("Zielpfad :", text, hooks);
  EXPECT_EQ(r.result, 1);
  EXPECT_FALSE(r.created);
  EXPECT_EQ(text, dir.path("there"));
  EXPECT_TRUE(questions.empty());
  EXPECT_TRUE(messages.empty());
}

TEST_F(MakePath, PromptAsksBeforeCreating) {
  struct Case {
    int level;
    int answer;
    bool asked;
    int result;
  };
  const std::vector<Case> cases = {
      {LEVEL_ADVANCED, ANSWER_YES, true, 1},
      {LEVEL_BEGINNER, ANSWER_NO, true, 0},
      {LEVEL_ADVANCED, ANSWER_CANCEL, true, 0},
      {LEVEL_PROFESSIONAL, ANSWER_NO, false, 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    questions.clear();
    answer = c.answer;
    hooks.userLevel = [&] { return c.level; };
    std::string rel = "p" + std::to_string(n++) + "/q";
    std::string text = dir.path(rel);
    PathPromptResult r = pathPrompt("Pfad anlegen :", text, hooks);
    EXPECT_EQ(r.result, c.result) << rel;
    EXPECT_EQ(r.created, c.result == 1) << rel;
    EXPECT_EQ(dir.exists(rel), c.result == 1) << rel;
    if (c.asked)
      EXPECT_EQ(questions, (std::vector<std::string>{"Pfad '" + dir.path(rel) + "' anlegen ? "})) << rel;
    else
      EXPECT_TRUE(questions.empty()) << rel;
  }
}

TEST_F(MakePath, PromptShortensALongPathInItsQuestion) {
  std::string rel = std::string(60, 'x');
  std::string text = dir.path(rel);
  answer = ANSWER_NO;
  pathPrompt("Pfad anlegen :", text, hooks);
  ASSERT_EQ(questions.size(), 1u);
  std::string full = dir.path(rel);
  EXPECT_EQ(questions[0], "Pfad '~" + full.substr(full.size() - 44) + "' anlegen ? ");
}

TEST_F(MakePath, PromptGivesNothingForEmptyRefusedOrCancelled) {
  std::string blank = "   ";
  EXPECT_EQ(pathPrompt("Pfad anlegen :", blank, hooks).result, 0);
  std::string fileText = dir.path("f");
  dir.writeFile("f", "x");
  EXPECT_EQ(pathPrompt("Zielpfad :", fileText, hooks).result, 0);

  hooks.checkName = [](const std::string&) { return false; };
  std::string refused = dir.path("bad");
  EXPECT_EQ(pathPrompt("Pfad anlegen :", refused, hooks).result, 0);
  EXPECT_FALSE(dir.exists("bad"));
  hooks.checkName = nullptr;

  std::vector<std::string> prompts;
  hooks.editLine = [&](const std::string& prompt, std::string& text, int maxChars) {
    prompts.push_back(prompt);
    EXPECT_EQ(maxChars, 75);
    text = "typed";
    return false;
  };
  std::string any;
  EXPECT_EQ(makePathPrompt(any, hooks).result, -1);
  EXPECT_EQ(prompts, (std::vector<std::string>{"Pfad anlegen :"}));
  EXPECT_TRUE(questions.empty());
}

}  // namespace
}  // namespace kx
