// An archive panel's list: the archive named by the panel's mask is listed
// by the reader of its kind into the panel, ".." first, the members by the
// panel's inner directory and member mask.
#pragma once

#include <string>

namespace kx {

class Dialogs;
struct FileList;
struct Panel;

// The archive file of an archive panel: its mask up to the first "/",
// relative to the panel's directory.
std::string archiveFileOf(const Panel& panel);
// The stored path of a member shown in the panel (inner directory + name).
std::string memberPathOf(const Panel& panel, const std::string& shownName);
// The mask of an archive panel made from its parts.
std::string archiveMask(const std::string& archive, const std::string& innerDir,
                        const std::string& memberMask);
// The member mask of an archive panel's mask (after its last separator).
std::string memberMaskOf(const std::string& panelMask);

// Lists the archive into the panel's list in the sort order; the reader's
// result code.
int listArchive(FileList& head, Panel& panel, Dialogs& dialogs, int sortOrder);

}  // namespace kx
