#include "platform/posix/terminal_console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <linux/kd.h>
#include <locale.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>

#include "platform/posix/terminal_signals.h"
#include "platform/posix/terminal_takeover.h"
#include "platform/system.h"

namespace kx {

namespace {

constexpr const char* kLeaveAlternateScreen = "\x1b[?1049l";
constexpr const char* kEnterAlternateScreen = "\x1b[?1049h";

// How often the shift state is polled where it has to be asked for.
constexpr int kShiftPollMs = 30;
// How long a requested size may take to arrive.
constexpr int kResizeWaitMs = 250;
// The PC timer's clock, which the Linux console's tone ioctl counts in.
constexpr unsigned long kPitHz = 1193180;

std::string localeCodeset() {
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return "";
  std::string codeset = nl_langinfo_l(CODESET, locale);
  freelocale(locale);
  return codeset;
}

bool sameTerminal(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
  return sa.st_rdev == sb.st_rdev;
}

bool isDecrqmSupported(int value) {
  return value == 1 || value == 2;
}

}  // namespace

TerminalConsole::~TerminalConsole() {
  close();
}

bool TerminalConsole::chooseTerminal(const TerminalConsoleOptions& options) {
  if (options.inFd >= 0) {
    inFd_ = options.inFd;
    outFd_ = options.outFd >= 0 ? options.outFd : options.inFd;
    ownsFd_ = false;
    return isatty(inFd_) && isatty(outFd_);
  }
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && sameTerminal(STDIN_FILENO, STDOUT_FILENO)) {
    inFd_ = STDIN_FILENO;
    outFd_ = STDOUT_FILENO;
    ownsFd_ = false;
    return true;
  }
  int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  inFd_ = outFd_ = fd;
  ownsFd_ = true;
  return true;
}

bool TerminalConsole::open(const TerminalConsoleOptions& options) {
  if (open_) return true;
  if (!chooseTerminal(options) || tcgetattr(inFd_, &saved_) != 0) {
    if (ownsFd_) ::close(inFd_);
    inFd_ = outFd_ = -1;
    ownsFd_ = false;
    return false;
  }
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    if (ownsFd_) ::close(inFd_);
    return false;
  }
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];

  const char* term = options.term ? options.term : std::getenv("TERM");
  std::string codeset = options.codeset ? options.codeset : localeCodeset();
  TerminalProfile profile = detectTerminalProfile(term, codeset.c_str(), std::getenv("NO_COLOR"));
  profile.honoursSizeRequest = options.sizeRequests < 0
                                   ? terminalHonoursSizeRequest(term, terminalEnvironment())
                                   : options.sizeRequests != 0;
  localeEncoding_ = profile.encoding;
  decoder_ = InputDecoder();
  decoder_.setProfile(keyProfileForTerm(term ? term : ""));
  decoder_.setCtrlHIsCtrlBackspace(saved_.c_cc[VERASE] == 0x7F);
  int cols = 80;
  int rows = 25;
  readWindowSize(cols, rows);
  renderer_ = Renderer(cols, rows, profile);
  cols_ = cols;
  rows_ = rows;
  buffer_.assign(static_cast<size_t>(cols * rows), Cell{});

  raw_ = rawTermios(saved_);
  tcsetattr(inFd_, TCSADRAIN, &raw_);
  // From here on every way out gives the terminal back; the sequences are
  // completed once the terminal has said what it supports.
  restoreBytes_ = terminalRestoreSequence(profile, terminalDisableSequence(false));
  signalHandlers_ = options.installSignalHandlers;
  if (signalHandlers_) {
    installTerminalSignals({outFd_, saved_, raw_, restoreBytes_, "", wakeWrite_});
  }
  open_ = true;
  suspended_ = false;
  startInput();
  negotiate(options.negotiationTimeoutMs);

  enterBytes_ = terminalEnterSequence(renderer_.profile(), terminalEnableSequence(kitty_));
  restoreBytes_ = terminalRestoreSequence(renderer_.profile(), terminalDisableSequence(kitty_));
  if (signalHandlers_) updateTerminalSequences(restoreBytes_, enterBytes_);
  {
    std::lock_guard<std::mutex> lock(outputMutex_);
    writeAll(terminalModesSequence(terminalEnableSequence(kitty_)));
    renderer_.invalidate();
  }
  if (shiftSource_ == nullptr) setShiftStateSource(linuxConsoleShiftState(inFd_));
  return true;
}

