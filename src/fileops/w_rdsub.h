// Deleting: whole directory trees (depth first, with running counters,
// an Esc check before every file and a final count), all subdirectories of
// a directory (for the tree window), and the delete command of a panel.
#pragma once

#include <functional>
#include <string>

#include "tui/dialogs.h"

namespace kx {

struct DeleteCounters {
  int files = 0;
  int directories = 0;
  bool abort = false;
};

// Removes the directory path and everything below it. 1 when all of it was
// removed, else 0. showCount: the final "%d Dateien und %d Verzeichnisse
// gelöscht !". Never follows a symbolic link (links are removed as links)
// and never enters another mounted file system. The counters window and the
// messages go through dialogs; Esc before a file asks whether to stop.
int deleteTree(const std::string& path, bool showCount, Dialogs& dialogs, DialogPolicy policy,
               DeleteCounters* counters = nullptr);
// Removes every subdirectory of path with its tree; the files of path and
// path itself stay. The result of the last subdirectory removed (1 or 0).
int deleteSubtrees(const std::string& path, Dialogs& dialogs, DialogPolicy policy,
                   DeleteCounters* counters = nullptr);

// The entry the delete command acts on.
struct DeleteTarget {
  std::string directory;  // the panel's directory
  std::string name;       // the entry's name
  bool isDirectory = false;
  bool inArchive = false;  // an archive panel
  bool selection = false;  // ALT_D: the selected entries
  // Deletes a member of an archive panel through the archiver; true on
  // success. Empty: archive members cannot be deleted.
  std::function<bool(const std::string& directory, const std::string& name)> deleteArchiveMember;
};

inline constexpr int DELETE_NOTHING = 0;        // not deleted (declined, failed, or nothing to do)
inline constexpr int DELETE_DONE = 1;           // the entry is gone: take it off the list
inline constexpr int DELETE_RUN_SELECTION = 2;  // ALT_D confirmed: run the delete over the selection

struct DeleteEntryResult {
  int outcome = DELETE_NOTHING;
  // Directories may have gone (even partly): a tree shown beside the list
  // must be read again.
  bool treeChanged = false;
};
// The delete command on the cursor entry (d, D, DEL) or, with
// target.selection, the question of ALT_D.
DeleteEntryResult deleteEntry(const DeleteTarget& target, Dialogs& dialogs, DialogPolicy policy);

}  // namespace kx
