// The few dialog services that the list and mask code needs, behind
// replaceable functions: the program installs the real message boxes at
// start, tests install recorders. Without an installed service messages
// are dropped, questions are answered "no" and no Esc is seen.
#pragma once

#include <functional>
#include <string>

namespace kx {

struct UiHooks {
  // A message box that waits for a key.
  std::function<void(const std::string& text)> message;
  // A message box that closes by itself after ms milliseconds.
  std::function<void(const std::string& text, int ms)> flash;
  // A yes/no question with the answer keys "JjNnA": true for the first
  // answer key ("J").
  std::function<bool(const std::string& text)> askYes;
  // True when Esc is waiting in the keyboard buffer (it is taken out).
  std::function<bool()> escPending;
  // A message window that stays open while a long reading runs; the
  // returned function closes it.
  std::function<std::function<void()>(const std::string& text)> openNotice;
  // Long collections: one progress line into the current window (which
  // scrolls when full), and the text of its bottom line.
  std::function<void(const std::string& line)> progressLine;
  std::function<void(const std::string& text)> bottomLine;
};

UiHooks& uiHooks();

void uiMessage(const std::string& text);
void uiFlash(const std::string& text, int ms);
bool uiAskYes(const std::string& text);
bool uiEscPending();
void uiProgressLine(const std::string& line);
void uiBottomLine(const std::string& text);
// Opens the notice window for a scope.
class UiNotice {
 public:
  explicit UiNotice(const std::string& text);
  ~UiNotice();
  UiNotice(const UiNotice&) = delete;
  UiNotice& operator=(const UiNotice&) = delete;

 private:
  std::function<void()> close_;
};

}  // namespace kx
