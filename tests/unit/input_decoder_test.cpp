/*
 * Checks the decoder that turns terminal bytes into keys, modifier changes, mouse events and
 * replies. feed() takes bytes with a time, tick() lets an unfinished sequence expire, and
 * nextEvent() and nextReply() drain the results separately. Tables of KeyCase go through
 * expectDecodes(), which decodes an entry whole and again byte by byte, because reads may split a
 * sequence anywhere. Times are plain numbers passed in, so timeouts are tested without waiting.
 * The last tests check the sequences that switch terminal modes on and off and query the terminal.
 */
#include "platform/posix/input_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx {
namespace {

// Just differences from this time matter to the tests. It lies above 0 because deadline() returns
// 0 for "nothing pending".
constexpr uint64_t kStart = 1000;

// Events as key codes; anything else becomes a marker that no key has.
constexpr KeyCode kModifiersOn = -1;   // Ctrl or Alt held
constexpr KeyCode kModifiersOff = -2;  // neither held
constexpr KeyCode kMouse = -3;

// Empties the event queue but leaves replies alone. Ctrl and Alt fall into one marker, so a test
// that must tell them apart has to read the events itself, as ModifierEventsCarryTheState does.
std::vector<KeyCode> codesOf(InputDecoder& decoder) {
  std::vector<KeyCode> codes;
  InputEvent event;
  while (decoder.nextEvent(event)) {
    switch (event.type) {
      case InputEvent::Type::Key:
        codes.push_back(event.key);
        break;
      case InputEvent::Type::Modifiers:
        codes.push_back(event.ctrl || event.alt ? kModifiersOn : kModifiersOff);
        break;
      default:
        codes.push_back(kMouse);
        break;
    }
  }
  return codes;
}

// Feeds bytes all at once or one at a time (all at the same moment), then
// lets the Esc timeout pass.
std::vector<KeyCode> decode(const std::string& bytes, KeyProfile profile, bool byteByByte) {
  InputDecoder decoder;
  decoder.setProfile(profile);
  if (byteByByte) {
    // The time stays the same for the whole string, so no timeout can fall between two bytes and
    // the result must equal that of a single feed.
    for (char c : bytes) decoder.feed(&c, 1, kStart);
  } else {
    decoder.feed(bytes.data(), bytes.size(), kStart);
  }
  // The timeout counts as over at exactly this moment. Without the tick a trailing Esc or a
  // sequence cut short would still be pending and missing from the result.
  decoder.tick(kStart + InputDecoder::kEscTimeoutMs);
  EXPECT_LE(decoder.pendingBytes(), 0u);
  return codesOf(decoder);
}

// Makes raw bytes readable in failure messages: ESC [ A prints as "ESC [A" and 0xC3 as "\xC3 ".
// The loop variable is unsigned because a signed char would make bytes from 0x80 up negative and
// send them into the wrong branch with a sign-extended value.
std::string printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1B) {
      out += "ESC ";
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X ", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// terminal is just a label for the failure message; what steers the decoder is profile, which
// stays Xterm unless a row names another. An empty codes list means that the bytes must be
// swallowed without an event.
struct KeyCase {
  const char* terminal;
  std::string bytes;
  std::vector<KeyCode> codes;
  KeyProfile profile = KeyProfile::Xterm;
};

// Both passes start with a new decoder, so held buttons, modifiers or leftovers from one case
// cannot influence the next.
void expectDecodes(const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::string(c.terminal) + ": " + printable(c.bytes));
    EXPECT_EQ(decode(c.bytes, c.profile, false), c.codes) << "all at once";
    EXPECT_EQ(decode(c.bytes, c.profile, true), c.codes) << "one byte at a time";
  }
}

// Keeping the escape in a literal of its own matters when hex digits follow: written together,
// "\x1bA" would be read as one longer hex escape.
std::string esc(const std::string& rest) {
  return "\x1b" + rest;
}
std::string csi(const std::string& rest) {
  return "\x1b[" + rest;
}
// Builds a win32 input mode record with decimal fields: virtual key, scan code, character, down
// flag, modifier state, repeat count. win32(0x70, 59, 0, true, 0x10) gives "ESC
// [112;59;0;1;16;1_".
std::string win32(int vk, int scan, int ch, bool down, int state, int repeat = 1) {
  return csi(std::to_string(vk) + ";" + std::to_string(scan) + ";" + std::to_string(ch) + ";" +
             (down ? "1" : "0") + ";" + std::to_string(state) + ";" + std::to_string(repeat) + "_");
}

// The number xterm gives F1-F10 in "CSI n ~" (F1-F4 use SS3 or CSI 1;m P-S).
constexpr int kXtermNumber[10] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21};
constexpr char kPfFinal[4] = {'P', 'Q', 'R', 'S'};

// i counts from 0 for F1. The modifier is xterm's parameter, 1 plus Shift 1, Alt 2 and Ctrl 4, and
// 0 here leaves it out. So (0, 0) gives "ESC O P", (0, 5) gives "ESC [1;5P" and (4, 5) gives "ESC
// [15;5~".
std::string xtermFunctionKey(int i, int modifier) {
  if (i < 4) {
    if (modifier == 0) return esc(std::string("O") + kPfFinal[i]);
    return csi("1;" + std::to_string(modifier) + kPfFinal[i]);
  }
  std::string n = std::to_string(kXtermNumber[i]);
  return csi(modifier == 0 ? n + "~" : n + ";" + std::to_string(modifier) + "~");
}

