// The byte strings that ask the terminal what it can do and switch its
// richer key reporting on and off (declared in input_decoder.h).
#include "platform/posix/input_decoder.h"

namespace kx {

namespace {

// Kitty keyboard flags: 1 disambiguate, 2 report event types (press,
// repeat, release), 4 alternate (shifted) keys, 8 report all keys as
// escape codes, 16 associated text. Only with 8 does the terminal report
// Ctrl and Alt pressed and released alone; 8 also turns typed text into
// key reports, so 16 asks for the text each key produced (AltGr, dead
// keys, any layout) and 4 gives the shifted key where text is missing.
constexpr const char* kKittyPush = "\x1b[>31u";
constexpr const char* kKittyPop = "\x1b[<u";

}  // namespace

std::string terminalQuerySequence() {
  // Kitty flags query, synchronized output (mode 2026) query, and DA1,
  // which every terminal answers, as the fence: once its reply is in, the
  // silence of the others means "not supported".
  return "\x1b[?u\x1b[?2026$p\x1b[c";
}

std::string terminalEnableSequence(bool kitty) {
  if (kitty) return kKittyPush;
  // win32-input-mode (Windows Terminal) and modifyOtherKeys level 2, which
  // makes xterm and tmux report Ctrl+Enter, Ctrl+Backspace and Ctrl+letters
  // as CSI 27 ; modifiers ; character ~.
  return "\x1b[?9001h\x1b[>4;2m";
}

std::string terminalDisableSequence(bool kitty) {
  if (kitty) return kKittyPop;
  return "\x1b[>4;0m\x1b[?9001l";
}

}  // namespace kx
