// Moving a file or directory, and the panel list around it.
#include "fileops/w_move.h"

#include <cerrno>

#include "config/w_setup.h"
#include "fileops/w_dosub.h"
#include "panels/w_sellst_unlink.h"
#include "platform/drives.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/unicode.h"

namespace kx {

namespace {

bool samePath(const std::string& a, const std::string& b, bool caseBlind) {
  return caseBlind ? asciiLower(a) == asciiLower(b) : a == b;
}

// The rename on one file system; an existing target is replaced only
// after the move-worded question was answered with Ja.
MoveOutcome renameInPlace(CopyRun& run, const std::string& from, const std::string& to, bool confirmed,
                          bool& crossDevice) {
  FileSystem& fs = fileSystem();
  MoveOutcome out;
  // The plain rename comes first because it reports an existing target as -EEXIST instead of
  // replacing it; replaceAt runs only once the replacement is confirmed.
  int rc = fs.renameAt(AT_CWD, from, AT_CWD, to);
  if (rc == -EXDEV) {
    // Only the flag counts here: moveFile drops this outcome and takes the one of copyThenDelete.
    crossDevice = true;
    return out;
  }
  if (rc == -EEXIST) {
    if (!confirmed && !confirmOverwrite(run.dialogs(), from, to, CONFIRM_IF_EXISTS, true)) {
      out.result = COPY_SOURCE_UNUSABLE;
      return out;
    }
    rc = fs.replaceAt(AT_CWD, from, AT_CWD, to);
    if (rc == -EXDEV) {
      crossDevice = true;
      return out;
    }
  }
  if (rc != 0) {
    out.result = MOVE_FAILED;
    out.error = -rc;
  }
  return out;
}

// A copied file goes only when the copy has the source's size and type and
// the source is still the file that was copied.
MoveOutcome deleteAfterCopy(const std::string& from, const std::string& to, const FileStat& before) {
  FileSystem& fs = fileSystem();
  MoveOutcome out;
  FileStat now, copy;
  if (fs.statAt(AT_CWD, to, copy, false) != 0 || copy.size != before.size ||
      (copy.mode & MODE_TYPE_MASK) != (before.mode & MODE_TYPE_MASK)) {
    out.result = MOVE_FAILED;
    out.error = EIO;
    return out;
  }
  // Device and inode identify the file. If another one has taken the name since before was filled,
  // they differ and the source is not deleted.
  if (fs.statAt(AT_CWD, from, now, false) != 0 || now.device != before.device || now.inode != before.inode) {
    out.result = MOVE_FAILED;
    out.error = ESTALE;
    return out;
  }
  int rc = fs.unlinkAt(AT_CWD, from, false);
  if (rc != 0) {
    out.result = MOVE_FAILED;
    out.error = -rc;
  }
  return out;
}

// The way across file systems, where a rename cannot work. A single file is copied, checked and
// then deleted; a directory is moved by a tree walk that empties it, after which the top directory
// is removed.
MoveOutcome copyThenDelete(CopyRun& run, const std::string& from, const std::string& to,
                           const std::string& targetDir, bool directory, bool confirmed) {
  FileSystem& fs = fileSystem();
  MoveOutcome out;
  FileStat before;
  // Taken before the copy starts, because deleteAfterCopy measures both the copy and the source
  // against this state.
  if (fs.statAt(AT_CWD, from, before, false) != 0) {
    out.result = COPY_SOURCE_UNUSABLE;
    return out;
  }
  if (!directory) {
    // With the overwrite already confirmed, no question flags are passed; otherwise copyFiles
    // asks, in the wording of a move.
    unsigned ask = confirmed ? 0 : COPY_ASK_OVERWRITE | COPY_MOVE_WORDING;
    out.result = copyFiles(run, from, to, ask | COPY_KEEP_LINKS);
    if (out.result != COPY_OK) return out;
    return deleteAfterCopy(from, to, before);
  }
  // A directory that is there already is merged into only after the
  // question; its files of the same names are then replaced.
  FileStat existing;
  // The lookup only decides whether there is anything to ask about: a confirmed move skips it, and
  // a missing target needs no question.
  if (!confirmed && fs.statAt(AT_CWD, to, existing, false) == 0 &&
      !confirmOverwrite(run.dialogs(), from, to, CONFIRM_IF_EXISTS, true)) {
    out.result = COPY_SOURCE_UNUSABLE;
    return out;
  }
  TreeWalk walk(run.dialogs(), run.policy());
  walk.copyRun = &run;
  walk.targetRoot = targetDir;
  walk.topMirror = to;
  run.setEaCopy(true);
  out.result = walk.walk(from, WALK_MOVE);
  // Comes before the result is tested, so the window is closed after a failed walk too.
  run.closeWindow();
  // After an incomplete walk the top source directory stays, with whatever was not moved.
  if (out.result != COPY_OK) return out;
  // The walk removed the emptied directories below; the top one goes last.
  int rc = fs.unlinkAt(AT_CWD, from, true);
  if (rc != 0) {
    out.result = MOVE_FAILED;
    out.error = -rc;
  }
  return out;
}

void moveError(Dialogs& dialogs, const MoveOutcome& out, const std::string& from, const std::string& to) {
  dialogs.message("MOVE ERROR (R=" + std::to_string(out.result) + ",E=" + std::to_string(out.error) + ") " +
                  from + " -> " + to);
}

}  // namespace

// Both guards run before anything is changed: the target must not be the source itself, nor lie
// inside it. Then the rename is tried, and copyThenDelete only when that reports another file
// system. Whether the source is a directory is taken from attributes, not looked up.
MoveOutcome moveFile(CopyRun& run, const std::string& source, const std::string& targetDir,
                     uint32_t attributes, bool overwriteConfirmed) {
  const DialogPolicy& policy = run.policy();
  bool directory = (attributes & ATTR_DIRECTORY) != 0;
  std::string from = fullPath(source);
  // The target keeps the last name of the source: "/a/x" moved to "/b" becomes "/b/x".
  std::string to = fullPath(joinPath(targetDir, lastComponent(source)));
  std::string shownFrom = policy.lowerCaseNames ? asciiLower(from) : from;
  std::string shownTo = policy.lowerCaseNames ? asciiLower(to) : to;
  MoveOutcome out;
  FileStat a, b;
  // Finds one object under two different names, such as two hard links, which comparing the paths
  // cannot show. The inodes are compared only when both lookups succeeded, so a target that does
  // not exist yet passes.
  bool sameObject = fileSystem().statAt(AT_CWD, from, a, false) == 0 &&
                    fileSystem().statAt(AT_CWD, to, b, false) == 0 && a.device == b.device &&
                    a.inode == b.inode;
  if (samePath(from, to, policy.caseBlindNames) || sameObject) {
    run.dialogs().message("Datei kann nicht auf sich selbst kopiert werden !\n" + shownFrom);
    out.result = COPY_SAME_FILE;
    return out;
  }
  // The directory that will hold the target is tested. Moving "/a" into "/a/b" gives the target
  // "/a/b/a", whose parent "/a/b" lies below the source.
  if (directory && targetInsideSource(from, parentPath(to), policy.caseBlindNames)) {
    run.dialogs().message(" Zyklische Kopie nicht möglich ! ");
    out.result = COPY_SAME_FILE;
    return out;
  }
  bool crossDevice = false;
  out = renameInPlace(run, from, to, overwriteConfirmed, crossDevice);
  if (crossDevice) out = copyThenDelete(run, from, to, targetDir, directory, overwriteConfirmed);
  // The guards above have shown their own messages and returned, so this reports only what the
  // rename or the copy left behind.
  if (out.result != COPY_OK) moveError(run.dialogs(), out, shownFrom, shownTo);
  return out;
}

// The list changes only after the move succeeded. In every other case done keeps its default and
// the cursor stays on node.
EntryCommandResult moveEntry(CopyRun& run, Panel& panel, FileNode* node, const std::string& targetDir) {
  EntryCommandResult r;
  r.cursor = node;
  if (!node || isPlaceholder(node) || isDotDot(node)) return r;
  r.move = moveFile(run, node->entry->name, targetDir, node->entry->attributes);
  if (r.move.result != COPY_OK) return r;
  r.done = true;
  // The entry has left the list, so the cursor is taken from what removeListEntry returns.
  r.cursor = removeListEntry(panel.list, panel, node);
  return r;
}

bool nameAccepted(Dialogs& dialogs, DialogPolicy policy, const std::string& name) {
  if (policy.userLevel != LEVEL_BEGINNER || !nameHasForbiddenCharacter(name)) return true;
  dialogs.message("\nFehler in Namen " + name);
  return false;
}

EntryCommandResult renameEntry(Dialogs& dialogs, DialogPolicy policy, Panel& panel, FileNode* node) {
  EntryCommandResult r;
  r.cursor = node;
  // Unlike moveEntry, this also turns away panels that show an archive.
  if (!node || isPlaceholder(node) || isDotDot(node) || panel.archiveKind != 0) return r;
  std::string oldName = node->entry->name;
  std::string name = oldName;
  bool entered = dialogs.inputLine(" Rename Datei : " + oldName + "  Neuer Name  :", name, 255);
  // The name rules are applied to what stands in the field, also after Esc.
  if (!nameAccepted(dialogs, policy, name) || !entered || name.empty() || name == oldName) return r;
  std::string from = joinPath(panel.path, oldName);
  // A name starting with "/" is taken as a full path; any other, even "sub/x", counts from the
  // panel's directory.
  std::string to = name[0] == '/' ? name : joinPath(panel.path, name);
  // There is no replacing and no copying here: the -EEXIST and -EXDEV that renameInPlace handles
  // simply end in the message.
  if (fileSystem().renameAt(AT_CWD, from, AT_CWD, to) != 0) {
    dialogs.message("Rename Fehler " + oldName + " -> " + name + " ");
    return r;
  }
  r.done = true;
  if (name.find('/') != std::string::npos) {
    // The entry went into another directory: it is no longer in this list.
    r.cursor = removeListEntry(panel.list, panel, node);
    return r;
  }
  setEntryName(node->entry, policy.lowerCaseNames ? asciiLower(name) : name);
  // The cursor moves on to the next entry and stays put on the last one.
  r.cursor = node->next ? node->next : node;
  return r;
}

}  // namespace kx
