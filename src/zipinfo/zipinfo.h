// Listing a ZIP archive: the end-of-central-directory record is found from
// the end of the file, then the central directory is walked once and every
// member with a name is handed on. Nothing is decompressed. Lengths and
// offsets are checked against the file and the central directory; Zip64
// records give counts, sizes and offsets beyond the 16- and 32-bit fields.
#pragma once

#include <string>

#include "archive/archive_input.h"

namespace kx {

class Dialogs;

// Results of a listing; the larger of the end-record and the walk result.
inline constexpr int ZIP_LISTED = 0;
inline constexpr int ZIP_WARNING = 1;         // extra bytes, end signature missing, names cut
inline constexpr int ZIP_END_RECORD_BAD = 2;  // not found, bytes missing, no directory offset
inline constexpr int ZIP_HEADER_BAD = 3;      // bad central header signature, seek before the start
inline constexpr int ZIP_NO_MEMORY = 4;
inline constexpr int ZIP_NOT_FOUND = 9;    // archive missing (no message) or not openable
inline constexpr int ZIP_MULTI_DISK = 11;  // a part of a multi-disk set without the directory
inline constexpr int ZIP_CUT_OFF = 51;     // end of data inside a header or name

// The longest member name handed on; longer names are cut with a warning.
inline constexpr size_t ZIP_MAX_NAME = 259;

// Lists the archive held by input; members go to sink in directory order.
int listZipMembers(ArchiveInput& input, Dialogs& dialogs, const ArchiveMemberSink& sink);

// Opens the archive file (name, or name + ".zip" when name is missing or a
// directory) and lists it.
int listZipFile(const std::string& name, Dialogs& dialogs, const ArchiveMemberSink& sink);

}  // namespace kx
