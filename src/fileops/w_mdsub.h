// Making directories: every missing level of a path is created in turn.
// pathState classifies a path, makePath creates it, makeDirectory adds the
// user messages, and the path prompt ("Pfad anlegen :", "Zielpfad :") asks
// for a path and offers to create it.
#pragma once

#include <functional>
#include <string>

#include "config/w_setup.h"
#include "tui/w_allg.h"

namespace kx {

inline constexpr int PATH_MISSING = 0;     // makePath: the last level was created
inline constexpr int PATH_DIRECTORY = 2;   // exists and is a directory
inline constexpr int PATH_UNUSABLE = 3;    // not a directory, empty, inaccessible root, creation failed
inline constexpr int PATH_DRIVE_ONLY = 4;  // "C:"; from makePath: the name was refused

// Answers of askYesNo: ANSWER_YES ('J'), ANSWER_NO ('N') or ANSWER_CANCEL
// (Esc).
inline constexpr int ANSWER_CANCEL = 0;

// What the path functions need from the user interface and the setup.
struct PathHooks {
  std::function<void(const std::string& text)> message;
  // question → ANSWER_YES, ANSWER_NO or ANSWER_CANCEL.
  std::function<int(const std::string& question, bool defaultYes)> askYesNo;
  // The name rules for new names; false when refused (it shows its own
  // message). Empty: every name is accepted.
  std::function<bool(const std::string& path)> checkName;
  // The one-line input on the bottom row; false on Esc.
  std::function<bool(const std::string& prompt, std::string& text, int maxChars)> editLine;
  // The full form of a typed path; empty: the platform's full path
  // (drive letters, relative paths, "." and ".." folded).
  std::function<std::string(const std::string& path)> fullPath;
  std::function<int()> userLevel;
  // Names are kept in lower case (file systems that do not keep case).
  bool lowerCaseNames = false;
};
// Hooks wired to the screen and the setup.
PathHooks& defaultPathHooks();

// The full form of path: made absolute against the current directory,
// "." and ".." and doubled "/" resolved, no "/" at the end except for "/".
std::string normalizePath(const std::string& path, const std::string& currentDir);

// State of path (see the constants); path is replaced by its full form.
int pathState(std::string& path, const PathHooks& hooks = defaultPathHooks());
// Creates every missing level of path; the state of the last level.
int makePath(const std::string& path, const PathHooks& hooks = defaultPathHooks());
// makePath with the messages; 0 when the path is there afterwards.
int makeDirectory(const std::string& path, const PathHooks& hooks = defaultPathHooks());

struct PathPromptResult {
  int result = 0;        // 1 a usable directory, 0 none, -1 cancelled with Esc
  bool created = false;  // a directory was made: panels and tree must be read again
};
// The path prompt shared by "Pfad anlegen :" (text empty) and "Zielpfad :"
// (text = the current target). On success text holds the full path.
PathPromptResult pathPrompt(const std::string& prompt, std::string& text,
                            const PathHooks& hooks = defaultPathHooks());
// The make-directory command (SHIFT_F5).
inline PathPromptResult makePathPrompt(std::string& text, const PathHooks& hooks = defaultPathHooks()) {
  text.clear();
  return pathPrompt("Pfad anlegen :", text, hooks);
}

// Shortens text to its last keep characters behind a "~" when it has more
// than limit characters.
std::string shortenWithTilde(const std::string& text, size_t limit, size_t keep);

}  // namespace kx
