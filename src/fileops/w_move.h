// Moving and renaming: moveFile moves a file or a directory into another
// directory (a rename on one file system, copy then delete across file
// systems), moveEntry and renameEntry are the commands on the entry under
// the cursor.
#pragma once

#include <cstdint>
#include <string>

#include "fileops/w_copy.h"
#include "panels/w_sellst.h"
#include "tui/dialogs.h"

namespace kx {

// moveFile: the rename, or the deletion of the source after its copy,
// failed (the system error is in moveError).
inline constexpr int MOVE_FAILED = -1;

struct MoveOutcome {
  int result = COPY_OK;  // COPY_OK, MOVE_FAILED or a COPY_ code of the copy
  int error = 0;         // errno of a failed rename or deletion
};

// Moves source (a path relative to the current directory, usually the bare
// name) into targetDir; attributes decide only whether it is a directory.
// Never replaces an existing target without the move-worded overwrite
// question (default Nein); a directory is never moved into itself. Across
// file systems a file is deleted only after its copy is complete and of
// its size; a directory is moved file by file and its emptied directories
// are removed. Any result other than 0 ends with
// "MOVE ERROR (R=%d,E=%d) %s -> %s".
// overwriteConfirmed: the user has already agreed to replace the target
// (the per-entry question of the selection), so it is not asked again.
MoveOutcome moveFile(CopyRun& run, const std::string& source, const std::string& targetDir,
                     uint32_t attributes, bool overwriteConfirmed = false);

struct EntryCommandResult {
  bool done = false;           // the entry was moved or renamed
  FileNode* cursor = nullptr;  // where the cursor goes (null: the list is empty, read it again)
  MoveOutcome move;            // moveEntry: what moveFile gave
};

// The move command on node, into targetDir (the target path dialog has
// been answered). The panel's directory is the current directory.
EntryCommandResult moveEntry(CopyRun& run, Panel& panel, FileNode* node, const std::string& targetDir);

// The rename command on node: asks for the new name (preset with the
// old), tests it by the user level ("\nFehler in Namen %s"), renames
// without ever replacing an existing name ("Rename Fehler %s -> %s ").
// The caller sorts the list again when done.
EntryCommandResult renameEntry(Dialogs& dialogs, DialogPolicy policy, Panel& panel, FileNode* node);

// The name rules of the beginner level: false (after "\nFehler in Namen
// %s") when refused.
bool nameAccepted(Dialogs& dialogs, DialogPolicy policy, const std::string& name);

}  // namespace kx
