// The steps of the selection engine, one per operation.
#include "fileops/w_selexe_steps.h"

#include <cstdlib>
#include <memory>

#include "config/w_setup.h"
#include "fileops/w_dosub.h"
#include "fileops/w_mdsub.h"
#include "fileops/w_move.h"
#include "fileops/w_rdsub.h"
#include "panels/w_sellst_unlink.h"
#include "platform/drives.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/unicode.h"
#include "tui/string_params.h"

namespace kx {

namespace {

// Operations that read a file's bytes. For an archive member, apply first extracts a temporary
// file for these; the other operations get the member's own path.
bool needsContent(int operation) {
  switch (operation) {
    case SEL_COPY:
    case SEL_VIEW_PROGRAM:
    case SEL_EDIT_PROGRAM:
    case SEL_COMMAND:
    case SEL_TEXT_SEARCH:
    case SEL_DIFFERENCES:
    case SEL_EDIT:
    case SEL_PRINT:
    case SEL_WORD_PROCESSOR:
      return true;
    default:
      return false;
  }
}

// A directory reaches the step of these operations only; for the rest, apply shows its path and
// goes on. A step added here must therefore cope with directories and with "..".
bool handlesDirectories(int operation) {
  return operation == SEL_COPY || operation == SEL_DELETE || operation == SEL_MOVE ||
         operation == SEL_COMPARE;
}

// A path without its leading "./" and "/" (the part that is kept below the
// target when the directory structure is kept).
std::string relativePart(std::string path) {
  while (path.compare(0, 2, "./") == 0) path.erase(0, 2);
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  // "././usr/x" and "/usr/x" both come out as "usr/x"; "../x" stays as it is, and a path of
  // slashes alone ends up empty.
  return path;
}

// Deleting one file: at the beginner level a read-only file is refused;
// above it the read-only attribute is dropped and the removal tried again.
bool deleteOneFile(const std::string& path, int userLevel) {
  FileSystem& fs = fileSystem();
  FileStat st;
  if (fs.statAt(AT_CWD, path, st, false) != 0) return false;
  // Above the beginner level a missing write bit does not prevent the first attempt, since on
  // POSIX systems removal depends on the permissions of the directory, not on those of the file.
  bool readOnly = st.isRegular() && (st.mode & MODE_OWNER_WRITE) == 0;
  if (readOnly && userLevel == LEVEL_BEGINNER) return false;
  if (fs.unlinkAt(AT_CWD, path, false) == 0) return true;
  if (userLevel == LEVEL_BEGINNER || !st.isRegular()) return false;
  (void)fs.chmodAt(AT_CWD, path, (st.mode & MODE_PERMISSIONS) | MODE_OWNER_READ | MODE_OWNER_WRITE);
  return fs.unlinkAt(AT_CWD, path, false) == 0;
}

// A file counts as hidden by a leading dot in its name or by bit 0x02 of the hexadecimal text in
// the extended attribute: "0x22" is hidden, "0x20" is not. A missing or empty attribute means not
// hidden.
bool isHiddenFile(const std::string& path, const FileStat& st, const std::string& name) {
  (void)st;
  if (!name.empty() && name[0] == '.') return true;
  std::vector<uint8_t> value;
  if (fileSystem().getXattr(path, "user.DOSATTRIB", value) <= 0) return false;
  std::string text(value.begin(), value.end());
  return (std::strtoul(text.c_str(), nullptr, 16) & 0x02) != 0;
}

}  // namespace

// The mark describes the entry, not its counterpart. The first difference in the order date, time,
// size decides: against a counterpart that is a day older but larger, the entry gets MARK_NEWER
// and the size is not looked at.
uint32_t compareMark(const FileEntry& entry, const std::string& targetDir, int userLevel) {
  std::string name = entry.name;
  std::string path = joinPath(targetDir, name);
  FileStat st;
  if (fileSystem().statAt(AT_CWD, path, st, true) != 0) return MARK_NO_COUNTERPART;
  // A beginner is told that a hidden counterpart does not exist.
  if (userLevel == LEVEL_BEGINNER && isHiddenFile(path, st, name)) return MARK_NO_COUNTERPART;
  uint32_t date = 0, time = 0;
  // The file time is packed into the same date and time numbers that the entry holds; only then
  // can the two be compared as plain integers.
  packLocalTime(st.mtimeSec, date, time);
  int64_t size = st.isDirectory() ? 0 : static_cast<int64_t>(st.size);
  if (date == entry.date && time == entry.time && size == entry.size) return 0;
  if (date != entry.date) return date < entry.date ? MARK_NEWER : MARK_OLDER;
  if (time != entry.time) return time < entry.time ? MARK_NEWER : MARK_OLDER;
  return size < entry.size ? MARK_LARGER : MARK_SMALLER;
}

// A global list mixes directories, so its entries need their full path. In an ordinary panel the
// bare name is enough, which works only while the panel's directory is the current one.
std::string SelectionStep::entryPath(const FileNode* node) const {
  if ((run_.panel.displayFlags & DISPLAY_GLOBAL_LIST) && nodeDir(node)) return entryFullPath(node);
  if (run_.panel.archiveKind != 0) return joinPath(run_.panel.archiveDir, node->entry->name);
  return node->entry->name;
}

// Without a progress window the steps run just the same, only silently.
void SelectionStep::show(const std::string& line) {
  if (progress) progress->setLine(1, counter + line);
}

// No and Esc both end the whole walk, not just this entry; Esc also sets askAbort, so that the
// caller can tell the two apart. Without confirmEach the answer is yes and no question appears.
bool SelectionStep::confirmed(StepOutcome& out) {
  if (!confirmEach) return true;
  Answer a = run_.copyRun.dialogs().ask(" Bearbeitung fortsetzen ? ", true);
  if (a == Answer::Yes) return true;
  stop = true;
  out.askAbort = a == Answer::Cancel;
  return false;
}

// The successor is read while the node is still linked. After this call the step must not touch
// the node again; the walk goes on from out.next.
void SelectionStep::takeOff(FileNode* node, StepOutcome& out) {
  out.next = node->next;
  removeListEntry(run_.panel.list, run_.panel, node);
  run_.entriesRemoved = true;
}

// Runs the chosen operation for one entry and tells the walk where to go on. That is the following
// entry unless a step asks for a retry, in which case out.next is this node again.
StepOutcome SelectionStep::apply(FileNode* node) {
  StepOutcome out;
  out.next = node->next;
  const SelectionServices& s = run_.services;
  Dialogs& d = run_.copyRun.dialogs();
  std::string path = entryPath(node);
  bool directory = isDirectory(node->entry);

  // Remembers that path now names a temporary copy, which has to be removed once the step is done.
  bool extracted = false;
  if (run_.panel.archiveKind != 0 && needsContent(operation_) && !directory) {
    std::string copy;
    if (s.extract && s.extract(path, copy)) {
      path = copy;
      extracted = true;
    } else {
      d.message(" Fehler beim Extrahieren der Datei " + path + " ");
    }
  }
  if (directory && !handlesDirectories(operation_)) {
    show(text + path);
    return out;
  }

  std::string display = text;
  // Avoids a doubled slash in the progress line: a text ending in "/" and the path "/a/b" are
  // joined with one slash.
  if (!display.empty() && display.back() == '/' && !path.empty() && path[0] == '/') display.pop_back();
  display += path;

  switch (operation_) {
    case SEL_COPY:
    case SEL_MOVE:
      copyOrMove(node, path, out);
      break;
    case SEL_DELETE:
      remove(node, path, out);
      break;
    case SEL_VIEW_PROGRAM:
      show(display);
      if (confirmed(out) && s.runCaptured) s.runCaptured(text + quoteForShell(path));
      break;
    case SEL_EDIT_PROGRAM:
    case SEL_WORD_PROCESSOR:
      show(display);
      if (confirmed(out) && s.runOnConsole)
        s.runOnConsole(text + quoteForShell(path), operation_ == SEL_EDIT_PROGRAM);
      break;
    case SEL_COMMAND: {
      std::string expanded;
      // The expanded text is only for the progress line; the runner gets the command as typed and
      // fills in the placeholders itself. If the expansion fails, neither the question nor the
      // command follows.
      if (!s.substitute || !s.substitute(command, path, expanded)) break;
      show(expanded);
      if (confirmed(out) && s.runCommandLine) s.runCommandLine(command, path);
      break;
    }
    case SEL_TEXT_SEARCH:
      search(node, path, out);
      break;
    case SEL_COMPARE:
      compare(node, path, out);
      break;
    case SEL_DIFFERENCES: {
      // The second file is looked for at the same relative place below the target: "/a/b" is
      // compared with "a/b" under targetWithSlash.
      std::string line =
          text + quoteForShell(path) + " " + quoteForShell(joinPath(targetWithSlash, relativePart(path)));
      // Results are appended, so the output of all entries of a run collects in one file. "CON" in
      // either case leaves the output on the console.
      if (asciiUpper(resultFile) != "CON") line += " >>" + quoteForShell(resultFile);
      show(display);
      if (confirmed(out) && s.runOnConsole) s.runOnConsole(line, true);
      break;
    }
    case SEL_ATTRIBUTES:
      show(display);
      if (s.attributeDialog) s.attributeDialog(path, node->entry->attributes);
      // Here, as with SEL_EDIT, the question follows the dialog, so its answer only decides
      // whether the walk goes on; the return value is not needed.
      confirmed(out);
      break;
    case SEL_EDIT:
      show(display);
      if (s.edit) s.edit(path);
      confirmed(out);
      break;
    case SEL_PRINT:
      show(display);
      if (confirmed(out) && s.print) s.print(path);
      break;
    case SEL_PACK:
      if (s.pack) s.pack(path, archive);
      break;
    default:
      break;
  }
  // An extracted copy that cannot be removed goes with its private directory.
  if (extracted) (void)fileSystem().unlinkAt(AT_CWD, path, false);
  // These operations can change the file behind the entry. None of them takes the node off the
  // list, so it is still there to be refreshed.
  bool reread = operation_ == SEL_EDIT_PROGRAM || operation_ == SEL_COMMAND || operation_ == SEL_ATTRIBUTES ||
                operation_ == SEL_EDIT;
  if (reread && s.refreshEntry && !out.retry) s.refreshEntry(node);
  return out;
}

void SelectionStep::copyOrMove(FileNode* node, const std::string& path, StepOutcome& out) {
  CopyRun& copy = run_.copyRun;
  Dialogs& d = copy.dialogs();
  const std::string& target = run_.targetPath;
  show(text + path + " " + target);
  // With keepStructure a drive prefix is dropped first: "C:/a/b" becomes "/a/b" and then "a/b"
  // below the target. Otherwise only the entry's name is used.
  std::string targetFile =
      joinPath(target, keepStructure ? relativePart(path.size() > 1 && path[1] == ':' ? path.substr(2) : path)
                                     : std::string(node->entry->name));
  bool overwriteConfirmed = false;
  if (confirmEach) {
    // A refusal passes over this entry alone: stop stays false and copyResult keeps its -1.
    if (!confirmOverwrite(d, path, targetFile, CONFIRM_ALWAYS, false)) return;
    overwriteConfirmed = true;
  }
  bool directory = isDirectory(node->entry);
  if (operation_ == SEL_MOVE) {
    MoveOutcome m = moveFile(copy, path, target, node->entry->attributes, overwriteConfirmed);
    if (m.result == COPY_OK) {
      takeOff(node, out);
      out.copyResult = 0;
      return;
    }
    handleCopyResult(m.result, out, node);
    return;
  }
  int rc;
  if (directory) {
    if (isDotDot(node)) return;
    // Copying a directory into itself would keep finding the files it has just written, so this is
    // checked before copyTree starts. The result code then ends the walk.
    if (targetInsideSource(fullPath(path), target, copy.policy().caseBlindNames)) {
      d.message(" Zyklische Kopie nicht möglich ! ");
      d.message(path + " -> " + target);
      handleCopyResult(COPY_SAME_FILE, out, node);
      return;
    }
    rc = copyTree(copy, joinPath(path, mask), target, 0);
  } else if (keepStructure || run_.panel.archiveKind != 0) {
    // The full target name is given because an extracted copy need not bear the entry's name, and
    // a kept structure needs its subdirectories.
    rc = copyFiles(copy, path, targetFile, COPY_KEEP_WINDOW);
  } else {
    rc = copyFiles(copy, path, target, COPY_INTO_DIRECTORY | COPY_KEEP_WINDOW);
  }
  handleCopyResult(rc, out, node);
}

// The result table shared by copy and move.
void SelectionStep::handleCopyResult(int rc, StepOutcome& out, FileNode* node) {
  // An unusable source or target and a read error concern one entry, so the walk goes on. A write
  // error or a full disk would hit the next entries too and ends it, unless a new diskette is put
  // in.
  out.copyResult = rc;
  switch (rc) {
    case COPY_OK:
    case COPY_SOURCE_UNUSABLE:
    case COPY_TARGET_UNUSABLE:
    case COPY_READ_ERROR:
      return;
    case COPY_WRITE_ERROR:
    case COPY_NO_SPACE: {
      char drive = driveOfPath(run_.targetPath);
      if (drive == 'A' || drive == 'B') {
        std::string q = "Wollen Sie eine neue Disk in Laufwerk ";
        q += drive;
        q += ": einlegen ? ";
        if (run_.copyRun.dialogs().ask(q, true) == Answer::Yes) {
          // The same node is handed back, so the entry is copied again from its start onto the new
          // disk.
          out.retry = true;
          out.next = node;
          return;
        }
      }
      stop = true;
      return;
    }
    default:
      stop = true;
      return;
  }
}

void SelectionStep::remove(FileNode* node, const std::string& path, StepOutcome& out) {
  Dialogs& d = run_.copyRun.dialogs();
  show("Lösche " + path);
  if (!confirmed(out)) return;
  const int level = run_.copyRun.policy().userLevel;
  if (isDirectory(node->entry)) {
    // Directories inside archives and the ".." entry are passed over without a message.
    if (run_.panel.archiveKind != 0 || isDotDot(node)) return;
    // The entry leaves the list only on result 1; after any other result it stays visible.
    if (deleteTree(path, false, d, run_.copyRun.policy()) == 1) takeOff(node, out);
    return;
  }
  if (run_.panel.archiveKind != 0) {
    // The member leaves the list only when the archiver took it out.
    if (run_.services.deleteMember && run_.services.deleteMember(node->entry->name)) takeOff(node, out);
    return;
  }
  if (!deleteOneFile(path, level)) {
    d.message("\nFehler : Datei " + std::string(node->entry->name) + " nicht gelöscht !");
    return;
  }
  takeOff(node, out);
}

void SelectionStep::compare(FileNode* node, const std::string& path, StepOutcome& out) {
  (void)path;
  uint32_t mark = compareMark(*node->entry, run_.targetPath, run_.copyRun.policy().userLevel);
  // Equal entries lose their selection and differing ones keep it, so what remains selected
  // afterwards is the set of differences.
  if (mark == 0)
    node->marks &= ~MARK_SELECTED;
  else
    node->marks |= MARK_SELECTED | mark;
  run_.marksChanged = true;
  show(text + path);
  confirmed(out);
}

void SelectionStep::search(FileNode* node, const std::string& path, StepOutcome& out) {
  show("Suche in : " + path);
  if (!run_.services.searchText) return;
  int rc = run_.services.searchText(path, showHits);
  // Files without a hit are deselected, which leaves the hits as the new selection. Results 1 and
  // 4 change nothing here.
  if (rc == 0 || rc > 4) {
    node->marks &= ~MARK_SELECTED;
    run_.marksChanged = true;
  } else if (rc == 2) {
    stop = true;
  } else if (rc == 3) {
    // The flag belongs to the walk, so the hit dialogs stay off for the entries that follow.
    showHits = false;
  }
  confirmed(out);
}

}  // namespace kx
