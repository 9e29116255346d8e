// Making directories: every missing level of a path is created in turn.
// pathState classifies a path, makePath creates it, makeDirectory adds the
// user messages, and the path prompt ("Pfad anlegen :", "Zielpfad :") asks
// for a path and offers to create it.
#pragma once

#include <string>

#include "config/w_setup.h"
#include "tui/dialogs.h"
#include "tui/w_allg.h"

namespace kx {

inline constexpr int PATH_MISSING = 0;     // makePath: the last level was created
inline constexpr int PATH_DIRECTORY = 2;   // exists and is a directory
inline constexpr int PATH_UNUSABLE = 3;    // not a directory, empty, inaccessible root, creation failed
inline constexpr int PATH_DRIVE_ONLY = 4;  // "C:"; from makePath: the name was refused

// The name rules for new names: at the beginner's level the last name of
// a new path is checked (checkName shows its own message); above it every
// name is accepted.
bool newNameAccepted(const std::string& path, DialogPolicy policy);

// The full form of path: made absolute against the current directory,
// "." and ".." and doubled "/" resolved, no "/" at the end except for "/".
std::string normalizePath(const std::string& path, const std::string& currentDir);

// The full form of a typed path: drive letters, relative paths, "." and
// ".." folded.
std::string fullTypedPath(const std::string& path);

// State of path (see the constants); path is replaced by its full form.
int pathState(std::string& path, Dialogs& dialogs);
// Creates every missing level of path; the state of the last level.
int makePath(const std::string& path, Dialogs& dialogs, DialogPolicy policy);
// makePath with the messages; 0 when the path is there afterwards.
int makeDirectory(const std::string& path, Dialogs& dialogs, DialogPolicy policy);

struct PathPromptResult {
  int result = 0;        // 1 a usable directory, 0 none, -1 cancelled with Esc
  bool created = false;  // a directory was made: panels and tree must be read again
};
// The path prompt shared by "Pfad anlegen :" (text empty) and "Zielpfad :"
// (text = the current target). On success text holds the full path.
// Asks on the bottom line; above the professional's level it asks before
// creating a path (shown in lower case where policy.lowerCaseNames).
PathPromptResult pathPrompt(const std::string& prompt, std::string& text, Dialogs& dialogs,
                            DialogPolicy policy);
// The make-directory command (SHIFT_F5).
inline PathPromptResult makePathPrompt(std::string& text, Dialogs& dialogs, DialogPolicy policy) {
  text.clear();
  return pathPrompt("Pfad anlegen :", text, dialogs, policy);
}

// Shortens text to its last keep characters behind a "~" when it has more
// than limit characters.
std::string shortenWithTilde(const std::string& text, size_t limit, size_t keep);

}  // namespace kx
