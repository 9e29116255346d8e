#include "platform/posix/terminal_signals.h"

#include <pthread.h>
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
// The program (not a child) owns the terminal: a continue takes it again.
volatile sig_atomic_t g_owner = 0;
// The terminal is in the program's modes now: every way out restores it.
volatile sig_atomic_t g_modesOn = 0;
volatile sig_atomic_t g_installed = 0;
std::atomic<bool> g_resized{false};
std::atomic<bool> g_continued{false};
// Counts the continues, so that a stop overtaken by one does not stop.
std::atomic<unsigned> g_continues{0};
// Stop and continue may be handled on two threads at once; their work on
// the terminal is one at a time. Within a thread they never nest (each
// handler blocks both signals), and code outside the handlers blocks them
// while it holds the lock, so the spin never waits for its own thread.
std::atomic_flag g_lock = ATOMIC_FLAG_INIT;
bool g_atexitRegistered = false;

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kAllSignals[] = {SIGINT, SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV, SIGBUS,
                               SIGFPE, SIGILL,  SIGABRT, SIGTSTP, SIGCONT, SIGWINCH};
struct sigaction g_previous[std::size(kAllSignals)];

void lockTerminal() {
  while (g_lock.test_and_set(std::memory_order_acquire)) {
  }
}
void unlockTerminal() {
  g_lock.clear(std::memory_order_release);
}

void stopAndContinueSignals(sigset_t& set) {
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
}

// The lock taken by ordinary code: stop and continue wait in this thread
// meanwhile, and handlers in other threads wait for the lock.
class TerminalSection {
 public:
  TerminalSection() {
    sigset_t set;
    stopAndContinueSignals(set);
    pthread_sigmask(SIG_BLOCK, &set, &saved_);
    lockTerminal();
  }
  ~TerminalSection() {
    unlockTerminal();
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  TerminalSection(const TerminalSection&) = delete;
  TerminalSection& operator=(const TerminalSection&) = delete;

 private:
  sigset_t saved_;
};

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

// Gives the terminal back when it is in the program's modes.
void restoreModes() {
  if (!g_modesOn || g_fd < 0) return;
  g_modesOn = 0;
  writeAllSafe(g_fd, g_restore.bytes, g_restore.size);
  tcsetattr(g_fd, TCSADRAIN, &g_cooked);
}

// On the way out (a fatal or ending signal, exit): no waiting for the lock,
// the process ends anyway.
void restoreIfArmed() {
  restoreModes();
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
  if (!g_owner && (sig == SIGINT || sig == SIGQUIT)) {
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

void installStopHandler();

void onStop(int) {
  int savedErrno = errno;
  // A continue handled after this point (on another thread) was sent after
  // this stop: the stop is over then, and the terminal stays taken.
  unsigned continuesBefore = g_continues.load();
  lockTerminal();
  bool overtaken = g_continues.load() != continuesBefore;
  if (!overtaken) restoreModes();
  unlockTerminal();
  if (!overtaken && g_continues.load() == continuesBefore) {
    // Stop for real; SIGCONT lets raise() return.
    signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGTSTP);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    installStopHandler();
  }
  errno = savedErrno;
}

// Puts raw mode and the program's modes on again; with the lock held.
void takeTerminal() {
  g_continues.fetch_add(1);
  // Stopped by SIGTSTP (restored) or by SIGSTOP (not): the shell may have
  // used the terminal meanwhile, so every continue takes it again. Not
  // while a child program owns it.
  if (!g_owner || g_fd < 0) return;
  // Marked before the modes go on, so that a way out from here on
  // restores them.
  g_modesOn = 1;
  tcsetattr(g_fd, TCSADRAIN, &g_raw);
  writeAllSafe(g_fd, g_enter.bytes, g_enter.size);
  g_continued.store(true);
  wake();
}

void onContinue(int) {
  int savedErrno = errno;
  lockTerminal();
  takeTerminal();
  unlockTerminal();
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
  // Stop and continue never interrupt each other's handler in one thread.
  if (handler == onStop || handler == onContinue)
    stopAndContinueSignals(action.sa_mask);
  else
    sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(sig, &action, previous);
}

void installStopHandler() {
  install(SIGTSTP, onStop, SA_RESTART, nullptr);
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
  TerminalSection section;
  g_owner = 1;
  g_modesOn = 1;
}

void uninstallTerminalSignals() {
  {
    TerminalSection section;
    g_owner = 0;
    g_modesOn = 0;
  }
  if (!g_installed) return;
  for (size_t i = 0; i < std::size(kAllSignals); ++i) sigaction(kAllSignals[i], &g_previous[i], nullptr);
  g_installed = 0;
  g_wakeFd = -1;
}

void updateTerminalSequences(std::string_view restoreBytes, std::string_view enterBytes) {
  // A stop or continue never sees half of them. (A fatal signal just now
  // would write the old or a mixed sequence; it ends the program anyway.)
  TerminalSection section;
  copySequence(g_restore, restoreBytes);
  copySequence(g_enter, enterBytes);
}

void armTerminalRestore(bool armed) {
  TerminalSection section;
  g_owner = armed ? 1 : 0;
  g_modesOn = armed ? 1 : 0;
}

void restoreTerminalNow() {
  restoreIfArmed();
}

void takeTerminalBackIfNotStopped() {
  TerminalSection section;
  // Given back by the stop and not taken again by a continue.
  if (g_owner && !g_modesOn) takeTerminal();
}

bool takeTerminalResized() {
  return g_resized.exchange(false);
}
bool takeTerminalContinued() {
  return g_continued.exchange(false);
}

}  // namespace kx