// Asks what the terminal supports and waits (briefly) for the answers,
// which end with the reply to DA1: every terminal answers that one.
void TerminalConsole::negotiate(int timeoutMs) {
  {
    std::lock_guard<std::mutex> lock(inputMutex_);
    negotiating_ = true;
  }
  // The screen is switched first so that the glyph probe lands on the
  // program's own screen.
  const TerminalProfile& profile = renderer_.profile();
  bool probe = profile.encoding == GlyphEncoding::Utf8 && !profile.linuxConsole;
  std::string query = terminalScreenSequence(profile);
  if (probe) query += glyphWidthProbe();
  query += terminalStartupQuery(profile, terminalQuerySequence());
  writeLocked(query);
  auto fenced = [this] {
    for (const TerminalReply& reply : replies_) {
      if (reply.kind == TerminalReply::Kind::PrimaryDeviceAttributes) return true;
    }
    return false;
  };
  std::vector<TerminalReply> replies;
  {
    std::unique_lock<std::mutex> lock(inputMutex_);
    inputReady_.wait_for(lock, std::chrono::milliseconds(timeoutMs), fenced);
    replies.swap(replies_);
    negotiating_ = false;
  }
  TerminalProfile negotiated = renderer_.profile();
  for (const TerminalReply& reply : replies) {
    if (reply.kind == TerminalReply::Kind::KittyKeyboardFlags) kitty_ = true;
    if (reply.kind == TerminalReply::Kind::ModeReport && reply.value1 == 2026 &&
        isDecrqmSupported(reply.value2)) {
      negotiated.synchronizedOutput = true;
    }
    // Wide frames would break every window: plain ASCII keeps them whole.
    if (reply.kind == TerminalReply::Kind::CursorPosition &&
        glyphProbeShowsWideFrames(reply.value1, reply.value2)) {
      negotiated.encoding = GlyphEncoding::Ascii;
      localeEncoding_ = GlyphEncoding::Ascii;
    }
  }
  std::lock_guard<std::mutex> lock(outputMutex_);
  renderer_.setProfile(negotiated);
}

void TerminalConsole::close() {
  if (!open_) return;
  stopInput();
  if (!suspended_) {
    if (signalHandlers_) armTerminalRestore(false);
    std::lock_guard<std::mutex> lock(outputMutex_);
    writeAll(restoreBytes_);
    tcsetattr(inFd_, TCSADRAIN, &saved_);
  }
  if (signalHandlers_) uninstallTerminalSignals();
  ::close(wakeRead_);
  ::close(wakeWrite_);
  wakeRead_ = wakeWrite_ = -1;
  if (ownsFd_) ::close(inFd_);
  inFd_ = outFd_ = -1;
  ownsFd_ = false;
  open_ = false;
  suspended_ = false;
  kitty_ = false;
  titleBytes_.clear();
}

void TerminalConsole::setAsciiGlyphs(bool on) {
  std::lock_guard<std::mutex> lock(outputMutex_);
  TerminalProfile profile = renderer_.profile();
  profile.encoding = on ? GlyphEncoding::Ascii : localeEncoding_;
  renderer_.setProfile(profile);
}

void TerminalConsole::setShiftStateSource(std::unique_ptr<ShiftStateSource> source) {
  std::lock_guard<std::mutex> lock(shiftMutex_);
  shiftSource_ = std::move(source);
  polledCtrl_ = polledAlt_ = false;
  wakeInput();  // it may be waiting without a timeout
}

