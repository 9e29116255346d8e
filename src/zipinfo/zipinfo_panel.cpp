/*
 * Fills a panel with the members of an archive. listArchive empties the panel's list, gathers ".."
 * and one entry for each member the reader reports into a local vector, and hands that vector to
 * addArchiveMembers in one go. The small functions take apart and build the mask that ties such a
 * panel to its archive: archive name, "/", inner directory, member mask.
 */
#include "zipinfo/zipinfo_panel.h"

#include <memory>
#include <vector>

#include "arj/arj.h"
#include "panels/w_sellst.h"
#include "platform/paths.h"
#include "tui/dialogs.h"
#include "zipinfo/archive_kinds.h"
#include "zipinfo/zipinfo.h"

namespace kx {

std::string archiveFileOf(const Panel& panel) {
  std::string name = panel.mask.substr(0, panel.mask.find('/'));
  if (!name.empty() && name[0] == '/') return name;
  return joinPath(panel.path, name);
}

std::string memberPathOf(const Panel& panel, const std::string& shownName) {
  return panel.archiveDir + shownName;
}

std::string memberMaskOf(const std::string& panelMask) {
  size_t last = panelMask.find_last_of("/\\");
  if (last == std::string::npos) return "*.*";
  std::string mask = panelMask.substr(last + 1);
  return mask.empty() ? "*.*" : mask;
}

std::string archiveMask(const std::string& archive, const std::string& innerDir,
                        const std::string& memberMask) {
  return archive + "/" + innerDir + memberMask;
}

int listArchive(FileList& head, Panel& panel, Dialogs& dialogs, int sortOrder) {
  std::unique_ptr<ProgressWindow> notice = dialogs.openNotice(" Lese Verzeichnis  ");
  clearList(head, panel);
  // Names in an archive are kept as stored.
  panel.caseFlag = 1;
  std::vector<ArchiveListingEntry> members;
  FileEntry up{};
  up.attributes = ATTR_DIRECTORY;
  members.push_back({up, ".."});
  auto take = [&members](const ArchiveMember& m) {
    FileEntry e{};
    e.attributes = m.attributes & 0x10 ? ATTR_DIRECTORY : 0;
    e.time = m.time;
    e.date = m.date;
    e.size = static_cast<int64_t>(m.size);
    members.push_back({e, m.name});
  };
  const std::string file = archiveFileOf(panel);
  int result = 0;
  switch (panel.archiveKind) {
    case ARCHIVE_ZIP:
      result = listZipFile(file, dialogs, take);
      break;
    case ARCHIVE_ARJ:
      listArjFile(file, take);
      break;
    // A kind without a reader leaves ".." as the one gathered entry and the result at 0.
    default:
      if (listedByLibrary(panel.archiveKind)) result = listLibraryArchive(file, dialogs, take);
      break;
  }
  addArchiveMembers(head, panel, members, sortOrder);
  return result;
}

}  // namespace kx
