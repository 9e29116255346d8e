#include "platform/posix/terminal_signals.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace kx {

namespace {

constexpr size_t kMaxSequence = 1024;

struct StaticSequence {
  char bytes[kMaxSequence];
  size_t size = 0;
};

// Everything the handlers touch is static and prepared beforehand.
int g_fd = -1;
int g_wakeFd = -1;
termios g_cooked;
termios g_raw;
StaticSequence g_restore;
StaticSequence g_enter;
volatile sig_atomic_t g_armed = 0;
volatile sig_atomic_t g_installed = 0;
volatile sig_atomic_t g_stopped = 0;  // stopped by SIGTSTP with the terminal restored
std::atomic<bool> g_resized{false};
std::atomic<bool> g_continued{false};
bool g_atexitRegistered = false;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kAllSignals[] = {SIGINT, SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV, SIGBUS,
                               SIGFPE, SIGILL,  SIGABRT, SIGTSTP, SIGCONT, SIGWINCH};
struct sigaction g_previous[std::size(kAllSignals)];

void copySequence(StaticSequence& target, std::string_view bytes) {
  target.size = bytes.size() < kMaxSequence ? bytes.size() : kMaxSequence;
  std::memcpy(target.bytes, bytes.data(), target.size);
}

void writeAllSafe(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

void wake() {
  if (g_wakeFd < 0) return;
  char byte = 1;
  ssize_t ignored = write(g_wakeFd, &byte, 1);  // a full pipe already wakes
  (void)ignored;
}

void restoreIfArmed() {
  if (!g_armed || g_fd < 0) return;
  g_armed = 0;
  writeAllSafe(g_fd, g_restore.bytes, g_restore.size);
  tcsetattr(g_fd, TCSADRAIN, &g_cooked);
}

void dieBy(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void onEndingSignal(int sig) {
  int savedErrno = errno;
  if (!g_armed && (sig == SIGINT || sig == SIGQUIT)) {
    errno = savedErrno;
    return;  // typed at a child program that owns the terminal
  }
  restoreIfArmed();
  dieBy(sig);
}

void onFatalSignal(int sig) {
  restoreIfArmed();
  dieBy(sig);
}

void onStop(int) {
  int savedErrno = errno;
  g_stopped = g_armed;
  restoreIfArmed();
  // Stop for real; SIGCONT lets raise() return.
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  sigprocmask(SIG_BLOCK, &set, nullptr);
  struct sigaction action {};
  action.sa_handler = onStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &action, nullptr);
  errno = savedErrno;
}

void onContinue(int) {
  int savedErrno = errno;
  // Stopped through SIGTSTP (restored) or SIGSTOP (not restored): the shell
  // may have used the terminal meanwhile, so take it again either way. Not
  // while a child program owns it.
  if ((g_armed || g_stopped) && g_fd >= 0) {
    // Armed before the modes go on, so that a signal arriving now (even
    // before the stop handler has finished) restores them again.
    g_armed = 1;
    g_stopped = 0;
    tcsetattr(g_fd, TCSADRAIN, &g_raw);
    writeAllSafe(g_fd, g_enter.bytes, g_enter.size);
    g_continued.store(true);
    wake();
  }
  errno = savedErrno;
}

void onResize(int) {
  int savedErrno = errno;
  g_resized.store(true);
  wake();
  errno = savedErrno;
}

void restoreAtExit() {
  restoreIfArmed();
}

void install(int sig, void (*handler)(int), int flags, struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(sig, &action, previous);
}

}  // namespace

void installTerminalSignals(const TerminalRestoreData& data) {
  g_fd = data.fd;
  g_wakeFd = data.wakeFd;
  g_cooked = data.cooked;
  g_raw = data.raw;
  copySequence(g_restore, data.restoreBytes);
  copySequence(g_enter, data.enterBytes);
  g_resized.store(false);
  g_continued.store(false);
  if (!g_atexitRegistered) {
    std::atexit(restoreAtExit);
    g_atexitRegistered = true;
  }
  if (!g_installed) {
    for (size_t i = 0; i < std::size(kAllSignals); ++i) {
      int sig = kAllSignals[i];
      void (*handler)(int) = onEndingSignal;
      // Interrupted system calls go on where a handler returns (an ignored
      // Ctrl+C, a resize, a continue); fatal handlers never return.
      int flags = SA_RESTART;
      for (int fatal : kFatalSignals) {
        if (sig == fatal) handler = onFatalSignal;
      }
      if (handler == onFatalSignal) flags = static_cast<int>(SA_NODEFER);
      if (sig == SIGTSTP) handler = onStop;
      if (sig == SIGCONT) handler = onContinue;
      if (sig == SIGWINCH) handler = onResize;
      install(sig, handler, flags, &g_previous[i]);
    }
    g_installed = 1;
  }
  g_armed = 1;
}

void uninstallTerminalSignals() {
  g_armed = 0;
  if (!g_installed) return;
  for (size_t i = 0; i < std::size(kAllSignals); ++i) sigaction(kAllSignals[i], &g_previous[i], nullptr);
  g_installed = 0;
  g_wakeFd = -1;
}

void updateTerminalSequences(std::string_view restoreBytes, std::string_view enterBytes) {
  // Disarmed while the bytes change so a signal never sees half of them.
  sig_atomic_t armed = g_armed;
  g_armed = 0;
  copySequence(g_restore, restoreBytes);
  copySequence(g_enter, enterBytes);
  g_armed = armed;
}

void armTerminalRestore(bool armed) {
  g_armed = armed ? 1 : 0;
}

void restoreTerminalNow() {
  restoreIfArmed();
}

void takeTerminalBackIfNotStopped() {
  if (g_stopped) onContinue(SIGCONT);
}

bool takeTerminalResized() {
  return g_resized.exchange(false);
}
bool takeTerminalContinued() {
  return g_continued.exchange(false);
}

}  // namespace kx
