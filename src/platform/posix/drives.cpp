// The drive table of the running system and the process's current directory.
#include "platform/posix/drives.h"
#include "platform/paths.h"

#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kx {

namespace {

// File systems that hold no user data.
bool isPseudoFileSystem(const std::string& type) {
  // Matched against the whole type name, so "fuse.portal" is dropped while other fuse types stay.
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
    // The added slash keeps the match to whole components: "/dev" covers "/dev/shm" but not
    // "/devel".
    if (point == prefix || point.rfind(prefix + "/", 0) == 0) return true;
  }
  return false;
}

// mountinfo escapes blanks and the like as \ooo.
std::string unescapeMountField(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // An escape needs three characters after the backslash; anything else is copied as it stands.
    // "my\040disk" becomes "my disk", since octal 040 is 32, the blank.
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

// Reads to the end of the stream without asking for a size, which files in /proc report as 0. A
// file that cannot be opened gives an empty string.
std::string readText(const char* path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

// Either source yields a table with a drive C. A non-empty override replaces the mounts entirely;
// otherwise letters go out in the order of the mountinfo lines.
std::vector<DriveMapping> buildDriveTable(const std::string& mountinfo, const std::string& override) {
  std::vector<DriveMapping> table;
  bool haveC = false;
  if (!override.empty()) {
    std::stringstream ss(override);
    std::string item;
    while (std::getline(ss, item, ';')) {
      size_t eq = item.find('=');
      // An item is one letter, "=" and a path of at least one character; others are skipped.
      // "d=/mnt/data/" becomes D with the root "/mnt/data".
      if (eq != 1 || item.size() < 3) continue;
      char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(item[0])));
      if (letter < 'A' || letter > 'Z') continue;
      if (letter == 'C') haveC = true;
      table.push_back(DriveMapping{letter, withoutTrailingSlash(item.substr(2)), "", ""});
    }
    if (!haveC) table.insert(table.begin(), DriveMapping{'C', "/", "", ""});
    return table;
  }

  // The root is entered first, so table[0] is C even before its line is read or when mountinfo is
  // empty.
  table.push_back(DriveMapping{'C', "/", "", ""});
  std::stringstream lines(mountinfo);
  std::string line;
  char next = 'D';
  // Stops once Z has been given out, which leaves room for 23 mounts besides C.
  while (std::getline(lines, line) && next <= 'Z') {
    std::stringstream fields(line);
    std::string id, parent, devno, root, point;
    if (!(fields >> id >> parent >> devno >> root >> point)) continue;
    // A varying number of optional fields precedes the " - " separator, so type and source are
    // found from it and not by counting.
    size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::stringstream tail(line.substr(dash + 3));
    std::string type, source;
    tail >> type >> source;
    point = unescapeMountField(point);
    // The root already has its entry; a later line for it overwrites the type and source.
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
    // The letter advances only here, so skipped and repeated mounts leave no gaps.
    table.push_back(DriveMapping{next++, point, type, unescapeMountField(source)});
  }
  return table;
}

std::vector<DriveMapping> systemDriveTable() {
  const char* override = std::getenv("KAVOREX_DRIVES");
  std::vector<DriveMapping> table =
      buildDriveTable(readText("/proc/self/mountinfo"), override ? override : "");
  // Drives from the override have an empty source and therefore get an empty label.
  for (DriveMapping& d : table) d.label = readVolumeLabel(d.source);
  return table;
}

std::string currentDirectory() {
  std::string buf(4096, '\0');
  for (;;) {
    // getcwd fails with ERANGE when the buffer is too small, and the size is doubled until the
    // path fits. The copy through c_str() cuts off the unused rest; any other error gives "".
    if (::getcwd(buf.data(), buf.size())) return std::string(buf.c_str());
    if (errno != ERANGE) return "";
    buf.resize(buf.size() * 2);
  }
}

int setProcessDirectory(const std::string& path) {
  return ::chdir(path.c_str()) == 0 ? 0 : -errno;
}

// Finds the label by resolving each link in the by-label directory and comparing it with the
// resolved source, since both may be links to the same device. Sources that are not absolute
// paths, such as "tmpfs", have no label.
std::string readVolumeLabel(const std::string& source) {
  if (source.empty() || source[0] != '/') return "";
  char resolvedSource[PATH_MAX];
  if (!::realpath(source.c_str(), resolvedSource)) return "";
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
        // "\x20" becomes a blank: two hex digits are read after the x, and the loop's own step
        // passes the fourth character.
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

// Answers by actually opening the directory, so error holds the system's own reason as -errno, or
// 0 on success.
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
