#include "platform/posix/input_decoder.h"

#include <algorithm>

#include "platform/posix/win32_keys.h"
#include "platform/unicode.h"

namespace kx {

namespace {

constexpr char kEsc = 0x1B;

// Bytes of a UTF-8 sequence from its lead byte; 0 when it cannot lead one.
size_t utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Rejects overlong forms, surrogates and scalars beyond U+10FFFF as soon
// as their second byte shows it, so that junk is never waited for.
bool validContinuation(unsigned char lead, size_t index, unsigned char c) {
  if (index == 1) {
    if (lead == 0xE0) return c >= 0xA0 && c <= 0xBF;
    if (lead == 0xED) return c >= 0x80 && c <= 0x9F;
    if (lead == 0xF0) return c >= 0x90 && c <= 0xBF;
    if (lead == 0xF4) return c >= 0x80 && c <= 0x8F;
  }
  return c >= 0x80 && c <= 0xBF;
}

KeyPress bytePress(unsigned char byte, bool ctrlHIsCtrlBackspace) {
  KeyPress press;
  switch (byte) {
    case 0x00:  // Ctrl+Space (and Ctrl+@)
      press.ch = U' ';
      press.mods.ctrl = true;
      break;
    case 0x08:
      press.named = NamedKey::Backspace;
      press.mods.ctrl = ctrlHIsCtrlBackspace;
      break;
    case 0x7F:
      press.named = NamedKey::Backspace;
      break;
    default:
      press.ch = byte;
      break;  // control bytes become Ctrl+letter
  }
  return press;
}

KeyPress characterPress(char32_t ch, bool alt) {
  KeyPress press;
  press.ch = ch;
  press.mods.alt = alt;
  return press;
}

}  // namespace

KeyProfile keyProfileForTerm(std::string_view term) {
  if (term == "linux") return KeyProfile::LinuxConsole;
  if (term.substr(0, 4) == "rxvt") return KeyProfile::Rxvt;
  return KeyProfile::Xterm;
}

void InputDecoder::feed(const char* data, size_t size, uint64_t nowMs) {
  if (size == 0) return;
  tick(nowMs);  // what waited too long is settled before new bytes join it
  buffer_.append(data, size);
  bufferTime_ = nowMs;
  decodeBuffered(false);
}

void InputDecoder::tick(uint64_t nowMs) {
  if (deadline() == 0 || nowMs < deadline()) return;
  discarding_ = false;
  decodeBuffered(true);
}

uint64_t InputDecoder::deadline() const {
  if (buffer_.empty() && !discarding_) return 0;
  return bufferTime_ + kEscTimeoutMs;
}

bool InputDecoder::nextEvent(InputEvent& event) {
  if (events_.empty()) return false;
  event = events_.front();
  events_.pop_front();
  return true;
}

bool InputDecoder::nextReply(TerminalReply& reply) {
  if (replies_.empty()) return false;
  reply = replies_.front();
  replies_.pop_front();
  return true;
}

void InputDecoder::decodeBuffered(bool timedOut) {
  size_t pos = 0;
  while (pos < buffer_.size()) {
    size_t used = decodeOne(pos, timedOut);
    if (used == 0) break;  // the rest is the start of a sequence
    pos += used;
  }
  buffer_.erase(0, pos);
}

// Decodes the token at buffer_[start]: returns the bytes it took, or 0 when
// it is unfinished and more bytes may complete it. With timedOut nothing
// more will come, so every token is settled.
size_t InputDecoder::decodeOne(size_t start, bool timedOut) {
  std::string_view rest(buffer_.data() + start, buffer_.size() - start);
  if (discarding_) {
    size_t skipped = skipDiscarded(rest);
    if (skipped > 0) return skipped;
  }
  if (rest[0] == kEsc) return decodeEscape(rest, timedOut);
  return decodeCharacter(rest, timedOut, false);
}

// The tail of an overlong sequence: its parameter and intermediate bytes
// up to and including the final byte (where scanCsi would end it).
size_t InputDecoder::skipDiscarded(std::string_view rest) {
  size_t pos = 0;
  for (; pos < rest.size(); ++pos) {
    auto c = static_cast<unsigned char>(rest[pos]);
    if (c == '$' && !discardHasMarker_) {
      discarding_ = false;
      return pos + 1;
    }
    if (c >= 0x20 && c <= 0x3F) continue;
    discarding_ = false;
    if (c >= 0x40 && c <= 0x7E) return pos + 1;
    return pos;
  }
  return pos;
}

size_t InputDecoder::decodeEscape(std::string_view rest, bool timedOut) {
  if (rest.size() < 2) {
    if (!timedOut) return 0;
    pushKey(KEY_ESC);
    return 1;
  }
  char next = rest[1];
  if (next == '[') return decodeCsi(rest, timedOut, false);
  if (next == 'O') return decodeSs3(rest, timedOut, false);
  if (next == kEsc) {
    // ESC ESC: Alt + a sequence (rxvt), else Esc pressed twice.
    if (rest.size() < 3) {
      if (!timedOut) return 0;
      pushKey(KEY_ESC);
      return 1;
    }
    if (rest[2] != '[' && rest[2] != 'O') {
      pushKey(KEY_ESC);
      return 1;
    }
    std::string_view inner = rest.substr(1);
    size_t used = rest[2] == '[' ? decodeCsi(inner, timedOut, true) : decodeSs3(inner, timedOut, true);
    return used == 0 ? 0 : used + 1;
  }
  size_t used = decodeCharacter(rest.substr(1), timedOut, true);
  return used == 0 ? 0 : used + 1;
}

size_t InputDecoder::decodeCharacter(std::string_view rest, bool timedOut, bool alt) {
  auto lead = static_cast<unsigned char>(rest[0]);
  if (lead < 0x80) {
    KeyPress press = bytePress(lead, ctrlHIsCtrlBackspace_);
    press.mods.alt = alt;
    pushPress(press);
    return 1;
  }
  size_t length = utf8Length(lead);
  bool valid = length > 0;
  for (size_t i = 1; valid && i < std::min(length, rest.size()); ++i) {
    valid = validContinuation(lead, i, static_cast<unsigned char>(rest[i]));
  }
  if (valid && rest.size() < length && !timedOut) return 0;
  if (!valid || rest.size() < length) {
    pushPress(characterPress(cp850ToUnicode(lead), alt));  // not UTF-8: a CP850 byte
    return 1;
  }
  size_t pos = 0;
  char32_t ch = decodeUtf8(rest.substr(0, length), pos);
  pushPress(characterPress(ch, alt));
  return pos;
}

size_t InputDecoder::decodeCsi(std::string_view rest, bool timedOut, bool alt) {
  std::string_view body = rest.substr(2);
  if (body.empty()) {
    if (!timedOut) return 0;
    pushPress(characterPress(U'[', true));
    return 2;
  }
  if (body[0] == '[') {  // Linux console: ESC [ [ A .. E are F1-F5
    if (body.size() < 2) return timedOut ? 3 : 0;
    char f = body[1];
    if (f < 'A' || f > 'E') return 3;
    KeyPress press;
    press.named = static_cast<NamedKey>(static_cast<int>(NamedKey::Fkey1) + (f - 'A'));
    press.mods.alt = alt;
    pushPress(press);
    return 4;
  }
  // Behind an Alt prefix (ESC ESC [) one more byte is held back.
  const size_t limit = alt ? kMaxSequence - 1 : kMaxSequence;
  EscapeSequence seq;
  ScanResult scan = scanCsi(body, seq);
  if (scan.status == ScanStatus::Incomplete) {
    if (rest.size() > limit) {
      discarding_ = true;
      discardHasMarker_ = seq.marker != 0;
      return rest.size();
    }
    return timedOut ? rest.size() : 0;  // cut off by the timeout: dropped
  }
  if (scan.status == ScanStatus::Malformed) {
    if (scan.length > 0) return 2 + scan.length;
    pushPress(characterPress(U'[', true));  // ESC [ and then a control byte
    return 2;
  }
  size_t length = 2 + scan.length;
  if (length > limit) return length;
  bool x10Mouse = seq.final == 'M' && seq.marker == 0 && seq.paramCount == 0 && seq.intermediate == 0;
  if (x10Mouse) {
    // CSI M and three raw bytes: button, column, row (each + 32).
    if (rest.size() < length + 3) return timedOut ? rest.size() : 0;
    decodeX10Mouse(rest.substr(length, 3));
    return length + 3;
  }
  dispatchCsi(seq, alt);
  return length;
}

size_t InputDecoder::decodeSs3(std::string_view rest, bool timedOut, bool alt) {
  std::string_view body = rest.substr(2);
  EscapeSequence seq;
  ScanResult scan = body.empty() ? ScanResult{} : scanSs3(body, seq);
  if (scan.status == ScanStatus::Incomplete) {
    if (!timedOut) return 0;
    if (!body.empty()) return rest.size();
    pushPress(characterPress(U'O', true));
    return 2;
  }
  if (scan.status == ScanStatus::Malformed) {
    if (scan.length > 0) return 2 + scan.length;
    pushPress(characterPress(U'O', true));
    return 2;
  }
  handleReport(ss3KeyReport(seq, profile_), alt);
  return 2 + scan.length;
}

void InputDecoder::dispatchCsi(const EscapeSequence& seq, bool alt) {
  if (seq.marker != 0) {
    dispatchPrivateCsi(seq);
    return;
  }
  if (seq.final == '_' && seq.intermediate == 0) {
    handleReport(win32KeyReport(seq, highSurrogate_), alt);
    return;
  }
  if (seq.final == 'R' && seq.intermediate == 0 && seq.paramCount == 2) {
    // A cursor position report and xterm's F3 with modifiers (CSI 1;2R)
    // look alike; keys always have row 1 and a small modifier.
    int row = seq.param(0, 1);
    int col = seq.param(1, 1);
    bool mayBeKey = row == 1 && col >= 2 && col <= 16 && seq.subCount[1] == 1;
    if (expectedCursorReports_ > 0 || !mayBeKey) {
      if (expectedCursorReports_ > 0) --expectedCursorReports_;
      replies_.push_back({TerminalReply::Kind::CursorPosition, row, col});
      return;
    }
  }
  handleReport(csiKeyReport(seq, profile_), alt);
}

void InputDecoder::dispatchPrivateCsi(const EscapeSequence& seq) {
  if (seq.marker == '<') {
    if ((seq.final == 'M' || seq.final == 'm') && seq.intermediate == 0) decodeSgrMouse(seq);
    return;
  }
  if (seq.marker != '?') return;
  if (seq.final == 'c' && seq.intermediate == 0) {
    replies_.push_back({TerminalReply::Kind::PrimaryDeviceAttributes, seq.param(0, 0), 0});
  } else if (seq.final == 'u' && seq.intermediate == 0) {
    replies_.push_back({TerminalReply::Kind::KittyKeyboardFlags, seq.param(0, 0), 0});
  } else if (seq.final == 'y' && seq.intermediate == '$') {
    replies_.push_back({TerminalReply::Kind::ModeReport, seq.param(0, 0), seq.param(1, 0)});
  }
}

void InputDecoder::decodeSgrMouse(const EscapeSequence& seq) {
  applyMouse(seq.param(0, 0), (seq.param(0, 0) & 32) != 0, seq.final == 'm', seq.param(1, 1) - 1,
             seq.param(2, 1) - 1);
}

void InputDecoder::decodeX10Mouse(std::string_view report) {
  int button = static_cast<unsigned char>(report[0]) - 32;
  int col = static_cast<unsigned char>(report[1]) - 33;
  int row = static_cast<unsigned char>(report[2]) - 33;
  applyMouse(button, (button & 32) != 0, false, col, row);
}

void InputDecoder::applyMouse(int button, bool motion, bool release, int col, int row) {
  if (button >= 0 && (button & (64 | 128)) == 64) {
    // Wheel buttons 4 and 5 (codes 64 and 65, with any modifier bits) come
    // as presses only; 66 and 67 are the sideways wheel.
    int step = button & 3;
    if (motion || release || step > 1) return;
    InputEvent event;
    event.type = InputEvent::Type::Mouse;
    event.mouse.col = std::max(col, 0);
    event.mouse.row = std::max(row, 0);
    event.mouse.buttons = mouseButtons_;
    event.mouse.wheel = step == 0 ? -1 : 1;
    events_.push_back(event);
    return;
  }
  if (button < 0 || (button & (64 | 128)) != 0) return;  // extra buttons
  int which = button & 3;
  unsigned bit = which == 0 ? MOUSE_BUTTON_LEFT : which == 2 ? MOUSE_BUTTON_RIGHT : 0;
  if (motion) {
    // A drag names the button held; 3 means none (plain motion).
    if (which == 3) mouseButtons_ = 0;
    mouseButtons_ |= bit;
  } else if (which == 3) {
    mouseButtons_ = 0;  // X10 release: which button is not told
  } else if (bit == 0) {
    return;  // middle button
  } else if (release) {
    mouseButtons_ &= ~bit;
  } else {
    mouseButtons_ |= bit;
  }
  InputEvent event;
  event.type = InputEvent::Type::Mouse;
  event.mouse.col = std::max(col, 0);
  event.mouse.row = std::max(row, 0);
  event.mouse.buttons = mouseButtons_;
  event.mouse.motion = motion;
  events_.push_back(event);
}

void InputDecoder::handleReport(KeyReport report, bool alt) {
  switch (report.kind) {
    case KeyReport::Kind::Ignored:
      return;
    case KeyReport::Kind::Modifier:
      setModifierKey(report.modifier, report.down);
      return;
    case KeyReport::Kind::Press:
      break;
  }
  if (report.modifiersAuthoritative) {
    if (!report.ctrlDown) ctrlKeys_ = 0;
    if (!report.altDown) altKeys_ = 0;
    pushModifiersIfChanged();
  }
  report.press.mods.alt = report.press.mods.alt || alt;
  for (int i = 0; i < report.count; ++i) pushPress(report.press);
}

void InputDecoder::pushPress(const KeyPress& press) {
  KeyCode key = keyCodeOf(press);
  if (key != KEY_NONE) pushKey(key);
}

void InputDecoder::pushKey(KeyCode key) {
  InputEvent event;
  event.type = InputEvent::Type::Key;
  event.key = key;
  events_.push_back(event);
}

void InputDecoder::setModifierKey(ModifierKey key, bool down) {
  unsigned* keys = nullptr;
  unsigned bit = 0;
  switch (key) {
    case ModifierKey::None:
      return;
    case ModifierKey::LeftCtrl:
      keys = &ctrlKeys_;
      bit = 1;
      break;
    case ModifierKey::RightCtrl:
      keys = &ctrlKeys_;
      bit = 2;
      break;
    case ModifierKey::LeftAlt:
      keys = &altKeys_;
      bit = 1;
      break;
    case ModifierKey::RightAlt:
      keys = &altKeys_;
      bit = 2;
      break;
  }
  *keys = down ? (*keys | bit) : (*keys & ~bit);
  pushModifiersIfChanged();
}

void InputDecoder::pushModifiersIfChanged() {
  bool ctrl = ctrlKeys_ != 0;
  bool alt = altKeys_ != 0;
  if (ctrl == ctrlHeld_ && alt == altHeld_) return;
  ctrlHeld_ = ctrl;
  altHeld_ = alt;
  InputEvent event;
  event.type = InputEvent::Type::Modifiers;
  event.ctrl = ctrl;
  event.alt = alt;
  events_.push_back(event);
}

}  // namespace kx
