// The archive commands of the loop: opening the cursor file as an archive
// panel in a nested loop, moving through its folders, packing the cursor
// file into an archive and unpacking the cursor archive, deleting members.
#include <memory>

#include "archive/w_sonder.h"
#include "config/w_setup.h"
#include "fileops/w_attr.h"
#include "fileops/w_grep.h"
#include "fileops/w_selexe.h"
#include "list/w_efile.h"
#include "platform/drives.h"
#include "shell/w_select_loop.h"
#include "tui/dialogs.h"
#include "tui/w_edit.h"
#include "zipinfo/archive_kinds.h"
#include "zipinfo/zipinfo_panel.h"

namespace kx {

namespace {

// The archive panel stands in for the loop's panel while its loop runs:
// the other panel of the two-list layout points at it and back afterwards.
class StandIn {
 public:
  StandIn(Panel& replaced, Panel& standIn)
      : replaced_(replaced), other_(replaced.otherNext ? replaced.otherNext : replaced.otherPrev) {
    standIn.otherNext = replaced.otherNext;
    standIn.otherPrev = replaced.otherPrev;
    if (!other_) return;
    if (other_->otherNext == &replaced) other_->otherNext = &standIn;
    if (other_->otherPrev == &replaced) other_->otherPrev = &standIn;
  }
  ~StandIn() {
    if (!other_) return;
    if (other_->otherNext && other_->otherNext != &replaced_ && other_->otherNext->archiveKind)
      other_->otherNext = &replaced_;
    if (other_->otherPrev && other_->otherPrev != &replaced_ && other_->otherPrev->archiveKind)
      other_->otherPrev = &replaced_;
  }
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;

 private:
  Panel& replaced_;
  Panel* other_;
};

std::string lastFolder(const std::string& innerDir, std::string& rest) {
  std::string dir = innerDir;
  if (!dir.empty() && dir.back() == '/') dir.pop_back();
  size_t slash = dir.rfind('/');
  rest = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
  return slash == std::string::npos ? dir : dir.substr(slash + 1);
}

bool loadDefinitions(const std::string& archive, ArchiverDef& def) {
  return loadArchiverDef(archiverDefinitionFile(gSetupPath), archive, def, activeDialogs()) == 0;
}

// The one-line input of the archive commands, in the middle of the screen.
bool askLine(const Panel& panel, const char* prompt, std::string& text) {
  KeyCode key = inputBox(text, prompt, panel.x + 5, screenRows / 2, 40, 81);
  return key == KEY_ENTER && !text.empty();
}

}  // namespace

void CommandLoop::openArchive(KeyCode) {
  if (inArchive() || isGlobal() || !cursor_ || isPlaceholder(cursor_) || cursorIsDirectory()) return;
  if (loopState().nesting() >= MAX_LOOP_NESTING) return;
  const std::string name = cursorName();
  int kind = archiveTypeOf(name, activeDialogs());
  if (kind == ARCHIVE_NONE) return;
  Panel archive;
  copyPanelState(*panel_, archive);
  archive.archiveKind = kind;
  archive.archiveDir.clear();
  archive.mask = archiveMask(name, "", "*.*");
  int result = 0;
  {
    StandIn standIn(*panel_, archive);
    showDeferred();
    listArchive(archive.list, archive, activeDialogs(), gSetup.sortOrder);
    result = commandLoop(columnWidth_, archive.mask, archive.list, archive);
  }
  clearList(archive.list, archive);
  refresh_ = Refresh::NestedEnded;
  lastScrollPercent_ = -1;
  if (result == cmd::PANELS_RESTART && loopState().keepPanels) rebuildAfterResize();
}

// Enter on a folder of an archive panel, Backspace or ".." out of one; at
// the archive's root Backspace ends the archive's loop.
void CommandLoop::enterOrLeaveArchiveFolder(KeyCode key) {
  const std::string name = cursorName();
  const bool leaving = key == KEY_BACKSPACE || name == "..";
  const std::string archive = panel_->mask.substr(0, panel_->mask.find('/'));
  const std::string members = memberMaskOf(panel_->mask);
  if (leaving) {
    if (panel_->archiveDir.empty()) {
      quit_ = true;
      return;
    }
    std::string rest;
    placeName_ = lastFolder(panel_->archiveDir, rest);
    placeByName_ = !placeName_.empty();
    panel_->archiveDir = rest;
  } else {
    panel_->archiveDir += name + "/";
  }
  panel_->mask = archiveMask(archive, panel_->archiveDir, members);
  refresh_ = Refresh::Read;
}

void CommandLoop::packCursorFile(KeyCode) {
  if (inArchive() || isGlobal() || !cursor_ || isPlaceholder(cursor_) || isDotDot(cursor_)) return;
  std::string archive = "KX.ZIP";
  if (!askLine(*panel_, "ARCHIVE :", archive)) return;
  ArchiverDef def;
  if (!loadDefinitions(archive, def)) return;
  showDeferred();
  packFiles(def, archive, {cursorName()}, panel_->path, activeDialogs());
  refresh_ = Refresh::Read;
  otherState_ = OtherPanel::ReadIfSame;
}

void CommandLoop::unpackCursorArchive(KeyCode) {
  if (inArchive() || isGlobal() || !cursor_ || isPlaceholder(cursor_) || cursorIsDirectory()) return;
  Panel* other = otherPanel();
  std::string target = other ? other->path : ".";
  if (!askLine(*panel_, "Zielpfad :", target)) return;
  const std::string archive = cursorName();
  if (archiveTypeOf(archive, activeDialogs()) == ARCHIVE_NONE) return;
  ArchiverDef def;
  if (!loadDefinitions(archive, def)) return;
  showDeferred();
  unpackArchive(def, panel_->path + "/" + archive, fullPath(target), activeDialogs());
  refresh_ = Refresh::Read;
  otherState_ = OtherPanel::Read;
}

void CommandLoop::fillContentServices(SelectionServices& s) {
  s.attributeDialog = [](const std::string& path, uint32_t attributes) { attributeDialog(path, attributes); };
  s.edit = [](const std::string& path) { (void)editFile(fullPath(path), KEY_NONE, true); };
  s.searchText = [](const std::string& path, bool showHits) {
    const TextSearchSettings& settings = searchSettings();
    return searchTextInFile(path, settings.text, showHits, settings.ignoreCase, activeDialogs(),
                            screenHitDisplay());
  };
  const std::string directory = panel_->path;
  s.pack = [directory](const std::string& path, const std::string& archive) {
    ArchiverDef def;
    if (!loadDefinitions(archive, def)) return;
    packFiles(def, archive, {path}, directory, activeDialogs());
  };
  if (!inArchive()) return;
  // One private directory for the run; each member is taken out of it again
  // by the engine after its step, and the directory goes with the last user.
  auto dir = std::shared_ptr<ExtractionDirectory>(ExtractionDirectory::create(activeDialogs()));
  const std::string archive = archiveFileOf(*panel_);
  const std::string innerDir = panel_->archiveDir;
  s.extract = [dir, archive, innerDir](const std::string& member, std::string& extracted) {
    ArchiverDef def;
    if (!dir || !loadDefinitions(archive, def)) return false;
    return extractMember(def, archive, innerDir + member, *dir, extracted, activeDialogs()) == 0;
  };
}

bool CommandLoop::deleteArchiveMember(const std::string& name) {
  ArchiverDef def;
  const std::string archive = archiveFileOf(*panel_);
  if (!loadDefinitions(archive, def)) return false;
  showDeferred();
  return deleteMembers(def, archive, {memberPathOf(*panel_, name)}, activeDialogs()) == 0;
}

}  // namespace kx