TEST(InputDecoderTest, FunctionKeysOfEveryTerminal) {
  // These numbers overlap with other keys: "CSI 23~" is Shift+F1 under the Rxvt profile but F11
  // under Xterm. That is why the rows using them name their profile.
  constexpr int kRxvtShifted[10] = {23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
  constexpr int kWin32Scan[10] = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68};
  std::vector<KeyCase> cases;
  for (int i = 0; i < 10; ++i) {
    std::string n = std::to_string(kXtermNumber[i]);
    // Relies on the ten codes of each group being consecutive, with F1 first.
    KeyCode plain = F1 + i, shift = SHIFT_F1 + i, ctrl = CTRL_F1 + i, alt = ALT_F1 + i;
    cases.push_back({"xterm", xtermFunctionKey(i, 0), {plain}});
    cases.push_back({"xterm", xtermFunctionKey(i, 2), {shift}});
    cases.push_back({"xterm", xtermFunctionKey(i, 5), {ctrl}});
    cases.push_back({"xterm", xtermFunctionKey(i, 3), {alt}});
    // There is no code for Ctrl+Shift with a function key here, so Ctrl wins and Shift is dropped.
    // In the rxvt row with ESC in front of a shifted Ctrl form, Alt wins in the same way.
    cases.push_back({"xterm Ctrl+Shift", xtermFunctionKey(i, 6), {ctrl}});
    cases.push_back({"tmux", xtermFunctionKey(i, 5), {ctrl}});
    cases.push_back({"vt100 keypad", csi(n + "~"), {plain}});
    cases.push_back({"rxvt", csi(n + "~"), {plain}, KeyProfile::Rxvt});
    cases.push_back({"rxvt", csi(std::to_string(kRxvtShifted[i]) + "~"), {shift}, KeyProfile::Rxvt});
    cases.push_back({"rxvt", csi(n + "^"), {ctrl}, KeyProfile::Rxvt});
    cases.push_back({"rxvt", csi(n + "^"), {ctrl}});
    cases.push_back({"rxvt", esc(csi(n + "~")), {alt}, KeyProfile::Rxvt});
    cases.push_back({"rxvt", esc(csi(std::to_string(kRxvtShifted[i]) + "^")), {alt}, KeyProfile::Rxvt});
    cases.push_back({"xterm Alt as ESC", esc(xtermFunctionKey(i, 0)), {alt}});
    // The Linux console sends F1 to F5 as "ESC [[A" to "ESC [[E", with a second bracket that would
    // otherwise look like a final byte.
    if (i < 5) {
      cases.push_back({"linux", csi(std::string("[") + char('A' + i)), {plain}, KeyProfile::LinuxConsole});
    } else {
      cases.push_back({"linux", csi(n + "~"), {plain}, KeyProfile::LinuxConsole});
    }
    // The console's shifted numbers begin two places later in the table: Shift+F1 is 25, which
    // rxvt uses for Shift+F3. The limit of eight also keeps i + 2 inside the ten entries.
    if (i < 8) {
      cases.push_back(
          {"linux", csi(std::to_string(kRxvtShifted[i + 2]) + "~"), {shift}, KeyProfile::LinuxConsole});
    }
    // F3 is left out of the letter form because "CSI R" is also the cursor position report, so it
    // arrives as "CSI 13~". After the colon stands the event type: 1 press, 2 repeat, 3 release. A
    // repeat yields the key again, a release yields nothing.
    cases.push_back(
        {"kitty", i < 4 && i != 2 ? csi(std::string("1;1:1") + kPfFinal[i]) : csi(n + ";1:1~"), {plain}});
    cases.push_back(
        {"kitty", i < 4 && i != 2 ? csi(std::string("1;5:2") + kPfFinal[i]) : csi(n + ";5:2~"), {ctrl}});
    cases.push_back(
        {"kitty release", i < 4 && i != 2 ? csi(std::string("1;1:3") + kPfFinal[i]) : csi(n + ";1:3~"), {}});
    // 0x70 is the virtual key of F1. In the state field 0x10 is Shift, 0x08 left Ctrl and 0x02
    // left Alt.
    cases.push_back({"win32", win32(0x70 + i, kWin32Scan[i], 0, true, 0), {plain}});
    cases.push_back({"win32", win32(0x70 + i, kWin32Scan[i], 0, true, 0x10), {shift}});
    cases.push_back({"win32", win32(0x70 + i, kWin32Scan[i], 0, true, 0x08), {ctrl}});
    cases.push_back({"win32", win32(0x70 + i, kWin32Scan[i], 0, true, 0x02), {alt}});
  }
  cases.push_back({"old xterm", esc("O2P"), {SHIFT_F1}});
  cases.push_back({"old xterm", esc("O5Q"), {CTRL_F1 + 1}});
  // Under the default profile 25 means Shift+F3, whereas the Linux console rows above expect
  // Shift+F1 for the same bytes.
  cases.push_back({"PuTTY / urxvt as xterm", csi("25~"), {SHIFT_F3}});
  cases.push_back({"PuTTY / urxvt as xterm", csi("34~"), {SHIFT_F1 + 9}});
  cases.push_back({"xterm F11", csi("23~"), {KEY_EXTENDED + 0x85}});
  cases.push_back({"xterm F12", csi("24~"), {KEY_EXTENDED + 0x86}});
  expectDecodes(cases);
}

