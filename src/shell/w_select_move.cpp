// The loop's commands that move, rename and measure entries and that apply
// an operation to the selection: m, r, ALT_C, ALT_M, ALT_D, the compare of
// the selection with a target, F2, SHIFT_F2 and the recursive command.
#include <optional>

#include "commands/w_cmd.h"
#include "commands/w_system.h"
#include "config/w_setup.h"
#include "disp/showtree.h"
#include "fileops/w_attr.h"
#include "fileops/w_copy.h"
#include "fileops/w_dosub.h"
#include "fileops/w_grep.h"
#include "fileops/w_mdsub.h"
#include "fileops/w_move.h"
#include "fileops/w_rdsub.h"
#include "fileops/w_selexe.h"
#include "panels/w_selbas.h"
#include "platform/drives.h"
#include "platform/fs.h"
#include "platform/unicode.h"
#include "shell/w_selalg.h"
#include "shell/w_select_codes.h"
#include "shell/w_select_loop.h"
#include "tui/dialogs.h"
#include "tui/string_params.h"
#include "tui/w_edit.h"
#include "tui/w_print.h"
#include "tui/w_screen.h"

namespace kx {

// Names are compared without case on the FAT-like file systems only.
DialogPolicy CommandLoop::transferPolicy() const {
  DialogPolicy p = policy();
  p.caseBlindNames = panel_->drive.fsClass == FS_FAT || panel_->drive.fsClass == FS_HPFS;
  return p;
}

// The target path dialog of copy and move: "Zielpfad :" preset with
// target (the other panel's directory in the two-list layout); an answer
// that gives no usable path opens the tree to choose one, on the other
// panel's side. The answer is left in target. False when cancelled.
bool CommandLoop::askTargetPath(std::string& target, bool* created) {
  Panel* other = otherPanel();
  if (panel_->layoutKind == PANEL_ONE_OF_TWO && other) target = other->path;
  std::string text = target;
  PathPromptResult r = pathPrompt("Zielpfad :", text, activeDialogs(), policy());
  if (created) *created = r.created;
  if (r.result == 1) {
    target = text;
    return true;
  }
  if (r.result < 0 || !loopServices().chooseDirectory) return false;
  int placement = 0;
  if (panel_->layoutKind == PANEL_ONE_OF_TWO) placement = panel_->x > screenCols / 2 ? 4 : 2;
  // The tree starts at the preset target where that is a directory.
  FileStat st;
  bool presetIsDirectory =
      !target.empty() && fileSystem().statAt(AT_CWD, target, st, true) == 0 && st.isDirectory();
  std::string start = presetIsDirectory ? target : panel_->path;
  std::string chosen;
  withScreenShown([&] { chosen = loopServices().chooseDirectory(start, placement); });
  if (chosen.empty()) return false;
  target = chosen;
  return true;
}

// A move's target dialog: a directory it made shows in both lists.
bool CommandLoop::askMoveTarget(std::string& target) {
  bool created = false;
  bool ok = askTargetPath(target, &created);
  if (created) {
    refresh_ = Refresh::Read;
    otherState_ = OtherPanel::Read;
  }
  return ok;
}

// After a move or copy: the drive information again, this panel read again
// when the target is its own directory, the other panel when it shows the
// target.
void CommandLoop::afterTransfer(const std::string& target) {
  driveInfoForPath(panel_->path, panel_->drive);
  if (target == panel_->path) refresh_ = Refresh::Read;
  Panel* other = otherPanel();
  if (other && (other->path == target || other->path == panel_->path)) otherState_ = OtherPanel::Read;
}

void CommandLoop::moveCursorEntry(KeyCode) {
  if (!cursor_ || isPlaceholder(cursor_) || isDotDot(cursor_)) return;
  std::string& target = loopState().lastTargetPath;
  if (!askMoveTarget(target)) return;
  CopyRun run(activeDialogs(), transferPolicy());
  bool wasLast = cursor_->next == nullptr;
  EntryCommandResult r;
  withScreenShown([&] { r = moveEntry(run, *panel_, cursor_, target); });
  afterTransfer(target);
  if (!r.done) return;
  countEntries();
  if (!r.cursor) {
    cursor_ = nullptr;
    refresh_ = Refresh::Read;
    return;
  }
  cursor_ = r.cursor;
  int index = wasLast ? pos_.index - 1 : pos_.index;
  pos_ = placeCursor(geometry(), index < 0 ? 0 : index);
  if (refresh_ != Refresh::Read) refresh_ = Refresh::Redraw;
}

void CommandLoop::renameCursorEntry(KeyCode) {
  if (inArchive() || !cursor_ || isPlaceholder(cursor_) || isDotDot(cursor_)) return;
  EntryCommandResult r = renameEntry(activeDialogs(), transferPolicy(), *panel_, cursor_);
  if (!r.done) return;
  countEntries();
  if (!r.cursor) {
    cursor_ = nullptr;
    refresh_ = Refresh::Read;
    return;
  }
  cursor_ = r.cursor;
  refresh_ = Refresh::Sort;
  otherState_ = OtherPanel::ReadIfSame;
}

namespace {

int operationOfKey(KeyCode key) {
  switch (key) {
    case ALT_C:
      return SEL_COPY;
    case ALT_M:
      return SEL_MOVE;
    case ALT_D:
      return SEL_DELETE;
    case ALT_V:
      return SEL_VIEW_PROGRAM;
    case ALT_E:
      return SEL_EDIT_PROGRAM;
    case ALT_F:
      return SEL_EDIT;
    case ALT_X:
      return SEL_COMMAND;
    case ALT_W:
      return SEL_WORD_PROCESSOR;
    case cmd::FILE_DIFFERENCES:
      return SEL_DIFFERENCES;
    case cmd::PRINT_SELECTION:
      return SEL_PRINT;
    case ALT_A:
      return SEL_ATTRIBUTES;
    case ALT_I:
      return SEL_TEXT_SEARCH;
    case cmd::PACK_SELECTION:
      return SEL_PACK;
    default:
      return SEL_COMPARE;
  }
}

// "Befehl :" on the bottom row; Up takes a command from the history.
// Enter adds the command to the history.
bool askCommandLine(std::string& command) {
  command.clear();
  KeyCode key = promptLine(command, "Befehl :", 1, screenRows, screenCols, 76, 0);
  if (key == UP) {
    std::optional<std::string> chosen = selectFromHistory(commandHistory());
    if (!chosen) return false;
    command = *chosen;
    return true;
  }
  if (key != KEY_ENTER || command.empty()) return false;
  commandHistory().add(command);
  return true;
}

// The programs and runners the operations on the selection use.
void fillProgramServices(SelectionServices& s, WindowHandle& outputWindow) {
  Dialogs& dialogs = activeDialogs();
  s.viewerProgram = setupText(gSetup.viewer);
  s.editorProgram = setupText(gSetup.editor);
  s.wordProcessorProgram = setupText(gSetup.wordProcessor);
  s.differencesProgram = setupText(gSetup.diffProgram);
  s.programExists = [](const std::string& program) { return commandExists(program); };
  s.askCommand = askCommandLine;
  s.substitute = [&dialogs](const std::string& command, const std::string& path, std::string& expanded) {
    expanded = command;
    return substituteParameters(path, expanded, 255, SUBSTITUTE_APPEND, dialogs) == 0;
  };
  s.runCaptured = [](const std::string& line) { runCaptured(line, false, false); };
  s.print = [](const std::string& path) { (void)printFile(path); };
  s.runOnConsole = [](const std::string& line, bool keepScreen) {
    runOnConsole(line, keepScreen, false, false);
  };
  s.runCommandLine = [&dialogs](const std::string& command, const std::string& path) {
    runCommandLine(command, path, true, false, SUBSTITUTE_APPEND, dialogs);
  };
  s.outputWindow = [&outputWindow](bool open) {
    if (!open) {
      outputWindow.close();
      return;
    }
    // Without the window the programs' output goes to the screen below.
    (void)outputWindow.open(1, 3, screenCols, screenRows - 5, slotAttr(COLOR_MAIN),
                            slotAttr(COLOR_MAIN_FRAME), WIN_CLEAR, nullptr);
  };
}

}  // namespace

// The commands on the selection (ALT_C, ALT_M, ALT_D, ALT_V, ALT_E, ALT_X,
// ALT_W, printing, comparing with a target and the file differences): the
// engine over the selected entries.
void CommandLoop::selectionOperation(KeyCode key) {
  int operation = operationOfKey(key);
  Dialogs& dialogs = activeDialogs();
  if (panel_->selectedCount <= 0) {
    dialogs.message(" Keine Dateien selektiert ! ");
    return;
  }
  if (operation == SEL_TEXT_SEARCH && (!textSearchDialog(searchSettings()) || searchSettings().text.empty()))
    return;
  if (operation == SEL_DELETE) {
    DeleteTarget t;
    t.directory = panel_->path;
    t.selection = true;
    if (deleteEntry(t, dialogs, policy()).outcome != DELETE_RUN_SELECTION) return;
  }
  bool removes = operation == SEL_MOVE || operation == SEL_DELETE;
  if (removes && cursor_ && (cursor_->marks & MARK_SELECTED)) cursor_ = nearestUnselected(cursor_);
  CopyRun run(dialogs, transferPolicy());
  std::string& target = loopState().lastTargetPath;
  SelectionRun sel(run, *panel_, target);
  sel.otherPanel = otherPanel();
  sel.progressWidth = screenCols;
  sel.services.askTarget = [this](std::string& t) { return askMoveTarget(t); };
  WindowHandle outputWindow;  // closed at the end, should the engine leave it open
  fillProgramServices(sel.services, outputWindow);
  sel.services.refreshEntry = [this](FileNode* n) { (void)kx::refreshEntry(n, *panel_, listSettings()); };
  sel.services.deleteMember = [this](const std::string& name) { return deleteArchiveMember(name); };
  fillContentServices(sel.services);
  withScreenShown([&] { (void)applyToSelection(sel, operation); });
  driveInfoForPath(panel_->path, panel_->drive);
  countEntries();
  if (operation == SEL_COPY || operation == SEL_MOVE) afterTransfer(target);
  if (operation == SEL_DELETE) otherState_ = OtherPanel::ReadIfSame;
  if (operation == SEL_TEXT_SEARCH) {
    // The cursor goes to the first entry: the files left selected hold the text.
    cursor_ = head_->first;
    pos_ = placeCursor(geometry(), 0);
  }
  if (operation == SEL_EDIT_PROGRAM || operation == SEL_COMMAND || operation == SEL_WORD_PROCESSOR)
    refresh_ = Refresh::Read;
  if (!head_->first || (sel.entriesRemoved && !cursor_)) {
    if (!head_->first) {
      cursor_ = nullptr;
      refresh_ = Refresh::Read;
      return;
    }
    cursor_ = head_->first;
  }
  if (sel.entriesRemoved) {
    cursor_ = cursor_ ? cursor_ : head_->first;
    pos_ = placeCursor(geometry(), indexOf(cursor_));
  }
  if (refresh_ != Refresh::Read) refresh_ = sel.marksChanged ? Refresh::Recount : Refresh::Redraw;
}

// F2: the size of the directory under the cursor becomes its entry's size.
void CommandLoop::directorySizeOfCursor(KeyCode) {
  if (!cursor_ || isPlaceholder(cursor_) || !cursorIsDirectory() || inArchive()) return;
  std::string name = isDotDot(cursor_) ? std::string("..") : cursorName();
  uint64_t bytes = 0;
  withScreenShown([&] { bytes = directorySize(activeDialogs(), policy(), name + "/*.*", true); });
  cursor_->entry->size = static_cast<int64_t>(bytes);
  cursor_->marks = MARK_SIZE_KNOWN;
  recountSelection(head_->first, *panel_);
  refresh_ = Refresh::Redraw;
}

// SHIFT_F2: the sizes of all directories, shown in the long format.
void CommandLoop::directorySizesOfAll(KeyCode) {
  if (inArchive()) return;
  withScreenShown([&] {
    for (FileNode* n = head_->first; n; n = n->next) {
      if (isPlaceholder(n) || !isDirectory(n->entry) || isDotDot(n)) continue;
      n->entry->size = static_cast<int64_t>(
          directorySize(activeDialogs(), policy(), std::string(n->entry->name) + "/*.*", false));
      n->marks = MARK_SIZE_KNOWN;
    }
  });
  recountSelection(head_->first, *panel_);
  panel_->displayFlags = (panel_->displayFlags & ~DISPLAY_FORMAT_MASK) | DISPLAY_LONG;
  columnWidth_ =
      formatColumnWidth(panel_->layoutKind, currentEmulation(), true, wideScreenMode(), isGlobal(), width_);
  pos_ = placeCursor(geometry(), pos_.index);
  refresh_ = Refresh::Redraw;
}

}  // namespace kx

