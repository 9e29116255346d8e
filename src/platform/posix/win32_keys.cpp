/*
 * Turns one win32 key record into a KeyReport. Modifier keys are sorted out first, then releases
 * and lock keys are dropped, and what is left becomes either a named key or a character.
 * Characters are put together from UTF-16 units, with highSurrogate as the only state kept between
 * calls, so the caller must pass the same variable for each record of a stream.
 */
#include "platform/posix/win32_keys.h"

#include <algorithm>

namespace kx {

namespace {

// Control-key state bits.
constexpr int kRightAlt = 0x01;
constexpr int kLeftAlt = 0x02;
constexpr int kRightCtrl = 0x04;
constexpr int kLeftCtrl = 0x08;
constexpr int kShift = 0x10;
constexpr int kEnhancedKey = 0x100;

// A held key repeats in one record; more than this many is a stuck key.
constexpr int kMaxRepeat = 16;

ModifierKey modifierOf(int vk, int state) {
  // The general Ctrl and Alt codes do not tell the side; the enhanced bit does, and it is set for
  // the right-hand key. The side-specific codes below need no such test.
  bool enhanced = (state & kEnhancedKey) != 0;
  switch (vk) {
    case 0x11:
      return enhanced ? ModifierKey::RightCtrl : ModifierKey::LeftCtrl;  // VK_CONTROL
    case 0xA2:
      return ModifierKey::LeftCtrl;
    case 0xA3:
      return ModifierKey::RightCtrl;
    case 0x12:
      return enhanced ? ModifierKey::RightAlt : ModifierKey::LeftAlt;  // VK_MENU
    case 0xA4:
      return ModifierKey::LeftAlt;
    case 0xA5:
      return ModifierKey::RightAlt;
    default:
      return ModifierKey::None;
  }
}

bool isModifierOrLockKey(int vk) {
  switch (vk) {
    case 0x10:
    case 0xA0:
    case 0xA1:  // Shift
    case 0x14:
    case 0x90:
    case 0x91:  // Caps, Num, Scroll Lock
    case 0x5B:
    case 0x5C:
    case 0x5D:  // Windows keys, Apps
      return true;
    default:
      return false;
  }
}

NamedKey namedKeyOf(int vk) {
  // Relies on the F-key values of NamedKey being consecutive: 0x73 gives Fkey1 + 3.
  if (vk >= 0x70 && vk <= 0x7B) return static_cast<NamedKey>(static_cast<int>(NamedKey::Fkey1) + vk - 0x70);
  switch (vk) {
    case 0x08:
      return NamedKey::Backspace;
    case 0x09:
      return NamedKey::Tab;
    case 0x0D:
      return NamedKey::Enter;
    case 0x1B:
      return NamedKey::Escape;
    case 0x21:
      return NamedKey::PageUp;
    case 0x22:
      return NamedKey::PageDown;
    case 0x23:
      return NamedKey::End;
    case 0x24:
      return NamedKey::Home;
    case 0x25:
      return NamedKey::Left;
    case 0x26:
      return NamedKey::Up;
    case 0x27:
      return NamedKey::Right;
    case 0x28:
      return NamedKey::Down;
    case 0x2D:
      return NamedKey::Insert;
    case 0x2E:
      return NamedKey::Delete;
    case 0x6A:
      return NamedKey::GreyStar;
    case 0x6B:
      return NamedKey::GreyPlus;
    case 0x6D:
      return NamedKey::GreyMinus;
    default:
      return NamedKey::None;
  }
}

}  // namespace

KeyReport win32KeyReport(const EscapeSequence& seq, char16_t& highSurrogate) {
  int vk = seq.param(0, 0);
  int unit = seq.param(2, 0);
  bool down = seq.param(3, 0) != 0;
  int state = seq.param(4, 0);
  // A count of 0 becomes 1 and a count of 500 becomes 16.
  int repeat = std::clamp(seq.param(5, 1), 1, kMaxRepeat);

  ModifierKey modifier = modifierOf(vk, state);
  // Comes before the test of down, because the release of a modifier is reported too, while other
  // releases are dropped.
  if (modifier != ModifierKey::None) return KeyReport::modifierChange(modifier, down);
  if (!down || isModifierOrLockKey(vk)) return KeyReport::ignored();

  KeyPress press;
  press.mods.shift = (state & kShift) != 0;
  press.mods.ctrl = (state & (kLeftCtrl | kRightCtrl)) != 0;
  press.mods.alt = (state & (kLeftAlt | kRightAlt)) != 0;
  press.named = namedKeyOf(vk);

  if (press.named == NamedKey::None) {
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // Half a character is no key press yet: it is kept until the record with the low half
      // arrives.
      highSurrogate = static_cast<char16_t>(unit);
      return KeyReport::ignored();
    }
    char32_t ch = static_cast<char32_t>(unit);
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      if (highSurrogate == 0) return KeyReport::ignored();
      // For example 0xD83D then 0xDE00: 0x3D << 10 is 0xF400, plus 0x200 and 0x10000 gives
      // U+1F600.
      ch = 0x10000 + ((static_cast<char32_t>(highSurrogate) - 0xD800) << 10) + (ch - 0xDC00);
    }
    // Any other character record also drops a waiting high half, so it cannot join a later,
    // unrelated low half.
    highSurrogate = 0;
    // AltGr is Right Alt with a Left Ctrl the system adds: the character
    // it produced is plain text.
    bool altGr = (state & kRightAlt) && (state & kLeftCtrl) && ch >= 0x20 && ch != 0x7F;
    if (altGr) {
      press.mods = KeyModifiers{};
    } else if (press.mods.ctrl || press.mods.alt) {
      // The character is already Ctrl-mangled (Ctrl+S gives 0x13); the
      // virtual key names the key that was pressed.
      if (vk >= 'A' && vk <= 'Z')
        ch = static_cast<char32_t>(vk - 'A' + 'a');
      else if (vk >= '0' && vk <= '9')
        ch = static_cast<char32_t>(vk);
    } else {
      press.mods.shift = false;  // already applied to the character
    }
    // Tested after the mapping above, so Ctrl+2 arriving with unit 0 has already become '2' and is
    // kept.
    if (ch == 0) return KeyReport::ignored();
    press.ch = ch;
  }
  KeyReport report = KeyReport::of(press);
  report.count = repeat;
  report.modifiersAuthoritative = true;
  // Taken from state, not from press.mods, which the AltGr case has emptied: the keys are still
  // physically reported as down.
  report.ctrlDown = (state & (kLeftCtrl | kRightCtrl)) != 0;
  report.altDown = (state & (kLeftAlt | kRightAlt)) != 0;
  return report;
}

}  // namespace kx
