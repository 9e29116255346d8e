// The console on a real terminal: raw mode, the alternate screen, mouse
// and keyboard reporting modes, an input thread that decodes what the
// terminal sends, and the renderer's output in one write per show.
#pragma once

#include <termios.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/posix/input_decoder.h"
#include "platform/posix/renderer.h"
#include "platform/posix/shift_state.h"
#include "platform/posix/terminal_profile.h"

namespace kx {

struct TerminalConsoleOptions {
  // The terminal to use; -1: stdin/stdout when both are one, else /dev/tty.
  int inFd = -1;
  int outFd = -1;
  // TERM and the locale's character set; null: from the environment.
  const char* term = nullptr;
  const char* codeset = nullptr;
  // How long the start-up queries may take on a terminal that never
  // answers.
  int negotiationTimeoutMs = 200;
  // Off for small test programs that handle signals themselves.
  bool installSignalHandlers = true;
  // Whether size requests are sent: -1 when the terminal is known to honour
  // them (terminalHonoursSizeRequest on the environment), 0 never, 1 always.
  int sizeRequests = -1;
};

class TerminalConsole : public Console {
 public:
  TerminalConsole() = default;
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  // Takes the terminal over. False (and nothing changed) when there is no
  // terminal.
  bool open(const TerminalConsoleOptions& options = {});
  // Gives the terminal back; also done by the destructor.
  void close();
  bool isOpen() const { return open_; }

  const TerminalProfile& profile() const { return renderer_.profile(); }
  bool kittyKeyboard() const { return kitty_; }
  // Plain ASCII glyphs whatever the locale.
  void setAsciiGlyphs(bool on);
  // Replaces where Ctrl and Alt are read (the Linux console's ioctl by
  // default); null: nowhere.
  void setShiftStateSource(std::unique_ptr<ShiftStateSource> source);

  int cols() const override { return cols_; }
  int rows() const override { return rows_; }
  bool requestSize(int cols, int rows) override;
  bool updateSize() override;
  bool takeResizePending() override { return resizePending_.exchange(false); }

  Cell* buffer() override { return buffer_.data(); }
  void show(int offset, int count) override;
  void invalidate() override;

  void setCursorPos(int col, int row) override;
  void cursorPos(int& col, int& row) const override;
  void setCursorShape(CursorShape shape) override;

  void setBrightBackgrounds(bool on) override;
  void beep(int frequencyHz, int durationMs) override;

  bool pollEvent(InputEvent& event) override;
  bool waitEvent(InputEvent& event, int timeoutMs) override;
  bool shiftState(bool& ctrl, bool& alt) override;

  void suspend() override;
  void resume() override;
  bool showPreviousScreen(bool on) override;
  void setTitle(const std::string& title) override;

 private:
  bool chooseTerminal(const TerminalConsoleOptions& options);
  void negotiate(int timeoutMs);
  void startInput();
  void stopInput();
  void wakeInput();
  void inputLoop();
  void handleSignalFlags();
  void terminalGone();
  void pollShiftState();
  void takeDecoded();
  void pushEvent(const InputEvent& event);
  void writeAll(const std::string& bytes);
  void writeLocked(const std::string& bytes);
  bool readWindowSize(int& cols, int& rows) const;
  void applySize(int cols, int rows);

  bool open_ = false;
  bool suspended_ = false;
  bool previousScreen_ = false;  // the normal screen is shown
  int inFd_ = -1;
  int outFd_ = -1;
  bool ownsFd_ = false;
  termios saved_{};
  termios raw_{};
  bool signalHandlers_ = false;
  bool kitty_ = false;
  GlyphEncoding localeEncoding_ = GlyphEncoding::Utf8;
  std::string enterBytes_;
  std::string restoreBytes_;
  std::string titleBytes_;  // the last title set, written again after a stop

  int cols_ = 80;
  int rows_ = 25;
  std::vector<Cell> buffer_ = std::vector<Cell>(80 * 25);
  int cursorCol_ = 0;
  int cursorRow_ = 0;
  std::atomic<bool> resizePending_{false};

  // Output: the renderer and the terminal's write side.
  std::mutex outputMutex_;
  Renderer renderer_;

  // Input: the thread, its wake-up pipe and what it decoded.
  std::thread inputThread_;
  std::atomic<bool> stopInput_{false};
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  InputDecoder decoder_;
  std::mutex inputMutex_;
  std::condition_variable inputReady_;
  std::deque<InputEvent> events_;
  std::vector<TerminalReply> replies_;
  bool negotiating_ = false;  // replies are wanted

  // Shift state: polled from a source, or the last modifier report.
  std::mutex shiftMutex_;
  std::unique_ptr<ShiftStateSource> shiftSource_;
  bool polledCtrl_ = false;
  bool polledAlt_ = false;
  bool reportedCtrl_ = false;
  bool reportedAlt_ = false;
};

}  // namespace kx
