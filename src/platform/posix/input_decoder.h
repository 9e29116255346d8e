// Turns the bytes a terminal sends into key, mouse and modifier events.
// A pure state machine: no I/O, no clock of its own (the caller passes the
// time, so a lone Esc can be told from the start of a sequence).
//
// Understood at once, whatever the terminal: xterm/VT220 sequences with
// modifier parameters, rxvt ("$" and "^" suffixes), the Linux console
// (ESC [[A..E, its keypad), SS3 forms, Alt as an ESC prefix, application
// keypad, the kitty keyboard protocol (CSI ... u with event types),
// win32-input-mode (CSI ... _), xterm modifyOtherKeys (CSI 27;m;c ~), SGR
// mouse (CSI < b;x;y M/m) and the replies to the start-up queries. The few
// byte strings whose meaning differs between terminals follow the
// KeyProfile (see csi_keys.h).
//
// Choices where terminals give less than the PC keyboard:
// - Alt+letter, Alt+digit and Alt with the US punctuation keys give the
//   PC scan codes (Alt+S 287, Alt+1 376, Alt+- 386); Alt with any other
//   character gives the character itself. ESC P, ESC ] and ESC _ are Alt
//   keys too: the decoder asks for no string replies.
// - Ctrl+character is 1024 + the character the PC keyboard gives (the
//   control character for letters and [ \ ] ^ _, else the character), as
//   far as the terminal tells Ctrl apart; beyond ASCII Ctrl is dropped.
// - Cursor and editing keys with Ctrl or Alt that have no name here
//   (Ctrl+Up, Alt+Left, ...) still get their PC extended codes.
// - ESC ESC followed by a sequence is Alt + that key (rxvt's Alt); ESC ESC
//   followed by anything else is Esc, then ESC starts anew; a lone ESC
//   becomes Esc (27) only after kEscTimeoutMs without a following byte.
// - ESC [ and ESC O cut off by the timeout are Alt+[ and Alt+O; any other
//   sequence cut off by it is dropped.
// - Byte 0 (Ctrl+Space) is 1056; 0x7F is Backspace (8); 0x08 is Backspace
//   too unless setCtrlHIsCtrlBackspace(true) (the terminal's Backspace
//   sends 0x7F, so 0x08 can only be Ctrl+Backspace).
// - A wheel step (SGR buttons 64 and 65) is a mouse event with its wheel
//   field set and the buttons held unchanged; the sideways wheel, middle
//   button reports, focus reports and the brackets of a paste are dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/posix/csi_keys.h"
#include "platform/posix/escape_tokenizer.h"
#include "platform/posix/key_event.h"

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

// The profile for a value of TERM: "linux" is the Linux console, "rxvt*"
// rxvt and urxvt, anything else speaks xterm.
KeyProfile keyProfileForTerm(std::string_view term);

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

  void setProfile(KeyProfile profile) { profile_ = profile; }
  // True when the terminal's Backspace sends 0x7F (termios VERASE), so
  // that 0x08 is Ctrl+Backspace.
  void setCtrlHIsCtrlBackspace(bool on) { ctrlHIsCtrlBackspace_ = on; }
  // A cursor position report was asked for (CSI 6 n): the next CSI 1;m R
  // is that reply, not F3 with modifiers.
  void expectCursorPosition() { ++expectedCursorReports_; }
  // Bytes held back as the start of an unfinished sequence (at most
  // kMaxSequence after every feed or tick).
  size_t pendingBytes() const { return buffer_.size(); }

 private:
  size_t decodeOne(size_t start, bool timedOut);
  size_t decodeEscape(std::string_view rest, bool timedOut);
  size_t decodeCsi(std::string_view rest, bool timedOut, bool alt);
  size_t decodeSs3(std::string_view rest, bool timedOut, bool alt);
  size_t decodeCharacter(std::string_view rest, bool timedOut, bool alt);
  size_t skipDiscarded(std::string_view rest);
  void decodeBuffered(bool timedOut);
  void dispatchCsi(const EscapeSequence& seq, bool alt);
  void dispatchPrivateCsi(const EscapeSequence& seq);
  void decodeSgrMouse(const EscapeSequence& seq);
  void decodeX10Mouse(std::string_view report);
  void applyMouse(int button, bool motion, bool release, int col, int row);
  void handleReport(KeyReport report, bool alt);
  void pushPress(const KeyPress& press);
  void pushKey(KeyCode key);
  void setModifierKey(ModifierKey key, bool down);
  void pushModifiersIfChanged();

  std::string buffer_;
  uint64_t bufferTime_ = 0;  // arrival of the last byte while something is pending
  bool discarding_ = false;  // inside an overlong sequence: skip to its end
  bool discardHasMarker_ = false;
  std::deque<InputEvent> events_;
  std::deque<TerminalReply> replies_;
  KeyProfile profile_ = KeyProfile::Xterm;
  bool ctrlHIsCtrlBackspace_ = false;
  int expectedCursorReports_ = 0;
  char16_t highSurrogate_ = 0;
  unsigned mouseButtons_ = 0;
  unsigned ctrlKeys_ = 0;  // bit 0 left, bit 1 right
  unsigned altKeys_ = 0;
  bool ctrlHeld_ = false;
  bool altHeld_ = false;
};

// The byte strings that switch the reporting modes on at start, in order,
// and off again on the way out.
std::string terminalQuerySequence();  // kitty query + DA1 fence
std::string terminalEnableSequence(bool kitty);
std::string terminalDisableSequence(bool kitty);

}  // namespace kx
