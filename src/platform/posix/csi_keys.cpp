/*
 * Turns tokenized CSI and SS3 sequences into key reports, choosing by the final byte. csiKeyReport
 * passes u to kittyReport, the finals ~ ^ $ @ to tildeReport and the rest to letterReport, while
 * ss3KeyReport decodes its letters itself. The profile settles the bytes on which terminals
 * disagree, and pressOf and characterPress build the resulting press. Sequences that match no key
 * come back as ignored. So do release events in the CSI forms, except those of the Ctrl and Alt
 * keys themselves, which become modifier changes. No state is kept between calls.
 */
#include "platform/posix/csi_keys.h"

namespace kx {

namespace {

constexpr int kEventPress = 1;
constexpr int kEventRelease = 3;

// n counts from 1. The sum relies on NamedKey listing the function keys one after another from
// Fkey1.
NamedKey functionKey(int n) {
  return static_cast<NamedKey>(static_cast<int>(NamedKey::Fkey1) + n - 1);
}

// For keys known by name; characterPress is the counterpart for keys that stand for a character.
KeyReport pressOf(NamedKey key, KeyModifiers mods) {
  KeyPress press;
  press.named = key;
  press.mods = mods;
  return KeyReport::of(press);
}

KeyReport characterPress(char32_t ch, KeyModifiers mods) {
  KeyPress press;
  press.ch = ch;
  press.mods = mods;
  return KeyReport::of(press);
}

// Shift+F1..F10 as the keys F11..F20 (CSI 23~..34~) the way rxvt sends
// them; the Linux console starts two keys later (CSI 25~ is Shift+F1).
NamedKey shiftedFunctionKey(int number, KeyProfile profile) {
  // The numbers have gaps (27 and 30 are missing), so the key follows from the position in this
  // list and not from the number itself.
  static constexpr int kNumbers[] = {23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
  int first = profile == KeyProfile::LinuxConsole ? 2 : 0;
  // With 25, rxvt finds index 2 and gets F3 (2 - 0 + 1), while the Linux console starts at index 2
  // and gets F1 (2 - 2 + 1). On the console 23 and 24 are not found and give None.
  for (int i = first; i < 10; ++i) {
    if (kNumbers[i] == number) return functionKey(i - first + 1);
  }
  return NamedKey::None;
}

// The keys of the "CSI number ~" family (and rxvt's ^ $ @ variants).
NamedKey tildeKey(int number, KeyProfile profile, bool& shifted) {
  // Set to true only when the number itself implies Shift, so that the caller can add it to the
  // modifiers from the sequence.
  shifted = false;
  switch (number) {
    case 1:
    case 7:
      return NamedKey::Home;
    case 2:
      return NamedKey::Insert;
    case 3:
      return NamedKey::Delete;
    case 4:
    case 8:
      return NamedKey::End;
    case 5:
      return NamedKey::PageUp;
    case 6:
      return NamedKey::PageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      // 11 to 15 are F1 to F5. The numbering skips 16, so 17 to 21 need an offset of 11 to become
      // F6 to F10.
      return functionKey(number - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return functionKey(number - 11);
    default:
      break;
  }
  // xterm's F11 and F12 are rxvt's Shift+F1 and F2. F13-F20 are read the
  // rxvt way on xterms too: PuTTY, and urxvt calling itself xterm, send
  // them for Shift+F3..F10, and no xterm keyboard has those keys.
  if (profile == KeyProfile::Xterm) {
    if (number == 23) return NamedKey::Fkey11;
    if (number == 24) return NamedKey::Fkey12;
  }
  NamedKey key = shiftedFunctionKey(number, profile);
  shifted = key != NamedKey::None;
  // Reached by 23 and 24 on the Linux console, where they are the plain F11 and F12: the rxvt
  // profile has already found them as Shift+F1 and Shift+F2.
  if (!shifted && number == 23) return NamedKey::Fkey11;
  if (!shifted && number == 24) return NamedKey::Fkey12;
  return key;
}

KeyReport tildeReport(const EscapeSequence& seq, KeyProfile profile) {
  int number = seq.param(0, 0);
  // Must come before the key lookup: here 27 marks the form and the key is in the third parameter.
  // CSI 27;5;13~ becomes character 13 with Ctrl.
  if (number == 27) {
    // modifyOtherKeys: CSI 27 ; modifiers ; character ~
    int ch = seq.param(2, 0);
    if (ch <= 0) return KeyReport::ignored();
    return characterPress(static_cast<char32_t>(ch), modifiersFromParam(seq.param(1, 1)));
  }
  if (seq.sub(1, 1, kEventPress) == kEventRelease) return KeyReport::ignored();
  KeyModifiers mods = modifiersFromParam(seq.param(1, 1));
  bool shifted = false;
  NamedKey key = NamedKey::None;
  switch (seq.final) {
    case '~':
      key = tildeKey(number, profile, shifted);
      break;
    // rxvt: ^ Ctrl, $ Shift, @ Ctrl+Shift (never sent by the other profiles).
    case '^':
      // The suffix is rxvt's own, so the number is read the rxvt way whatever the profile: CSI 23^
      // is Ctrl+Shift+F1 even under Xterm, where CSI 23~ is F11.
      key = tildeKey(number, KeyProfile::Rxvt, shifted);
      mods.ctrl = true;
      break;
    case '$':
      key = tildeKey(number, KeyProfile::Rxvt, shifted);
      mods.shift = true;
      break;
    case '@':
      key = tildeKey(number, KeyProfile::Rxvt, shifted);
      mods.ctrl = mods.shift = true;
      break;
    default:
      break;
  }
  if (key == NamedKey::None) return KeyReport::ignored();
  // Joins Shift from the parameter or suffix with Shift implied by the number; neither may erase
  // the other.
  mods.shift = mods.shift || shifted;
  return pressOf(key, mods);
}

// Kitty's numbers for keys that have no Unicode character.
KeyReport kittyFunctionalReport(int code, KeyModifiers mods, int event) {
  // Modifier keys come before the release test below because their release matters as much as
  // their press; any event other than a release counts as down.
  switch (code) {
    case 57442:
      return KeyReport::modifierChange(ModifierKey::LeftCtrl, event != kEventRelease);
    case 57448:
      return KeyReport::modifierChange(ModifierKey::RightCtrl, event != kEventRelease);
    case 57443:
      return KeyReport::modifierChange(ModifierKey::LeftAlt, event != kEventRelease);
    case 57449:
      return KeyReport::modifierChange(ModifierKey::RightAlt, event != kEventRelease);
    default:
      break;
  }
  if (event == kEventRelease) return KeyReport::ignored();
  // The keypad digits are consecutive: 57404 gives U'0' + 5, the character 5.
  if (code >= 57399 && code <= 57408) return characterPress(U'0' + (code - 57399), mods);
  switch (code) {
    case 57409:
      return characterPress(U'.', mods);
    case 57410:
      return characterPress(U'/', mods);
    case 57411:
      return pressOf(NamedKey::GreyStar, mods);
    case 57412:
      return pressOf(NamedKey::GreyMinus, mods);
    case 57413:
      return pressOf(NamedKey::GreyPlus, mods);
    case 57414:
      return pressOf(NamedKey::Enter, mods);
    case 57415:
      return characterPress(U'=', mods);
    case 57416:
      return characterPress(U',', mods);
    case 57417:
      return pressOf(NamedKey::Left, mods);
    case 57418:
      return pressOf(NamedKey::Right, mods);
    case 57419:
      return pressOf(NamedKey::Up, mods);
    case 57420:
      return pressOf(NamedKey::Down, mods);
    case 57421:
      return pressOf(NamedKey::PageUp, mods);
    case 57422:
      return pressOf(NamedKey::PageDown, mods);
    case 57423:
      return pressOf(NamedKey::Home, mods);
    case 57424:
      return pressOf(NamedKey::End, mods);
    case 57425:
      return pressOf(NamedKey::Insert, mods);
    case 57426:
      return pressOf(NamedKey::Delete, mods);
    default:
      return KeyReport::ignored();  // Shift, Super, locks, media keys, F13+
  }
}

// CSI key[:shifted[:base]] ; modifiers[:event] ; text u  (kitty; also the
// CSI key ; modifiers u form of xterm's formatOtherKeys and tmux).
KeyReport kittyReport(const EscapeSequence& seq) {
  // The first parameter holds the key code, with the shifted key as its subparameter; the second
  // holds the modifiers, with the event type as its subparameter.
  int code = seq.param(0, 0);
  if (code <= 0) return KeyReport::ignored();
  KeyModifiers mods = modifiersFromParam(seq.param(1, 1));
  int event = seq.sub(1, 1, kEventPress);
  KeyReport report;
  // Saved now because the text branch below clears mods, while the report must still tell which
  // modifiers are physically held.
  bool ctrlDown = mods.ctrl;
  bool altDown = mods.alt;
  // This range is Unicode's private use area (U+E000 to U+F8FF), from which kitty takes its
  // numbers for keys without a character. It has to be tested before the release check, since
  // kittyFunctionalReport also handles the release of modifiers.
  if (code >= 57344 && code <= 63743) {
    report = kittyFunctionalReport(code, mods, event);
  } else if (event == kEventRelease) {
    return KeyReport::ignored();
  } else {
    char32_t ch = static_cast<char32_t>(code);
    int text = seq.param(2, 0);
    int shiftedKey = seq.sub(0, 1, 0);
    // Ctrl together with Alt is how some systems report AltGr.
    bool altGr = mods.ctrl && mods.alt;
    // With AltGr+Q on a German layout, CSI 113;7;64u carries Ctrl+Alt and the text 64, so the
    // result is a plain @ with no modifiers. With Ctrl or Alt alone the text is passed over, so
    // the press stays a shortcut on the key's own code. Values below 0x20 are control characters
    // and not text.
    if (text >= 0x20 && (altGr || (!mods.ctrl && !mods.alt))) {
      // The text the key produces: right for any layout, AltGr and Shift.
      ch = static_cast<char32_t>(text);
      mods = KeyModifiers{};
    } else if (mods.shift && shiftedKey > 0) {
      // Shift is already contained in the shifted character and is dropped: CSI 97:65;6u becomes
      // Ctrl with A, not Ctrl+Shift with A.
      ch = static_cast<char32_t>(shiftedKey);
      mods.shift = false;
    }
    report = characterPress(ch, mods);
  }
  // Only a press is marked; modifier changes and ignored reports are not.
  report.modifiersAuthoritative = report.kind == KeyReport::Kind::Press;
  report.ctrlDown = ctrlDown;
  report.altDown = altDown;
  return report;
}

// CSI 1 ; modifiers[:event] letter (cursor keys, Home/End, F1-F4).
KeyReport letterReport(const EscapeSequence& seq) {
  // The letter alone names the key, so the first parameter is not looked at.
  NamedKey key = NamedKey::None;
  KeyModifiers mods = modifiersFromParam(seq.param(1, 1));
  switch (seq.final) {
    case 'A':
      key = NamedKey::Up;
      break;
    case 'B':
      key = NamedKey::Down;
      break;
    case 'C':
      key = NamedKey::Right;
      break;
    case 'D':
      key = NamedKey::Left;
      break;
    case 'H':
      key = NamedKey::Home;
      break;
    case 'F':
      key = NamedKey::End;
      break;
    case 'P':
      key = NamedKey::Fkey1;
      break;
    case 'Q':
      key = NamedKey::Fkey2;
      break;
    case 'R':
      key = NamedKey::Fkey3;
      break;
    case 'S':
      key = NamedKey::Fkey4;
      break;
    case 'Z':
      key = NamedKey::Tab;
      // CSI Z is the back-tab; Shift is set here because the letter implies it and usually comes
      // without parameters.
      mods.shift = true;
      break;
    // rxvt: Shift+cursor keys
    case 'a':
      key = NamedKey::Up;
      mods.shift = true;
      break;
    case 'b':
      key = NamedKey::Down;
      mods.shift = true;
      break;
    case 'c':
      key = NamedKey::Right;
      mods.shift = true;
      break;
    case 'd':
      key = NamedKey::Left;
      mods.shift = true;
      break;
    default:
      return KeyReport::ignored();
  }
  // The event type is the subparameter of the modifiers: CSI 1;5:3D is the release of Ctrl+Left
  // and is dropped.
  if (seq.sub(1, 1, kEventPress) == kEventRelease) return KeyReport::ignored();
  KeyReport report = pressOf(key, mods);
  // Kitty reports with an event type carry the full modifier state.
  report.modifiersAuthoritative = seq.paramCount > 1 && seq.subCount[1] > 1;
  // Taken from mods after the switch, without the Shift that some letters imply.
  report.ctrlDown = mods.ctrl;
  report.altDown = mods.alt;
  return report;
}

}  // namespace

KeyReport csiKeyReport(const EscapeSequence& seq, KeyProfile profile) {
  // A private marker or an intermediate byte means something other than a key, even when the final
  // byte would match one.
  if (seq.marker != 0 || seq.intermediate != 0) return KeyReport::ignored();
  switch (seq.final) {
    case 'u':
      return kittyReport(seq);
    case '~':
    case '^':
    case '$':
    case '@':
      return tildeReport(seq, profile);
    default:
      return letterReport(seq);
  }
}

KeyReport ss3KeyReport(const EscapeSequence& seq, KeyProfile profile) {
  // SS3 has its modifiers in the first parameter, where the CSI forms use the second.
  KeyModifiers mods = modifiersFromParam(seq.param(0, 1));
  bool onLinuxConsole = profile == KeyProfile::LinuxConsole;
  char f = seq.final;
  // The application keypad sends p to y for 0 to 9: s gives U'0' + 3, the character 3.
  if (f >= 'p' && f <= 'y') return characterPress(U'0' + (f - 'p'), mods);
  switch (f) {
    case 'A':
      return pressOf(NamedKey::Up, mods);
    case 'B':
      return pressOf(NamedKey::Down, mods);
    case 'C':
      return pressOf(NamedKey::Right, mods);
    case 'D':
      return pressOf(NamedKey::Left, mods);
    case 'H':
      return pressOf(NamedKey::Home, mods);
    case 'F':
      return pressOf(NamedKey::End, mods);
    case 'P':
      return pressOf(NamedKey::Fkey1, mods);
    case 'Q':
      // Q, R, S and l depend on the profile; P is F1 under each of them.
      return onLinuxConsole ? characterPress(U'/', mods) : pressOf(NamedKey::Fkey2, mods);
    case 'R':
      return pressOf(onLinuxConsole ? NamedKey::GreyStar : NamedKey::Fkey3, mods);
    case 'S':
      return pressOf(onLinuxConsole ? NamedKey::GreyMinus : NamedKey::Fkey4, mods);
    case 'j':
      return pressOf(NamedKey::GreyStar, mods);
    case 'k':
      return pressOf(NamedKey::GreyPlus, mods);
    case 'm':
      return pressOf(NamedKey::GreyMinus, mods);
    // The Linux console's keypad +; xterm's rare keypad comma.
    case 'l':
      return onLinuxConsole ? pressOf(NamedKey::GreyPlus, mods) : characterPress(U',', mods);
    case 'M':
      return pressOf(NamedKey::Enter, mods);
    case 'n':
      return characterPress(U'.', mods);
    case 'o':
      return characterPress(U'/', mods);
    case 'X':
      return characterPress(U'=', mods);
    // rxvt: Ctrl+cursor keys
    case 'a':
      // The same small letters mean Shift in letterReport: ESC O a is Ctrl+Up, CSI a is Shift+Up.
      mods.ctrl = true;
      return pressOf(NamedKey::Up, mods);
    case 'b':
      mods.ctrl = true;
      return pressOf(NamedKey::Down, mods);
    case 'c':
      mods.ctrl = true;
      return pressOf(NamedKey::Right, mods);
    case 'd':
      mods.ctrl = true;
      return pressOf(NamedKey::Left, mods);
    default:
      return KeyReport::ignored();
  }
}

}  // namespace kx
