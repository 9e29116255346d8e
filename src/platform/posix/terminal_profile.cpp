#include "platform/posix/terminal_profile.h"

#include <cctype>
#include <string>

namespace kx {

namespace {

std::string normalizedCodeset(const char* codeset) {
  std::string name;
  for (const char* p = codeset; p && *p; ++p) {
    if (*p == '-' || *p == '_') continue;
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
    if (name == entry || name.rfind(std::string(entry) + "-", 0) == 0) return false;
  }
  return true;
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
  profile.monochrome = isMonochromeTerm(termName) || (noColor && *noColor);
  profile.encoding = encodingOf(codeset);
  return profile;
}

}  // namespace kx
