// Running a program by its argument vector, never through a shell: its
// output is collected through a pipe and the caller is asked now and then
// whether to stop it, so a program that hangs or floods its output never
// stops the interface from answering.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kx {

struct ProgramResult {
  // The exit code (128 + signal for a program ended by a signal), or
  // -errno when it could not be started.
  int status = 0;
  bool cancelled = false;  // stopped because cancel() said so
  std::string output;      // the last bytes of standard output and error
};

struct ProgramOptions {
  std::string workingDirectory;  // empty: the current one
  size_t outputLimit = 16 * 1024;
  // Asked about every 50 ms while the program runs; true ends it (its
  // whole process group).
  std::function<bool()> cancel;
};

// argv[0] is looked up in PATH when it holds no "/". Standard input reads
// /dev/null, so the program cannot take the user's keys.
ProgramResult runProgram(const std::vector<std::string>& argv, const ProgramOptions& options);

// Tests may replace the runner (null restores the real one).
using ProgramRunner = std::function<ProgramResult(const std::vector<std::string>&, const ProgramOptions&)>;
void setProgramRunner(ProgramRunner runner);

}  // namespace kx
