// Reading the preferences file and finding the rule for a file.
#include "config/w_pref.h"

#include "config/w_setup.h"
#include "platform/fs.h"
#include "platform/unicode.h"
#include "tui/string.h"

namespace kx {

namespace {

// Counting the carriage return as blank lets trimming remove it from lines that end in CR LF.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::string trimRight(std::string s) {
  while (!s.empty() && isBlank(s.back())) s.pop_back();
  return s;
}

// One line into a rule; false for comments and blank lines.
bool parseRule(std::string line, PreferenceRule& rule) {
  if (line.size() > PREFERENCE_MAX_LINE) line.resize(PREFERENCE_MAX_LINE);
  size_t start = 0;
  while (start < line.size() && isBlank(line[start])) ++start;
  if (start == line.size() || line[start] == '#') return false;
  std::string rest = line.substr(start);
  // Columns are fixed: three characters of pattern, one skipped whatever it is, then the command.
  // "C   cc" gives pattern "c" and command "cc".
  rule.pattern = asciiLower(trimRight(rest.substr(0, 3)));
  std::string command = rest.size() > 4 ? rest.substr(4) : std::string();
  size_t cmdStart = 0;
  while (cmdStart < command.size() && isBlank(command[cmdStart])) ++cmdStart;
  command = trimRight(command.substr(cmdStart));
  rule.command = command.empty() ? " " : command;
  return true;
}

}  // namespace

std::vector<PreferenceRule> parsePreferences(const std::string& text) {
  std::vector<PreferenceRule> rules;
  size_t pos = 0;
  // Comments and blank lines don't use up the limit, since only stored rules are counted.
  while (pos < text.size() && rules.size() < PREFERENCE_MAX_RULES) {
    size_t end = text.find('\n', pos);
    // A last line without a newline still counts; pos then passes the end and stops the loop.
    if (end == std::string::npos) end = text.size();
    PreferenceRule rule;
    if (parseRule(text.substr(pos, end - pos), rule)) rules.push_back(rule);
    pos = end + 1;
  }
  return rules;
}

std::string preferenceExtension(const std::string& fileName) {
  // Searches from the front: "a.tar.gz" gives "tar.gz", and ".profile" gives "profile".
  size_t dot = fileName.find('.');
  return dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
}

int lookupPreference(const std::string& preferencesPath, const std::string& fileName, std::string& command) {
  std::string text;
  if (readWholeFile(preferencesPath, text) != 0) return -1;
  // Lower case to agree with the patterns, which parseRule has already lowered.
  std::string extension = asciiLower(preferenceExtension(fileName));
  for (const PreferenceRule& rule : parsePreferences(text)) {
    // The first match in file order wins, so a narrow pattern must stand above a broad one. The
    // file is read again on every lookup, so edits to it count from the next call.
    if (!matchMaskList(rule.pattern, extension)) continue;
    command = rule.command;
    return 1;
  }
  return 0;
}

int lookupPreference(const std::string& fileName, std::string& command) {
  // gSetupPath must be set before this call, as the preferences path is derived from it each time.
  return lookupPreference(setupSibling(gSetupPath, "pre"), fileName, command);
}

}  // namespace kx
