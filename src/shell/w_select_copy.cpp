// The copy commands of this loop: the copy of the cursor entry (c, C and the
// menu's copy with subdirectories), printing the cursor file and the
// program information.
#include <cctype>
#include <memory>

#include "archive/w_sonder.h"
#include "config/w_setup.h"
#include "fileops/w_copy.h"
#include "fileops/w_dosub.h"
#include "fileops/w_mdsub.h"
#include "platform/drives.h"
#include "platform/paths.h"
#include "shell/w_select_codes.h"
#include "shell/w_select_loop.h"
#include "tui/dialogs.h"
#include "tui/string.h"
#include "tui/w_help.h"
#include "tui/w_print.h"
#include "zipinfo/zipinfo_panel.h"

namespace kx {

namespace {

std::string lowerAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool samePath(const std::string& a, const std::string& b, bool caseBlind) {
  std::string x = withoutTrailingSlash(a), y = withoutTrailingSlash(b);
  return caseBlind ? lowerAscii(x) == lowerAscii(y) : x == y;
}

// The first level of path below dir ("/a/b/c" below "/a" is "b"); empty
// when path does not lie below dir.
std::string firstLevelBelow(const std::string& path, const std::string& dir, bool caseBlind) {
  std::string p = withoutTrailingSlash(path), d = withoutTrailingSlash(dir);
  if (d != "/") d += "/";
  if (p.size() <= d.size()) return {};
  if (caseBlind ? lowerAscii(p.substr(0, d.size())) != lowerAscii(d) : p.compare(0, d.size(), d) != 0)
    return {};
  std::string rest = p.substr(d.size());
  return rest.substr(0, rest.find('/'));
}

bool listHasName(const FileList& list, const std::string& name, bool caseBlind) {
  for (FileNode* n = list.first; n; n = n->next) {
    if (isPlaceholder(n) || !n->entry || !n->entry->name) continue;
    if (caseBlind ? lowerAscii(n->entry->name) == lowerAscii(name) : name == n->entry->name) return true;
  }
  return false;
}

// The tree copy of the recursive walker.
TreeCopier treeCopy() {
  return treeCopier();
}

}  // namespace

void CommandLoop::copyCursorEntry(KeyCode key) {
  if (!cursor_ || isPlaceholder(cursor_)) return;
  if (inArchive() && (cursorIsDirectory() || isDotDot(cursor_))) return;
  Panel* other = otherPanel();
  bool twoLists = panel_->layoutKind == PANEL_ONE_OF_TWO && other;
  bool created = false;
  if (!askTargetPath(loopState().lastTargetPath, &created)) return;
  std::string target = loopState().lastTargetPath;

  DialogPolicy p = policy();
  DriveRecord targetDrive;
  if (driveInfoForPath(target, targetDrive) == 0)
    p.caseBlindNames = targetDrive.fsClass == FS_FAT || targetDrive.fsClass == FS_HPFS;
  CopyEntryRequest request;
  request.panelDir = panel_->path;
  request.name = cursorName();
  // An archive member is extracted once its new name is known and copied
  // from the extracted file, which goes with the private directory
  // afterwards.
  std::unique_ptr<ExtractionDirectory> extracted;
  if (inArchive()) {
    request.fetchFile = [this, &extracted](std::string& dir, std::string& name) {
      ArchiverDef def;
      std::string archive = archiveFileOf(*panel_);
      if (loadArchiverDef(archiverDefinitionFile(gSetupPath), archive, def, activeDialogs()) != 0)
        return false;
      extracted = ExtractionDirectory::create(activeDialogs());
      std::string file;
      if (!extracted ||
          extractMember(def, archive, memberPathOf(*panel_, name), *extracted, file, activeDialogs()) != 0)
        return false;
      size_t slash = file.rfind('/');
      dir = file.substr(0, slash);
      name = file.substr(slash + 1);
      return true;
    };
  }
  request.isDirectory = cursorIsDirectory();
  request.withSubdirectories = key == cmd::COPY_TREE;
  request.target = target;
  CopyEntryResult r;
  {
    CopyRun run(activeDialogs(), p);
    r = copyEntry(run, request, treeCopy());
  }
  driveInfoForPath(panel_->path, panel_->drive);
  if (!r.copied) return;

  // The panel shows the copy when it went into its own directory, or into
  // a directory below it that the target dialog made and the list lacks.
  bool caseBlind = p.caseBlindNames;
  std::string level = firstLevelBelow(target, panel_->path, caseBlind);
  if (samePath(target, panel_->path, caseBlind) ||
      (created && !level.empty() && !listHasName(*head_, level, caseBlind)))
    refresh_ = Refresh::Read;
  if (twoLists &&
      (samePath(other->path, panel_->path, caseBlind) || samePath(target, other->path, caseBlind) ||
       !firstLevelBelow(target, other->path, caseBlind).empty()))
    otherState_ = OtherPanel::Read;
}

void CommandLoop::printCursorEntry(KeyCode) {
  if (!cursor_ || isPlaceholder(cursor_) || cursorIsDirectory() || inArchive()) return;
  std::string name = cursorName();
  if (activeDialogs().ask(" Wollen Sie '" + name + "' drucken ? ", true) != Answer::Yes) return;
  std::string path = withoutTrailingSlash(panel_->path);
  (void)printFile((path == "/" ? "/" : path + "/") + name);
}

void CommandLoop::programInformation(KeyCode) {
  showAbout();
}

}  // namespace kx
