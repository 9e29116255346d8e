// The file commands of this loop that call the file operations: deleting
// the cursor entry and making a directory path.
#include "config/w_setup.h"
#include "disp/showtree.h"
#include "fileops/w_mdsub.h"
#include "fileops/w_rdsub.h"
#include "panels/w_selbas.h"
#include "platform/posix/drives.h"
#include "shell/w_select_loop.h"
#include "shell/w_selui.h"
#include "tui/string.h"

namespace kx {

namespace {

// Any key other than 'J' or 'N', including the 0 that loopAsk gives for Esc, counts as cancel, so
// a question left open never turns into a deletion.
int answerOf(int key) {
  if (key == 'J') return ANSWER_YES;
  if (key == 'N') return ANSWER_NO;
  return ANSWER_CANCEL;
}

DeleteHooks deleteHooks() {
  DeleteHooks h;
  h.escPressed = loopEscPending;
  h.askYesNo = [](const std::string& q, bool defaultYes) { return answerOf(loopAsk(q, defaultYes)); };
  h.message = loopMessage;
  h.openCounters = loopOpenCounters;
  h.showCounter = loopShowCounter;
  h.closeCounters = loopCloseCounters;
  h.userLevel = [] { return int(gSetup.userLevel); };
  return h;
}

PathHooks pathHooks(const Panel& panel) {
  PathHooks h;
  h.message = loopMessage;
  h.askYesNo = [](const std::string& q, bool defaultYes) { return answerOf(loopAsk(q, defaultYes)); };
  // Checks names for beginners only, and then only the last component: for "a/b/c" checkName sees
  // "c", and its 0 means the name is accepted.
  h.checkName = [](const std::string& path) {
    if (gSetup.userLevel != LEVEL_BEGINNER) return true;
    size_t slash = path.find_last_of('/');
    return checkName(slash == std::string::npos ? path : path.substr(slash + 1)) == 0;
  };
  h.editLine = loopEditBottomLine;
  h.fullPath = [](const std::string& typed) { return fullPath(typed); };
  h.userLevel = [] { return int(gSetup.userLevel); };
  h.lowerCaseNames = panel.caseFlag == 0;
  return h;
}

}  // namespace

void CommandLoop::deleteCursorEntry() {
  if (!cursor_ || isPlaceholder(cursor_) || isDotDot(cursor_)) return;
  DeleteTarget target;
  target.directory = panel_->path;
  target.name = cursorName();
  target.isDirectory = cursorIsDirectory();
  target.inArchive = inArchive();
  DeleteEntryResult r = deleteEntry(target, deleteHooks());
  // The drive figures and the tree are brought up to date before the outcome is tested, since a
  // deletion that stopped partway may already have changed the disk.
  driveInfoForPath(panel_->path, panel_->drive);
  if (r.treeChanged && hasTreePanel())
    withScreenShown([&] { updateTreeAfterChange(*panel_, panel_->path, treeWindow_, panel_->layoutKind); });
  if (r.outcome != DELETE_DONE) return;
  FileNode* victim = cursor_;
  bool wasLast = victim->next == nullptr;
  // The neighbour is picked while victim is still linked, because its pointers are gone after
  // freeNode. The last entry hands the cursor to its predecessor.
  FileNode* next = wasLast ? victim->prev : victim->next;
  if (!isDirectory(victim->entry) && !(victim->entry->attributes & ATTR_LINK))
    panel_->totalSize -= victim->entry->size;
  if (victim->marks & MARK_SELECTED) {
    panel_->selectedCount -= 1;
    panel_->selectedSize -= victim->entry->size;
  }
  panel_->entryCount -= 1;
  unlinkNode(*head_, victim);
  freeNode(victim);
  otherState_ = 2;
  countEntries();
  // With no node left there is nothing to place the cursor on, so this case leaves before
  // placeCursor.
  if (!head_->first) {
    cursor_ = nullptr;
    refresh_ = 3;
    return;
  }
  cursor_ = next;
  // Removing a middle entry at index 2 keeps 2, where its successor moves up; removing the last
  // one at index 4 gives 3. An index of -1 becomes 0.
  int index = wasLast ? pos_.index - 1 : pos_.index;
  pos_ = placeCursor(geometry(), index < 0 ? 0 : index);
  refresh_ = 6;
}

void CommandLoop::makeDirectoryPath() {
  std::string text;
  PathPromptResult r = makePathPrompt(text, pathHooks(*panel_));
  // Any result but 1 leaves the panels and their refresh state as they were.
  if (r.result != 1) return;
  refresh_ = 3;
  otherState_ = 2;
  if (r.created && hasTreePanel())
    withScreenShown([&] { updateTreeAfterChange(*panel_, text, treeWindow_, panel_->layoutKind); });
}

}  // namespace kx
