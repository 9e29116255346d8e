/*
 * Starts a program with posix_spawnp, collects its standard output and error through one pipe and
 * reports how it ended. runProgram hands the call to the replacement runner if one is set, else to
 * runPosix. That reads until the output ends or cancel answers true, then lets waitFor reap the
 * child. Failures to start come back as a negative errno in status.
 */
#include "platform/program_run.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/posix/child_process.h"

extern char** environ;

namespace kx {

namespace {

ProgramRunner& replacedRunner() {
  static ProgramRunner runner;
  return runner;
}

class Spawn {
 public:
  Spawn() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attr_);
  }
  ~Spawn() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  Spawn(const Spawn&) = delete;
  Spawn& operator=(const Spawn&) = delete;
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
};

void keepTail(std::string& out, const char* data, size_t n, size_t limit) {
  out.append(data, n);
  // Only the newest bytes stay: 8 held plus 5 new under a limit of 10 makes 13, so the first 3 go.
  if (out.size() > limit) out.erase(0, out.size() - limit);
}

// Waits for the program; while it runs, cancel is asked every 50 ms. A
// program that was asked to end and has not after half a second is killed.
int waitFor(pid_t pid, const ProgramOptions& options, ProgramResult& result) {
  int waited = 0;
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return exitStatusOf(status);
    if (r < 0 && errno != EINTR) return -errno;
    if (!result.cancelled && options.cancel && options.cancel()) {
      result.cancelled = true;
      kill(-pid, SIGTERM);
    }
    usleep(10 * 1000);
    // Each round adds 10, so the count reaches 500 after 50 rounds; SIGKILL then repeats until
    // waitpid reaps the child.
    if (result.cancelled && (waited += 10) >= 500) kill(-pid, SIGKILL);
  }
}

ProgramResult runPosix(const std::vector<std::string>& argv, const ProgramOptions& options) {
  ProgramResult result;
  if (argv.empty() || argv[0].empty()) {
    result.status = -ENOENT;
    return result;
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    result.status = -errno;
    return result;
  }
  Spawn spawn;
  posix_spawn_file_actions_addopen(&spawn.actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&spawn.actions_, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&spawn.actions_, fds[1], STDERR_FILENO);
  if (!options.workingDirectory.empty())
    posix_spawn_file_actions_addchdir_np(&spawn.actions_, options.workingDirectory.c_str());
  // A group of its own: stopping it reaches whatever it started, and the
  // terminal's Ctrl+C does not reach us through it.
  posix_spawnattr_setflags(&spawn.attr_,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(&spawn.attr_, 0);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  // Blocked and ignored signals would otherwise be inherited, and the SIGTERM sent on cancel might
  // have no effect.
  posix_spawnattr_setsigmask(&spawn.attr_, &none);
  posix_spawnattr_setsigdefault(&spawn.attr_, &all);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // Returns the error number instead of setting errno. Our write end is closed next, or read would
  // never report the end of output.
  int rc = posix_spawnp(&pid, argv[0].c_str(), &spawn.actions_, &spawn.attr_, args.data(), environ);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    result.status = -rc;
    return result;
  }
  char buf[8192];
  int sinceAsked = 0;
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    int ready = poll(&p, 1, 50);
    if (ready > 0) {
      ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) break;
      if (n > 0) keepTail(result.output, buf, static_cast<size_t>(n), options.outputLimit);
      // A flood of output is no reason not to ask.
      if (++sinceAsked < 64) continue;
    }
    // Reached when poll times out or fails, or on the 64th read in a row, so at most 64 * 8192 =
    // 524288 bytes pass between two questions.
    sinceAsked = 0;
    if (options.cancel && options.cancel()) {
      result.cancelled = true;
      kill(-pid, SIGTERM);
      break;
    }
  }
  ::close(fds[0]);
  // With the read end already closed, a cancelled program that still writes gets SIGPIPE instead
  // of blocking on a full pipe.
  result.status = waitFor(pid, options, result);
  return result;
}

}  // namespace

ProgramResult runProgram(const std::vector<std::string>& argv, const ProgramOptions& options) {
  if (replacedRunner()) return replacedRunner()(argv, options);
  return runPosix(argv, options);
}

// An empty runner brings runPosix back.
void setProgramRunner(ProgramRunner runner) {
  replacedRunner() = std::move(runner);
}

}  // namespace kx
