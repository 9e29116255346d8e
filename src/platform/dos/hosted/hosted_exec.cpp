// The hosted PC's program start (INT 21h 4B00h): "command.com /c line"
// runs as /bin/sh -c line, any other program file as itself. When INT 29h
// belongs to the program, the child's output goes through it byte by
// byte; otherwise the child has the terminal.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/hosted/hosted_layout.h"
#include "platform/dos/hosted/hosted_pc.h"
#include "platform/posix/child_process.h"
#include "platform/unicode.h"

namespace kx::dos {

namespace {

// Takes DOS and host separators and the drive colon: "C:\DOS\COMMAND.COM" gives "command.com".
std::string lowerBaseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\:");
  return asciiLower(slash == std::string::npos ? path : path.substr(slash + 1));
}

// Several blanks in a row give no empty words; quotes have no special meaning.
std::vector<std::string> splitBlanks(const std::string& text) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

}  // namespace

// Reads everything the child needs out of the PC's memory first, because the child's block is
// overwritten before it runs. Then it reserves that block, runs the child, frees its memory and
// reports.
void HostedPc::execute(Regs& regs) {
  if (regs.al() != 0) {
    regs.carry = true;
    regs.ax = 1;
    return;
  }
  const std::string program = peekText(*this, FarPointer{regs.ds, regs.dx}.linear(), 128);
  const uint32_t params = FarPointer{regs.es, regs.bx}.linear();
  // The parameter block begins with the environment's segment, followed by the far pointer to the
  // command tail, offset first.
  const uint16_t envSegment = peek16(params);
  const uint32_t tailAt = FarPointer{peek16(params + 4), peek16(params + 2)}.linear();
  std::string tail;
  // The tail is a length byte followed by that many characters.
  for (uint32_t i = 0, n = peek(tailAt); i < n; ++i) tail.push_back(char(peek(tailAt + 1 + i)));
  std::vector<std::string> env;
  // Each variable ends with a zero byte and an empty one ends the list. Segment 0 gives the child
  // an empty environment, and the 32 KB limit stops a block without an end.
  for (uint32_t at = uint32_t(envSegment) << 4, end = at + 32768; envSegment && at < end && peek(at);) {
    std::string var = peekText(*this, at, end - at);
    at += uint32_t(var.size()) + 1;
    env.push_back(var);
  }
  std::vector<std::string> args;
  if (lowerBaseName(program) == "command.com") {
    size_t at = tail.find_first_not_of(' ');
    std::string rest = at == std::string::npos ? "" : tail.substr(at);
    // Three characters are skipped, the switch and the blank: "/c dir" runs "dir". A bare "/c"
    // runs an empty line, and without the switch the shell starts without a command.
    if (rest.size() >= 2 && rest[0] == '/' && (rest[1] == 'c' || rest[1] == 'C'))
      args = {"/bin/sh", "-c", rest.size() > 3 ? rest.substr(3) : ""};
    else
      args = {"/bin/sh"};
  } else {
    // Tested before any memory is taken, so this error leaves the block chain untouched.
    if (::access(program.c_str(), X_OK) != 0) {
      regs.carry = true;
      regs.ax = 2;  // file not found
      return;
    }
    args = {program};
    for (const std::string& w : splitBlanks(tail)) args.push_back(w);
  }
  // The child takes the largest free block, as DOS gives it, and uses it.
  uint16_t largest = 0, childPsp = 0;
  // Asks for more than there is, only to learn the largest free block.
  allocate(0xFFFF, 0, childPsp, largest);
  // The child is to own its block under its own segment, which is known only after the allocation;
  // until then 0xFFFF stands in as an owner that does not mean free. Less than 0x10 paragraphs
  // would not even hold a 256-byte PSP.
  if (largest < 0x10 || !allocate(largest, 0xFFFF, childPsp, largest)) {
    regs.carry = true;
    regs.ax = 8;
    return;
  }
  poke16((uint32_t(childPsp - 1) << 4) + 1, childPsp);
  // Overwrites all the memory the child received. Anything the program still needs from there must
  // have been saved before the start.
  for (uint32_t i = 0; i < uint32_t(largest) * 16; ++i) memory_[(uint32_t(childPsp) << 4) + i] = 0xCC;
  const uint16_t parent = currentOwner_;
  // Blocks allocated while the child runs belong to it and are found by this owner afterwards.
  currentOwner_ = childPsp;
  lastArgs_ = args;
  const int status = runChild(args, env);
  currentOwner_ = parent;
  // DOS frees what the child had.
  for (int pass = 0; pass < 64; ++pass) {
    // One block is freed per pass and the walk starts again, because release joins free blocks and
    // the position in the chain may no longer be a control block.
    bool freed = false;
    uint16_t mcb = peek16(FarPointer{LIST_OF_LISTS_SEGMENT, LIST_OF_LISTS_OFFSET - 2}.linear());
    for (int n = 0; n < 4096 && !freed; ++n) {
      const uint32_t at = uint32_t(mcb) << 4;
      if (peek16(at + 1) == childPsp) {
        release(uint16_t(mcb + 1));
        freed = true;
      }
      if (memory_[at] != 'M') break;
      mcb = uint16_t(mcb + peek16(at + 3) + 1);
    }
    if (!freed) break;
  }
  // Checked only now, so that a failed start has also restored the owner and freed the child's
  // memory.
  if (status < 0) {
    regs.carry = true;
    regs.ax = 2;
    return;
  }
  // Kept for function 4Dh, through which the program fetches it; only the low byte counts.
  lastReturnCode_ = uint8_t(status);
  regs.carry = false;
}

