// Drive information and drive selection on the drive table.
#include <cctype>
#include <cstdio>

#include "platform/build_flavour.h"
#include "platform/drives.h"
#include "platform/fs.h"
#include "tui/string.h"

namespace kx {

int fsClassOfType(const std::string& typeName) {
  if (typeName == "msdos") return FS_FAT;
  if (typeName == "vfat" || typeName == "exfat" || typeName == "ntfs" || typeName == "ntfs3" ||
      typeName == "fuseblk")
    return FS_HPFS;
  if (typeName.empty() || typeName == "unknown") return FS_UNKNOWN;
  // Every other named type lands here, local ones included: "ext4" gives FS_NFS.
  return FS_NFS;
}

namespace {

// Clears the record first, so after a failed statVfs it holds only defaults. mapping may be null;
// then the label stays empty.
int fillRecord(const std::string& root, const DriveMapping* mapping, DriveRecord& record) {
  record = DriveRecord{};
  VfsInfo vfs;
  int rc = fileSystem().statVfs(root, vfs);
  if (rc != 0) return rc;
  record.totalUnits = vfs.totalBlocks;
  record.freeUnits = vfs.freeBlocks;
  // A unit is one block of the file system, treated as a single sector: 100 free blocks of 4096
  // bytes give freeBytes() = 409600.
  record.sectorsPerUnit = 1;
  record.bytesPerSector = vfs.blockSize;
  std::string type;
  // A type that cannot be read is no failure; the figures are still returned.
  record.fsClass = fileSystem().fsTypeName(root, type) == 0 ? fsClassOfType(type) : FS_UNKNOWN;
  if (mapping) record.label = volumeLabelOf(*mapping).substr(0, 11);
  return 0;
}

// 1 gives 'A' and 3 gives 'C'; callers check the range 1 to 26 first.
char letterOf(int drive) {
  return static_cast<char>('A' + drive - 1);
}

}  // namespace

int driveInfo(int drive, DriveRecord& record) {
  // A number out of range leaves the record untouched, while an unassigned letter resets it below.
  if (drive < 1 || drive > 26) return -EINVAL;
  const DriveMapping* mapping = findDrive(letterOf(drive));
  if (!mapping) {
    record = DriveRecord{};
    return -ENODEV;
  }
  return fillRecord(mapping->root, mapping, record);
}

int driveInfoForPath(const std::string& path, DriveRecord& record) {
  const DriveMapping* mapping = findDrive(driveOfPath(path));
  // The figures are read at path itself, not at the root of the drive, so a file system mounted
  // below the root reports its own. The mapping adds only the label.
  return fillRecord(path, mapping, record);
}

namespace {

// Remote file systems are "R", everything else that is mounted "L".
char attachmentType(const std::string& type) {
  static const char* const remote[] = {"nfs",        "nfs4", "cifs", "smb3", "smbfs",
                                       "fuse.sshfs", "9p",   "afs",  "ceph"};
  for (const char* r : remote)
    if (type == r) return 'R';
  return type.empty() ? '?' : 'L';
}

// Keeps the end of the text, the telling part of a path: 25 bytes at width 20 become "..." and the
// last 17. width must be at least 3, or the subtraction wraps around.
std::string shortenLeftTo(const std::string& text, size_t width) {
  if (text.size() <= width) return text;
  return "..." + text.substr(text.size() - (width - 3));
}

}  // namespace

std::string driveInformationLines() {
  std::string out;
  for (const DriveMapping& d : driveTable()) {
    if (d.letter < 'C') continue;
    DriveRecord record;
    // A drive whose figures cannot be read gets no line, and the others still appear.
    if (fillRecord(d.root, &d, record) != 0) continue;
    std::string type = d.fsType;
    if (type.empty()) (void)fileSystem().fsTypeName(d.root, type);  // unknown: the type stays empty
    // A line function of the build flavour replaces the standard format and gets sizes fitted to
    // 10 characters instead of 8.
    if (auto driveLine = buildFlavour().driveLine) {
      out += driveLine(d.letter, record.label, formatSize(record.freeBytes(), 10),
                       formatSize(record.totalBytes(), 10), type);
      continue;
    }
    char line[512];
    // The temporary strings live until the end of this statement, so their c_str() pointers hold
    // during the call.
    std::snprintf(line, sizeof line, "[%c:],%c,%5s,%3s,'%10s',F %8s,T %8s,[%s]\n", d.letter,
                  attachmentType(type), type.c_str(), d.source.c_str(), record.label.c_str(),
                  formatSize(record.freeBytes(), 8).c_str(), formatSize(record.totalBytes(), 8).c_str(),
                  shortenLeftTo(driveCurrentDirectory(d.letter), 20).c_str());
    out += line;
  }
  return out;
}

int selectDrive(int drive, int& previousDrive) {
  char before = currentDrive();
  // Set before the checks, so the caller learns the old drive even when the selection fails.
  previousDrive = before - 'A' + 1;
  if (drive < 1 || drive > 26) return -EINVAL;
  const DriveMapping* mapping = findDrive(letterOf(drive));
  if (!mapping) return -ENODEV;
  int error = 0;
  // The root is tested before the directory is changed, so a drive that is not ready leaves the
  // process where it was.
  if (!directorySearchable(mapping->root, error)) return error;
  std::string dir = driveCurrentDirectory(mapping->letter);
  int rc = changeDirectory(dir);
  // The directory remembered for the drive may be gone; the root is the fallback, and its result
  // is then returned.
  if (rc != 0) rc = changeDirectory(mapping->root);
  return rc;
}

}  // namespace kx
