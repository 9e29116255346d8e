#include "commands/w_system.h"

#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/build_flavour.h"
#include "platform/console.h"
#include "platform/drives.h"
#include "platform/program_run.h"
#include "platform/system.h"
#include "platform/unicode.h"
#include "tui/dialogs.h"
#include "tui/string.h"
#include "tui/string_params.h"
#include "tui/w_allg.h"
#include "tui/w_inter.h"
#include "tui/w_main.h"
#include "tui/w_screen.h"

namespace kx {

std::atomic<int> programRunning{0};

namespace {

std::string trimRight(const std::string& s) {
  size_t end = s.find_last_not_of(" \t");
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

std::string trimLeft(const std::string& s) {
  size_t start = s.find_first_not_of(" \t");
  return start == std::string::npos ? std::string() : s.substr(start);
}

bool startsWithNoCase(const std::string& s, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= s.size()) return false;
    if (asciiUpper(s[i]) != asciiUpper(prefix[i])) return false;
  }
  return true;
}

bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The running flag and the kept screen for one child's run.
class ChildScope {
 public:
  explicit ChildScope(bool keepScreen) : rows_(screenRows), cols_(screenCols) {
    programRunning = 1;
    if (keepScreen) saved_ = saveScreen();
  }
  ~ChildScope() {
    if (saved_) KX_FREE(saved_);
    programRunning = 0;
  }
  ChildScope(const ChildScope&) = delete;
  ChildScope& operator=(const ChildScope&) = delete;
  // Puts the kept screen back (a child that changed the terminal's size
  // gets the part that still fits).
  void restore() {
    if (!saved_) return;
    if (rows_ == screenRows && cols_ == screenCols)
      restoreScreen(saved_);
    else
      restoreScreenSized(saved_, rows_, cols_);
    saved_ = nullptr;
  }

 private:
  int rows_;
  int cols_;
  Cell* saved_ = nullptr;
};

void waitForAnyKey() {
  flushKeys();
  showHint(1, "%s", ANY_KEY_TEXT);
}

// Turns output bytes into characters for the window: UTF-8 where the bytes
// form it (a sequence cut between two reads is completed by the next),
// other bytes as their code-page glyph.
class OutputDecoder {
 public:
  template <typename Put>
  void feed(const char* data, size_t n, Put put) {
    pending_.append(data, n);
    size_t pos = 0;
    while (pos < pending_.size()) {
      size_t need = sequenceLength(static_cast<unsigned char>(pending_[pos]));
      if (pos + need > pending_.size() && pending_.size() - pos < 4) break;  // the rest comes later
      put(decodeUtf8(pending_, pos));
    }
    pending_.erase(0, pos);
  }
  template <typename Put>
  void finish(Put put) {
    size_t pos = 0;
    while (pos < pending_.size()) put(decodeUtf8(pending_, pos));
    pending_.clear();
  }

 private:
  static size_t sequenceLength(unsigned char lead) {
    if (lead < 0xC2) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF5) return 4;
    return 1;
  }
  std::string pending_;
};

// The rows of text the current window shows.
int textRows() {
  const Window* w = currentWindow;
  if (!w) return 0;
  return hasFrame(w) ? w->height - 2 : w->height;
}

// Draws a piece of output. A piece of more lines than the window holds
// would scroll the window empty again: only its last lines are drawn, into
// a cleared window, which leaves the screen just as drawing all of it would.
void drawPiece(OutputDecoder& decoder, const char* data, size_t n) {
  auto put = [](char32_t ch) { putChar(ch); };
  const int rows = textRows();
  if (rows > 0) {
    int newlines = 0;
    size_t from = n;
    while (from > 0 && newlines < rows) {
      --from;
      if (data[from] == '\n') ++newlines;
    }
    if (newlines == rows) {
      // From the last row, the rows newlines left scroll every line of
      // the piece into the place it would have had.
      decoder.finish(put);
      clearWindow(currentWindow, U' ');
      setCursor(1, rows);
      data += from;
      n -= from;
    }
  }
  decoder.feed(data, n, put);
}

// Reads the child's output and draws it into the current window, taking
// the output lock for every piece; while the lock is busy the output waits
// in the pipe, nothing is dropped.
void drawOutput(CapturedChild& child, const std::atomic<bool>& stop) {
  OutputDecoder decoder;
  std::vector<char> buf(256 * 1024);
  for (;;) {
    int64_t n = child.read(buf.data(), buf.size(), 50);
    if (n == -EAGAIN) {
      if (stop) break;
      continue;
    }
    if (n <= 0) break;
    MutexGuard lock(MUTEX_OUTPUT);
    beginDeferredRefresh(1);
    drawPiece(decoder, buf.data(), static_cast<size_t>(n));
    endDeferredRefresh(1);
  }
  MutexGuard lock(MUTEX_OUTPUT);
  decoder.finish([](char32_t ch) { putChar(ch); });
}

// Watches the keyboard while a captured child runs: Ctrl+C interrupts it.
void watchKeys(CapturedChild& child) {
  InputEvent event;
  while (console().pollEvent(event))
    if (event.type == InputEvent::Type::Key && event.key == 1024 + 'c' - 'a' + 1) child.interrupt();
}

