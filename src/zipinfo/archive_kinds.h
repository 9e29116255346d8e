// The kinds of archive a panel can open, known by the file name's ending,
// and the listing of the kinds that the library reads (tar in its
// compressed forms, 7z).
#pragma once

#include <string>

#include "zipinfo/zipinfo.h"

namespace kx {

// Archive kinds of a panel; 0 is a real directory.
inline constexpr int ARCHIVE_NONE = 0;
inline constexpr int ARCHIVE_ZIP = 1;
inline constexpr int ARCHIVE_LHA = 2;  // not listed; the archivers work on it
inline constexpr int ARCHIVE_ZOO = 3;  // not listed, as LHA
inline constexpr int ARCHIVE_ARJ = 4;
inline constexpr int ARCHIVE_TAR = 5;
inline constexpr int ARCHIVE_TAR_GZ = 6;
inline constexpr int ARCHIVE_TAR_XZ = 7;
inline constexpr int ARCHIVE_TAR_ZST = 8;
inline constexpr int ARCHIVE_7Z = 9;

// The kind of archive by the name's ending, compared without case; 0 for
// any other name.
int archiveKindOfName(const std::string& name);

// The kind, or 0 with the message "Archive type unknown ".
int archiveTypeOf(const std::string& name, Dialogs& dialogs);

// True for the kinds listed through the library.
bool listedByLibrary(int kind);

// Lists an archive of one of those kinds. 0, or ZIP_NOT_FOUND when it
// cannot be opened (message shown), ZIP_HEADER_BAD when it breaks off
// (the members before stay).
int listLibraryArchive(const std::string& path, Dialogs& dialogs, const ArchiveMemberSink& sink);

}  // namespace kx
