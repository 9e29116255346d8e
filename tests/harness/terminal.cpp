// The child process, the pseudo-terminal and the waits of Terminal.
#include "harness/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

extern char** environ;

namespace kx::test {
namespace {

// How long a write may wait for the program to read its input.
constexpr int kWriteTimeoutMs = 2000;
// After the program ended, output still buffered in the pseudo-terminal is
// read until nothing arrives for this long (a grandchild may hold it open).
constexpr int kDrainQuietMs = 100;
// With the 4096-byte buffer in pump this takes in at most 64 KiB before the caller looks at its
// clock again.
constexpr int kMaxReadsPerPump = 16;

// Inherited entries that are about to be set again are dropped first, so that the child does not
// get two entries of one name from them. unsetEnv filters only what is inherited: a name that is
// also in options.env is still set.
std::vector<std::string> childEnvironment(const TerminalOptions& options) {
  std::vector<std::string> env;
  auto overridden = [&](std::string_view entry) {
    std::string_view name = entry.substr(0, entry.find('='));
    if (name == "TERM") return true;
    if (std::find(options.unsetEnv.begin(), options.unsetEnv.end(), name) != options.unsetEnv.end())
      return true;
    return std::any_of(options.env.begin(), options.env.end(),
                       [&](const auto& var) { return var.first == name; });
  };
  for (char** entry = environ; *entry; ++entry) {
    if (!overridden(*entry)) env.emplace_back(*entry);
  }
  env.push_back("TERM=" + options.term);
  for (const auto& [name, value] : options.env) env.push_back(name + "=" + value);
  return env;
}

// The program's path: argv0 itself when it names a path, else the first
// executable of that name in PATH.
std::string resolveProgram(const std::string& argv0) {
  if (argv0.find('/') != std::string::npos) return argv0;
  const char* path = ::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  // An empty element in the middle, as in "/bin::/usr/bin", stands for the current directory and
  // is tried as "./name".
  while (!dirs.empty()) {
    size_t colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    std::string candidate = (dir.empty() ? "." : dir) + "/" + argv0;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return argv0;
}

// The result borrows from the strings, so they must outlive it and stay unchanged until execve has
// run. The null at the end is how execve finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (auto& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

// Runs in the forked child: only async-signal-safe calls from here on.
[[noreturn]] void execChild(const char* program, char** argv, char** envp, const char* dir) {
  // This comes before execve, so a relative program path is looked up from the new directory.
  // Standard error is the pseudo-terminal here, which puts the message on the emulated screen.
  if (dir && ::chdir(dir) != 0) {
    static const char msg[] = "harness: cannot change to the working directory\r\n";
    (void)!::write(STDERR_FILENO, msg, sizeof msg - 1);
    ::_exit(126);
  }
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  // Ignored signals stay ignored across execve, so the test runner's settings would leak into the
  // program. The calls for SIGKILL and SIGSTOP fail, which does no harm.
  for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &dfl, nullptr);
  // The mask of blocked signals also survives execve and has to be emptied separately.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::close_range(3, ~0U, 0);
  ::execve(program, argv, envp);
  // Reached only when execve failed, since on success it does not return.
  static const char msg[] = "harness: cannot execute the program\r\n";
  (void)!::write(STDERR_FILENO, msg, sizeof msg - 1);
  ::_exit(127);
}

int msSince(std::chrono::steady_clock::time_point t) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count());
}

}  // namespace

std::string ExitStatus::describe() const {
  if (exited) return "exited with code " + std::to_string(code);
  if (signal)
    return std::string("killed by signal ") + std::to_string(signal) + " (" + strsignal(signal) + ")";
  return "still running";
}

