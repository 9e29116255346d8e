// The state of one running command loop and the steps of its cycle; the
// key table is in w_select_commands.cpp, its handlers in w_select_handlers.cpp and
// w_select_fileops.cpp, set-up and drawing in w_select.cpp.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "panels/w_sellst.h"
#include "platform/console.h"
#include "shell/w_selalg.h"
#include "shell/w_selalg_commander.h"
#include "shell/w_selalg_keybars.h"
#include "shell/w_select.h"
#include "shell/w_select_cursor.h"
#include "tui/dialogs.h"
#include "tui/w_inter.h"
#include "tui/w_screen.h"
#include "view/v_allg_preview.h"

namespace kx {

struct Window;
struct SelectionServices;
struct TextSearchSettings;

// The text search settings of the whole run (w_select_attr.cpp).
TextSearchSettings& searchSettings();

class CommandLoop;

// What emulation 1's key translation does to the running loop.
class CommanderHostImpl : public CommanderHost {
 public:
  explicit CommanderHostImpl(CommandLoop& loop) : loop_(loop) {}
  int askCurrentOrSelection() override;
  int askRenameOrMove() override;
  void historyPrevious() override;
  void historyNext() override;
  void setSortOrder(int order) override;
  void setPendingState(Refresh state) override;
  void setPendingKey(KeyCode key) override;
  void toggleSetupLayout() override;
  void hidePanels() override;
  void showPanels() override;
  void toggleHalfScreen() override;

 private:
  CommandLoop& loop_;
};

class CommandLoop {
 public:
  CommandLoop(int columnWidth, const std::string& mask, FileList& head, Panel& panel);
  ~CommandLoop();
  CommandLoop(const CommandLoop&) = delete;
  CommandLoop& operator=(const CommandLoop&) = delete;

  int run();

  // One row of the key table (w_select_commands.cpp): the keys first … last
  // run the handler. While it runs, the current window has the row's help
  // topic (0: the loop's own stays), so that F1 in the command's dialogs
  // shows it. A row whose key the own key bar shows names the bar's row (1
  // or 2) and the label there ("^" before the hot letter); the mouse
  // regions of the bar are made from these rows.
  struct Command {
    KeyCode first;
    KeyCode last;
    const char* name;
    void (CommandLoop::*run)(KeyCode key);
    int helpTopic = 0;
    int barRow = 0;
    const char* barLabel = nullptr;
  };
  // The row of key, or null for a key without a command here.
  static const Command* commandFor(KeyCode key);

 private:
  static const Command COMMANDS[];
  friend class CommanderHostImpl;
  friend std::vector<BarKey> commandBarKeys();

  // --- set-up and the steps of a cycle (w_select.cpp) ---
  bool start();
  void openWindows();
  void closeWindows();
  void clearBelowHalfScreen();
  void applyLayoutGeometry();
  void drawCycle();
  void updateOtherPanel();
  void applyRefresh();
  void readPanelAgain();
  void placeCursorOnReading();
  void storeCursorInPanel();
  void stopSharingNodesFor(KeyCode key);
  void showStatus();
  void drawCursor(bool highlight);
  void drawPage();
  void drawInfo(Panel& p);
  void drawKeyBar();
  void drawDriveBar();
  void activateMouseRegions();
  void drawScrollPositionAndInfo();
  KeyCode readCommandKey();
  KeyCode translateForCommander(KeyCode key, bool fromMouse);
  void makeTitle(Panel& p);
  void setFrameStyle(Panel& p, int style);
  void redrawFrame(Panel& p);

  // --- the key's way to its command (w_select.cpp, w_select_handlers.cpp) ---
  KeyCode throughMenuBar(KeyCode key);
  KeyCode takePendingKey(KeyCode key);
  KeyCode resolvePair(KeyCode key);
  KeyCode resolveBeforeDispatch(KeyCode key);
  bool handleClick(KeyCode& key);
  void dispatch(KeyCode key);

