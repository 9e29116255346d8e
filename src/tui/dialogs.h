// The one face through which commands talk to the user: messages, yes/no
// questions, the Esc check of long work, a line of input and a progress
// window that closes itself. The program hands its commands the screen
// implementation; tests hand them a recording one. Beside it, the plain
// settings that change what a command does (user level, name case rules).
#pragma once

#include <memory>
#include <string>

namespace kx {

// The answer to a yes/no question: Esc cancels.
enum class Answer { Cancel = 0, Yes = 1, No = 2 };

// Settings a command consults; passed by value, never read from a global.
struct DialogPolicy {
  int userLevel = 0;            // LEVEL_BEGINNER, LEVEL_ADVANCED, LEVEL_PROFESSIONAL
  bool lowerCaseNames = false;  // the target keeps names in lower case (FAT)
  bool caseBlindNames = false;  // names are compared without case (FAT, classes 1 and 2)
};

// A name as a dialog shows it: its control characters (a newline, say) as
// the glyphs the list shows for them, so that the name stays on one line
// and the dialog's own line breaks stay the only ones.
std::string nameInDialog(const std::string& name);

// A framed window of a few text lines that stays up while long work runs;
// the destructor closes it.
class ProgressWindow {
 public:
  virtual ~ProgressWindow() = default;
  // Replaces text line row (1-based) of the window.
  virtual void setLine(int row, const std::string& text) = 0;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A message box that waits for a key.
  virtual void message(const std::string& text) = 0;
  // A message box that closes by itself after ms milliseconds.
  virtual void flash(const std::string& text, int ms) = 0;
  // The warning tone before a question about an existing file.
  virtual void beep() {}
  // A yes/no question with the answer keys "JjNnA".
  virtual Answer ask(const std::string& question, bool defaultYes) = 0;
  // The same question with a title in the box's frame (" Verzeichnisfehler").
  virtual Answer askTitled(const std::string& title, const std::string& question, bool defaultYes) = 0;
  // True when Esc is waiting in the keyboard buffer (it is taken out);
  // other keys stay for the command loop.
  virtual bool escapePending() = 0;
  // A line of input on the bottom row; false on Esc. text is the preset
  // and, on true, the answer.
  virtual bool inputLine(const std::string& prompt, std::string& text, int maxChars) = 0;
  // A centred progress window of width cells and lines text lines, with a
  // title in its top frame line (may be empty).
  virtual std::unique_ptr<ProgressWindow> openProgress(const std::string& title, int width, int lines) = 0;
  // A status box showing text (lines parted by "\n") while work runs; its
  // lines can be replaced through the window.
  virtual std::unique_ptr<ProgressWindow> openNotice(const std::string& text) = 0;
  // Long collections: a line written into the current window, which
  // scrolls up when full, and the text of that window's bottom line.
  virtual void progressLine(const std::string& line) = 0;
  virtual void bottomLine(const std::string& text) = 0;
};

// The dialogs in force: those of the innermost living DialogsInUse, else a
// silent set (messages dropped, questions answered Cancel, no Esc, input
// refused). The program puts its ScreenDialogs in use for its run; a test
// puts its RecordingDialogs in use for its own.
Dialogs& activeDialogs();

class DialogsInUse {
 public:
  explicit DialogsInUse(Dialogs& dialogs);
  ~DialogsInUse();
  DialogsInUse(const DialogsInUse&) = delete;
  DialogsInUse& operator=(const DialogsInUse&) = delete;

 private:
  Dialogs* previous_;
};

// The message boxes, prompts and windows of the screen (tui/w_allg,
// tui/w_edit).
class ScreenDialogs final : public Dialogs {
 public:
  void message(const std::string& text) override;
  void flash(const std::string& text, int ms) override;
  void beep() override;
  Answer ask(const std::string& question, bool defaultYes) override;
  Answer askTitled(const std::string& title, const std::string& question, bool defaultYes) override;
  bool escapePending() override;
  bool inputLine(const std::string& prompt, std::string& text, int maxChars) override;
  std::unique_ptr<ProgressWindow> openProgress(const std::string& title, int width, int lines) override;
  std::unique_ptr<ProgressWindow> openNotice(const std::string& text) override;
  void progressLine(const std::string& line) override;
  void bottomLine(const std::string& text) override;
};

}  // namespace kx
