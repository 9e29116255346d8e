// Command pipes through posix_spawn and a pipe into the child's input.
#include "platform/process.h"

#include "platform/posix/terminal_signals.h"

#include <csignal>

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace kx {

namespace {

class PosixCommandPipe : public CommandPipe {
 public:
  PosixCommandPipe(int fd, pid_t pid) : fd_(fd), pid_(pid) {}
  ~PosixCommandPipe() override { close(); }

  int64_t write(const void* data, size_t len) override {
    if (fd_ < 0) return -EBADF;
    // A command that ended early must not kill us with SIGPIPE: block it
    // for the write and swallow a signal the write raised.
    sigset_t pipeOnly, previous;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
    ssize_t n;
    do n = ::write(fd_, data, len);
    while (n < 0 && errno == EINTR);
    int err = errno;
    if (n < 0 && err == EPIPE) {
      timespec zero{0, 0};
      sigtimedwait(&pipeOnly, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return n < 0 ? -err : n;
  }

  int close() override {
    if (fd_ < 0) return status_;
    ::close(fd_);
    fd_ = -1;
    int status = 0;
    pid_t r;
    do r = waitpid(pid_, &status, 0);
    while (r < 0 && errno == EINTR);
    if (r < 0)
      status_ = -errno;
    else
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
  }

 private:
  int fd_;
  pid_t pid_;
  int status_ = 0;
};

std::unique_ptr<CommandPipe> openPosixPipe(const std::string& command, int& err) {
  err = 0;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    err = -errno;
    return nullptr;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  std::string processor = commandProcessor();
  const char* argv[] = {processor.c_str(), "-c", command.c_str(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, processor.c_str(), &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[0]);
  if (rc != 0) {
    ::close(fds[1]);
    err = -rc;
    return nullptr;
  }
  return std::make_unique<PosixCommandPipe>(fds[1], pid);
}

CommandPipeOpener& opener() {
  static CommandPipeOpener current;
  return current;
}

}  // namespace

std::string commandProcessor() {
  const char* comspec = std::getenv("COMSPEC");
  return comspec && *comspec ? comspec : "/bin/sh";
}

std::unique_ptr<CommandPipe> openCommandPipe(const std::string& command, int& err) {
  if (opener()) return opener()(command, err);
  return openPosixPipe(command, err);
}

void setCommandPipeOpener(CommandPipeOpener o) {
  opener() = std::move(o);
}

void suspendToShell() {
  // The stop handler gives the terminal back and stops; its SIGCONT
  // counterpart takes the terminal again. The handler has run when raise
  // returns.
  ::raise(SIGTSTP);
  takeTerminalBackIfNotStopped();
}

}  // namespace kx