  // --- the handlers of the key table (w_select_handlers.cpp, w_select_fileops.cpp) ---
  void cursorDown(KeyCode key);
  void cursorUp(KeyCode key);
  void cursorPageDown(KeyCode key);
  void cursorPageUp(KeyCode key);
  void cursorHome(KeyCode key);
  void cursorEnd(KeyCode key);
  void enterKey(KeyCode key);
  void parentDirectory(KeyCode key);
  void rootDirectory(KeyCode key);
  void switchPanels(KeyCode key = 0);
  void askToQuit(KeyCode key);
  void nextDisplayFormat(KeyCode key);
  void toggleAndDown(KeyCode key = 0);
  void invertAll(KeyCode key);
  void clearAll(KeyCode key);
  void endForUserMenu(KeyCode key);
  void endForRestart(KeyCode key);
  void driveInformation(KeyCode key);
  void driveBox(KeyCode key);
  void selectByMask(KeyCode key);
  void invertByMask(KeyCode key);
  void readAgain(KeyCode key);
  void nestedRun(KeyCode key);
  void nextLayoutKey(KeyCode key);
  void applySetupLayout(KeyCode key);
  void repeatQuickSearch(KeyCode key);
  void quickSearchLetter(KeyCode key);
  void writeListFile(KeyCode key);
  void compareWithOther(KeyCode key);
  void fileMask(KeyCode key);
  void goTo(KeyCode key);
  void editStoredDirectories(KeyCode key);
  void storedDirectory(KeyCode key);
  void changeDrive(KeyCode key);
  void tree(KeyCode key);
  void deleteCursorEntry(KeyCode key);
  void makeDirectoryPath(KeyCode key);
  void copyCursorEntry(KeyCode key);
  void printCursorEntry(KeyCode key);
  void programInformation(KeyCode key);
  // w_select_move.cpp
  void moveCursorEntry(KeyCode key);
  void renameCursorEntry(KeyCode key);
  void selectionOperation(KeyCode key);
  void directorySizeOfCursor(KeyCode key);
  void directorySizesOfAll(KeyCode key);
  void recursiveCommand(KeyCode key);
  void clickMoved(KeyCode key);
  void clickToggled(KeyCode key);
  // The viewer's commands (w_select_view.cpp).
  void viewCursorFile(KeyCode key);
  void toggleAutoview(KeyCode key);
  void tabKey(KeyCode key);
  void wheelScroll(KeyCode key);
  // Attributes, split and join, text search and searches over a tree
  // (w_select_attr.cpp).
  void attributes(KeyCode key);
  void splitOrJoin(KeyCode key);
  void textSearch(KeyCode key);
  void findFilesInTree(KeyCode key);
  void searchTextInTree(KeyCode key);
  void showFound(Panel& found, int count);
  // The cursor entry's path: its name, in a global list its full path.
  std::string cursorPath() const;
  // Archives (w_select_archive.cpp).
  void openArchive(KeyCode key);
  void enterOrLeaveArchiveFolder(KeyCode key);
  void packCursorFile(KeyCode key);
  void unpackCursorArchive(KeyCode key);
  bool deleteArchiveMember(const std::string& name);
  // The selection engine's operations on file contents: attributes, text
  // search, packing, and members extracted from an archive panel.
  void fillContentServices(SelectionServices& services);
  // Programs (w_select_programs.cpp).
  void withCursorFile(const std::function<void(const std::string& path)>& work);
  void afterProgram(bool readAgain);
  void runTypedCommand(const std::string& command, const std::string& file);
  void externalProgram(KeyCode key);
  // f, F: the built-in editor on the cursor file; on a directory it starts
  // with the file selection.
  void editCursorFile(KeyCode key);
  void openByExtension(KeyCode key);
  void commandWithFile(KeyCode key);
  void historyCommand(KeyCode key);
  void runCursorFile(KeyCode key);
  void commandProcessor(KeyCode key);
  void runCommanderLine(KeyCode key);
  void nextFunctionKeySet(KeyCode key);
  void userFunctionKey(KeyCode key);
  void aboutProgram(KeyCode key);

