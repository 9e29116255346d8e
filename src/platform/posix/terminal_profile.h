// What the terminal on the other end can do, decided once at start from
// TERM, the locale and the terminal's replies to the start-up queries.
#pragma once

namespace kx {

// How glyphs reach the terminal: as UTF-8, as Latin-1 bytes (legacy
// 8-bit locales), or as plain ASCII with substitutes for everything else.
enum class GlyphEncoding { Utf8, Latin1, Ascii };

struct TerminalProfile {
  // The Linux virtual console (TERM=linux): no alternate screen, its own
  // cursor-shape sequence, no sequences with intermediate bytes.
  bool linuxConsole = false;
  bool alternateScreen = true;
  // SGR 100-107 for light backgrounds; without them they fall back to
  // their normal counterparts.
  bool brightBackgroundSgr = true;
  // SGR 90-97 for light foregrounds; without them bold gives the light
  // colour (which every console does).
  bool brightForegroundSgr = true;
  // DEC mode 2026 around large frames.
  bool synchronizedOutput = false;
  // A terminal without colours: attributes become bold and reverse video,
  // so that bars and selections still stand out.
  bool monochrome = false;
  GlyphEncoding encoding = GlyphEncoding::Utf8;
  // The terminal resizes itself when asked with CSI 8 ; rows ; cols t.
  bool honoursSizeRequest = false;
};

// What the environment tells about the terminal beyond TERM: the variables
// that xterm (XTERM_VERSION), iTerm2 (TERM_PROGRAM) and mlterm (MLTERM) set,
// and those of the multiplexers tmux (TMUX) and screen (STY).
struct TerminalEnvironment {
  const char* xtermVersion = nullptr;
  const char* termProgram = nullptr;
  const char* mlterm = nullptr;
  const char* tmux = nullptr;
  const char* sty = nullptr;
};
TerminalEnvironment terminalEnvironment();

// Whether the terminal is known to honour the size request: xterm (where
// its window operations are allowed, as they are by default), iTerm2 and
// mlterm. VTE terminals, konsole, kitty, the Linux console and every
// terminal inside tmux or screen ignore it; an unknown terminal is not
// asked.
bool terminalHonoursSizeRequest(const char* term, const TerminalEnvironment& env);

// The profile for a TERM value and the locale's character set name
// (nl_langinfo(CODESET)); either may be null. Synchronized output is
// never assumed: only the terminal's own reply switches it on. A non-empty
// NO_COLOR value asks for the monochrome attributes whatever the terminal.
TerminalProfile detectTerminalProfile(const char* term, const char* codeset, const char* noColor = nullptr);

// False for the terminals that cannot put the cursor anywhere (TERM=dumb,
// printing terminals): a full-screen program cannot run there. An unset
// TERM is taken to be a terminal that speaks the usual sequences.
bool terminalCanAddressCursor(const char* term);

}  // namespace kx
