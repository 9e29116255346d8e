// Splitting a file into numbered parts that fit on diskettes. Part 0
// begins with a header that records the file's name and size; joinParts
// (w_build2) reads it to put the file together again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tui/dialogs.h"

namespace kx {

// The header at the start of part 0 (little-endian, no padding): format
// number (2 bytes), identification text (30), the file's name without path
// (255, zero-padded), its size. Format 2 records the size in 4 bytes
// (291 bytes in all); a file of 4 GiB or more gets format 3 with 8 bytes
// (295), so that older part sets still join.
inline constexpr int SPLIT_FORMAT_SMALL = 2;
inline constexpr int SPLIT_FORMAT_LARGE = 3;
inline constexpr size_t SPLIT_HEADER_SMALL = 291;
inline constexpr size_t SPLIT_HEADER_LARGE = 295;
inline constexpr size_t SPLIT_NAME_OFFSET = 32;
inline constexpr size_t SPLIT_NAME_LENGTH = 255;
inline constexpr size_t SPLIT_SIZE_OFFSET = 287;
inline constexpr size_t SPLIT_BLOCK = 16384;

struct SplitHeader {
  int format = SPLIT_FORMAT_SMALL;
  std::string name;  // as recorded: up to the first zero byte
  uint64_t size = 0;
};

// The header bytes for a file of that name and size (format by size).
std::vector<uint8_t> encodeSplitHeader(const std::string& name, uint64_t size);
// The size of the header that begins with these two format bytes.
size_t splitHeaderSize(const uint8_t* formatBytes);
// Reads a header of splitHeaderSize bytes.
SplitHeader decodeSplitHeader(const uint8_t* bytes, size_t length);

// The name of part number of a split file: prefix, the file's name up to
// its last ".", "." and three lower-case hexadecimal digits; with
// upperCase (FAT drives) the name part is turned to upper case.
std::string splitPartName(const std::string& prefix, const std::string& fileName, unsigned number,
                          bool upperCase);

struct SplitSettings {
  uint64_t partSize = 360000;
  std::string targetPrefix = "./";  // put in front of every part name
  bool fitToDisk = false;           // diskettes: use all their free space
  bool upperCase = false;           // part names in upper case (FAT)
};

// Splits source into parts. 0 on success, 1 on failure or when cancelled
// (parts already written stay).
int splitWith(const std::string& source, const SplitSettings& settings, Dialogs& dialogs);

// The split command: the form " Datei teilen parametrieren ", then
// splitWith. 0 on success, 1 otherwise.
int splitFile(const std::string& name, Dialogs& dialogs, DialogPolicy policy);

}  // namespace kx
