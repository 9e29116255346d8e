// A Dialogs implementation for tests: it answers from a script and keeps a
// log of everything the code under test said, asked and showed.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "tui/dialogs.h"
#include "tui/w_screen.h"

namespace kx {

class RecordingDialogs final : public Dialogs {
 public:
  // What was shown, in order: "message: …", "flash: …", "beep", "ask: …"
  // (also for titled questions), "input: …", "progress: …", "notice: …",
  // "line N: …", "progress closed", "progress line: …", "bottom line: …".
  std::vector<std::string> log;
  // Answers for ask(), in order; when they run out the answer is noAnswer.
  std::deque<Answer> answers;
  Answer noAnswer = Answer::Cancel;
  // The defaultYes of each question, in order.
  std::vector<bool> askDefaults;
  // Answers for inputLine(), in order: the typed text, "\x1b" for Esc,
  // "\r" for Enter on the preset. When they run out the answer is noInput.
  std::deque<std::string> inputs;
  std::string noInput = "\x1b";
  // The maxChars of each inputLine(), in order.
  std::vector<int> inputLimits;
  // The help topic of the current window (-1 without one) at each question
  // and input, in order: what F1 there would show.
  std::vector<int> helpTopics;
  // escapePending() answers true on the calls with these (1-based) numbers.
  std::vector<int> escapeAtCall;
  bool escapeAlways = false;  // true on every call
  int escapeCalls = 0;
  int openProgressWindows = 0;

  void message(const std::string& text) override { log.push_back("message: " + text); }
  void flash(const std::string& text, int) override { log.push_back("flash: " + text); }
  void beep() override { log.push_back("beep"); }
  Answer ask(const std::string& question, bool defaultYes) override {
    log.push_back("ask: " + question);
    askDefaults.push_back(defaultYes);
    helpTopics.push_back(currentWindow ? currentWindow->helpTopic : -1);
    if (answers.empty()) return noAnswer;
    Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  Answer askTitled(const std::string&, const std::string& question, bool defaultYes) override {
    return ask(question, defaultYes);
  }
  bool escapePending() override {
    ++escapeCalls;
    if (escapeAlways) return true;
    for (int n : escapeAtCall)
      if (n == escapeCalls) return true;
    return false;
  }
  bool inputLine(const std::string& prompt, std::string& text, int maxChars) override {
    log.push_back("input: " + prompt);
    inputLimits.push_back(maxChars);
    helpTopics.push_back(currentWindow ? currentWindow->helpTopic : -1);
    std::string next = noInput;
    if (!inputs.empty()) {
      next = inputs.front();
      inputs.pop_front();
    }
    if (next == "\x1b") return false;
    if (next != "\r") text = next;
    return true;
  }
  std::unique_ptr<ProgressWindow> openProgress(const std::string& title, int, int) override {
    log.push_back("progress: " + title);
    return std::make_unique<Window>(*this);
  }
  std::unique_ptr<ProgressWindow> openNotice(const std::string& text) override {
    log.push_back("notice: " + text);
    return std::make_unique<Window>(*this);
  }
  void progressLine(const std::string& line) override { log.push_back("progress line: " + line); }
  void bottomLine(const std::string& text) override { log.push_back("bottom line: " + text); }
  // The texts of the log entries that begin with prefix, prefix taken off.
  std::vector<std::string> texts(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& line : entries(prefix)) out.push_back(line.substr(prefix.size()));
    return out;
  }
  // The entries of the log that begin with prefix.
  std::vector<std::string> entries(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& line : log)
      if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
  }

 private:
  class Window final : public ProgressWindow {
   public:
    explicit Window(RecordingDialogs& owner) : owner_(owner) { ++owner_.openProgressWindows; }
    ~Window() override {
      --owner_.openProgressWindows;
      owner_.log.push_back("progress closed");
    }
    void setLine(int row, const std::string& text) override {
      owner_.log.push_back("line " + std::to_string(row) + ": " + text);
    }

   private:
    RecordingDialogs& owner_;
  };
};

}  // namespace kx
