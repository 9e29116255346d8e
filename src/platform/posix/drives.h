// Drive letters on a system without drives: a table maps letters to
// directories. A and B are the diskette letters (ready only when mapped),
// C is "/", D onward the other mounted file systems that hold data. Each
// drive keeps its own current directory.
#pragma once

#include <string>
#include <vector>

namespace kx {

struct DriveMapping {
  char letter = 0;     // 'A' ... 'Z'
  std::string root;    // directory the letter stands for
  std::string fsType;  // "ext4", "vfat", ... (empty when not known)
  std::string source;  // what is mounted ("/dev/sda1", "server:/share")
};

// Builds the table from the text of /proc/self/mountinfo, or from an
// override "D=/data;E=/mnt/usb" (the KAVOREX_DRIVES variable) when it is
// not empty. C is "/" unless the override names it.
std::vector<DriveMapping> buildDriveTable(const std::string& mountinfo, const std::string& override);

// The table in use (built on first use from the running system).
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

// The current directory of the process, "" when it cannot be read.
std::string currentDirectory();
// Changes the current directory of the process and remembers it as the
// current directory of its drive. 0 or -errno.
int changeDirectory(const std::string& path);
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
// cannot be found): the name under /dev/disk/by-label that leads to the
// mounted device.
std::string volumeLabelOf(const DriveMapping& drive);

// True when the directory can be opened for a search.
bool directorySearchable(const std::string& path, int& error);

}  // namespace kx