// Shift is ignored on cursor and editing keys, so "CSI 1;2A" is plain UP, but Shift+Tab has a code
// of its own. In the win32 rows 0x100 marks an enhanced key and must not count as a modifier:
// 0x108 is Ctrl+Left, while 0x100 alone gives plain HOME. Combinations without a named constant
// come out as KEY_EXTENDED plus a scan code.
TEST(InputDecoderTest, CursorAndEditingKeys) {
  expectDecodes({
      {"xterm", csi("A"), {UP}},
      {"xterm", csi("B"), {DOWN}},
      {"xterm", csi("C"), {RIGHT}},
      {"xterm", csi("D"), {LEFT}},
      {"xterm", csi("H"), {HOME}},
      {"xterm", csi("F"), {END}},
      {"xterm", csi("5~"), {PGUP}},
      {"xterm", csi("6~"), {PGDN}},
      {"xterm", csi("2~"), {INS}},
      {"xterm", csi("3~"), {DEL}},
      {"xterm app", esc("OA"), {UP}},
      {"xterm app", esc("OB"), {DOWN}},
      {"xterm app", esc("OC"), {RIGHT}},
      {"xterm app", esc("OD"), {LEFT}},
      {"xterm app", esc("OH"), {HOME}},
      {"xterm app", esc("OF"), {END}},
      {"vt220", csi("1~"), {HOME}},
      {"vt220", csi("4~"), {END}},
      {"linux", csi("1~"), {HOME}, KeyProfile::LinuxConsole},
      {"linux", csi("4~"), {END}, KeyProfile::LinuxConsole},
      {"rxvt", csi("7~"), {HOME}, KeyProfile::Rxvt},
      {"rxvt", csi("8~"), {END}, KeyProfile::Rxvt},
      {"rxvt", csi("2$"), {INS}, KeyProfile::Rxvt},
      {"rxvt", csi("a"), {UP}, KeyProfile::Rxvt},
      {"xterm", csi("1;2A"), {UP}},
      {"xterm", csi("3;2~"), {DEL}},
      {"xterm", csi("1;5D"), {CTRL_LEFT}},
      {"xterm", csi("1;5C"), {CTRL_RIGHT}},
      {"xterm", csi("1;5H"), {CTRL_HOME}},
      {"xterm", csi("1;5F"), {CTRL_END}},
      {"xterm", csi("5;5~"), {CTRL_PGUP}},
      {"xterm", csi("6;5~"), {CTRL_PGDN}},
      {"tmux", csi("1;5D"), {CTRL_LEFT}},
      {"kitty", csi("1;5:1D"), {CTRL_LEFT}},
      {"kitty", csi("1;1:3D"), {}},
      {"rxvt", esc("Od"), {CTRL_LEFT}, KeyProfile::Rxvt},
      {"rxvt", esc("Oc"), {CTRL_RIGHT}, KeyProfile::Rxvt},
      {"rxvt", csi("7^"), {CTRL_HOME}, KeyProfile::Rxvt},
      {"rxvt", csi("8^"), {CTRL_END}, KeyProfile::Rxvt},
      {"rxvt", csi("5^"), {CTRL_PGUP}, KeyProfile::Rxvt},
      {"rxvt", csi("6^"), {CTRL_PGDN}, KeyProfile::Rxvt},
      {"rxvt Alt", esc(csi("D")), {KEY_EXTENDED + 0x9B}, KeyProfile::Rxvt},
      {"xterm Ctrl+Up", csi("1;5A"), {KEY_EXTENDED + 0x8D}},
      {"xterm Alt+Up", csi("1;3A"), {KEY_EXTENDED + 0x98}},
      {"win32", win32(0x25, 0x4B, 0, true, 0x108), {CTRL_LEFT}},
      {"win32", win32(0x24, 0x47, 0, true, 0x100), {HOME}},
      {"win32", win32(0x22, 0x51, 0, true, 0x108), {CTRL_PGDN}},
      {"win32", win32(0x2E, 0x53, 0, true, 0x100), {DEL}},
      {"xterm", csi("Z"), {SHIFT_TAB}},
      {"kitty", csi("9;2u"), {SHIFT_TAB}},
      {"win32", win32(0x09, 0x0F, 9, true, 0x10), {SHIFT_TAB}},
  });
}

// Enter is "\r", which leaves "\n" free for Ctrl+Enter, and 0x08 and 0x7F both mean Backspace by
// default. The kitty form can separate what control bytes merge: "CSI 105;5u" is Ctrl+I, while
// byte 9 is Tab. The zero byte needs std::string(1, '\0'), since a literal would end before it. In
// "CSI 27;6;65~" the 6 means Ctrl+Shift, and the result is just Ctrl+A.
TEST(InputDecoderTest, ControlCharactersAndCtrlKeys) {
  expectDecodes({
      {"any", "\x01", {CTRL_A}},
      {"any", "\x13", {CTRL_S}},
      {"any", "\x18", {CTRL_X}},
      {"any", "\x11", {CTRL_Q}},
      {"any", "\x0f", {CTRL_O}},
      {"any", "\t", {KEY_TAB}},
      {"any", "\r", {KEY_ENTER}},
      {"any", "\x7f", {KEY_BACKSPACE}},
      {"any", "\x08", {KEY_BACKSPACE}},
      {"any", "\n", {CTRL_ENTER}},
      {"any", "\x1c", {KEY_CTRL_BASE + 0x1C}},
      {"Ctrl+Space", std::string(1, '\0'), {KEY_CTRL_BASE + ' '}},
      {"modifyOtherKeys", csi("27;5;13~"), {CTRL_ENTER}},
      {"modifyOtherKeys", csi("27;5;127~"), {CTRL_BACKSPACE}},
      {"modifyOtherKeys", csi("27;5;8~"), {CTRL_BACKSPACE}},
      {"modifyOtherKeys", csi("27;5;115~"), {CTRL_S}},
      {"modifyOtherKeys", csi("27;6;65~"), {CTRL_A}},
      {"modifyOtherKeys", csi("27;3;115~"), {ALT_S}},
      {"modifyOtherKeys", csi("27;2;13~"), {KEY_ENTER}},
      {"modifyOtherKeys", csi("27;2;97~"), {'A'}},
      {"formatOtherKeys", csi("115;5u"), {CTRL_S}},
      {"kitty", csi("13;5u"), {CTRL_ENTER}},
      {"kitty", csi("127;5u"), {CTRL_BACKSPACE}},
      {"kitty", csi("115;5u"), {CTRL_S}},
      {"kitty", csi("105;5u"), {CTRL_I}},
      {"kitty", csi("106;5u"), {CTRL_J}},
      {"kitty", csi("101;5:2u"), {CTRL_E}},
      {"kitty", csi("13u"), {KEY_ENTER}},
      {"kitty", csi("9u"), {KEY_TAB}},
      {"kitty", csi("127u"), {KEY_BACKSPACE}},
      {"kitty", csi("27u"), {KEY_ESC}},
      {"win32", win32('S', 0x1F, 0x13, true, 0x08), {CTRL_S}},
      {"win32", win32(0x0D, 0x1C, 10, true, 0x08), {CTRL_ENTER}},
      {"win32", win32(0x08, 0x0E, 0x7F, true, 0x08), {CTRL_BACKSPACE}},
      {"win32", win32(0x08, 0x0E, 8, true, 0), {KEY_BACKSPACE}},
      {"win32", win32(0x0D, 0x1C, 13, true, 0), {KEY_ENTER}},
      {"win32", win32(0x1B, 0x01, 27, true, 0), {KEY_ESC}},
  });
}

