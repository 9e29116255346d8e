// Turns the bytes a terminal sends into key, mouse and modifier events.
// A pure state machine: no I/O, no clock of its own (the caller passes the
// time, so a lone Esc can be told from the start of a sequence).
//
// Understood at once, whatever the terminal: xterm/VT220 sequences with
// modifier parameters, rxvt ("$" and "^" suffixes), the Linux console
// (ESC [[A..E, its keypad), SS3 forms, Alt as an ESC prefix, application
// keypad, the kitty keyboard protocol (CSI ... u with event types),
// win32-input-mode (CSI ... _), xterm modifyOtherKeys (CSI 27;m;c ~), SGR
// mouse (CSI < b;x;y M/m) and the replies to the start-up queries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/console.h"

namespace kx {

// Replies of the terminal to the start-up queries.
struct TerminalReply {
  enum class Kind {
    PrimaryDeviceAttributes,  // CSI ? ... c
    KittyKeyboardFlags,       // CSI ? flags u
    ModeReport,               // CSI ? mode ; value $ y (DECRQM)
    CursorPosition,           // CSI row ; col R
  };
  Kind kind = Kind::PrimaryDeviceAttributes;
  int value1 = 0;  // flags, mode, row
  int value2 = 0;  // mode value, col
};

class InputDecoder {
 public:
  // How long a lone Esc waits for the rest of a sequence.
  static constexpr uint64_t kEscTimeoutMs = 50;
  // A sequence longer than this is garbage; it is dropped, so a stream of
  // junk can never make the decoder buffer without bound.
  static constexpr size_t kMaxSequence = 256;

  // Feeds bytes that arrived at time nowMs.
  void feed(const char* data, size_t size, uint64_t nowMs);
  // Tells the decoder the time when no byte arrived: an Esc (or an
  // unfinished sequence) older than the timeout is delivered as such.
  void tick(uint64_t nowMs);
  // The time at which tick() must be called to finish what is pending, or
  // 0 when nothing is pending.
  uint64_t deadline() const;

  bool nextEvent(InputEvent& event);
  bool nextReply(TerminalReply& reply);

  // Button state tracked across mouse reports.
  unsigned mouseButtons() const { return mouseButtons_; }

 private:
  void decodeBuffered(uint64_t nowMs, bool timedOut);
  size_t decodeOne(size_t start, bool timedOut);
  void pushKey(KeyCode key);
  void pushModifiers(bool ctrl, bool alt);

  std::string buffer_;
  uint64_t bufferTime_ = 0;
  std::deque<InputEvent> events_;
  std::deque<TerminalReply> replies_;
  unsigned mouseButtons_ = 0;
  bool ctrlHeld_ = false;
  bool altHeld_ = false;
};

// The byte strings that switch the reporting modes on at start, in order,
// and off again on the way out.
std::string terminalQuerySequence();    // kitty query + DA1 fence
std::string terminalEnableSequence(bool kitty);
std::string terminalDisableSequence(bool kitty);

}  // namespace kx