bool TerminalConsole::readWindowSize(int& cols, int& rows) const {
  winsize size{};
  if (outFd_ < 0 || ioctl(outFd_, TIOCGWINSZ, &size) != 0) return false;
  if (size.ws_col == 0 || size.ws_row == 0) return false;
  cols = size.ws_col;
  rows = size.ws_row;
  return true;
}

bool TerminalConsole::requestSize(int cols, int rows) {
  if (!open_ || (cols == cols_ && rows == rows_)) return false;
  // A terminal not known to honour the request keeps its size, which is
  // then the size in force; it is not asked (nor waited for).
  if (!renderer_.profile().honoursSizeRequest) return updateSize();
  writeLocked("\x1b[8;" + std::to_string(rows) + ";" + std::to_string(cols) + "t");
  // The terminal answers by resizing (or not); wait a little for it.
  for (int waited = 0; waited < kResizeWaitMs; waited += 10) {
    int nowCols = 0;
    int nowRows = 0;
    if (readWindowSize(nowCols, nowRows) && (nowCols != cols_ || nowRows != rows_)) break;
    usleep(10 * 1000);
  }
  return updateSize();
}

bool TerminalConsole::updateSize() {
  int cols = cols_;
  int rows = rows_;
  if (!readWindowSize(cols, rows) || (cols == cols_ && rows == rows_)) return false;
  applySize(cols, rows);
  return true;
}

void TerminalConsole::applySize(int cols, int rows) {
  std::lock_guard<std::mutex> lock(outputMutex_);
  cols_ = cols;
  rows_ = rows;
  buffer_.assign(static_cast<size_t>(cols * rows), Cell{});
  renderer_.resize(cols, rows);
  if (cursorCol_ >= cols) cursorCol_ = cols - 1;
  if (cursorRow_ >= rows) cursorRow_ = rows - 1;
  renderer_.setCursorPos(cursorCol_, cursorRow_);
}

void TerminalConsole::show(int offset, int count) {
  std::lock_guard<std::mutex> lock(outputMutex_);
  if (!open_ || suspended_) return;
  if (previousScreen_) {
    // Over the last program's screen only the bottom rows are ours.
    int firstOwn = std::max(0, rows_ - 2) * cols_;
    if (offset + count <= firstOwn) return;
    if (offset < firstOwn) {
      count -= firstOwn - offset;
      offset = firstOwn;
    }
  }
  writeAll(renderer_.render(buffer_.data(), offset, count));
}

void TerminalConsole::invalidate() {
  std::lock_guard<std::mutex> lock(outputMutex_);
  renderer_.invalidate();
}

void TerminalConsole::setCursorPos(int col, int row) {
  std::lock_guard<std::mutex> lock(outputMutex_);
  cursorCol_ = col;
  cursorRow_ = row;
  renderer_.setCursorPos(col, row);
  if (open_ && !suspended_) writeAll(renderer_.renderCursor());
}

void TerminalConsole::cursorPos(int& col, int& row) const {
  col = cursorCol_;
  row = cursorRow_;
}

void TerminalConsole::setCursorShape(CursorShape shape) {
  std::lock_guard<std::mutex> lock(outputMutex_);
  renderer_.setCursorShape(shape);
  if (open_ && !suspended_) writeAll(renderer_.renderCursor());
}

void TerminalConsole::setBrightBackgrounds(bool on) {
  std::lock_guard<std::mutex> lock(outputMutex_);
  renderer_.setBrightBackgrounds(on);
}

// A tone blocks for its duration, as the system beep it stands for does,
// so that a series of beeps keeps its rhythm.
void TerminalConsole::beep(int frequencyHz, int durationMs) {
  if (!open_) return;
  bool toned = false;
  if (renderer_.profile().linuxConsole && frequencyHz > 0 && durationMs > 0) {
    unsigned long arg = (static_cast<unsigned long>(durationMs) << 16) | (kPitHz / frequencyHz);
    toned = ioctl(outFd_, KDMKTONE, arg) == 0;
  }
  if (!toned) writeLocked("\a");
  if (durationMs > 0) sleepMs(durationMs);
}

