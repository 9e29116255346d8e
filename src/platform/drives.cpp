// The drive table and the per-drive current directories.
#include "platform/drives.h"

#include <cctype>
#include <map>
#include <mutex>

namespace kx {

namespace {

// Maps paths to drive letters and back over one lazily built table, and folds typed paths into
// absolute ones. The table and the remembered directories share a single state object behind one
// mutex. That mutex is not recursive and the lookups go through driveTable(), which takes it, so
// no function here may call them while holding it.
struct DriveState {
  std::mutex mutex;
  bool built = false;
  std::vector<DriveMapping> table;
  std::map<char, std::string> currentDirs;
  char current = 'C';
};

DriveState& state() {
  static DriveState s;
  return s;
}

// The caller must hold s.mutex. An empty table also counts as built, so it is not read again on
// each call.
void ensureBuilt(DriveState& s) {
  if (s.built) return;
  s.table = systemDriveTable();
  s.built = true;
}

bool isPrefixDir(const std::string& root, const std::string& path) {
  if (root == "/") return !path.empty() && path[0] == '/';
  // The character after the root must be a slash: "/mnt/a" covers "/mnt/a/x" but not "/mnt/ab".
  return path == root ||
         (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

}  // namespace

const std::vector<DriveMapping>& driveTable() {
  DriveState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  ensureBuilt(s);
  return s.table;
}

void setDriveTable(std::vector<DriveMapping> table) {
  DriveState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.table = std::move(table);
  s.built = true;
  s.currentDirs.clear();
}

void reloadDriveTable() {
  setDriveTable(systemDriveTable());
}

const DriveMapping* findDrive(char letter) {
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (const DriveMapping& d : driveTable())
    if (d.letter == letter) return &d;
  return nullptr;
}

char driveOfPath(const std::string& path) {
  char best = 'C';
  size_t bestLength = 0;
  for (const DriveMapping& d : driveTable()) {
    if (!isPrefixDir(d.root, path)) continue;
    // The longest root wins: for "/mnt/d/x", "/mnt/d" (6) beats "/" (1). Between equal roots the
    // later entry wins.
    if (d.root.size() < bestLength) continue;
    best = d.letter;
    bestLength = d.root.size();
  }
  return best;
}

int changeDirectory(const std::string& path) {
  if (int rc = setProcessDirectory(path); rc != 0) return rc;
  // Read back from the process, so a relative argument is not what gets remembered.
  std::string now = currentDirectory();
  char letter = driveOfPath(now);
  DriveState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.currentDirs[letter] = now;
  s.current = letter;
  return 0;
}

std::string driveCurrentDirectory(char letter) {
  // The cast to unsigned char keeps toupper defined for negative char values.
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  {
    DriveState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.currentDirs.find(letter);
    if (it != s.currentDirs.end()) return it->second;
  }
  const DriveMapping* d = findDrive(letter);
  return d ? d->root : "";
}

char currentDrive() {
  return driveOfPath(currentDirectory());
}

// Folds base and rest into one component list. With D: at "/mnt/d/sub", "D:..\x" gives "/mnt/d/x".
std::string fullPathFrom(const std::string& typed, const std::string& cwd) {
  std::string base = cwd;
  std::string rest = typed;
  bool hasDrive = typed.size() >= 2 && typed[1] == ':' && std::isalpha(static_cast<unsigned char>(typed[0]));
  if (hasDrive) {
    char letter = typed[0];
    rest = typed.substr(2);
    if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) {
      const DriveMapping* d = findDrive(letter);
      base = d ? d->root : "/";
      rest = rest.substr(1);
    } else {
      base = driveCurrentDirectory(letter);
      // An unmapped letter has no directory, so the path counts from "/".
      if (base.empty()) base.assign(1, '/');
    }
    // After a drive letter the old separator is read as ours.
    for (char& c : rest)
      if (c == '\\') c = '/';
  } else if (!rest.empty() && rest[0] == '/') {
    base.assign(1, '/');
  }
  std::vector<std::string> parts;
  auto addComponents = [&parts](const std::string& text) {
    size_t pos = 0;
    while (pos <= text.size()) {
      size_t end = text.find('/', pos);
      if (end == std::string::npos) end = text.size();
      std::string part = text.substr(pos, end - pos);
      pos = end + 1;
      if (part.empty() || part == ".") continue;
      if (part == "..") {
        // At the root ".." has nothing left to remove and is dropped.
        if (!parts.empty()) parts.pop_back();
        continue;
      }
      parts.push_back(part);
    }
  };
  addComponents(base);
  addComponents(rest);
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

std::string fullPath(const std::string& typed) {
  return fullPathFrom(typed, currentDirectory());
}

}  // namespace kx
