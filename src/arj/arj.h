// Listing an ARJ archive: the main header is found by its id and header
// CRC (also behind a self-extractor stub), then the file headers are
// walked and every member is handed on under its name without the stored
// path. Nothing is decompressed, and the reader shows no messages: a
// damaged or cut-off archive ends the listing with what was read.
#pragma once

#include <cstdint>
#include <string>

#include "archive/archive_input.h"

namespace kx {

// The longest basic header the reader accepts, and the shortest that
// holds the fixed fields.
inline constexpr size_t ARJ_MAX_HEADER = 2600;
inline constexpr size_t ARJ_MIN_HEADER = 30;
// The main header is searched for in the first bytes of the file only.
inline constexpr uint64_t ARJ_SEARCH_LIMIT = 500000;

// The CRC-32 of ZIP and ARJ (reflected polynomial 0xEDB88320).
uint32_t crc32Of(const void* data, size_t length, uint32_t crc = 0);

// Lists the archive held by input; the number of members handed on.
int listArjMembers(ArchiveInput& input, const ArchiveMemberSink& sink);

// The file an archive name refers to: a trailing "." is dropped, a name
// without an extension gets ".arj".
std::string arjFileName(const std::string& name);

// Opens and lists the archive; -errno when it cannot be opened.
int listArjFile(const std::string& name, const ArchiveMemberSink& sink);

}  // namespace kx