bool TerminalConsole::pollEvent(InputEvent& event) {
  std::lock_guard<std::mutex> lock(inputMutex_);
  if (events_.empty()) return false;
  event = events_.front();
  events_.pop_front();
  return true;
}

bool TerminalConsole::waitEvent(InputEvent& event, int timeoutMs) {
  std::unique_lock<std::mutex> lock(inputMutex_);
  auto ready = [this] { return !events_.empty(); };
  if (timeoutMs < 0) {
    inputReady_.wait(lock, ready);
  } else if (!inputReady_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
    return false;
  }
  event = events_.front();
  events_.pop_front();
  return true;
}

bool TerminalConsole::shiftState(bool& ctrl, bool& alt) {
  std::lock_guard<std::mutex> lock(shiftMutex_);
  if (shiftSource_) return shiftSource_->read(ctrl, alt);
  if (!kitty_) return false;
  ctrl = reportedCtrl_;
  alt = reportedAlt_;
  return true;
}

void TerminalConsole::suspend() {
  if (!open_ || suspended_) return;
  stopInput();
  if (signalHandlers_) armTerminalRestore(false);
  std::lock_guard<std::mutex> lock(outputMutex_);
  writeAll(restoreBytes_);
  tcsetattr(inFd_, TCSADRAIN, &saved_);
  suspended_ = true;
}

void TerminalConsole::resume() {
  if (!open_ || !suspended_) return;
  // Owned again before the modes go on: a stop from here on gives the
  // terminal back, a continue puts the modes on again.
  if (signalHandlers_) armTerminalRestore(true);
  {
    std::lock_guard<std::mutex> lock(outputMutex_);
    tcsetattr(inFd_, TCSADRAIN, &raw_);
    writeAll(enterBytes_);
    writeAll(titleBytes_);
    renderer_.invalidate();
    if (previousScreen_) {
      // The program's screen has just become "the screen of the last
      // program": keep showing it.
      writeAll(kLeaveAlternateScreen);
    } else {
      writeAll(renderer_.repaint());
    }
    suspended_ = false;
  }
  startInput();
  // A program that had the terminal got its size changes, not us: a size
  // that differs now is a resize like any other.
  int cols = cols_;
  int rows = rows_;
  if (readWindowSize(cols, rows) && (cols != cols_ || rows != rows_)) {
    resizePending_ = true;
    InputEvent event;
    event.type = InputEvent::Type::Resize;
    pushEvent(event);
  }
}

void TerminalConsole::setTitle(const std::string& title) {
  std::lock_guard<std::mutex> lock(outputMutex_);
  titleBytes_ = terminalTitleSequence(renderer_.profile(), title);
  if (open_ && !suspended_) writeAll(titleBytes_);
}

bool TerminalConsole::showPreviousScreen(bool on) {
  std::lock_guard<std::mutex> lock(outputMutex_);
  if (!open_ || !renderer_.profile().alternateScreen) return false;
  if (on == previousScreen_) return true;
  previousScreen_ = on;
  if (suspended_) return true;
  writeAll(on ? kLeaveAlternateScreen : kEnterAlternateScreen);
  // Neither screen holds what the renderer last drew there.
  renderer_.invalidate();
  if (!on) writeAll(renderer_.repaint());
  return true;
}

void TerminalConsole::startInput() {
  stopInput_ = false;
  inputThread_ = std::thread(&TerminalConsole::inputLoop, this);
}

void TerminalConsole::stopInput() {
  if (!inputThread_.joinable()) return;
  stopInput_ = true;
  wakeInput();
  inputThread_.join();
}

void TerminalConsole::wakeInput() {
  if (wakeWrite_ < 0) return;
  char byte = 0;
  ssize_t ignored = write(wakeWrite_, &byte, 1);  // a full pipe wakes as well
  (void)ignored;
}

