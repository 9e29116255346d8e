#include "platform/posix/key_translation.h"

namespace kx {

namespace {

// Scan codes of a named key alone and with Shift, Ctrl and Alt.
struct ScanCodes {
  uint8_t plain, shift, ctrl, alt;
};

constexpr ScanCodes kNamedScanCodes[] = {
    {0, 0, 0, 0},  // None
    {0x3B, 0x54, 0x5E, 0x68},
    {0x3C, 0x55, 0x5F, 0x69},
    {0x3D, 0x56, 0x60, 0x6A},  // F1-F3
    {0x3E, 0x57, 0x61, 0x6B},
    {0x3F, 0x58, 0x62, 0x6C},
    {0x40, 0x59, 0x63, 0x6D},  // F4-F6
    {0x41, 0x5A, 0x64, 0x6E},
    {0x42, 0x5B, 0x65, 0x6F},
    {0x43, 0x5C, 0x66, 0x70},  // F7-F9
    {0x44, 0x5D, 0x67, 0x71},
    {0x85, 0x87, 0x89, 0x8B},
    {0x86, 0x88, 0x8A, 0x8C},  // F10-F12
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x49, 0x49, 0x84, 0x99},  // PageUp
    {0x51, 0x51, 0x76, 0xA1},  // PageDown
    {0x52, 0x52, 0x92, 0xA2},  // Insert
    {0x53, 0x53, 0x93, 0xA3},  // Delete
};

KeyCode extended(uint8_t scan) {
  return KEY_EXTENDED + scan;
}

// Scan codes of the letters A-Z on the PC keyboard.
constexpr uint8_t kLetterScanCodes[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// Alt + a character of the main keyboard gives the key's scan code with
// character 0. Only the US positions are known here; any other character
// typed with Alt is delivered as itself.
KeyCode altCharacterCode(char32_t ch) {
  if (ch >= 'a' && ch <= 'z') return extended(kLetterScanCodes[ch - 'a']);
  if (ch >= 'A' && ch <= 'Z') return extended(kLetterScanCodes[ch - 'A']);
  if (ch >= '1' && ch <= '9') return extended(static_cast<uint8_t>(0x78 + (ch - '1')));
  switch (ch) {
    case '0':
      return extended(0x81);
    case '-':
      return extended(0x82);
    case '=':
      return extended(0x83);
    case '[':
      return extended(0x1A);
    case ']':
      return extended(0x1B);
    case ';':
      return extended(0x27);
    case '\'':
      return extended(0x28);
    case '`':
      return extended(0x29);
    case '\\':
      return extended(0x2B);
    case ',':
      return extended(0x33);
    case '.':
      return extended(0x34);
    case '/':
      return extended(0x35);
    default:
      return characterCode(ch);
  }
}

// Ctrl + a character: 1024 + the character the PC keyboard gives, which is
// the control character for letters and [ \ ] ^ _, else the character
// itself. Beyond ASCII Ctrl is not part of the code.
KeyCode ctrlCharacterCode(char32_t ch) {
  if (ch >= 'a' && ch <= 'z') return KEY_CTRL_BASE + static_cast<KeyCode>(ch - 'a' + 1);
  if (ch >= 'A' && ch <= 'Z') return KEY_CTRL_BASE + static_cast<KeyCode>(ch - 'A' + 1);
  if (ch >= '[' && ch <= '_') return KEY_CTRL_BASE + static_cast<KeyCode>(ch & 0x1F);
  if (ch >= 0x20 && ch < 0x7F) return KEY_CTRL_BASE + static_cast<KeyCode>(ch);
  return characterCode(ch);
}

KeyCode namedCode(NamedKey key, KeyModifiers mods) {
  switch (key) {
    case NamedKey::None:
      return KEY_NONE;
    case NamedKey::Tab:
      if (mods.alt) return extended(0xA5);
      if (mods.ctrl) return extended(0x94);
      return mods.shift ? SHIFT_TAB : KEY_TAB;
    case NamedKey::Enter:
      if (mods.alt) return extended(0x1C);
      return mods.ctrl ? CTRL_ENTER : KEY_ENTER;
    case NamedKey::Backspace:
      if (mods.alt) return extended(0x0E);
      return mods.ctrl ? CTRL_BACKSPACE : KEY_BACKSPACE;
    case NamedKey::Escape:
      return mods.alt ? extended(0x01) : KEY_ESC;
    // The grey keypad keys keep their code with Ctrl and Shift.
    case NamedKey::GreyPlus:
      return mods.alt ? extended(0x4E) : GREY_PLUS;
    case NamedKey::GreyMinus:
      return mods.alt ? extended(0x4A) : GREY_MINUS;
    case NamedKey::GreyStar:
      return mods.alt ? extended(0x37) : GREY_STAR;
    default:
      break;
  }
  const ScanCodes& codes = kNamedScanCodes[static_cast<int>(key)];
  if (mods.alt) return extended(codes.alt);
  if (mods.ctrl) return extended(codes.ctrl);
  if (mods.shift) return extended(codes.shift);
  return extended(codes.plain);
}

}  // namespace

KeyModifiers modifiersFromParam(int param) {
  KeyModifiers mods;
  if (param < 2) return mods;
  int bits = param - 1;
  mods.shift = (bits & 1) != 0;
  mods.alt = (bits & 2) != 0;
  mods.ctrl = (bits & 4) != 0;
  return mods;
}

KeyCode characterCode(char32_t ch) {
  if (ch == 0 || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return KEY_NONE;
  if (ch <= 0xFF) return static_cast<KeyCode>(ch);
  return KEY_UNICODE_BASE + static_cast<KeyCode>(ch);
}

KeyCode keyCodeOf(const KeyPress& press) {
  if (press.named != NamedKey::None) return namedCode(press.named, press.mods);
  char32_t ch = press.ch;
  KeyModifiers mods = press.mods;
  // Control characters as "characters" are the keys that produce them.
  switch (ch) {
    case 0:
      return KEY_NONE;
    case 8:
    case 0x7F:
      return namedCode(NamedKey::Backspace, mods);
    case 9:
      return namedCode(NamedKey::Tab, mods);
    case 13:
      return namedCode(NamedKey::Enter, mods);
    case 27:
      return namedCode(NamedKey::Escape, mods);
    default:
      break;
  }
  if (ch < 0x20) {
    // Ctrl+A arrives as 1: it is 'a' with Ctrl; 0x1C-0x1F are Ctrl+\ ] ^ _.
    ch += ch <= 26 ? 0x60 : 0x40;
    mods.ctrl = true;
  }
  if (mods.alt) return altCharacterCode(ch);
  if (mods.ctrl) return ctrlCharacterCode(ch);
  // Shift with a bare letter (xterm's modifyOtherKeys may send Shift+a as
  // 'a' with the Shift bit) is the capital.
  if (mods.shift && ch >= 'a' && ch <= 'z') ch -= 0x20;
  return characterCode(ch);
}

}  // namespace kx
