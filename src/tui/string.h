// File-name masks, the name and command checks, compact byte counts and
// the drive information.
#pragma once

#include <cstdint>
#include <string>

namespace kx {

// File-system classes of a drive.
inline constexpr int FS_FAT = 1;
inline constexpr int FS_HPFS = 2;
inline constexpr int FS_NFS = 3;
inline constexpr int FS_UNKNOWN = 99;

// What driveInfo reports about a drive. Figures are 64-bit so that large
// drives do not wrap around.
struct DriveRecord {
  uint64_t totalUnits = 0;
  uint64_t freeUnits = 0;
  uint64_t sectorsPerUnit = 0;
  uint64_t bytesPerSector = 0;
  int fsClass = FS_UNKNOWN;
  std::string label;  // up to 11 characters
  uint64_t freeBytes() const { return freeUnits * sectorsPerUnit * bytesPerSector; }
  uint64_t totalBytes() const { return totalUnits * sectorsPerUnit * bytesPerSector; }
};

// Mask lists: masks separated by ";", a leading "<" excludes.
int matchMaskList(const std::string& maskList, const std::string& name);
// One mask without ";" and "<" ("*.*" and "*." are special).
int matchMask(const std::string& mask, const std::string& name);
// "*", "?", "[set]", "[!set]" with ranges; exact comparison. With
// hideDotFiles a leading "." of the name is matched by neither "*" nor "?".
int matchWildcard(const std::string& pattern, const std::string& name, bool hideDotFiles);

// The user level whose new names are checked (the beginner's, 0).
inline constexpr int NAME_CHECK_LEVEL = 0;
// The name rules of the beginner level: 0, or 4 after the message
// "\nFehler in Namen %s". userLevel is the setup's user level; at any other
// level than NAME_CHECK_LEVEL every name passes.
int checkName(const std::string& name, int userLevel);
// The rule itself, without the user level and the message: true when the
// name holds a forbidden character.
bool nameHasForbiddenCharacter(const std::string& name);

// 0 when the program (the text up to the first blank) can be found, else 1
// after the message "Kommando '%s' nicht ausführbar,...".
int checkCommand(const std::string& commandLine);
// The lookup itself: a name with "/" is tested directly, else along PATH.
bool commandExists(const std::string& program);

// A byte count given as decimal digits, fitted into a column of width
// characters ("12.345", "12.3 kB", ...).
std::string formatSize(const std::string& digits, int width, uint64_t bytes);
std::string formatSize(uint64_t bytes, int width);

// Fills the record for drive (1 = A:, 2 = B:, ...). 0 or a negative error.
int driveInfo(int drive, DriveRecord& record);
// The same for the drive that holds path.
int driveInfoForPath(const std::string& path, DriveRecord& record);
// File-system class of a file-system type name ("vfat" -> FS_HPFS, ...).
int fsClassOfType(const std::string& typeName);

// The lines of the drive information window, one per ready drive.
std::string driveInformationLines();
// Shows the " Drive Information " window until a key is pressed.
void showDriveInformation();

// 0 when the drive (1 = A:) is ready and is now the current drive; else the
// error, and previousDrive (set to the drive current before) stays current.
int selectDrive(int drive, int& previousDrive);

}  // namespace kx
