/*
 * Runs real programs and checks their status, captured output, working directory and cancelling.
 * Arguments are passed on as a list, so a shell takes part only where a test names "sh" itself.
 */
#include "platform/program_run.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

TEST(ProgramRunTest, StatusOutputAndNoShell) {
  ProgramResult r = runProgram({"printf", "%s|", "a b", "$(id)", ";"}, {});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "a b|$(id)|;|");
  EXPECT_FALSE(r.cancelled);
  EXPECT_EQ(runProgram({"sh", "-c", "exit 3"}, {}).status, 3);
  // Death by a signal gives 128 plus its number, here 15 for TERM; a program that cannot be
  // started gives a negative status.
  EXPECT_EQ(runProgram({"sh", "-c", "kill -TERM $$"}, {}).status, 128 + 15);
  EXPECT_LT(runProgram({"/no/such/program"}, {}).status, 0);
}

TEST(ProgramRunTest, WorkingDirectoryAndNoTerminalInput) {
  ProgramOptions options;
  options.workingDirectory = "/";
  ProgramResult r = runProgram({"sh", "-c", "pwd; cat"}, options);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "/\n");  // cat read /dev/null, not our keyboard
}

TEST(ProgramRunTest, AHangingOrFloodingProgramCanBeStopped) {
  for (const char* command : {"sleep 60", "yes", "trap '' TERM; while :; do :; done"}) {
    int asked = 0;
    ProgramOptions options;
    options.outputLimit = 4096;
    // Asks for the stop at the fourth call, so it must be called repeatedly. The last command
    // ignores TERM.
    options.cancel = [&asked] { return ++asked > 3; };
    ProgramResult r = runProgram({"sh", "-c", command}, options);
    EXPECT_TRUE(r.cancelled) << command;
    EXPECT_LE(r.output.size(), 4096u) << command;
    EXPECT_NE(r.status, 0) << command;
  }
}

}  // namespace
}  // namespace kx