TEST(InputDecoderTest, CtrlHIsCtrlBackspaceWhenBackspaceSendsDel) {
  InputDecoder decoder;
  // With this setting 0x08 changes its meaning, while 0x7F stays Backspace.
  decoder.setCtrlHIsCtrlBackspace(true);
  decoder.feed("\x08\x7f", 2, kStart);
  EXPECT_EQ(codesOf(decoder), (std::vector<KeyCode>{CTRL_BACKSPACE, KEY_BACKSPACE}));
}

// Alt keys are KEY_EXTENDED plus the scan code of the key, so "s" and "S" give the same code. A
// letter without such a code, like 0xE4, arrives as the plain character. "ESC [" and "ESC O" also
// begin longer sequences, so they become Alt+[ and Alt+O only when the timeout or another Esc cuts
// them off. A second Esc is a key of its own, not Alt+Esc.
TEST(InputDecoderTest, AltKeysByScanCode) {
  expectDecodes({
      {"xterm", esc("s"), {ALT_S}},
      {"xterm", esc("q"), {ALT_Q}},
      {"xterm", esc("m"), {ALT_M}},
      {"xterm", esc("S"), {ALT_S}},
      {"xterm", esc("1"), {ALT_1}},
      {"xterm", esc("2"), {ALT_2}},
      {"xterm", esc("3"), {ALT_3}},
      {"xterm", esc("0"), {KEY_EXTENDED + 0x81}},
      {"xterm", esc("-"), {KEY_EXTENDED + 0x82}},
      {"xterm", esc("\xc3\xa4"), {0xE4}},
      {"xterm", esc("\x01"), {ALT_A}},
      {"xterm", esc("\x7f"), {KEY_EXTENDED + 0x0E}},
      {"xterm", esc("\r"), {KEY_EXTENDED + 0x1C}},
      {"kitty", csi("115;3u"), {ALT_S}},
      {"kitty", csi("49;3u"), {ALT_1}},
      {"kitty", csi("113;7u"), {ALT_Q}},
      {"win32", win32('S', 0x1F, 's', true, 0x02), {ALT_S}},
      {"win32", win32('2', 0x03, '2', true, 0x02), {ALT_2}},
      {"rxvt Esc twice", esc("\x1b"), {KEY_ESC, KEY_ESC}},
      {"Esc, then Alt+x", esc(esc("x")), {KEY_ESC, ALT_X}},
      {"Esc three times", esc(esc("\x1b")), {KEY_ESC, KEY_ESC, KEY_ESC}},
      {"Alt+[ cut off", esc("["), {KEY_EXTENDED + 0x1A}},
      {"Alt+O cut off", esc("O"), {ALT_O}},
      {"Alt+[ then Esc", esc("[") + "\x1b", {KEY_EXTENDED + 0x1A, KEY_ESC}},
  });
}

// The keypad's plus, minus and star differ from the typed characters, so the source has to be
// recognised. "ESC O S" is grey minus on the Linux console but F4 in the xterm table. For win32
// the virtual key decides: 0x6B is the keypad plus, 0xBB the one on the main keyboard.
TEST(InputDecoderTest, GreyKeypadKeys) {
  expectDecodes({
      {"xterm keypad", esc("Ok"), {GREY_PLUS}},
      {"xterm keypad", esc("Om"), {GREY_MINUS}},
      {"xterm keypad", esc("Oj"), {GREY_STAR}},
      {"xterm keypad Ctrl", esc("O5k"), {GREY_PLUS}},
      {"main keyboard", "+-*", {'+', '-', '*'}},
      {"linux keypad", esc("Ol"), {GREY_PLUS}, KeyProfile::LinuxConsole},
      {"linux keypad", esc("OS"), {GREY_MINUS}, KeyProfile::LinuxConsole},
      {"linux keypad", esc("OR"), {GREY_STAR}, KeyProfile::LinuxConsole},
      {"linux keypad", esc("OQ"), {'/'}, KeyProfile::LinuxConsole},
      {"linux keypad", esc("Ox") + esc("On"), {'8', '.'}, KeyProfile::LinuxConsole},
      {"keypad Enter", esc("OM"), {KEY_ENTER}},
      {"kitty", csi("57413u"), {GREY_PLUS}},
      {"kitty", csi("57412u"), {GREY_MINUS}},
      {"kitty", csi("57411u"), {GREY_STAR}},
      {"kitty", csi("43;1;43u"), {'+'}},
      {"kitty keypad 7", csi("57406u"), {'7'}},
      {"win32", win32(0x6B, 0x4E, '+', true, 0), {GREY_PLUS}},
      {"win32", win32(0x6D, 0x4A, '-', true, 0), {GREY_MINUS}},
      {"win32", win32(0x6A, 0x37, '*', true, 0), {GREY_STAR}},
      {"win32", win32(0xBB, 0x1B, '+', true, 0x10), {'+'}},
  });
}

