// The drive table and the per-drive current directories.
#include "platform/posix/drives.h"

#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace kx {

namespace {

// File systems that hold no user data.
bool isPseudoFileSystem(const std::string& type) {
  static const char* const pseudo[] = {
      "proc",       "sysfs",       "devpts",      "cgroup",          "cgroup2",    "tracefs",  "debugfs",
      "securityfs", "pstore",      "bpf",         "mqueue",          "hugetlbfs",  "configfs", "fusectl",
      "autofs",     "binfmt_misc", "devtmpfs",    "efivarfs",        "rpc_pipefs", "nsfs",     "selinuxfs",
      "squashfs",   "ramfs",       "fuse.portal", "fuse.gvfsd-fuse", "nfsd",
  };
  for (const char* p : pseudo)
    if (type == p) return true;
  return false;
}

// Mount points of the system's own machinery (runtime state, devices,
// bind-mounted single files of containers).
bool isSystemMountPoint(const std::string& point) {
  static const char* const prefixes[] = {"/proc", "/sys", "/dev", "/run", "/etc", "/boot/efi", "/snap"};
  for (const char* p : prefixes) {
    std::string prefix = p;
    if (point == prefix || point.rfind(prefix + "/", 0) == 0) return true;
  }
  return false;
}

// mountinfo escapes blanks and the like as \ooo.
std::string unescapeMountField(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string oct = field.substr(i + 1, 3);
      if (oct.size() == 3 && oct.find_first_not_of("01234567") == std::string::npos) {
        out += static_cast<char>(std::strtol(oct.c_str(), nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

std::string stripTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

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

std::string readText(const char* path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<DriveMapping> systemTable() {
  const char* override = std::getenv("KAVOREX_DRIVES");
  return buildDriveTable(readText("/proc/self/mountinfo"), override ? override : "");
}

void ensureBuilt(DriveState& s) {
  if (s.built) return;
  s.table = systemTable();
  s.built = true;
}

bool isPrefixDir(const std::string& root, const std::string& path) {
  if (root == "/") return !path.empty() && path[0] == '/';
  return path == root ||
         (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

}  // namespace

std::vector<DriveMapping> buildDriveTable(const std::string& mountinfo, const std::string& override) {
  std::vector<DriveMapping> table;
  bool haveC = false;
  if (!override.empty()) {
    std::stringstream ss(override);
    std::string item;
    while (std::getline(ss, item, ';')) {
      size_t eq = item.find('=');
      if (eq != 1 || item.size() < 3) continue;
      char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(item[0])));
      if (letter < 'A' || letter > 'Z') continue;
      if (letter == 'C') haveC = true;
      table.push_back(DriveMapping{letter, stripTrailingSlash(item.substr(2)), "", ""});
    }
    if (!haveC) table.insert(table.begin(), DriveMapping{'C', "/", "", ""});
    return table;
  }

  table.push_back(DriveMapping{'C', "/", "", ""});
  std::stringstream lines(mountinfo);
  std::string line;
  char next = 'D';
  while (std::getline(lines, line) && next <= 'Z') {
    std::stringstream fields(line);
    std::string id, parent, devno, root, point;
    if (!(fields >> id >> parent >> devno >> root >> point)) continue;
    size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::stringstream tail(line.substr(dash + 3));
    std::string type, source;
    tail >> type >> source;
    point = unescapeMountField(point);
    if (point == "/") {
      table[0].fsType = type;
      table[0].source = unescapeMountField(source);
      continue;
    }
    if (isPseudoFileSystem(type) || isSystemMountPoint(point)) continue;
    bool again = false;
    for (DriveMapping& d : table) {
      if (d.root != point) continue;
      d.fsType = type;  // mounted over: the later mount is the one seen
      d.source = unescapeMountField(source);
      again = true;
    }
    if (again) continue;
    table.push_back(DriveMapping{next++, point, type, unescapeMountField(source)});
  }
  return table;
}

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
  setDriveTable(systemTable());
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
    if (d.root.size() < bestLength) continue;
    best = d.letter;
    bestLength = d.root.size();
  }
  return best;
}

std::string currentDirectory() {
  std::string buf(4096, '\0');
  for (;;) {
    if (::getcwd(buf.data(), buf.size())) return std::string(buf.c_str());
    if (errno != ERANGE) return "";
    buf.resize(buf.size() * 2);
  }
}

int changeDirectory(const std::string& path) {
  if (::chdir(path.c_str()) != 0) return -errno;
  std::string now = currentDirectory();
  char letter = driveOfPath(now);
  DriveState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.currentDirs[letter] = now;
  s.current = letter;
  return 0;
}

std::string driveCurrentDirectory(char letter) {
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

std::string volumeLabelOf(const DriveMapping& drive) {
  if (drive.source.empty() || drive.source[0] != '/') return "";
  char resolvedSource[PATH_MAX];
  if (!::realpath(drive.source.c_str(), resolvedSource)) return "";
  const std::string byLabel = "/dev/disk/by-label";
  DIR* dir = ::opendir(byLabel.c_str());
  if (!dir) return "";
  std::string label;
  while (struct dirent* d = ::readdir(dir)) {
    if (d->d_name[0] == '.') continue;
    char target[PATH_MAX];
    std::string link = byLabel + "/" + d->d_name;
    if (!::realpath(link.c_str(), target)) continue;
    if (std::string(target) != resolvedSource) continue;
    // udev writes blanks and other odd bytes as \xNN.
    std::string name = d->d_name;
    for (size_t i = 0; i < name.size(); ++i) {
      if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
        label += static_cast<char>(std::strtol(name.substr(i + 2, 2).c_str(), nullptr, 16));
        i += 3;
        continue;
      }
      label += name[i];
    }
    break;
  }
  ::closedir(dir);
  return label;
}

bool directorySearchable(const std::string& path, int& error) {
  DIR* dir = ::opendir(path.c_str());
  if (!dir) {
    error = -errno;
    return false;
  }
  ::closedir(dir);
  error = 0;
  return true;
}

}  // namespace kx
