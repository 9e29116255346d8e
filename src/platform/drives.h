// Drive letters on a system without drives: a table maps letters to
// directories. A and B are the diskette letters (ready only when mapped),
// C is "/", D onward the other mounted file systems that hold data. Each
// drive keeps its own current directory. The table itself is portable; the
// back-end reads the mount table and the labels and hands them over.
#pragma once

#include <string>
#include <vector>

namespace kx {

struct DriveMapping {
  char letter = 0;     // 'A' ... 'Z'
  std::string root;    // directory the letter stands for
  std::string fsType;  // "ext4", "vfat", ... (empty when not known)
  std::string source;  // what is mounted ("/dev/sda1", "server:/share")
  std::string label;   // the volume label of the file system ("" without)
};

// The table in use (built from the running system on first use).
const std::vector<DriveMapping>& driveTable();
// Replaces the table in use (tests; after mounts changed). Resets the
// per-drive current directories.
void setDriveTable(std::vector<DriveMapping> table);
// Builds the table again from the running system.
void reloadDriveTable();

// The mapping of a letter, null when the letter is not mapped.
const DriveMapping* findDrive(char letter);
// The letter of the drive whose directory is the longest prefix of an
// absolute path ('C' for everything outside the other drives).
char driveOfPath(const std::string& path);

// Changes the current directory of the process and remembers it as the
// current directory of its drive. 0 or -errno.
[[nodiscard]] int changeDirectory(const std::string& path);
// The current directory of a drive (its root until one was set).
std::string driveCurrentDirectory(char letter);
char currentDrive();

// Resolves a typed path to an absolute one: "D:" (the drive's current
// directory), "D:\x" and "D:/x" (from the drive's root), "D:x" (from the
// drive's current directory), relative paths from the process's current
// directory. "." and ".." are folded; symbolic links are not resolved.
std::string fullPath(const std::string& typed);
// The same against a given current directory (no system calls).
std::string fullPathFrom(const std::string& typed, const std::string& cwd);

// The volume label of a drive's file system ("" when it has none or it
// cannot be found).
inline std::string volumeLabelOf(const DriveMapping& drive) {
  return drive.label;
}

// Services of the platform back-end behind the table.

// The table of the running system: the mounted file systems that hold
// data, or the KAVOREX_DRIVES override, with their labels.
std::vector<DriveMapping> systemDriveTable();
// The current directory of the process, "" when it cannot be read.
std::string currentDirectory();
// Changes the current directory of the process only. 0 or -errno.
[[nodiscard]] int setProcessDirectory(const std::string& path);
// True when the directory can be opened for a search.
bool directorySearchable(const std::string& path, int& error);

}  // namespace kx
