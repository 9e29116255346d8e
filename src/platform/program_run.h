// Running a program by its argument vector, never through a shell: its
// output is collected through a pipe and the caller is asked now and then
// whether to stop it, so a program that hangs or floods its output never
// stops the interface from answering.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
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

namespace kx {

// The command processor for command lines: $COMSPEC when set, else
// /bin/sh; a line runs as "<processor> -c <line>".
std::string commandProcessorForLines();

// Runs a command line on the terminal: the child gets the terminal's
// foreground (so Ctrl+C and Ctrl+Z reach it, not us) with our standard
// descriptors, and the terminal comes back to us when it ends. The exit
// status (128 + signal), or -errno when it could not be started.
[[nodiscard]] int runInForeground(const std::string& commandLine);

// A command line running with its output going into a pipe: standard
// output and error both, standard input from /dev/null, in a process group
// of its own.
class CapturedChild {
 public:
  // Null and err = -errno when it cannot be started.
  static std::unique_ptr<CapturedChild> start(const std::string& commandLine, int& err);
  ~CapturedChild();
  CapturedChild(const CapturedChild&) = delete;
  CapturedChild& operator=(const CapturedChild&) = delete;
  // The read end of the output pipe (owned by this object).
  int outputFd() const { return fd_; }
  // Reads what is there within timeoutMs: bytes, 0 at the end of the
  // output, -EAGAIN when nothing came in time, other -errno on errors.
  [[nodiscard]] int64_t read(char* buf, size_t len, int timeoutMs);
  // True when the child has ended (status then holds its exit status).
  bool finished(int& status);
  // Waits for the end: its exit status.
  [[nodiscard]] int wait();
  // Sends SIGINT to the child's process group (Ctrl+C for a captured run).
  void interrupt();

 private:
  CapturedChild(int pid, int fd) : pid_(pid), fd_(fd) {}
  void collect(bool block);
  int pid_;
  int fd_;
  bool done_ = false;
  int status_ = 0;
};

}  // namespace kx
