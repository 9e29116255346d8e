/*
 * Checks how output adapts to what a terminal can show. One part maps characters to plain ASCII
 * for terminals without the right glyphs; the other derives a profile from the terminal name, the
 * locale's codeset and NO_COLOR, and decides whether the terminal can be used at all and whether
 * it may be asked to resize. The functions get their settings as arguments, so the tables run
 * without touching the process environment.
 */
#include <gtest/gtest.h>

#include "platform/posix/glyph_fallback.h"
#include "platform/posix/terminal_profile.h"
#include "platform/unicode.h"

namespace kx {
namespace {

TEST(GlyphFallbackTest, FramesShadesArrowsAndLettersHaveReadableStandIns) {
  struct Case {
    char32_t ch;
    char ascii;
  } cases[] = {
      {U'╔', '+'}, {U'╗', '+'}, {U'╚', '+'}, {U'╝', '+'}, {U'═', '-'}, {U'║', '|'},  {U'┌', '+'},
      {U'─', '-'}, {U'│', '|'}, {U'├', '+'}, {U'┤', '+'}, {U'╠', '+'}, {U'┼', '+'},  {U'░', '#'},
      {U'▒', '#'}, {U'▓', '#'}, {U'█', '#'}, {U'▀', '#'}, {U'▄', '#'}, {U'►', '>'},  {U'◄', '<'},
      {U'↑', '^'}, {U'↓', 'v'}, {U'▲', '^'}, {U'▼', 'v'}, {U'·', '.'}, {U'ä', 'a'},  {U'Ö', 'O'},
      {U'Ü', 'U'}, {U'ß', 's'}, {U'é', 'e'}, {U'A', 'A'}, {U'~', '~'}, {U'日', '?'}, {0x01, '?'},
  };
  for (const Case& c : cases) EXPECT_EQ(asciiSubstitute(c.ch), c.ascii) << std::hex << uint32_t(c.ch);
}

TEST(GlyphFallbackTest, EveryCp850GlyphHasAPrintableAsciiStandIn) {
  for (int byte = 0; byte < 256; ++byte) {
    char ascii = asciiSubstitute(cp850ToUnicode(static_cast<uint8_t>(byte)));
    EXPECT_TRUE(ascii >= 0x20 && ascii < 0x7F) << byte;
  }
}

// The codeset picks the encoding and the name picks the features. "utf8" and "UTF-8" count as the
// same, "linux-16color" still counts as the Linux console, and null for both arguments gives the
// plainest profile: ASCII.
TEST(TerminalProfileTest, TermAndLocaleDecideTheProfile) {
  struct Case {
    const char* term;
    const char* codeset;
    bool linuxConsole;
    GlyphEncoding encoding;
  } cases[] = {
      {"xterm-256color", "UTF-8", false, GlyphEncoding::Utf8},
      {"linux", "UTF-8", true, GlyphEncoding::Utf8},
      {"linux-16color", "utf8", true, GlyphEncoding::Utf8},
      {"screen", "ISO-8859-15", false, GlyphEncoding::Latin1},
      {"vt100", "ANSI_X3.4-1968", false, GlyphEncoding::Ascii},
      {nullptr, nullptr, false, GlyphEncoding::Ascii},
  };
  for (const Case& c : cases) {
    TerminalProfile profile = detectTerminalProfile(c.term, c.codeset);
    const char* name = c.term ? c.term : "(none)";
    EXPECT_EQ(profile.linuxConsole, c.linuxConsole) << name;
    EXPECT_EQ(profile.alternateScreen, !c.linuxConsole) << name;
    EXPECT_EQ(profile.brightBackgroundSgr, !c.linuxConsole) << name;
    EXPECT_EQ(profile.encoding, c.encoding) << name;
    // Synchronized output is not assumed from the name, not even for xterm.
    EXPECT_FALSE(profile.synchronizedOutput) << name;
  }
  for (const char* term : {"vt100", "vt220", "xterm-mono", "dumb"}) {
    EXPECT_TRUE(detectTerminalProfile(term, "UTF-8").monochrome) << term;
  }
  for (const char* term : {"xterm-256color", "linux", "screen", "tmux-256color", "rxvt-unicode"}) {
    EXPECT_FALSE(detectTerminalProfile(term, "UTF-8").monochrome) << term;
  }
}

// NO_COLOR set to anything but the empty text takes the colours away.
TEST(TerminalProfileTest, NoColorGivesTheMonochromeAttributes) {
  // "0" also switches colours off: the content does not matter, only that the text is not empty.
  struct Case {
    const char* noColor;
    bool monochrome;
  } cases[] = {{nullptr, false}, {"", false}, {"1", true}, {"0", true}, {"yes", true}};
  for (const Case& c : cases)
    EXPECT_EQ(detectTerminalProfile("xterm-256color", "UTF-8", c.noColor).monochrome, c.monochrome)
        << (c.noColor ? c.noColor : "(unset)");
}

// "dumb-emacs-ansi" is refused like "dumb", but "dumbo" is not, so a bare prefix comparison would
// be wrong here. An empty or unset name is let through.
TEST(TerminalProfileTest, TerminalsWithoutCursorAddressingAreRefused) {
  for (const char* term : {"dumb", "dumb-emacs-ansi", "glasstty", "lpr", "printer", "tty33"})
    EXPECT_FALSE(terminalCanAddressCursor(term)) << term;
  for (const char* term :
       {"xterm-256color", "linux", "vt100", "screen", "dumbo", "", static_cast<const char*>(nullptr)})
    EXPECT_TRUE(terminalCanAddressCursor(term)) << (term ? term : "(unset)");
}

// Only terminals known to resize themselves are asked for a size.
TEST(TerminalProfileTest, SizeRequestsGoOnlyToTerminalsThatHonourThem) {
  // The variables alone do not decide: a terminal name beginning with screen or tmux, or a
  // multiplexer variable, overrides an inherited XTerm version, and so does the name "linux".
  struct Case {
    const char* term;
    TerminalEnvironment env;
    bool honoured;
  } cases[] = {
      {"xterm-256color", {"XTerm(390)", nullptr, nullptr, nullptr, nullptr}, true},
      {"xterm", {"XTerm(353)", nullptr, nullptr, nullptr, nullptr}, true},
      {"xterm-256color", {nullptr, "iTerm.app", nullptr, nullptr, nullptr}, true},
      {"mlterm", {nullptr, nullptr, "3.9.3", nullptr, nullptr}, true},
      // VTE, konsole and kitty call themselves xterm but leave XTERM_VERSION unset.
      {"xterm-256color", {nullptr, nullptr, nullptr, nullptr, nullptr}, false},
      {"xterm-kitty", {nullptr, nullptr, nullptr, nullptr, nullptr}, false},
      {"xterm-256color", {nullptr, "vscode", nullptr, nullptr, nullptr}, false},
      // Inside a multiplexer even xterm's variable is inherited, not true.
      {"xterm-256color", {"XTerm(390)", nullptr, nullptr, "/tmp/tmux-0/default,1,0", nullptr}, false},
      {"screen-256color", {"XTerm(390)", nullptr, nullptr, nullptr, nullptr}, false},
      {"tmux-256color", {"XTerm(390)", nullptr, nullptr, nullptr, nullptr}, false},
      {"xterm", {"XTerm(390)", nullptr, nullptr, nullptr, "1234.pts-0.host"}, false},
      {"linux", {"XTerm(390)", nullptr, nullptr, nullptr, nullptr}, false},
      {nullptr, {nullptr, nullptr, nullptr, nullptr, nullptr}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term ? c.term : "(unset)") + " " +
                 (c.env.xtermVersion ? c.env.xtermVersion : "-"));
    EXPECT_EQ(terminalHonoursSizeRequest(c.term, c.env), c.honoured);
  }
}

}  // namespace
}  // namespace kx
