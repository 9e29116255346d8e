// The dialogs of the tree's scans and removals: those in force, with the
// keyboard looked at no more than every 20 ms (a scan of a whole drive asks
// before every entry), a key typed meanwhile kept for the tree window, and
// the counter lines of long work shown no more than every 50 ms.
#pragma once

#include "platform/keycodes.h"
#include "tui/dialogs.h"

namespace kx {

class TreeWorkDialogs final : public Dialogs {
 public:
  explicit TreeWorkDialogs(Dialogs& base) : base_(base) {}

  void message(const std::string& text) override { base_.message(text); }
  void flash(const std::string& text, int ms) override { base_.flash(text, ms); }
  Answer ask(const std::string& question, bool defaultYes) override {
    return base_.ask(question, defaultYes);
  }
  Answer askTitled(const std::string& title, const std::string& question, bool defaultYes) override {
    return base_.askTitled(title, question, defaultYes);
  }
  bool escapePending() override;
  bool inputLine(const std::string& prompt, std::string& text, int maxChars) override {
    return base_.inputLine(prompt, text, maxChars);
  }
  std::unique_ptr<ProgressWindow> openProgress(const std::string& title, int width, int lines) override;
  std::unique_ptr<ProgressWindow> openNotice(const std::string& text) override;
  void progressLine(const std::string& line) override { base_.progressLine(line); }
  void bottomLine(const std::string& text) override { base_.bottomLine(text); }

 private:
  Dialogs& base_;
};

// The key typed while the tree's work looked for Esc, taken out; 0 when
// none came.
KeyCode takeHeldTreeKey();

}  // namespace kx
