// Name and command checks and compact byte counts.
#include "tui/string.h"

#include <cstdlib>

#include "platform/fs.h"
#include "tui/dialogs.h"

namespace kx {

// A single colon in second place passes as a drive prefix: "C:name" is accepted, "a:b:c" and
// "ab:c" are not.
bool nameHasForbiddenCharacter(const std::string& name) {
  static const char forbidden[] = "/:|<>=;,*?";
  size_t colons = 0;
  for (char c : name)
    if (c == ':') ++colons;
  bool driveColon = colons == 1 && name.size() >= 2 && name[1] == ':';
  for (const char* f = forbidden; *f; ++f) {
    if (name.find(*f) == std::string::npos) continue;
    if (*f == ':' && driveColon) continue;
    return true;
  }
  return false;
}

int checkName(const std::string& name, int userLevel) {
  if (userLevel != NAME_CHECK_LEVEL) return 0;
  if (!nameHasForbiddenCharacter(name)) return 0;
  activeDialogs().message("\nFehler in Namen " + name);
  return 4;
}

namespace {

// One execute bit of owner, group or others is enough. Directories often carry these bits too,
// hence the test for a regular file.
bool isExecutable(const std::string& path) {
  FileStat st;
  if (fileSystem().statAt(AT_CWD, path, st, true) != 0) return false;
  return st.isRegular() && (st.mode & 0111) != 0;
}

}  // namespace

bool commandExists(const std::string& program) {
  if (program.empty()) return false;
  if (program.find('/') != std::string::npos) return isExecutable(program);
  const char* pathVar = std::getenv("PATH");
  std::string path = pathVar ? pathVar : "/usr/bin:/bin";
  size_t pos = 0;
  // The "<=" gives a trailing ":" its empty last element: "/bin:" also tries the current
  // directory. After the last element pos is size + 1, which ends the loop.
  while (pos <= path.size()) {
    size_t end = path.find(':', pos);
    if (end == std::string::npos) end = path.size();
    // An empty element of PATH is the current directory.
    std::string candidate = end > pos ? path.substr(pos, end - pos) : std::string(1, '.');
    pos = end + 1;
    candidate.append(1, '/').append(program);
    if (isExecutable(candidate)) return true;
  }
  return false;
}

int checkCommand(const std::string& commandLine) {
  size_t start = commandLine.find_first_not_of(' ');
  std::string program;
  // Without a second blank, find returns npos and substr takes the rest of the line. A line of
  // blanks leaves program empty, which commandExists rejects.
  if (start != std::string::npos) program = commandLine.substr(start, commandLine.find(' ', start) - start);
  if (commandExists(program)) return 0;
  activeDialogs().message("Kommando '" + program + "' nicht ausführbar,\nBitte überprüfen Sie den Aufruf !");
  return 1;
}

std::string formatSize(const std::string& digits, int width, uint64_t bytes) {
  int n = static_cast<int>(digits.size());
  if (n < 4) return digits;
  int keep = n;
  const char* unit = "";
  // The left side is the length with dots: 12345 needs 5 + 1 = 6 characters. A unit is used only
  // when that exceeds width.
  if (n + (n - 1) / 3 > width) {
    if (bytes >= 1024000000ULL) {
      keep = n - 8, unit = " GB";
    } else if (bytes >= 1024000ULL) {
      // Cutting digits scales by powers of ten and leaves one decimal: 2500000 has 7 digits, keeps
      // 2 and becomes "2.5 MB". From 1000 to 1023 no unit applies and all digits stay.
      keep = n - 5, unit = " MB";
    } else if (bytes >= 1024ULL) {
      keep = n - 2, unit = " kB";
    }
  }
  // digits and bytes arrive separately, so a short digit string could otherwise keep nothing.
  if (keep < 1) keep = 1;
  // Dots where the full number would be grouped in threes from the right,
  // so after cutting the first one serves as the decimal point.
  std::string out;
  for (int i = 0; i < keep; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += '.';
    out += digits[static_cast<size_t>(i)];
  }
  return out + unit;
}

std::string formatSize(uint64_t bytes, int width) {
  return formatSize(std::to_string(bytes), width, bytes);
}

}  // namespace kx
