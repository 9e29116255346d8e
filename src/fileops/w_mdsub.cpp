// Making directory paths.
#include "fileops/w_mdsub.h"

#include <vector>

#include "platform/drives.h"
#include "platform/fs.h"
#include "platform/unicode.h"
#include "tui/string.h"

namespace kx {

namespace {

// Matches exactly two bytes, so "C:" counts but "C:/" does not. Callers test this before
// fullTypedPath, because the full form starts with "/" and can no longer match.
bool isBareDrive(const std::string& path) {
  return path.size() == 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// State of a path that is already in full form.
int stateOfFullPath(const std::string& full, Dialogs& dialogs) {
  if (full.empty()) return PATH_UNUSABLE;
  FileStat st;
  int rc = fileSystem().statAt(AT_CWD, full, st, true);
  // The root has its own branch so that a failed lookup is reported and ends as PATH_UNUSABLE;
  // PATH_MISSING would make treatLevel try to create "/".
  if (full == "/") {
    if (rc != 0) {
      dialogs.message("Access kritisch");
      return PATH_UNUSABLE;
    }
    return PATH_DIRECTORY;
  }
  // A level that is a file hides what lies "below" it: such a path is not
  // there (making it then fails at that level and says so).
  if (rc != 0) return rc == -ENOENT || rc == -ENOTDIR ? PATH_MISSING : PATH_UNUSABLE;
  return st.isDirectory() ? PATH_DIRECTORY : PATH_UNUSABLE;
}

// Treats one level: a missing level is created. The state afterwards.
int treatLevel(const std::string& full, Dialogs& dialogs) {
  int state = stateOfFullPath(full, dialogs);
  if (state != PATH_MISSING) return state;
  // PATH_MISSING here means the level was missing and has just been made, so makePath goes on to
  // the next one.
  return fileSystem().mkdirAt(AT_CWD, full, 0777) == 0 ? PATH_MISSING : PATH_UNUSABLE;
}

}  // namespace

std::string fullTypedPath(const std::string& path) {
  // The "/" only matters when the result of fullPath is still relative; it is then taken from the
  // root.
  return normalizePath(fullPath(path), "/");
}

bool newNameAccepted(const std::string& path, DialogPolicy policy) {
  if (policy.userLevel != LEVEL_BEGINNER) return true;
  size_t slash = path.find_last_of('/');
  // Only the name behind the last "/" is checked, not the levels above it that makePath may also
  // create.
  return checkName(slash == std::string::npos ? path : path.substr(slash + 1), policy.userLevel) == 0;
}

// Works on the text alone and never asks the file system, so ".." removes the name before it even
// where that name is a link. With currentDir "/a/b", "../x//./y" is joined to "/a/b/../x//./y";
// ".." drops b, the empty name and "." are skipped, and the result is "/a/x/y".
std::string normalizePath(const std::string& path, const std::string& currentDir) {
  std::string joined = (!path.empty() && path[0] == '/') ? path : currentDir + "/" + path;
  std::vector<std::string> names;
  size_t pos = 0;
  while (pos <= joined.size()) {
    size_t slash = joined.find('/', pos);
    if (slash == std::string::npos) slash = joined.size();
    std::string name = joined.substr(pos, slash - pos);
    if (name == "..") {
      // At the root there is nothing to drop: "/../a" gives "/a".
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    pos = slash + 1;
  }
  std::string out;
  for (const std::string& n : names) out += std::string("/") + n;
  return out.empty() ? "/" : out;
}

// Counts characters, not bytes, so the cut cannot split a UTF-8 sequence. keep must not exceed
// limit, or the unsigned chars - keep could wrap. With 45 and 44, a text of 46 characters becomes
// "~" and its last 44.
std::string shortenWithTilde(const std::string& text, size_t limit, size_t keep) {
  size_t chars = charCount(text);
  if (chars <= limit) return text;
  std::string out(1, '~');
  out.append(text, byteOffsetOfChar(text, chars - keep), std::string::npos);
  return out;
}

int pathState(std::string& path, Dialogs& dialogs) {
  if (isBareDrive(path)) return PATH_DRIVE_ONLY;
  if (path.empty()) return PATH_UNUSABLE;
  path = fullTypedPath(path);
  return stateOfFullPath(path, dialogs);
}

int makePath(const std::string& path, Dialogs& dialogs, DialogPolicy policy) {
  // A refused name shares its result with a bare drive, and makeDirectory passes both on without a
  // message of its own.
  if (!newNameAccepted(path, policy)) return PATH_DRIVE_ONLY;
  if (path.empty()) return PATH_UNUSABLE;
  if (isBareDrive(path)) return PATH_DRIVE_ONLY;
  // The full form has no "/" at the end, so "new/" makes "new" and reports
  // it as created.
  std::string full = fullTypedPath(path);
  int state = PATH_DIRECTORY;
  // The search starts at 1 to skip the leading "/". For "/a/b/c" the loop treats "/a" and "/a/b",
  // and the call after it the whole path. Levels already made stay when a later one fails.
  for (size_t slash = full.find('/', 1); slash != std::string::npos; slash = full.find('/', slash + 1)) {
    state = treatLevel(full.substr(0, slash), dialogs);
    if (state == PATH_UNUSABLE) return state;
  }
  return treatLevel(full, dialogs);
}

int makeDirectory(const std::string& path, Dialogs& dialogs, DialogPolicy policy) {
  switch (makePath(path, dialogs, policy)) {
    case PATH_DIRECTORY:
      dialogs.message(std::string("\nVerzeichnis ") + path + " schon vorhanden ");
      return 0;
    case PATH_UNUSABLE:
      dialogs.message(std::string("\nKritischer Fehler bei MDSUB ") + path);
      return PATH_UNUSABLE;
    case PATH_DRIVE_ONLY:
      return PATH_DRIVE_ONLY;
    // Only PATH_MISSING arrives here: the last level was just created, which is success.
    default:
      return 0;
  }
}

// text is written only together with result 1, so a caller keeps its old path after Esc, a refusal
// or a failure.
PathPromptResult pathPrompt(const std::string& prompt, std::string& text, Dialogs& dialogs,
                            DialogPolicy policy) {
  PathPromptResult out;
  std::string answer = text;
  if (!dialogs.inputLine(prompt, answer, 75)) {
    out.result = -1;
    return out;
  }
  while (!answer.empty() && answer.back() == ' ') answer.pop_back();
  if (answer.empty()) return out;
  // pathState also rewrites answer to its full form, so the name check, the question and the
  // creation below all work on the same absolute path.
  int state = pathState(answer, dialogs);
  if (!newNameAccepted(answer, policy)) return out;
  if (state == PATH_DIRECTORY) {
    out.result = 1;
    text = answer;
    return out;
  }
  if (state != PATH_MISSING) return out;
  if (policy.userLevel != LEVEL_PROFESSIONAL) {
    // Only the shown copy is lowered and shortened; makeDirectory gets answer as it stands.
    std::string shown = shortenWithTilde(policy.lowerCaseNames ? asciiLower(answer) : answer, 45, 44);
    if (dialogs.ask(std::string("Pfad '") + shown + "' anlegen ? ", true) != Answer::Yes) return out;
  }
  if (makeDirectory(answer, dialogs, policy) != 0) return out;
  out.result = 1;
  out.created = true;
  text = answer;
  return out;
}

}  // namespace kx