// Returns -1 when the pipe or the fork fails, otherwise the status derived from how the child
// ended.
int HostedPc::runChild(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  // The arrays point into the strings of args and env, which must stay unchanged until execve.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const FarPointer fastOutput{peek16(0x29 * 4 + 2), peek16(0x29 * 4)};
  // Capturing depends on the vector's segment alone: it must lie in the segment of the program's
  // own routines.
  const bool capture = fastOutput.segment == ROUTINE_SEGMENT;
  int fds[2] = {-1, -1};
  // Close-on-exec drops the child's original pipe ends; the copies made by dup2 stay open as its
  // output and error output.
  if (capture && pipe2(fds, O_CLOEXEC) != 0) return -1;
  const int tty = !capture && terminal_ && isatty(STDIN_FILENO) ? STDIN_FILENO : -1;
  if (!capture && terminal_) terminal_->suspend();
  const pid_t pid = fork();
  if (pid == 0) {
    // Parent and child both set the group, since either may run first and the terminal and signals
    // below rely on it.
    setpgid(0, 0);
    if (tty >= 0) giveTerminal(tty, getpgrp());
    resetSignalsInChild();
    if (capture) {
      // Keyboard input stays with the program while it captures, so the child reads from an empty
      // input.
      int null = open("/dev/null", O_RDONLY);
      if (null >= 0) dup2(null, STDIN_FILENO);
      dup2(fds[1], STDOUT_FILENO);
      dup2(fds[1], STDERR_FILENO);
    }
    execve(argv[0], argv.data(), envp.data());
    // Reached only when execve fails. _exit leaves out the exit handlers and buffered output
    // copied from the parent.
    _exit(127);
  }
  if (pid > 0) setpgid(pid, pid);
  // The parent's writing end must go, or the read below would never see the end of the output.
  if (capture) ::close(fds[1]);
  if (pid < 0) {
    if (capture) ::close(fds[0]);
    if (!capture && terminal_) terminal_->resume();
    return -1;
  }
  if (tty >= 0) giveTerminal(tty, pid);
  if (capture) {
    // Each byte through INT 29h; Ctrl+C on the keyboard interrupts the child.
    char buf[4096];
    for (;;) {
      // Waits at most 50 ms, so the keyboard is looked at even while the child prints nothing.
      pollfd p{fds[0], POLLIN, 0};
      const int ready = poll(&p, 1, 50);
      if (ready > 0) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
          Regs r;
          r.ax = uint16_t(0x0E00 | uint8_t(buf[i]));
          callFar(fastOutput, r);
        }
      }
      if (terminal_) {
        pumpTerminal(0);
        // The negative number signals the whole process group, which reaches commands started by
        // the shell too.
        for (const PendingKey& key : pending_)
          if (key.ctrl && key.character == 3) kill(-pid, SIGINT);
      }
      if (ready < 0 && errno != EINTR) break;
    }
    ::close(fds[0]);
  }
  int raw = 0;
  // A signal can interrupt the wait; it is repeated so that the child is collected and raw is
  // filled.
  while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  // The terminal returns to the program's own group before resume uses it.
  if (tty >= 0) giveTerminal(tty, getpgrp());
  if (!capture && terminal_) {
    terminal_->resume();
    // The child may have written over the screen, so it has to be drawn again.
    videoDirty_ = true;
  }
  return exitStatusOf(raw);
}

}  // namespace kx::dos
