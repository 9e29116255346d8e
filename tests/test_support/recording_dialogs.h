// A Dialogs implementation for tests: it answers from a script and keeps a
// log of everything the code under test said, asked and showed.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "tui/dialogs.h"

namespace kx {

class RecordingDialogs final : public Dialogs {
 public:
  // What was shown, in order: "message: …", "flash: …", "beep", "ask: …",
  // "input: …", "progress: …", "line N: …", "progress closed".
  std::vector<std::string> log;
  // Answers for ask(), in order; when they run out the answer is noAnswer.
  std::deque<Answer> answers;
  Answer noAnswer = Answer::Cancel;
  // The default answer (true: Ja) of each question asked, in order.
  std::vector<bool> askDefaults;
  // Answers for inputLine(), in order: the typed text, "\x1b" for Esc.
  std::deque<std::string> inputs;
  // escapePending() answers true on the calls with these (1-based) numbers.
  std::vector<int> escapeAtCall;
  int escapeCalls = 0;
  int openProgressWindows = 0;

  void message(const std::string& text) override { log.push_back("message: " + text); }
  void flash(const std::string& text, int) override { log.push_back("flash: " + text); }
  void beep() override { log.push_back("beep"); }
  Answer ask(const std::string& question, bool defaultYes) override {
    log.push_back("ask: " + question);
    askDefaults.push_back(defaultYes);
    if (answers.empty()) return noAnswer;
    Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  bool escapePending() override {
    ++escapeCalls;
    for (int n : escapeAtCall)
      if (n == escapeCalls) return true;
    return false;
  }
  // An empty script, or the text "\x1b", answers Esc.
  bool inputLine(const std::string& prompt, std::string& text, int) override {
    log.push_back("input: " + prompt);
    if (inputs.empty()) return false;
    std::string next = inputs.front();
    inputs.pop_front();
    if (next == "\x1b") return false;
    text = next;
    return true;
  }
  std::unique_ptr<ProgressWindow> openProgress(const std::string& title, int, int) override {
    log.push_back("progress: " + title);
    return std::make_unique<Window>(*this);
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
