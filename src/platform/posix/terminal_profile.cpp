/*
 * Turns TERM, the locale's character set name and a few environment variables into decisions about
 * the terminal, without any terminal I/O. Names are matched as plain strings, and a null TERM is
 * treated as an empty name. The profile and the size-request answer are computed separately:
 * detectTerminalProfile leaves honoursSizeRequest and synchronizedOutput at their false defaults.
 */
#include "platform/posix/terminal_profile.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace kx {

namespace {

// Drops '-' and '_' and uppercases the rest, so "utf-8" and "UTF8" both become "UTF8"; null gives
// an empty string.
std::string normalizedCodeset(const char* codeset) {
  std::string name;
  for (const char* p = codeset; p && *p; ++p) {
    if (*p == '-' || *p == '_') continue;
    // toupper is undefined for negative values other than EOF, hence the cast through unsigned
    // char.
    name += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  }
  return name;
}

GlyphEncoding encodingOf(const char* codeset) {
  std::string name = normalizedCodeset(codeset);
  if (name == "UTF8") return GlyphEncoding::Utf8;
  // Latin-1 and Latin-9 agree on every German letter.
  if (name == "ISO88591" || name == "ISO885915" || name == "LATIN1") return GlyphEncoding::Latin1;
  return GlyphEncoding::Ascii;
}

// The DEC terminals and the explicitly colourless entries.
bool isMonochromeTerm(const std::string& term) {
  static const char* const kPrefixes[] = {"vt52", "vt100", "vt102", "vt220", "vt320", "vt420", "dumb"};
  for (const char* prefix : kPrefixes) {
    if (term.rfind(prefix, 0) == 0) return true;
  }
  auto endsWith = [&term](const std::string& suffix) {
    // The length test must come first: on a shorter name the subtraction would wrap and compare
    // would throw.
    return term.size() >= suffix.size() &&
           term.compare(term.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  return endsWith("-mono") || endsWith("-m");
}

}  // namespace

bool terminalCanAddressCursor(const char* term) {
  static const char* const kNoAddressing[] = {"dumb", "glasstty", "lpr", "printer", "tty33", "tty43"};
  std::string name = term ? term : "";
  for (const char* entry : kNoAddressing) {
    // The added "-" keeps the match to whole names: "dumb-x" is refused, "dumber" is not.
    if (name == entry || name.rfind(std::string(entry) + "-", 0) == 0) return false;
  }
  return true;
}

TerminalEnvironment terminalEnvironment() {
  TerminalEnvironment env;
  // These are getenv's own pointers, null when unset; a later change to the environment can
  // invalidate them.
  env.xtermVersion = std::getenv("XTERM_VERSION");
  env.termProgram = std::getenv("TERM_PROGRAM");
  env.mlterm = std::getenv("MLTERM");
  env.tmux = std::getenv("TMUX");
  env.sty = std::getenv("STY");
  return env;
}

bool terminalHonoursSizeRequest(const char* term, const TerminalEnvironment& env) {
  auto set = [](const char* value) { return value && *value; };
  std::string name = term ? term : "";
  // A multiplexer's window is not the terminal's: the request would not
  // reach it, or would resize the other panes with it.
  if (set(env.tmux) || set(env.sty) || name.rfind("screen", 0) == 0 || name.rfind("tmux", 0) == 0)
    return false;
  if (name == "linux" || name.rfind("linux-", 0) == 0) return false;
  // TERM must agree too, since child processes inherit XTERM_VERSION, even another terminal
  // started from xterm.
  if (set(env.xtermVersion) && name.rfind("xterm", 0) == 0) return true;
  if (set(env.termProgram) && std::string(env.termProgram) == "iTerm.app") return true;
  return set(env.mlterm) && name.rfind("mlterm", 0) == 0;
}

TerminalProfile detectTerminalProfile(const char* term, const char* codeset, const char* noColor) {
  TerminalProfile profile;
  std::string termName = term ? term : "";
  if (termName == "linux" || termName.rfind("linux-", 0) == 0) {
    profile.linuxConsole = true;
    profile.alternateScreen = false;
    profile.brightBackgroundSgr = false;
    profile.brightForegroundSgr = false;
  }
  // Only emptiness counts, so NO_COLOR=0 also selects monochrome.
  profile.monochrome = isMonochromeTerm(termName) || (noColor && *noColor);
  profile.encoding = encodingOf(codeset);
  return profile;
}

}  // namespace kx
