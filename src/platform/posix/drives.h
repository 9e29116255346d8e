// Reading the drive table from the running Linux system: the mount table
// (/proc/self/mountinfo) or the KAVOREX_DRIVES override, and the volume
// labels under /dev/disk/by-label.
#pragma once

#include <string>
#include <vector>

#include "platform/drives.h"

namespace kx {

// Builds the table from the text of /proc/self/mountinfo, or from an
// override "D=/data;E=/mnt/usb" (the KAVOREX_DRIVES variable) when it is
// not empty. C is "/" unless the override names it. Labels are not read.
std::vector<DriveMapping> buildDriveTable(const std::string& mountinfo, const std::string& override);

// The volume label of a mounted device ("" when it has none or it cannot
// be found): the name under /dev/disk/by-label that leads to the device.
std::string readVolumeLabel(const std::string& source);

}  // namespace kx
