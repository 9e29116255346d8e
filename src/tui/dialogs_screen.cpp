/*
 * Shows dialogs on the text screen by handing each request to the window, box and prompt
 * functions. Progress windows and notices are objects owned by the caller: construction opens the
 * window, setLine writes into it and destruction closes it. Drawing goes to the shared
 * currentWindow, so setLine selects its own window and then restores the previous one, while
 * progressLine and bottomLine draw into whichever window is current.
 */
#include "platform/system.h"
#include "platform/unicode.h"
#include "tui/dialogs.h"
#include "tui/w_allg.h"
#include "tui/w_edit.h"
#include "tui/w_inter.h"
#include "tui/w_screen.h"

namespace kx {

namespace {

class ScreenProgressWindow final : public ProgressWindow {
 public:
  ScreenProgressWindow(const std::string& title, int width, int lines) : title_(title), width_(width) {
    // Centres the window with 1-based positions: on 80 columns a width of 60 gives column 11.
    int col = (screenCols - width) / 2 + 1;
    int row = (screenRows - lines) / 2;
    if (row < 1) row = 1;
    openWindow(&window_, col, row, width, lines + 2, slotAttr(COLOR_MESSAGE), slotAttr(COLOR_MESSAGE),
               WIN_DOUBLE | WIN_CLEAR | WIN_SHADOW, title_.empty() ? nullptr : title_.c_str());
  }
  // The window is closed here, before the members are destroyed, so its title pointer stays valid
  // to the end.
  ~ScreenProgressWindow() override { closeWindowSlot(&window_); }
  ScreenProgressWindow(const ScreenProgressWindow&) = delete;
  ScreenProgressWindow& operator=(const ScreenProgressWindow&) = delete;

  void setLine(int row, const std::string& text) override {
    // Without an open window the text is dropped.
    if (!window_) return;
    Window* previous = currentWindow;
    selectWindow(window_);
    putText(text, 1, row, width_ - 3, PUT_PAD);
    if (previous && previous != window_) selectWindow(previous);
  }

 private:
  std::string title_;  // the window keeps a pointer to its title
  int width_;
  Window* window_ = nullptr;
};

// A status box (tui/w_allg) with its lines.
class ScreenNotice final : public ProgressWindow {
 public:
  // The text goes in as an argument of "%s", so a "%" in it is not read as a format.
  explicit ScreenNotice(const std::string& text) { openStatus(&window_, "%s", text.c_str()); }
  ~ScreenNotice() override { closeStatus(window_); }
  ScreenNotice(const ScreenNotice&) = delete;
  ScreenNotice& operator=(const ScreenNotice&) = delete;

  void setLine(int row, const std::string& text) override {
    if (!window_) return;
    Window* previous = currentWindow;
    selectWindow(window_);
    // The box took its size from its first text, so the width comes from the window itself.
    putText(text, 1, row, window_->width - 3, PUT_PAD);
    if (previous && previous != window_) selectWindow(previous);
  }

 private:
  Window* window_ = nullptr;
};

// The prompts return 0 for Esc and also when the box could not be opened; both become Cancel.
Answer answerOf(int key) {
  switch (key) {
    case ANSWER_YES:
      return Answer::Yes;
    case ANSWER_NO:
      return Answer::No;
    default:
      return Answer::Cancel;
  }
}

}  // namespace

void ScreenDialogs::message(const std::string& text) {
  showMessage("%s", text.c_str());
}

void ScreenDialogs::flash(const std::string& text, int ms) {
  Window* w = nullptr;
  // If the box cannot be opened, the delay is skipped too.
  if (openStatus(&w, "%s", text.c_str()) != 0) return;
  sleepMs(ms);
  closeStatus(w);
}

void ScreenDialogs::beep() {
  // The kx:: is needed: a plain beep would find this member, which takes no arguments.
  kx::beep(2000, 3);
}

Answer ScreenDialogs::ask(const std::string& question, bool defaultYes) {
  return answerOf(askYesNo(defaultYes ? 1 : 0, "%s", question.c_str()));
}

Answer ScreenDialogs::askTitled(const std::string& title, const std::string& question, bool defaultYes) {
  return answerOf(askYesNoTitled(title.c_str(), defaultYes ? 1 : 0, "%s", question.c_str()));
}

bool ScreenDialogs::escapePending() {
  return escapePressed();
}

bool ScreenDialogs::inputLine(const std::string& prompt, std::string& text, int maxChars) {
  KeyCode key = promptLine(text, prompt.c_str(), 1, screenRows, screenCols, maxChars + 1, 0);
  // Leaving the prompt with any key but Enter counts as cancelled.
  return key == KEY_ENTER;
}

std::unique_ptr<ProgressWindow> ScreenDialogs::openProgress(const std::string& title, int width, int lines) {
  return std::make_unique<ScreenProgressWindow>(title, width, lines);
}

std::unique_ptr<ProgressWindow> ScreenDialogs::openNotice(const std::string& text) {
  return std::make_unique<ScreenNotice>(text);
}

void ScreenDialogs::progressLine(const std::string& line) {
  // TTY output: the window scrolls up when it is full.
  if (!currentWindow) return;
  std::string text = line + "\n";
  // decodeUtf8 moves pos past each character, so putChar gets whole characters, not bytes.
  size_t pos = 0;
  while (pos < text.size()) putChar(decodeUtf8(text, pos));
}

void ScreenDialogs::bottomLine(const std::string& text) {
  Window* w = currentWindow;
  // Below three rows a frame leaves no interior; otherwise height - 2 is the last interior row,
  // row 8 for a height of 10.
  if (!w || w->height < 3) return;
  putText(text, 1, w->height - 2, w->width - 3, PUT_PAD);
}

}  // namespace kx