  // --- what the handlers share ---
  // What the file operations consult: the user level, and whether the
  // panel's file system keeps names in lower case.
  DialogPolicy policy() const;
  // What the list readings and sorts of this loop take from the setup.
  ListSettings listSettings() const;
  // The target path dialog of copy and move ("Zielpfad :" preset with
  // target, then the tree when the answer gives no usable path); the
  // answer is left in target; false when cancelled. created (when given):
  // the dialog made a directory.
  bool askTargetPath(std::string& target, bool* created = nullptr);
  // The same for moves and the selection's copies and moves: a directory
  // the dialog made has both lists read again.
  bool askMoveTarget(std::string& target);
  // The policy of copies and moves: also whether names compare without case.
  DialogPolicy transferPolicy() const;
  // What a copy or move into target asks the next cycle to read again.
  void afterTransfer(const std::string& target);
  void move(MoveEffect (*step)(const ListGeometry&, ListCursor&), bool redrawOldLine = true);
  void enterOrLeave(KeyCode key);
  void quickSearch(const std::string& pattern);
  void selectForm(bool invert);
  void stepLayout(bool toSetupLayout);
  void rebuildAfterResize();
  void takeKeptCursor();
  void showTreePanel();
  // Shows what the cycle has drawn so far (its drawing is deferred).
  void showDeferred();
  // Long work (reading a directory or a tree) shows its own notices: the
  // screen is shown before it and the cycle's deferral goes on after it.
  template <typename Work>
  void withScreenShown(Work&& work) {
    bool deferred = deferralLevel() == 2;
    showDeferred();
    work();
    if (deferred) beginDeferredRefresh(2);
  }
  KeyCode treeKey();
  bool hasTreePanel() const;
  void placeOtherCursor(Panel& other);

  // --- cursor helpers ---
  ListGeometry geometry() const;
  FileNode* nodeAtOffset(FileNode* from, int delta) const;
  FileNode* pageFirstNode() const;
  void setCursor(const ListCursor& c);
  int indexOf(const FileNode* node) const;
  void countEntries();
  bool panelsShown() const { return !panelsHidden_; }
  bool isGlobal() const { return panel_->displayFlags & DISPLAY_GLOBAL_LIST; }
  bool inArchive() const { return panel_->archiveKind != 0; }
  Panel* otherPanel() const;
  std::string cursorName() const;
  bool cursorIsDirectory() const;
  // The cursor entry is a file (not a directory, not the placeholder).
  bool cursorIsFile() const;
  // The full path of the cursor entry (in a global list its own directory's).
  std::string cursorFilePath() const;
  // Cycle step 8: while the autoview is on, the resting cursor's file is
  // shown in the preview; a key typed meanwhile is the next key read.
  void autoviewRest();
  // Where the preview goes: 1-based column and row, width, height.
  void previewPlace(int& col, int& row, int& width, int& height) const;

  // --- loop variables ---
  Panel* panel_;
  FileList* head_;
  FileNode* cursor_ = nullptr;
  ListCursor pos_;
  int count_ = 0;
  int columnWidth_;
  int width_ = 0;   // W
  int height_ = 0;  // H
  Refresh refresh_ = Refresh::DirectoryMayChange;
  OtherPanel otherState_ = OtherPanel::Nothing;
  bool otherReadThisCycle_ = false;  // the other panel's directory was read just now
  bool quit_ = false;
  int result_ = 0;
  bool treeFocus_ = false;
  bool panelsHidden_ = false;
  std::string rememberedPath_;
  std::array<std::string, 26> driveMemory_;
  bool placeByName_ = false;
  std::string placeName_;
  std::string commandLine_;
  std::string mask_;
  std::string lastPercent_;
  int lastScrollPercent_ = -1;
  bool countedGlobal_ = false;
  bool started_ = false;
  LayoutRequest request_;
  PanelScreen screen_;
  std::vector<MouseRegion> regions_;
  InstalledMouseRegions regionsInstalled_;  // gone from the input layer with the loop
  // The loop's own windows in the order they are opened; closeWindows
  // (and the loop's end) closes them the other way round.
  WindowHandle infoWindow_;
  WindowHandle statusWindow_;
  WindowHandle keyBarWindow_;
  WindowHandle driveBarWindow_;
  WindowHandle treeWindow_;  // the tree beside or above the list
  Preview preview_;          // the autoview's window, open while it is on
  int emulationAtRead_ = 0;
  std::string otherKeptCursor_;
  ListCursor clickPrevious_;
  Panel* firstOpened_ = nullptr;
  Panel* secondOpened_ = nullptr;
  Cell* hiddenScreen_ = nullptr;  // the panel screen while Ctrl+O shows the last program's
};

// The panel created first stands on the left.
inline bool isLeftPanelOf(const Panel* p) {
  return p->otherPrev == nullptr;
}

// Settings the loop reads from the setup.
int currentEmulation();
int currentUserLevel();
bool commandWindowShown();
bool wideScreenMode();

}  // namespace kx