// options_ is declared before cols_ and rows_, so both read the member that was moved into, not
// the emptied parameter.
Terminal::Terminal(TerminalOptions options)
    : options_(std::move(options)), cols_(options_.cols), rows_(options_.rows) {
  vt_ = vterm_new(rows_, cols_);
  vterm_set_utf8(vt_, 1);
  // Encoded keys and libvterm's answers to queries both come out through this callback and are
  // queued in toChild_.
  vterm_output_set_callback(vt_, &Terminal::onOutput, this);
  screen_ = vterm_obtain_screen(vt_);
  // Static because libvterm keeps the pointer, not a copy of the table.
  static const VTermScreenCallbacks callbacks = {
      .settermprop = &Terminal::onTermProp,
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  vterm_state_set_bold_highbright(vterm_obtain_state(vt_), options_.boldIsBright ? 1 : 0);
}

// The child goes first, while its pid is still known to be ours. screen_ belongs to vt_ and is
// freed with it.
Terminal::~Terminal() {
  killChild();
  if (master_ >= 0) ::close(master_);
  vterm_free(vt_);
}

::testing::AssertionResult Terminal::start(const std::vector<std::string>& argv) {
  // pid_ keeps its value after the child was reaped, so a Terminal runs one program in its life;
  // after a failed forkpty another try is possible.
  if (pid_ > 0) return ::testing::AssertionFailure() << "the terminal already runs a program";
  if (argv.empty()) return ::testing::AssertionFailure() << "no program given";

  // Everything the child needs is prepared before fork: after it only
  // async-signal-safe calls are allowed.
  std::string program = resolveProgram(argv[0]);
  std::vector<std::string> args = argv;
  std::vector<std::string> env = childEnvironment(options_);
  std::vector<char*> argp = pointers(args);
  std::vector<char*> envp = pointers(env);
  const char* dir = options_.workingDir.empty() ? nullptr : options_.workingDir.c_str();

  // The size is given to forkpty, so the program finds the right one with its first query and
  // needs no SIGWINCH.
  struct winsize size = {};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(cols_);
  int master = -1;
  pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return ::testing::AssertionFailure() << "forkpty failed: " << std::strerror(errno);
  if (pid == 0) execChild(program.c_str(), argp.data(), envp.data(), dir);

  pid_ = pid;
  // The master is made non-blocking below: pump reads until EAGAIN, and flushToChild can give up
  // on a program that does not read.
  master_ = master;
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  return ::testing::AssertionSuccess();
}

bool Terminal::send(std::string_view bytes) {
  toChild_.append(bytes);
  return flushToChild();
}

// libvterm calls onOutput before this call returns, so the encoded key is already in toChild_ when
// it is flushed.
bool Terminal::sendKey(VTermKey key, VTermModifier mod) {
  vterm_keyboard_key(vt_, key, mod);
  return flushToChild();
}

bool Terminal::sendChar(char32_t ch, VTermModifier mod) {
  vterm_keyboard_unichar(vt_, static_cast<uint32_t>(ch), mod);
  return flushToChild();
}

// Cells count from 0 and the report from 1: a left press at column 4, row 0 is sent as
// "\x1b[<0;5;1M". It goes out whether or not the program asked for mouse reports.
bool Terminal::sendMouse(int col, int row, int button, bool pressed) {
  std::string report = "\x1b[<" + std::to_string(button) + ";" + std::to_string(col + 1) + ";" +
                       std::to_string(row + 1) + (pressed ? "M" : "m");
  return send(report);
}

bool Terminal::click(int col, int row, int button) {
  return sendMouse(col, row, button, true) && sendMouse(col, row, button, false);
}

// The emulated screen changes first, so that what the program draws after SIGWINCH meets the new
// size. Before start the result is false, but the size is kept and start uses it.
bool Terminal::resize(int cols, int rows) {
  vterm_set_size(vt_, rows, cols);
  cols_ = cols;
  rows_ = rows;
  if (master_ < 0) return false;
  struct winsize size = {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  return ::ioctl(master_, TIOCSWINSZ, &size) == 0;
}

// running() keeps the signal from a pid that was already reaped and may belong to another process
// by now.
bool Terminal::signal(int sig) {
  return running() && ::kill(pid_, sig) == 0;
}

::testing::AssertionResult Terminal::waitSettled(int quietMs, int timeoutMs) {
  auto start = Clock::now();
  auto lastOutput = start;
  for (;;) {
    // Each arrival of output restarts the quiet period, and a program that writes nothing settles
    // after quietMs. A closed terminal counts as settled, as no more output can come.
    int quietLeft = quietMs - msSince(lastOutput);
    if (quietLeft <= 0 || eof_) return ::testing::AssertionSuccess();
    int timeLeft = timeoutMs - msSince(start);
    if (timeLeft <= 0)
      return failure("the screen did not settle (no " + std::to_string(quietMs) +
                     " ms without output) within " + std::to_string(timeoutMs) + " ms");
    if (pump(std::min(quietLeft, timeLeft))) lastOutput = Clock::now();
  }
}

::testing::AssertionResult Terminal::waitForText(std::string_view text, int timeoutMs) {
  return waitUntil([&] { return contains(text); }, "the text \"" + std::string(text) + "\"", timeoutMs);
}

::testing::AssertionResult Terminal::waitForRowText(int row, std::string_view text, int timeoutMs) {
  return waitUntil([&] { return rowText(row).find(text) != std::string::npos; },
                   "the text \"" + std::string(text) + "\" in row " + std::to_string(row), timeoutMs);
}

::testing::AssertionResult Terminal::waitUntil(const std::function<bool()>& condition, std::string_view what,
                                               int timeoutMs) {
  auto start = Clock::now();
  for (;;) {
    // What has arrived is taken in first, but a program that never stops
    // writing must not hold the wait past its timeout.
    while (msSince(start) < timeoutMs && pump(0)) {
    }
    // Tested before eof_ and the timeout, so text shown just before the program ended still
    // counts, and the condition is tried at least once even with a timeout of 0.
    if (condition()) return ::testing::AssertionSuccess();
    if (eof_) return failure("the program closed the terminal before showing " + std::string(what));
    int timeLeft = timeoutMs - msSince(start);
    if (timeLeft <= 0)
      return failure("timed out after " + std::to_string(timeoutMs) + " ms waiting for " + std::string(what));
    // The cap of 50 ms lets a condition that depends on something other than output be tested
    // again while the program is silent.
    pump(std::min(timeLeft, 50));
  }
}

::testing::AssertionResult Terminal::waitExit(ExitStatus& status, int timeoutMs) {
  status = ExitStatus();
  if (pid_ <= 0) return ::testing::AssertionFailure() << "no program was started";
  auto start = Clock::now();
  while (!reaped_) {
    reap(false);
    if (reaped_) break;
    int timeLeft = timeoutMs - msSince(start);
    if (timeLeft <= 0) return failure("the program did not end within " + std::to_string(timeoutMs) + " ms");
    // Output must be read while waiting: a program blocked on a full pseudo-terminal would never
    // reach its end. The short wait is there because reap only polls.
    pump(std::min(timeLeft, 20));
  }
  // The child may be reaped while its last output is still buffered, so reading goes on until the
  // terminal closes or stays quiet.
  while (!eof_ && pump(kDrainQuietMs)) {
  }
  if (WIFEXITED(waitStatus_)) {
    status.exited = true;
    status.code = WEXITSTATUS(waitStatus_);
  } else if (WIFSIGNALED(waitStatus_)) {
    status.signal = WTERMSIG(waitStatus_);
  }
  return ::testing::AssertionSuccess();
}

bool Terminal::pump(int waitMs) {
  if (master_ < 0 || eof_) return false;
  struct pollfd pfd = {master_, POLLIN, 0};
  // poll also reports a hang-up that was not asked for, so a closed slave side gets as far as
  // read, which then sets eof_. Only this first wait uses waitMs; the reads below do not block.
  int ready = ::poll(&pfd, 1, waitMs);
  if (ready <= 0) return false;
  bool got = false;
  char buf[4096];
  // Bounded, so that a program that never stops writing cannot hold a
  // wait past its timeout.
  for (int reads = 0; reads < kMaxReadsPerPump; ++reads) {
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n > 0) {
      feed(buf, static_cast<size_t>(n));
      got = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EIO: every slave side is closed (the program ended); 0 likewise.
    if (n == 0 || errno != EAGAIN) eof_ = true;
    // Bytes read before the end still count as an arrival.
    return got;
  }
  return got;
}

void Terminal::feed(const char* data, size_t size) {
  output_.append(data, size);
  // Output is interpreted up to the end of each query that has an extra
  // reply, so that the reply goes out in the order a terminal would send it.
  std::string_view rest(data, size);
  // One query is handled per round. Take "\x1b[?u" split between reads: the tail holds "\x1b[" and
  // rest is "?u". The match starts at 0 in window and ends at 0 + 4 - 2 = 2 in rest, so two bytes
  // are interpreted and then the reply is queued.
  while (!rest.empty()) {
    size_t cut = rest.size();
    const std::string* reply = nullptr;
    std::string window = queryTail_ + std::string(rest);
    for (const auto& [query, answer] : options_.extraReplies) {
      // Only matches that end in the new bytes: the tail alone was searched
      // before.
      size_t from = queryTail_.size() >= query.size() ? queryTail_.size() - query.size() + 1 : 0;
      size_t at = window.find(query, from);
      if (at == std::string::npos) continue;
      size_t end = at + query.size() - queryTail_.size();
      // The earliest end wins. Equality must be let through, because cut starts at the size of
      // rest and a query may end exactly there.
      if (end <= cut) {
        cut = end;
        reply = &answer;
      }
    }
    interpret(rest.substr(0, cut));
    // interpret has already queued libvterm's own answers to the earlier bytes, so appending here
    // keeps the order.
    if (reply && options_.answerQueries) toChild_ += *reply;
    rest.remove_prefix(cut);
  }
  flushToChild();
}

void Terminal::interpret(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  // What libvterm wants to send now is its answer to what it just read.
  if (!options_.answerQueries) toChild_.clear();
  size_t longest = 0;
  for (const auto& entry : options_.extraReplies) longest = std::max(longest, entry.first.size());
  queryTail_ += bytes;
  // One byte less than the longest query is enough to complete a split one: for a query of 4
  // bytes, 3 are kept.
  size_t keep = longest > 0 ? longest - 1 : 0;
  if (queryTail_.size() > keep) queryTail_.erase(0, queryTail_.size() - keep);
}

bool Terminal::flushToChild() {
  // Without a program the bytes are dropped, so that keys sent too early do not reach one started
  // later.
  if (master_ < 0) {
    toChild_.clear();
    return false;
  }
  auto start = Clock::now();
  while (!toChild_.empty()) {
    ssize_t n = ::write(master_, toChild_.data(), toChild_.size());
    if (n > 0) {
      toChild_.erase(0, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) break;
    if (msSince(start) > kWriteTimeoutMs) break;
    // The program is not reading; let it write what it wants meanwhile so
    // neither side blocks the other.
    struct pollfd pfd = {master_, POLLOUT, 0};
    ::poll(&pfd, 1, 10);
  }
  bool ok = toChild_.empty();
  // What could not be written is discarded, so that the rest of an old key sequence is not put in
  // front of the next one.
  toChild_.clear();
  return ok;
}

void Terminal::reap(bool block) {
  if (pid_ <= 0 || reaped_) return;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  // A result of 0 means the child still runs. ECHILD means there is nothing left to wait for, so
  // it counts as ended; otherwise waitExit would poll until its timeout.
  if (r == pid_ || (r < 0 && errno == ECHILD)) {
    reaped_ = true;
    waitStatus_ = status;
  }
}

void Terminal::killChild() {
  if (!running()) return;
  // The child leads its own session and process group: take along whatever
  // it started.
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
  // Blocking is fine here, as SIGKILL cannot be caught or ignored, and the wait leaves no zombie
  // behind.
  reap(true);
}

::testing::AssertionResult Terminal::failure(std::string_view what) const {
  return ::testing::AssertionFailure() << what << "\n" << dump();
}

// Called from inside libvterm, so it only queues; feed and the send functions do the writing once
// libvterm has returned.
void Terminal::onOutput(const char* s, size_t len, void* user) {
  static_cast<Terminal*>(user)->toChild_.append(s, len);
}

int Terminal::onTermProp(VTermProp prop, VTermValue* val, void* user) {
  auto* self = static_cast<Terminal*>(user);
  switch (prop) {
    case VTERM_PROP_CURSORVISIBLE:
      self->cursorVisible_ = val->boolean != 0;
      break;
    case VTERM_PROP_ALTSCREEN:
      self->altScreen_ = val->boolean != 0;
      break;
    case VTERM_PROP_MOUSE:
      self->mouseMode_ = val->number;
      break;
    case VTERM_PROP_TITLE:
      self->title_ = val->string ? val->string : "";
      break;
    default:
      break;
  }
  return 1;
}

}  // namespace kx::test
