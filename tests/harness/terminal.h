// A real program in a pseudo-terminal, read back through libvterm, so that a
// test asserts on what a user would see.
//
//   kx::test::Terminal term({.cols = 80, .rows = 25});      // TERM=xterm-256color
//   ASSERT_TRUE(term.start({KX_TOOLS_DIR "/kx_keyshow"}));
//   ASSERT_TRUE(term.waitForText("ready"));                 // or waitSettled()
//   term.sendKey(kx::test::functionKey(3), VTERM_MOD_SHIFT);  // libvterm encodes
//   term.send("\x1b[1;5D");                                 // exact bytes
//   ASSERT_TRUE(term.waitForRowText(0, "key 371"));
//   EXPECT_EQ(term.cell(4, 0).fg, 15);                      // cells are (col, row), 0-based
//   kx::test::ExitStatus status;
//   ASSERT_TRUE(term.waitExit(status));                     // the child is killed at scope end
//
// Every wait returns an AssertionResult whose failure message carries a dump
// of the screen. Replies the emulated terminal makes to the program's
// queries (DA1, DECRQM, cursor position reports) are written back to the
// program, as a real terminal would. Nothing here is thread-safe; one test
// drives one Terminal.
//
// The program picks its glyph encoding from the locale: give it a UTF-8 one
// (options.env = {{"LC_ALL", "C.UTF-8"}}; tests/screen/tool_terminal.h has
// toolOptions() for that).
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <vterm.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kx::test {

struct TerminalOptions {
  int cols = 80;
  int rows = 25;
  std::string term = "xterm-256color";
  // Set in the child's environment on top of the inherited one.
  std::vector<std::pair<std::string, std::string>> env;
  // Removed from the child's environment.
  std::vector<std::string> unsetEnv;
  // The child's working directory; empty keeps the test's.
  std::string workingDir;
  // false: the terminal stays silent to every query, as some terminals do
  // (keys and mouse reports are still sent).
  bool answerQueries = true;
  // Bold turns colours 0-7 into 8-15, as the Linux console shows them.
  bool boldIsBright = false;
  // Answers libvterm does not give: when the program writes the first
  // string, the second is sent back (after libvterm's replies to what came
  // before it), e.g. {"\x1b[?u", "\x1b[?1u"} for a kitty-keyboard terminal.
  std::vector<std::pair<std::string, std::string>> extraReplies;
};

// What the screen shows in one cell.
struct ScreenCell {
  std::string text;    // UTF-8 of the cell's character(s); " " for a blank cell,
                       // "" for the right half of a wide character
  char32_t ch = U' ';  // first character; 0 in the right half of a wide character
  int width = 1;       // 2 for a wide character, 1 otherwise (also for its right half)
  int fg = 7;          // 16-colour index in SGR order (1 red, 4 blue, 8-15 light),
                       // -1 for a colour outside the 16
  int bg = 0;
  bool defaultFg = true;  // the terminal's default colours (shown as 7 and 0)
  bool defaultBg = true;
  bool bold = false;
  bool underline = false;
  bool blink = false;
  bool reverse = false;
};

// F1..F12 for sendKey (libvterm's VTERM_KEY_FUNCTION is an int).
inline VTermKey functionKey(int n) {
  return static_cast<VTermKey>(VTERM_KEY_FUNCTION(n));
}

struct ExitStatus {
  bool exited = false;  // returned from main or called exit()
  int code = -1;        // exit code when exited
  int signal = 0;       // terminating signal otherwise
  std::string describe() const;
};

class Terminal {
 public:
  explicit Terminal(TerminalOptions options = {});
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Starts argv[0] (a path, or a name looked up in PATH) in a new
  // pseudo-terminal of the chosen size.
  ::testing::AssertionResult start(const std::vector<std::string>& argv);
  pid_t pid() const { return pid_; }
  bool running() const { return pid_ > 0 && !reaped_; }

  // Input. Each returns false when the bytes could not be written.
  bool send(std::string_view bytes);
  // Named keys and characters through libvterm's keyboard encoder; the
  // bytes depend on the modes the program set (cursor keys, keypad).
  bool sendKey(VTermKey key, VTermModifier mod = VTERM_MOD_NONE);
  bool sendChar(char32_t ch, VTermModifier mod = VTERM_MOD_NONE);
  // SGR mouse report (CSI < b ; x ; y M/m). button is the SGR code: 0 left,
  // 1 middle, 2 right; +4 Shift, +8 Alt, +16 Ctrl, +32 motion; 64/65 wheel.
  bool sendMouse(int col, int row, int button, bool pressed);
  bool click(int col, int row, int button = 0);
  // Resizes the terminal; the program gets SIGWINCH.
  bool resize(int cols, int rows);
  bool signal(int sig);

  // Waiting. Output is read and interpreted only inside these calls.
  ::testing::AssertionResult waitSettled(int quietMs = 150, int timeoutMs = 5000);
  ::testing::AssertionResult waitForText(std::string_view text, int timeoutMs = 5000);
  ::testing::AssertionResult waitForRowText(int row, std::string_view text, int timeoutMs = 5000);
  ::testing::AssertionResult waitUntil(const std::function<bool()>& condition, std::string_view what,
                                       int timeoutMs = 5000);
  // Waits for the program to end and reads all it wrote before.
  ::testing::AssertionResult waitExit(ExitStatus& status, int timeoutMs = 5000);

  // The screen as it is now.
  int cols() const { return cols_; }
  int rows() const { return rows_; }
  // A row's text without trailing blanks; the right half of a wide
  // character adds nothing.
  std::string rowText(int row) const;
  // count cells from (col, row), blanks kept.
  std::string text(int col, int row, int count) const;
  bool contains(std::string_view text) const;
  // Where text first appears (top to bottom, left to right), as the cell
  // of its first character; false when it is not shown.
  bool find(std::string_view text, int& col, int& row) const;
  // All rows' texts, each ended by a newline.
  std::string screenText() const;
  ScreenCell cell(int col, int row) const;
  int cursorCol() const;
  int cursorRow() const;
  bool cursorVisible() const { return cursorVisible_; }
  bool altScreen() const { return altScreen_; }
  // VTERM_PROP_MOUSE_NONE, _CLICK, _DRAG or _MOVE.
  int mouseMode() const { return mouseMode_; }
  // The window title the program set last (OSC 0 or 2).
  const std::string& title() const { return title_; }
  // Every byte the program wrote so far.
  const std::string& output() const { return output_; }
  // Screen, cursor and modes as text, for failure messages.
  std::string dump() const;

 private:
  using Clock = std::chrono::steady_clock;

  // Reads what the program wrote for up to waitMs; true when bytes arrived.
  bool pump(int waitMs);
  void feed(const char* data, size_t size);
  void interpret(std::string_view bytes);
  bool flushToChild();
  void reap(bool block);
  void killChild();
  ::testing::AssertionResult failure(std::string_view what) const;

  static void onOutput(const char* s, size_t len, void* user);
  static int onTermProp(VTermProp prop, VTermValue* val, void* user);

  TerminalOptions options_;
  int cols_;
  int rows_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  bool eof_ = false;
  int waitStatus_ = 0;
  std::string toChild_;
  // The last bytes of output, so that a query split between reads is found.
  std::string queryTail_;
  std::string output_;
  bool cursorVisible_ = true;
  bool altScreen_ = false;
  int mouseMode_ = VTERM_PROP_MOUSE_NONE;
  std::string title_;
};

}  // namespace kx::test
