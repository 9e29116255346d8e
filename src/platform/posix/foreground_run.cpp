/*
 * Runs a command line through a shell in a process group of its own: in the foreground with the
 * terminal lent to it, or captured, with output and errors merged into one pipe. The caller of a
 * captured child drains the pipe with read() and learns of the end from finished() or wait(),
 * which share one stored status, so the child is reaped only once. A failed fork, pipe or wait
 * shows as a negative errno value.
 */
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/posix/child_process.h"
#include "platform/program_run.h"

namespace kx {

std::string commandProcessorForLines() {
  const char* comspec = std::getenv("COMSPEC");
  return comspec && *comspec ? comspec : "/bin/sh";
}

int runInForeground(const std::string& commandLine) {
  const std::string processor = commandProcessorForLines();
  const int tty = isatty(STDIN_FILENO) ? STDIN_FILENO : -1;
  char* const argv[] = {const_cast<char*>(processor.c_str()), const_cast<char*>("-c"),
                        const_cast<char*>(commandLine.c_str()), nullptr};
  pid_t pid = fork();
  if (pid < 0) return -errno;
  if (pid == 0) {
    setpgid(0, 0);
    giveTerminal(tty, getpgrp());
    resetSignalsInChild();
    execv(argv[0], argv);
    // Reached only when execv fails; _exit skips the exit handlers and the buffered output
    // inherited from the parent.
    _exit(127);
  }
  setpgid(pid, pid);  // both sides, so that neither order of running races
  giveTerminal(tty, pid);
  int status = 0;
  int result;
  for (;;) {
    // WUNTRACED makes stops visible too; without it a stopped child would keep this call blocked.
    pid_t r = waitpid(pid, &status, WUNTRACED);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      result = -errno;
      break;
    }
    if (WIFSTOPPED(status)) {
      // Nothing here could bring a stopped child back: let it go on.
      kill(-pid, SIGCONT);
      continue;
    }
    result = exitStatusOf(status);
    break;
  }
  giveTerminal(tty, getpgrp());
  return result;
}

std::unique_ptr<CapturedChild> CapturedChild::start(const std::string& commandLine, int& err) {
  err = 0;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    err = -errno;
    return nullptr;
  }
  const std::string processor = commandProcessorForLines();
  char* const argv[] = {const_cast<char*>(processor.c_str()), const_cast<char*>("-c"),
                        const_cast<char*>(commandLine.c_str()), nullptr};
  pid_t pid = fork();
  if (pid < 0) {
    err = -errno;
    ::close(fds[0]);
    ::close(fds[1]);
    return nullptr;
  }
  if (pid == 0) {
    setpgid(0, 0);
    resetSignalsInChild();
    int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, STDIN_FILENO);
    // dup2 leaves close-on-exec off on its copies, so they outlive the exec.
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    execv(argv[0], argv);
    _exit(127);
  }
  setpgid(pid, pid);
  ::close(fds[1]);
  return std::unique_ptr<CapturedChild>(new CapturedChild(pid, fds[0]));
}

CapturedChild::~CapturedChild() {
  // Closed before waiting: a child blocked on a full pipe then fails its write instead of hanging
  // the wait.
  if (fd_ >= 0) ::close(fd_);
  if (!done_) (void)wait();  // nobody asks for the status of a dropped child
}

int64_t CapturedChild::read(char* buf, size_t len, int timeoutMs) {
  pollfd p{fd_, POLLIN, 0};
  int ready = poll(&p, 1, timeoutMs);
  if (ready < 0) return errno == EINTR ? -EAGAIN : -errno;
  if (ready == 0) return -EAGAIN;
  // 0 means end of output, while -EAGAIN above means nothing yet.
  ssize_t n = ::read(fd_, buf, len);
  if (n < 0) return errno == EINTR || errno == EAGAIN ? -EAGAIN : -errno;
  return n;
}

// Collects the child's end: with block, waits for it.
void CapturedChild::collect(bool block) {
  while (!done_) {
    int raw = 0;
    pid_t r = waitpid(pid_, &raw, block ? 0 : WNOHANG);
    if (r == pid_) {
      done_ = true;
      status_ = exitStatusOf(raw);
    } else if (r < 0 && errno != EINTR) {
      done_ = true;
      status_ = -errno;
    }
    // Still running: a polling call returns with done_ false, and only EINTR goes round again.
    if (!block && r >= 0) return;
  }
}

bool CapturedChild::finished(int& status) {
  collect(false);
  status = status_;
  return done_;
}

int CapturedChild::wait() {
  collect(true);
  return status_;
}

void CapturedChild::interrupt() {
  // The negative pid reaches the whole group; once reaped, the number could belong to others.
  if (!done_) kill(-pid_, SIGINT);
}

}  // namespace kx
