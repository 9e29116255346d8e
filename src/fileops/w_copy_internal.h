// Helpers shared by the files of the copy module.
#pragma once

#include <cstdint>
#include <string>

#include "platform/paths.h"
#include "platform/unicode.h"

namespace kx {

// The bytes an unprivileged user may still write on the file system that
// holds path (or would hold it: the nearest existing ancestor counts).
// found (when given) tells whether path itself was there.
uint64_t freeBytesFor(const std::string& path, bool* found = nullptr);
// True when size bytes do not fit: size is at least the free space, plus
// the size of an existing target at path when countOld is set.
bool freeSpaceBelow(const std::string& path, uint64_t size, bool countOld);

}  // namespace kx
