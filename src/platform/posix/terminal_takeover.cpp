/*
 * Builds the strings that switch a terminal into the program's modes and back, and derives raw
 * settings from saved ones. Entering joins the screen part to the modes part; restoring undoes
 * both. TerminalProfile picks the variant, so entering and restoring need the same profile, or the
 * pushed title and the alternate screen would not be matched by their counterparts.
 */
#include "platform/posix/terminal_takeover.h"

#include "platform/unicode.h"

namespace kx {

namespace {

constexpr const char* kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
constexpr const char* kKeypadApplication = "\x1b=";
constexpr const char* kKeypadNumeric = "\x1b>";
constexpr const char* kClearScreen = "\x1b[H\x1b[2J";
// xterm's title stack (window operations 22 and 23, both titles).
constexpr const char* kPushTitle = "\x1b[22;0t";
constexpr const char* kPopTitle = "\x1b[23;0t";

}  // namespace

std::string terminalStartupQuery(const TerminalProfile& profile, std::string_view keyboardQuery) {
  // The Linux console knows neither the kitty protocol nor DECRQM, and
  // would print the "$p" of the latter: only the fence is asked there.
  if (profile.linuxConsole) return "\x1b[c";
  return std::string(keyboardQuery);
}

std::string terminalTitleSequence(const TerminalProfile& profile, std::string_view title) {
  if (profile.linuxConsole) return "";
  std::string out = "\x1b]2;";
  // There is no step in the loop header: decodeUtf8 moves pos past each character it reads.
  for (size_t pos = 0; pos < title.size();) {
    char32_t ch = decodeUtf8(title, pos);
    if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) {
      out += '?';
    } else if (ch >= 0x80 && profile.encoding != GlyphEncoding::Utf8) {
      out += '?';
    } else {
      appendUtf8(out, ch);
    }
  }
  out += '\a';
  return out;
}

std::string terminalScreenSequence(const TerminalProfile& profile) {
  if (profile.alternateScreen) return std::string(kPushTitle) + "\x1b[?1049h";
  // The pen is reset first because many terminals fill erased cells with the current background
  // colour.
  return std::string("\x1b[0m") + kClearScreen;
}

std::string terminalModesSequence(std::string_view keyboardEnable) {
  std::string out = kKeypadApplication;
  out += kMouseOn;
  out += keyboardEnable;
  return out;
}

std::string terminalEnterSequence(const TerminalProfile& profile, std::string_view keyboardEnable) {
  return terminalScreenSequence(profile) + terminalModesSequence(keyboardEnable);
}

std::string glyphWidthProbe() {
  // Starting from column 1, a narrow glyph leaves the cursor in column 2 and a wide one in column
  // 3. The position is asked for before the row is erased again.
  return "\x1b[2;1H\xe2\x95\x90\x1b[6n\x1b[2K";
}

bool glyphProbeShowsWideFrames(int row, int col) {
  return row == 2 && col == 3;
}

std::string terminalRestoreSequence(const TerminalProfile& profile, std::string_view keyboardDisable) {
  std::string out;
  // A frame cut short by a signal must not leave the terminal holding back
  // its output.
  if (profile.synchronizedOutput) out += "\x1b[?2026l";
  out += "\x1b[0m";
  out += keyboardDisable;
  out += kMouseOff;
  out += kKeypadNumeric;
  out += "\x1b[?7h";
  out += profile.linuxConsole ? "\x1b[?0c" : "\x1b[0 q";
  out += "\x1b[?25h";
  if (profile.alternateScreen) {
    // Pairs with the title push in terminalScreenSequence, under the same alternateScreen test, so
    // the title stack stays balanced.
    out += kPopTitle;
    out += "\x1b[?1049l";
  } else {
    out += kClearScreen;
  }
  return out;
}

termios rawTermios(const termios& saved) {
  termios raw = saved;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // CSIZE is a field of several bits, so it is emptied before CS8 is set.
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // A read blocks until at least one byte is there, with no timer.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace kx
