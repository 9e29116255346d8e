// Fast whole-directory reading: getdents64 in large batches, then statx of
// every entry, spread over several threads for large directories.
#pragma once

#include "platform/fs.h"

namespace kx {

int posixScanDirectory(int dirFd, DirScan& out, const ScanOptions& options);

// The attribute bits of a file on a FAT-like file system (FAT ioctl);
// 0 or -errno.
int readFatAttributes(int dirFd, const char* name, uint32_t& attributes);

// Whether the directory's file system can hold user extended attributes
// (asked once of the directory; false when it has none at all).
bool userXattrsPossible(int dirFd);

}  // namespace kx
