// Making directory paths.
#include "fileops/w_mdsub.h"

#include <vector>

#include "platform/drives.h"
#include "platform/fs.h"
#include "platform/unicode.h"

namespace kx {

namespace {

bool isBareDrive(const std::string& path) {
  return path.size() == 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

std::string fullPathWith(const PathHooks& hooks, const std::string& path) {
  if (hooks.fullPath) return hooks.fullPath(path);
  return normalizePath(fullPath(path), "/");
}

void showMessage(const PathHooks& hooks, const std::string& text) {
  if (hooks.message) hooks.message(text);
}

int userLevel(const PathHooks& hooks) {
  return hooks.userLevel ? hooks.userLevel() : LEVEL_ADVANCED;
}

// State of a path that is already in full form.
int stateOfFullPath(const std::string& full, const PathHooks& hooks) {
  if (full.empty()) return PATH_UNUSABLE;
  FileStat st;
  int rc = fileSystem().statAt(AT_CWD, full, st, true);
  if (full == "/") {
    if (rc != 0) {
      showMessage(hooks, "Access kritisch");
      return PATH_UNUSABLE;
    }
    return PATH_DIRECTORY;
  }
  if (rc != 0) return rc == -ENOENT ? PATH_MISSING : PATH_UNUSABLE;
  return st.isDirectory() ? PATH_DIRECTORY : PATH_UNUSABLE;
}

// Treats one level: a missing level is created. The state afterwards.
int treatLevel(const std::string& full, const PathHooks& hooks) {
  int state = stateOfFullPath(full, hooks);
  if (state != PATH_MISSING) return state;
  return fileSystem().mkdirAt(AT_CWD, full, 0777) == 0 ? PATH_MISSING : PATH_UNUSABLE;
}

}  // namespace

PathHooks& defaultPathHooks() {
  static PathHooks hooks;
  return hooks;
}

std::string normalizePath(const std::string& path, const std::string& currentDir) {
  std::string joined = (!path.empty() && path[0] == '/') ? path : currentDir + "/" + path;
  std::vector<std::string> names;
  size_t pos = 0;
  while (pos <= joined.size()) {
    size_t slash = joined.find('/', pos);
    if (slash == std::string::npos) slash = joined.size();
    std::string name = joined.substr(pos, slash - pos);
    if (name == "..") {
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

std::string shortenWithTilde(const std::string& text, size_t limit, size_t keep) {
  size_t chars = charCount(text);
  if (chars <= limit) return text;
  std::string out(1, '~');
  out.append(text, byteOffsetOfChar(text, chars - keep), std::string::npos);
  return out;
}

int pathState(std::string& path, const PathHooks& hooks) {
  if (isBareDrive(path)) return PATH_DRIVE_ONLY;
  if (path.empty()) return PATH_UNUSABLE;
  path = fullPathWith(hooks, path);
  return stateOfFullPath(path, hooks);
}

int makePath(const std::string& path, const PathHooks& hooks) {
  if (hooks.checkName && !hooks.checkName(path)) return PATH_DRIVE_ONLY;
  if (path.empty()) return PATH_UNUSABLE;
  if (isBareDrive(path)) return PATH_DRIVE_ONLY;
  // The full form has no "/" at the end, so "new/" makes "new" and reports
  // it as created.
  std::string full = fullPathWith(hooks, path);
  int state = PATH_DIRECTORY;
  for (size_t slash = full.find('/', 1); slash != std::string::npos; slash = full.find('/', slash + 1)) {
    state = treatLevel(full.substr(0, slash), hooks);
    if (state == PATH_UNUSABLE) return state;
  }
  return treatLevel(full, hooks);
}

int makeDirectory(const std::string& path, const PathHooks& hooks) {
  switch (makePath(path, hooks)) {
    case PATH_DIRECTORY:
      showMessage(hooks, std::string("\nVerzeichnis ") + path + " schon vorhanden ");
      return 0;
    case PATH_UNUSABLE:
      showMessage(hooks, std::string("\nKritischer Fehler bei MDSUB ") + path);
      return PATH_UNUSABLE;
    case PATH_DRIVE_ONLY:
      return PATH_DRIVE_ONLY;
    default:
      return 0;
  }
}

PathPromptResult pathPrompt(const std::string& prompt, std::string& text, const PathHooks& hooks) {
  PathPromptResult out;
  std::string answer = text;
  if (hooks.editLine && !hooks.editLine(prompt, answer, 75)) {
    out.result = -1;
    return out;
  }
  while (!answer.empty() && answer.back() == ' ') answer.pop_back();
  if (answer.empty()) return out;
  int state = pathState(answer, hooks);
  if (hooks.checkName && !hooks.checkName(answer)) return out;
  if (state == PATH_DIRECTORY) {
    out.result = 1;
    text = answer;
    return out;
  }
  if (state != PATH_MISSING) return out;
  if (userLevel(hooks) != LEVEL_PROFESSIONAL) {
    std::string shown = shortenWithTilde(hooks.lowerCaseNames ? asciiLower(answer) : answer, 45, 44);
    if (!hooks.askYesNo || hooks.askYesNo(std::string("Pfad '") + shown + "' anlegen ? ", true) != ANSWER_YES)
      return out;
  }
  if (makeDirectory(answer, hooks) != 0) return out;
  out.result = 1;
  out.created = true;
  text = answer;
  return out;
}

}  // namespace kx
