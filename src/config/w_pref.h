// The file-type preferences: which program opens a file, by extension.
#pragma once

#include <string>
#include <vector>

namespace kx {

struct PreferenceRule {
  std::string pattern;  // mask list, lower case
  std::string command;  // a single blank when the rule names none
};

inline constexpr int PREFERENCE_MAX_RULES = 40;
inline constexpr int PREFERENCE_MAX_LINE = 199;

// Parses the text of a preferences file into its rules (comments and blank
// lines skipped, at most PREFERENCE_MAX_RULES).
std::vector<PreferenceRule> parsePreferences(const std::string& text);

// The extension part of a file name that the rules match: everything after
// the first ".", empty without one.
std::string preferenceExtension(const std::string& fileName);

// 1 with the command of the first rule matching fileName's extension, 0
// when none matches, -1 when the preferences file is missing.
int lookupPreference(const std::string& preferencesPath, const std::string& fileName, std::string& command);
// The same with the preferences file beside the setup file (gSetupPath).
int lookupPreference(const std::string& fileName, std::string& command);

}  // namespace kx
