/*
 * Checks how a file name is put into a command line: the placeholders and the parameter question,
 * the capacity limit, and finally real runs through the shell. Each case gets its own recorder for
 * the dialogs, so the log shows exactly which questions and errors that case raised. The command
 * string is both input and result, and has to come back unchanged when the substitution is
 * cancelled or fails.
 */
#include "tui/string_params.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <random>
#include <string>

#include "platform/keycodes.h"
#include "platform/program_run.h"
#include "test_support/recording_dialogs.h"

namespace kx {
namespace {

TEST(SubstituteParametersTest, Placeholders) {
  struct Case {
    const char* command;
    const char* file;
    int mode;
    const char* want;
  };
  // "%" gives the whole name and "%%" the part before the last dot, so ARCHIVE.TAR.GZ becomes
  // ARCHIVE.TAR. Names are put in single quotes, and a quote inside one is written as '\''. A name
  // starting with "-" gets "./" in front so that programs don't read it as an option; /abs/-x
  // needs none.
  const Case cases[] = {
      {"copy % a:", "REPORT.TXT", SUBSTITUTE_KEEP, "copy 'REPORT.TXT' a:"},
      {"pkzip %% %", "REPORT.TXT", SUBSTITUTE_KEEP, "pkzip 'REPORT' 'REPORT.TXT'"},
      {"x %%", "ARCHIVE.TAR.GZ", SUBSTITUTE_KEEP, "x 'ARCHIVE.TAR'"},
      {"x %%", "README", SUBSTITUTE_KEEP, "x 'README'"},
      {"x %%", "src.d/README", SUBSTITUTE_KEEP, "x 'src'"},  // the dot of the directory counts
      {"e", "X.C", SUBSTITUTE_APPEND, "e 'X.C'"},
      {"e", "X.C", SUBSTITUTE_KEEP, "e"},
      {"100%", "F", SUBSTITUTE_KEEP, "100'F'"},
      {"rm %", "-rf x", SUBSTITUTE_KEEP, "rm './-rf x'"},
      {"cat %", "it's", SUBSTITUTE_KEEP, "cat 'it'\\''s'"},
      {"cat %", "/abs/-x", SUBSTITUTE_KEEP, "cat '/abs/-x'"},
  };
  for (const Case& c : cases) {
    RecordingDialogs dialogs;
    std::string command = c.command;
    EXPECT_EQ(substituteParameters(c.file, command, COMMAND_CAPACITY, c.mode, dialogs), 0) << c.command;
    EXPECT_EQ(command, c.want) << c.command;
    EXPECT_TRUE(dialogs.log.empty()) << c.command;
  }
}

TEST(SubstituteParametersTest, ParameterQuestion) {
  RecordingDialogs dialogs;
  dialogs.inputs = {"main"};
  std::string command = "grep [ ] %";
  EXPECT_EQ(substituteParameters("A.C", command, COMMAND_CAPACITY, SUBSTITUTE_KEEP, dialogs), 0);
  EXPECT_EQ(command, "grep main 'A.C'");
  EXPECT_EQ(dialogs.log, std::vector<std::string>{"input: Parameter eingeben :"});

  // No answer is prepared here, which the recorder treats as Esc: the key is returned and the
  // command keeps its "[ ]".
  RecordingDialogs esc;
  command = "grep [ ] %";
  EXPECT_EQ(substituteParameters("A.C", command, COMMAND_CAPACITY, SUBSTITUTE_KEEP, esc), KEY_ESC);
  EXPECT_EQ(command, "grep [ ] %");

  // A "[ ]" that only the file name brings is no placeholder.
  RecordingDialogs none;
  command = "cat %";
  EXPECT_EQ(substituteParameters("a[ ]b", command, COMMAND_CAPACITY, SUBSTITUTE_KEEP, none), 0);
  EXPECT_EQ(command, "cat 'a[ ]b'");
  EXPECT_TRUE(none.log.empty());
}

TEST(SubstituteParametersTest, CapacityErrorsLeaveTheCommandAlone) {
  struct Case {
    std::string command;
    std::string file;
    size_t capacity;
    int mode;
    const char* message;
  };
  // Each result would exceed 255 characters. In the first row 250 characters plus the ten of the
  // name and two quotes make 262. Rows two and three differ in whether the name has a dot, which
  // selects another error message.
  const Case cases[] = {
      {std::string(250, 'c') + "%", "0123456789", 255, SUBSTITUTE_KEEP, "message: % ERROR 3"},
      {std::string(245, 'c') + "%%", "name567890.txt", 255, SUBSTITUTE_KEEP, "message: % ERROR 1"},
      {std::string(245, 'c') + "%%", "name5678901234", 255, SUBSTITUTE_KEEP, "message:  % ERROR 2"},
      {std::string(250, 'c'), "0123456789", 255, SUBSTITUTE_APPEND, "message: LNG ERROR 1"},
  };
  for (const Case& c : cases) {
    RecordingDialogs dialogs;
    std::string command = c.command;
    EXPECT_EQ(substituteParameters(c.file, command, c.capacity, c.mode, dialogs), 1) << c.message;
    EXPECT_EQ(command, c.command) << c.message;
    EXPECT_EQ(dialogs.log, std::vector<std::string>{c.message});
  }
  RecordingDialogs dialogs;
  dialogs.inputs = {std::string(80, 'p')};
  std::string command = std::string(200, 'c') + " [ ]";
  EXPECT_EQ(substituteParameters("f", command, 255, SUBSTITUTE_KEEP, dialogs), 1);
  // The question is logged before the error, so the error is the last entry. The 80 characters
  // typed would bring the command to 281.
  EXPECT_EQ(dialogs.log.back(), "message: LNG ERROR 2 ");
}

// Whatever the name, the shell sees exactly that name as one argument.
TEST(SubstituteParametersTest, HostileNamesReachTheCommandUnchanged) {
  // The fixed seed yields the same names on every run, so a failure can be repeated.
  std::mt19937 random(20261224);
  std::vector<std::string> names = {"a; rm -rf ~", "$(id)", "`id`", "x\ny", "-n", "'",   "''",      "\\",
                                    "*",           "a b",   "--",   "%",    "%%", "[ ]", "\x01\xff"};
  for (int n = 0; n < 200; ++n) {
    std::string name;
    size_t length = 1 + random() % 12;
    for (size_t i = 0; i < length; ++i) {
      char c;
      // Zero bytes and slashes cannot occur in a file name; all other byte values may.
      do c = static_cast<char>(random() % 256);
      while (c == '\0' || c == '/');
      name += c;
    }
    names.push_back(name);
  }
  // The format comes from the environment because a "%s" in the command itself would be taken for
  // a placeholder. Its \0 ends each argument, so a name split in two would show as an additional
  // zero byte.
  setenv("KX_FORMAT", "%s\\0", 1);
  for (const std::string& name : names) {
    RecordingDialogs dialogs;
    std::string command = "printf \"$KX_FORMAT\" %";
    ASSERT_EQ(substituteParameters(name, command, COMMAND_CAPACITY, SUBSTITUTE_KEEP, dialogs), 0);
    ProgramResult r = runProgram({"/bin/sh", "-c", command}, {});
    ASSERT_EQ(r.status, 0) << command;
    std::string expected = (name[0] == '-' ? "./" : "") + name + std::string(1, '\0');
    EXPECT_EQ(r.output, expected) << command;
  }
  unsetenv("KX_FORMAT");
}

}  // namespace
}  // namespace kx