// A child that could not be started at all is not silently passed over:
// the error code of the start is shown.
void reportStartError(int rc) {
  if (rc >= CommandStarter::FIRST_START_ERROR) showMessage("Interner Swapfehler %04x", unsigned(rc));
}

}  // namespace

InternalPrograms& internalPrograms() {
  static InternalPrograms programs;
  return programs;
}

int changeCommandDirectory(const std::string& path) {
  std::string p = path;
  if (p.size() >= 2 && isLetter(p[0]) && p[1] == ':') {
    p[0] = asciiUpper(p[0]);
    // Only a drive that answers becomes current.
    const DriveMapping* drive = findDrive(p[0]);
    int error = 0;
    if (!drive || !directorySearchable(drive->root, error)) return drive ? error : -ENOENT;
  }
  std::string full = fullPath(p);
  return changeDirectory(!full.empty() && !p.empty() ? full : p);
}

int runInternalCommand(const std::string& command) {
  std::string c = trimLeft(trimRight(command));
  if (c.empty()) return 0;
  if (startsWithNoCase(c, "cd ")) {
    changeCommandDirectory(trimLeft(c.substr(3)));
    return 1;
  }
  if (c.size() == 2 && isLetter(c[0]) && c[1] == ':') {
    changeCommandDirectory(c);
    return 1;
  }
  for (const char* tag : {"[KXEDIT]", "[KXVIEW]"}) {
    if (!startsWithNoCase(c, tag)) continue;
    std::string name = c.size() > 9 ? c.substr(9) : std::string();
    const auto& open = tag[3] == 'E' ? internalPrograms().edit : internalPrograms().view;
    if (open && !name.empty()) open(name);
    return 1;
  }
  return 0;
}

void runCaptured(const std::string& command, bool keepScreen, bool wait) {
  if (runInternalCommand(command)) return;
  ChildScope scope(keepScreen);
  if (wait && currentWindow) clearWindow(currentWindow, U' ');
  refreshScreen();
  int err = 0;
  std::unique_ptr<CapturedChild> child;
  if (CommandStarter* starter = buildFlavour().starter) {
    // The build starts the child itself and hands over what it writes
    // while it runs, in the one thread there is.
    OutputDecoder decoder;
    const int rc = starter->run(command, [&decoder](const char* bytes, size_t n) {
      MutexGuard lock(MUTEX_OUTPUT);
      beginDeferredRefresh(1);
      drawPiece(decoder, bytes, n);
      endDeferredRefresh(1);
    });
    decoder.finish([](char32_t ch) { putChar(ch); });
    reportStartError(rc);
  } else {
    child = CapturedChild::start(command, err);
  }
  if (child) {
    std::atomic<bool> ended{false};
    std::thread reader(drawOutput, std::ref(*child), std::cref(ended));
    int status = 0;
    // Short commands end within a few milliseconds: look often at first.
    for (int waited = 0; !child->finished(status); ++waited) {
      watchKeys(*child);
      sleepMs(waited < 50 ? 1 : 10);
    }
    // What the child wrote before it ended is drawn before anything else;
    // a program it left running in the background must not hold us.
    ended = true;
    reader.join();
  }
  refreshScreen();
  if (wait || keepScreen) flushKeys();
  if (wait) waitForAnyKey();
  scope.restore();
  refreshScreen();
}

void runOnConsole(const std::string& command, bool keepScreen, bool wait, bool clearFirst) {
  if (runInternalCommand(command)) return;
  ChildScope scope(keepScreen);
  Console& con = console();
  con.suspend();
  int startError = 0;
  if (CommandStarter* starter = buildFlavour().starter) {
    startError = starter->run(command, nullptr);
  } else {
    // The command's exit status is not shown: its own output tells.
    if (clearFirst) (void)runInForeground("clear");
    (void)runInForeground(command);
  }
  // The child's screen stays in view for the wait message, and as the
  // screen of the last program.
  con.showPreviousScreen(true);
  con.resume();
  reportStartError(startError);
  if (wait || keepScreen) flushKeys();
  if (wait) waitForAnyKey();
  con.showPreviousScreen(false);
  scope.restore();
  refreshScreen();
}

void runCommandLine(const std::string& line, const std::string& file, bool onConsole, bool wait, int mode,
                    Dialogs& dialogs) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= line.size()) {
    size_t end = line.find(';', at);
    if (end == std::string::npos) end = line.size();
    std::string part = line.substr(at, end - at);
    if (!trimLeft(part).empty()) parts.push_back(part);
    at = end + 1;
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string part = parts[i];
    if (substituteParameters(file, part, COMMAND_PART_CAPACITY, mode, dialogs) != 0) {
      dialogs.message("ERROR");
      return;
    }
    bool last = i + 1 == parts.size();
    if (onConsole)
      runOnConsole(part, true, wait && last, true);
    else
      runCaptured(part, true, wait && last);
  }
}

namespace {
std::string g_savedDirectory;
bool g_saved = false;
}  // namespace

void saveDirectory() {
  g_savedDirectory = currentDirectory();
  g_saved = true;
}

void restoreDirectory() {
  if (!g_saved) return;
  g_saved = false;
  // A directory that has gone leaves the process where the command left
  // it; the panels read the current directory back afterwards.
  if (!g_savedDirectory.empty() && g_savedDirectory != currentDirectory())
    (void)changeDirectory(g_savedDirectory);
  g_savedDirectory.clear();
}

}  // namespace kx
