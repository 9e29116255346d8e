/*
 * Keeps one pointer to the dialog set in force, which activeDialogs hands out. DialogsInUse
 * objects save and restore that pointer like a stack, so they must end in reverse order of their
 * creation. Separately, nameInDialog makes names fit for one line.
 */
#include "tui/dialogs.h"

#include "platform/unicode.h"

namespace kx {

std::string nameInDialog(const std::string& name) {
  std::string out;
  for (char c : name) {
    auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass unchanged, which keeps UTF-8 sequences whole.
    if (byte >= 0x20 && byte != 0x7F) {
      out += c;
      continue;
    }
    appendUtf8(out, byte == 0 ? U' ' : cp850ToUnicode(byte));
  }
  return out;
}

namespace {

class SilentProgress final : public ProgressWindow {
 public:
  void setLine(int, const std::string&) override {}
};

class SilentDialogs final : public Dialogs {
 public:
  void message(const std::string&) override {}
  void flash(const std::string&, int) override {}
  Answer ask(const std::string&, bool) override { return Answer::Cancel; }
  Answer askTitled(const std::string&, const std::string&, bool) override { return Answer::Cancel; }
  bool escapePending() override { return false; }
  bool inputLine(const std::string&, std::string&, int) override { return false; }
  std::unique_ptr<ProgressWindow> openProgress(const std::string&, int, int) override {
    // A real object, so callers can set lines without testing for null.
    return std::make_unique<SilentProgress>();
  }
  std::unique_ptr<ProgressWindow> openNotice(const std::string&) override {
    return std::make_unique<SilentProgress>();
  }
  void progressLine(const std::string&) override {}
  void bottomLine(const std::string&) override {}
};

Dialogs* g_inUse = nullptr;

}  // namespace

Dialogs& activeDialogs() {
  static SilentDialogs silent;
  return g_inUse ? *g_inUse : silent;
}

DialogsInUse::DialogsInUse(Dialogs& dialogs) : previous_(g_inUse) {
  // Only the address is kept: dialogs must outlive this object.
  g_inUse = &dialogs;
}

DialogsInUse::~DialogsInUse() {
  g_inUse = previous_;
}

}  // namespace kx