// Codes up to 0xFF are given directly, higher ones as KEY_UNICODE_BASE plus the code point. Bytes
// that do not form valid UTF-8 are read one by one as CP850, so a lone 0xC3 becomes U+251C. Text
// sent with a key outranks its modifiers, which lets AltGr, reported as Ctrl+Alt, produce "@". The
// two surrogates D83D and DE00 arrive in separate records and have to be joined to U+1F600.
TEST(InputDecoderTest, TypedCharactersAndInvalidUtf8) {
  expectDecodes({
      {"ASCII", "aZ ~", {'a', 'Z', ' ', '~'}},
      {"Latin-1", "\xc3\xa4\xc3\x9f", {0xE4, 0xDF}},
      {"BMP", "\xe2\x82\xac", {KEY_UNICODE_BASE + 0x20AC}},
      {"wide", "\xe6\x97\xa5", {KEY_UNICODE_BASE + 0x65E5}},
      {"astral", "\xf0\x9f\x98\x80", {KEY_UNICODE_BASE + 0x1F600}},
      {"CP850 byte", "Gr\x81n", {'G', 'r', 0xFC, 'n'}},
      {"lone lead byte", "\xc3", {KEY_UNICODE_BASE + 0x251C}},
      {"lead byte then ASCII", "\xc3(", {KEY_UNICODE_BASE + 0x251C, '('}},
      {"overlong", "\xe0\x80", {0xD3, 0xC7}},
      {"surrogate", "\xed\xa0\x80", {0xDD, 0xE1, 0xC7}},
      {"cut by Esc",
       "\xe2\x82\x1b"
       "OA",
       {0xD4, 0xE9, UP}},
      {"kitty text", csi("97;2;65u"), {'A'}},
      {"kitty shifted key", csi("49:33;2u"), {'!'}},
      {"kitty letter + Shift", csi("98;2u"), {'B'}},
      {"kitty AltGr text", csi("113;1;64u"), {'@'}},
      {"kitty AltGr as Ctrl+Alt", csi("113;7;64u"), {'@'}},
      {"kitty text beyond Latin-1", csi("101;1;8364u"), {KEY_UNICODE_BASE + 0x20AC}},
      {"kitty umlaut", csi("228u"), {0xE4}},
      {"win32", win32('A', 0x1E, 'a', true, 0), {'a'}},
      {"win32 Shift", win32('A', 0x1E, 'A', true, 0x10), {'A'}},
      {"win32 AltGr", win32('Q', 0x10, '@', true, 0x09), {'@'}},
      {"win32 AltGr euro", win32('E', 0x12, 0x20AC, true, 0x09), {KEY_UNICODE_BASE + 0x20AC}},
      {"win32 surrogates",
       win32(0, 0, 0xD83D, true, 0) + win32(0, 0, 0xDE00, true, 0),
       {KEY_UNICODE_BASE + 0x1F600}},
      {"win32 repeat", win32('X', 0x2D, 'x', true, 0, 3), {'x', 'x', 'x'}},
      {"win32 key up", win32('X', 0x2D, 'x', false, 0), {}},
  });
}

TEST(InputDecoderTest, LoneEscWaitsForTheTimeout) {
  InputDecoder decoder;
  decoder.feed("\x1b", 1, kStart);
  EXPECT_EQ(decoder.deadline(), kStart + InputDecoder::kEscTimeoutMs);
  // One millisecond short of the deadline nothing may come out, since the Esc could still begin a
  // sequence.
  decoder.tick(kStart + InputDecoder::kEscTimeoutMs - 1);
  EXPECT_EQ(codesOf(decoder), std::vector<KeyCode>{});
  decoder.tick(kStart + InputDecoder::kEscTimeoutMs);
  EXPECT_EQ(codesOf(decoder), std::vector<KeyCode>{KEY_ESC});
  EXPECT_EQ(decoder.deadline(), 0u);
}

TEST(InputDecoderTest, EscThenLetterIsAltBeforeTheTimeoutAndTwoKeysAfterIt) {
  InputDecoder decoder;
  decoder.feed("\x1b", 1, kStart);
  // Still inside the window, so the letter joins the waiting Esc to make Alt+S.
  decoder.feed("s", 1, kStart + InputDecoder::kEscTimeoutMs - 1);
  EXPECT_EQ(codesOf(decoder), std::vector<KeyCode>{ALT_S});

  // No tick came in between: the late letter still settles the Esc first.
  decoder.feed("\x1b", 1, kStart + 100);
  decoder.feed("s", 1, kStart + 100 + InputDecoder::kEscTimeoutMs);
  EXPECT_EQ(codesOf(decoder), (std::vector<KeyCode>{KEY_ESC, 's'}));
}