void TerminalConsole::inputLoop() {
  char bytes[4096];
  while (!stopInput_) {
    handleSignalFlags();
    int timeoutMs = -1;
    uint64_t deadline = decoder_.deadline();
    if (deadline != 0) {
      uint64_t now = nowMs();
      timeoutMs = deadline > now ? static_cast<int>(deadline - now) : 0;
    }
    bool polling;
    {
      std::lock_guard<std::mutex> lock(shiftMutex_);
      polling = shiftSource_ != nullptr;
    }
    if (polling && (timeoutMs < 0 || timeoutMs > kShiftPollMs)) timeoutMs = kShiftPollMs;

    pollfd fds[2] = {{inFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    int ready = poll(fds, 2, timeoutMs);
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0 && (fds[1].revents & POLLIN)) {
      while (read(wakeRead_, bytes, sizeof bytes) > 0) {
      }
    }
    if (ready > 0 && (fds[0].revents & POLLIN)) {
      ssize_t n = read(inFd_, bytes, sizeof bytes);
      if (n > 0) {
        decoder_.feed(bytes, static_cast<size_t>(n), nowMs());
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        terminalGone();
        break;
      }
    } else if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
      terminalGone();
      break;
    }
    deadline = decoder_.deadline();
    if (deadline != 0 && nowMs() >= deadline) decoder_.tick(nowMs());
    takeDecoded();
    pollShiftState();
  }
}

// Nobody can type any more: end the way a hang-up ends a terminal
// program (the handler restores what is left and the default action ends
// the process). Without our handlers the owner decides; input just stops.
void TerminalConsole::terminalGone() {
  if (signalHandlers_) raise(SIGHUP);
}

void TerminalConsole::handleSignalFlags() {
  if (takeTerminalResized()) {
    resizePending_ = true;
    InputEvent event;
    event.type = InputEvent::Type::Resize;
    pushEvent(event);
  }
  if (takeTerminalContinued()) {
    // Back from a stop: the handler has put the modes on again; the
    // picture has to be drawn anew.
    std::lock_guard<std::mutex> lock(outputMutex_);
    renderer_.invalidate();
    if (!suspended_) writeAll(titleBytes_ + renderer_.repaint());
  }
}

void TerminalConsole::pollShiftState() {
  InputEvent event;
  {
    std::lock_guard<std::mutex> lock(shiftMutex_);
    bool ctrl = false;
    bool alt = false;
    if (!shiftSource_ || !shiftSource_->read(ctrl, alt)) return;
    if (ctrl == polledCtrl_ && alt == polledAlt_) return;
    polledCtrl_ = ctrl;
    polledAlt_ = alt;
    event.type = InputEvent::Type::Modifiers;
    event.ctrl = ctrl;
    event.alt = alt;
  }
  pushEvent(event);
}

void TerminalConsole::takeDecoded() {
  InputEvent event;
  while (decoder_.nextEvent(event)) {
    if (event.type == InputEvent::Type::Modifiers) {
      std::lock_guard<std::mutex> lock(shiftMutex_);
      reportedCtrl_ = event.ctrl;
      reportedAlt_ = event.alt;
    }
    pushEvent(event);
  }
  TerminalReply reply;
  bool any = false;
  std::lock_guard<std::mutex> lock(inputMutex_);
  while (decoder_.nextReply(reply)) {
    if (!negotiating_) continue;  // a late answer: the modes are settled
    replies_.push_back(reply);
    any = true;
  }
  if (any) inputReady_.notify_all();
}

void TerminalConsole::pushEvent(const InputEvent& event) {
  std::lock_guard<std::mutex> lock(inputMutex_);
  events_.push_back(event);
  inputReady_.notify_all();
}

void TerminalConsole::writeLocked(const std::string& bytes) {
  std::lock_guard<std::mutex> lock(outputMutex_);
  writeAll(bytes);
}

// One write for the whole frame where the terminal takes it; partial
// writes and interruptions continue where they stopped.
void TerminalConsole::writeAll(const std::string& bytes) {
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = write(outFd_, data, left);
    if (n > 0) {
      data += n;
      left -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd fd = {outFd_, POLLOUT, 0};
      poll(&fd, 1, 100);
      continue;
    }
    return;  // the terminal is gone; nothing sensible is left to do
  }
}

}  // namespace kx