namespace kx {

// " ^Befehl rekursiv": the form " Rekursive Befehle " asks for a path with
// a mask and a command; the command runs captured for every matching file
// below, each line shown before its output, in a window titled with the
// directory.
void CommandLoop::recursiveCommand(KeyCode) {
  static std::string mask, command;
  if (mask.empty()) mask = "*.*";
  FormField maskField{"Maske :", &mask, nullptr, nullptr, 100, FIELD_TEXT, 404};
  FormField commandField{"Befehl :", &command, nullptr, nullptr, 100, FIELD_TEXT, 404};
  FormField keys{
      "< RETURN > < TAB > < SHIFT TAB > < ESC >", nullptr, nullptr, nullptr, 0, FIELD_CAPTION, 404};
  FormField* fields[] = {&maskField, &commandField, &keys, nullptr};
  Form form{5, 8, 60, 12, " Rekursive Befehle ", fields};
  if (runForm(&form) != KEY_ENTER || command.empty()) return;
  std::string pattern = mask.empty() ? std::string("*.*") : mask;
  if (panel_->caseFlag == 0) pattern = asciiLower(pattern);
  std::string directory, fileMask;
  splitPattern(pattern, directory, fileMask);
  withScreenShown([&] {
    WindowHandle window;
    std::string title = directory;
    if (window.open(2, 3, screenCols - 2, screenRows - 3, slotAttr(COLOR_MAIN), slotAttr(COLOR_MAIN_FRAME),
                    WIN_DOUBLE | WIN_CLEAR, title.c_str()) != 0)
      return;
    Dialogs& dialogs = activeDialogs();
    (void)runRecursive(dialogs, policy(), pattern, command, [&](const std::string& line) {
      dialogs.progressLine(line);
      runCaptured(line, false, false);
    });
    // The output stays readable until a key is pressed.
    dialogs.message("Beliebige Taste betätigen !");
  });
  refresh_ = Refresh::Read;
}

}  // namespace kx