// What was pending is settled on its own before the late bytes are looked at. For 0xC3 and 0xA4,
// which together would be 0xE4, that gives two CP850 characters. A sequence that already has
// parameters, such as "ESC [1;", stands for no key and vanishes, so its late rest is typed as "5"
// and "D".
TEST(InputDecoderTest, BytesAfterTheTimeoutDoNotJoinWhatWasPending) {
  struct Case {
    std::string first, late;
    std::vector<KeyCode> codes;
  } cases[] = {
      {"\x1b", "s", {KEY_ESC, 's'}},
      {"\x1b[", "A", {KEY_EXTENDED + 0x1A, 'A'}},
      {"\x1bO", "P", {ALT_O, 'P'}},
      {"\x1b[1;", "5D", {'5', 'D'}},
      {"\xc3", "\xa4", {KEY_UNICODE_BASE + 0x251C, 0xF1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(printable(c.first) + "| " + printable(c.late));
    InputDecoder decoder;
    decoder.feed(c.first.data(), c.first.size(), kStart);
    decoder.feed(c.late.data(), c.late.size(), kStart + InputDecoder::kEscTimeoutMs);
    EXPECT_EQ(codesOf(decoder), c.codes);
  }
}

TEST(InputDecoderTest, SequenceSplitAcrossReadsCompletes) {
  InputDecoder decoder;
  decoder.feed("\x1b[1;", 4, kStart);
  EXPECT_EQ(codesOf(decoder), std::vector<KeyCode>{});
  // A sequence cut in the middle also starts the timer, not just a lone Esc.
  EXPECT_NE(decoder.deadline(), 0u);
  decoder.feed("5D", 2, kStart + 10);
  EXPECT_EQ(codesOf(decoder), std::vector<KeyCode>{CTRL_LEFT});
  EXPECT_EQ(decoder.deadline(), 0u);
}

// A change is reported when the combined Ctrl and Alt state changes, not for every key message.
// Releasing one Ctrl while the other is held still carries modifier 5 and stays silent. A plain
// "CSI 97u" after a Ctrl press shows that the release was lost, so the modifiers are switched off
// before the letter is delivered.
TEST(InputDecoderTest, KittyCtrlAndAltAloneReportModifierChanges) {
  expectDecodes({
      {"Ctrl down, up", csi("57442;5u") + csi("57442;1:3u"), {kModifiersOn, kModifiersOff}},
      {"Alt down, up", csi("57443;3u") + csi("57443;1:3u"), {kModifiersOn, kModifiersOff}},
      {"right Ctrl", csi("57448;5u") + csi("57448;1:3u"), {kModifiersOn, kModifiersOff}},
      {"held Ctrl repeats", csi("57442;5u") + csi("57442;5:2u") + csi("57442;5:2u"), {kModifiersOn}},
      {"Shift alone", csi("57441;2u") + csi("57441;1:3u"), {}},
      {"both Ctrl keys",
       csi("57442;5u") + csi("57448;5u") + csi("57442;5:3u") + csi("57448;1:3u"),
       {kModifiersOn, kModifiersOff}},
      {"Ctrl+S with Ctrl reported",
       csi("57442;5u") + csi("115;5u") + csi("115;5:3u") + csi("57442;1:3u"),
       {kModifiersOn, CTRL_S, kModifiersOff}},
      {"release of a letter", csi("97;1:3u"), {}},
      {"repeat of a letter", csi("97;1:2u") + csi("97;1:2u"), {'a', 'a'}},
      {"missed Ctrl release", csi("57442;5u") + csi("97u"), {kModifiersOn, kModifiersOff, 'a'}},
      {"win32 Ctrl",
       win32(0x11, 0x1D, 0, true, 0x08) + win32(0x11, 0x1D, 0, false, 0),
       {kModifiersOn, kModifiersOff}},
      {"win32 Alt",
       win32(0x12, 0x38, 0, true, 0x02) + win32(0x12, 0x38, 0, false, 0),
       {kModifiersOn, kModifiersOff}},
      {"win32 Shift", win32(0x10, 0x2A, 0, true, 0x10) + win32(0x10, 0x2A, 0, false, 0), {}},
  });
}

TEST(InputDecoderTest, ModifierEventsCarryTheState) {
  InputDecoder decoder;
  // The parameter is 1 plus the bits still held: 5 is Ctrl, 7 is Ctrl and Alt, and 3 in the
  // release of Ctrl leaves Alt.
  std::string bytes = csi("57442;5u") + csi("57443;7u") + csi("57442;3:3u");
  decoder.feed(bytes.data(), bytes.size(), kStart);
  std::vector<std::pair<bool, bool>> states;
  InputEvent event;
  while (decoder.nextEvent(event)) {
    ASSERT_EQ(event.type, InputEvent::Type::Modifiers);
    states.push_back({event.ctrl, event.alt});
  }
  EXPECT_EQ(states, (std::vector<std::pair<bool, bool>>{{true, false}, {true, true}, {false, true}}));
}

// The expected result of a mouse message. col and row count from 0 while the terminal counts from
// 1, and buttons is the set held after the message.
struct MouseStep {
  std::string bytes;
  int col, row;
  unsigned buttons;
  bool motion;
};

TEST(InputDecoderTest, MousePressDragAndRelease) {
  // Adding 32 to the button number marks motion, so 34 is a drag with button 2 and 35 a move with
  // no button. The third step names the right button without a press before it; it joins the left
  // one already held. The X10 form adds 32 to each value: blank is button 0, "!" is column 1, and
  // "#" is 3, a release.
  const std::vector<MouseStep> steps = {
      {csi("<0;10;5M"), 9, 4, MOUSE_BUTTON_LEFT, false},
      {csi("<32;11;5M"), 10, 4, MOUSE_BUTTON_LEFT, true},
      {csi("<34;12;6M"), 11, 5, MOUSE_BUTTON_LEFT | MOUSE_BUTTON_RIGHT, true},
      {csi("<2;12;6m"), 11, 5, MOUSE_BUTTON_LEFT, false},
      {csi("<0;12;6m"), 11, 5, 0, false},
      {csi("<35;1;1M"), 0, 0, 0, true},
      {csi("<2;80;25M"), 79, 24, MOUSE_BUTTON_RIGHT, false},
      {csi("<34;81;25M"), 80, 24, MOUSE_BUTTON_RIGHT, true},
      {csi("<2;81;25m"), 80, 24, 0, false},
      {csi("M !!"), 0, 0, MOUSE_BUTTON_LEFT, false},  // X10 form
      {csi("M#!!"), 0, 0, 0, false},
  };
  for (bool byteByByte : {false, true}) {
    // One decoder serves the whole list, because a step's buttons depend on the steps before it.
    InputDecoder decoder;
    for (const MouseStep& step : steps) {
      SCOPED_TRACE(printable(step.bytes));
      if (byteByByte) {
        for (char c : step.bytes) decoder.feed(&c, 1, kStart);
      } else {
        decoder.feed(step.bytes.data(), step.bytes.size(), kStart);
      }
      InputEvent event;
      ASSERT_TRUE(decoder.nextEvent(event));
      EXPECT_EQ(event.type, InputEvent::Type::Mouse);
      EXPECT_EQ(event.mouse.col, step.col);
      EXPECT_EQ(event.mouse.row, step.row);
      EXPECT_EQ(event.mouse.buttons, step.buttons);
      EXPECT_EQ(event.mouse.motion, step.motion);
      EXPECT_EQ(decoder.mouseButtons(), step.buttons);
      // A message must produce exactly one event, also when it arrived byte by byte.
      EXPECT_FALSE(decoder.nextEvent(event));
    }
  }
}

// An empty list here means no mouse event at all, as codesOf() would have turned one into kMouse.
TEST(InputDecoderTest, MiddleButtonAndSidewaysWheelAreDropped) {
  expectDecodes({
      {"middle", csi("<1;5;5M") + csi("<1;5;5m"), {}},
      {"sideways wheel", csi("<66;5;5M") + csi("<67;5;5M"), {}},
      {"wheel release", csi("<64;5;5m"), {}},
      {"then a key", csi("<1;5;5M") + "x", {'x'}},
  });
}

// A wheel step is a mouse event of its own: it leaves the buttons as they
// are, so a click around it keeps its codes.
TEST(InputDecoderTest, WheelStepsLeaveTheButtonsAlone) {
  // Button 64 is a step up, reported as -1, and 65 a step down, reported as 1. Shift adds 4, hence
  // 69. In the X10 form "a" is 97, and 97 minus 32 gives 65.
  struct Step {
    std::string bytes;
    int wheel;
    unsigned buttons;
    int col, row;
  } steps[] = {
      {csi("<64;10;5M"), -1, 0, 9, 4},
      {csi("<65;10;6M"), 1, 0, 9, 5},
      {csi("<0;3;3M"), 0, MOUSE_BUTTON_LEFT, 2, 2},
      {csi("<69;3;3M"), 1, MOUSE_BUTTON_LEFT, 2, 2},  // with Shift, the left button still held
      {csi("<0;3;3m"), 0, 0, 2, 2},
      {csi("Ma!!"), 1, 0, 0, 0},  // X10 form of button 65
  };
  InputDecoder decoder;
  for (const Step& step : steps) {
    SCOPED_TRACE(printable(step.bytes));
    decoder.feed(step.bytes.data(), step.bytes.size(), kStart);
    InputEvent event;
    ASSERT_TRUE(decoder.nextEvent(event));
    EXPECT_EQ(event.type, InputEvent::Type::Mouse);
    EXPECT_EQ(event.mouse.wheel, step.wheel);
    EXPECT_EQ(event.mouse.buttons, step.buttons);
    EXPECT_EQ(event.mouse.col, step.col);
    EXPECT_EQ(event.mouse.row, step.row);
    EXPECT_FALSE(decoder.nextEvent(event));
  }
}

// Replies arrive mixed with typing and must not show up as keys. They keep their order of arrival,
// and for the device attributes just the first number is kept, so value2 is 0 although the
// terminal sent 22.
TEST(InputDecoderTest, RepliesToTheStartUpQueries) {
  InputDecoder decoder;
  std::string bytes = "a" + csi("?31u") + csi("?2026;2$y") + csi("?62;22c") + csi("12;40R") + "b";
  decoder.feed(bytes.data(), bytes.size(), kStart);
  EXPECT_EQ(codesOf(decoder), (std::vector<KeyCode>{'a', 'b'}));
  struct Expected {
    TerminalReply::Kind kind;
    int value1, value2;
  } expected[] = {
      {TerminalReply::Kind::KittyKeyboardFlags, 31, 0},
      {TerminalReply::Kind::ModeReport, 2026, 2},
      {TerminalReply::Kind::PrimaryDeviceAttributes, 62, 0},
      {TerminalReply::Kind::CursorPosition, 12, 40},
  };
  for (const Expected& e : expected) {
    TerminalReply reply;
    ASSERT_TRUE(decoder.nextReply(reply));
    EXPECT_EQ(reply.kind, e.kind);
    EXPECT_EQ(reply.value1, e.value1);
    EXPECT_EQ(reply.value2, e.value2);
  }
  TerminalReply extra;
  EXPECT_FALSE(decoder.nextReply(extra));
}

// "CSI 1;2R" means both Shift+F3 and a cursor in row 1, column 2. The bytes cannot settle it, so
// expectCursorPosition() has to be called before the report is fed.
TEST(InputDecoderTest, CursorReportAtRowOneIsAKeyUnlessOneWasAskedFor) {
  InputDecoder decoder;
  std::string report = csi("1;2R");
  decoder.feed(report.data(), report.size(), kStart);
  EXPECT_EQ(codesOf(decoder), std::vector<KeyCode>{SHIFT_F3});
  TerminalReply reply;
  EXPECT_FALSE(decoder.nextReply(reply));

  decoder.expectCursorPosition();
  decoder.feed(report.data(), report.size(), kStart);
  EXPECT_EQ(codesOf(decoder), std::vector<KeyCode>{});
  ASSERT_TRUE(decoder.nextReply(reply));
  EXPECT_EQ(reply.kind, TerminalReply::Kind::CursorPosition);
  EXPECT_EQ(reply.value1, 1);
  EXPECT_EQ(reply.value2, 2);
}

// After junk the next key must come through undamaged, so most rows end with a letter or a key. A
// byte that cannot belong to a sequence, such as ESC, "\r" or the start of a UTF-8 character, ends
// it and is then decoded itself. A wrong byte that can belong, as in "1?2A", is dropped together
// with everything up to the final byte.
TEST(InputDecoderTest, GarbageIsDroppedAndDecodingResumes) {
  std::string overlong = csi(std::string(400, '1') + "~");
  std::string overlongParams;
  for (int i = 0; i < 200; ++i) overlongParams += "1;";
  expectDecodes({
      {"unknown final", csi("1;2;3;4;5;6;7;8;9;10;11X") + "a", {'a'}},
      {"unknown private", csi(">1;2;3q") + "a", {'a'}},
      {"marker in the middle", csi("1?2A") + "a", {'a'}},
      {"parameter after intermediate", csi("1 2q") + "a", {'a'}},
      {"cut by ESC", csi("1;") + csi("A"), {UP}},
      {"cut by a control byte", csi("1;\r"), {KEY_ENTER}},
      {"cut by UTF-8", csi("1;\xc3\xa4"), {0xE4}},
      {"overlong sequence", overlong + "b", {'b'}},
      {"overlong parameters", csi(overlongParams + "5D") + "b", {'b'}},
      {"overlong with ESC inside", csi(std::string(300, '2')) + csi("B"), {DOWN}},
      {"Linux console junk", csi("[Z") + "c", {'Z', 'c'}},
      {"kitty key without number", csi(";5u") + "d", {'d'}},
      {"win32 without fields", csi("_") + "e", {'e'}},
      {"huge numbers", csi("99999999999999;99999999999u") + csi("<99999999;99999999;1M") + "f", {'f'}},
      {"cut off by the timeout", csi("1;5"), {}},
  });
}

TEST(InputDecoderTest, BufferStaysBoundedWhileJunkStreams) {
  for (std::string start : {"\x1b[", "\x1b\x1b[", "\x1b[?"}) {
    SCOPED_TRACE(printable(start));
    // Single bytes test growth step by step, 333 tests a block that arrives in one read. The limit
    // is checked after each feed, not just at the end.
    for (size_t piece : {1, 333}) {
      InputDecoder decoder;
      std::string junk = start + std::string(2000, '7');
      for (size_t i = 0; i < junk.size(); i += piece) {
        decoder.feed(junk.data() + i, std::min(piece, junk.size() - i), kStart);
        ASSERT_LE(decoder.pendingBytes(), InputDecoder::kMaxSequence);
      }
      // "~" is the final byte the discarded sequence was waiting for. It goes with the junk, and
      // "x" is the first real key.
      decoder.feed("~x", 2, kStart);
      EXPECT_EQ(codesOf(decoder), std::vector<KeyCode>{'x'});
    }
  }
}

// While junk is being discarded the decoder waits for a final byte, and "x" would count as one.
// The timeout has to end that state too, or the key would be lost.
TEST(InputDecoderTest, OverlongJunkCutOffByTheTimeoutDoesNotSwallowTheNextKey) {
  InputDecoder decoder;
  std::string junk = "\x1b[" + std::string(300, '7');
  decoder.feed(junk.data(), junk.size(), kStart);
  decoder.tick(kStart + InputDecoder::kEscTimeoutMs);
  decoder.feed("x", 1, kStart + 1000);
  EXPECT_EQ(codesOf(decoder), std::vector<KeyCode>{'x'});
}

// Names that are neither the Linux console nor rxvt, the empty one included, fall back to Xterm.
TEST(InputDecoderTest, ProfileForTerm) {
  EXPECT_EQ(keyProfileForTerm("linux"), KeyProfile::LinuxConsole);
  EXPECT_EQ(keyProfileForTerm("rxvt-unicode-256color"), KeyProfile::Rxvt);
  EXPECT_EQ(keyProfileForTerm("xterm-256color"), KeyProfile::Xterm);
  EXPECT_EQ(keyProfileForTerm("tmux-256color"), KeyProfile::Xterm);
  EXPECT_EQ(keyProfileForTerm(""), KeyProfile::Xterm);
}

// The parameters of "CSI <marker> ... <final>" inside a byte string.
std::vector<std::string> sequencesOf(const std::string& bytes) {
  // Collects what follows "ESC [" up to and including the first byte from 0x40 to 0x7E, so "ESC
  // [>4;2m" gives ">4;2m". Text between sequences is skipped.
  std::vector<std::string> out;
  size_t pos = 0;
  while ((pos = bytes.find("\x1b[", pos)) != std::string::npos) {
    size_t end = pos + 2;
    while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
    out.push_back(bytes.substr(pos + 2, end + 1 - (pos + 2)));
    pos = end + 1;
  }
  return out;
}

TEST(InputDecoderTest, KittyFlagsReportModifiersAloneAndDisableUndoesEnable) {
  std::vector<std::string> push = sequencesOf(terminalEnableSequence(true));
  ASSERT_EQ(push.size(), 1u);
  ASSERT_EQ(push[0].front(), '>');
  ASSERT_EQ(push[0].back(), 'u');
  // Reads the number after ">"; stoi stops by itself at the closing "u".
  int flags = std::stoi(push[0].substr(1));
  EXPECT_TRUE(flags & 1) << "disambiguate";
  EXPECT_TRUE(flags & 2) << "press and release";
  EXPECT_TRUE(flags & 8) << "modifier keys alone";
  EXPECT_TRUE(flags & 16) << "typed text";
  // The flags were pushed on the terminal's stack, so a single pop brings back what was set
  // before.
  EXPECT_EQ(sequencesOf(terminalDisableSequence(true)), std::vector<std::string>{"<u"});
}

// Modes left on would make the shell receive encoded keys after the program ends, so both must
// have their counterpart: 9001 is reset with "l", and modifyOtherKeys goes back to level 0.
TEST(InputDecoderTest, LegacyModesAreSwitchedOffAgain) {
  std::vector<std::string> on = sequencesOf(terminalEnableSequence(false));
  std::vector<std::string> off = sequencesOf(terminalDisableSequence(false));
  EXPECT_NE(std::find(on.begin(), on.end(), "?9001h"), on.end());
  EXPECT_NE(std::find(on.begin(), on.end(), ">4;2m"), on.end());
  EXPECT_NE(std::find(off.begin(), off.end(), "?9001l"), off.end());
  EXPECT_NE(std::find(off.begin(), off.end(), ">4;0m"), off.end());
}

// The order matters: terminals answer in sequence, and nearly all of them answer the device
// attributes request. Once that reply is in, an earlier query without an answer can be taken as
// not supported.
TEST(InputDecoderTest, QueryEndsWithTheDeviceAttributesFence) {
  std::vector<std::string> query = sequencesOf(terminalQuerySequence());
  ASSERT_FALSE(query.empty());
  EXPECT_EQ(query.front(), "?u");
  EXPECT_EQ(query.back(), "c");
  EXPECT_NE(std::find(query.begin(), query.end(), "?2026$p"), query.end());
}

}  // namespace
}  // namespace kx
