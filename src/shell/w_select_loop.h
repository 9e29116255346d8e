// The state of one running command loop and the steps of its cycle; the
// commands live in w_selkey.cpp, set-up and drawing in w_select.cpp.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "panels/w_sellst.h"
#include "platform/console.h"
#include "shell/w_selalg.h"
#include "shell/w_select.h"
#include "shell/w_selmov.h"
#include "shell/w_seltrn.h"
#include "tui/w_inter.h"
#include "tui/w_screen.h"

namespace kx {

struct Window;

class CommandLoop;

// What emulation 1's key translation does to the running loop.
class CommanderHostImpl : public CommanderHost {
 public:
  explicit CommanderHostImpl(CommandLoop& loop) : loop_(loop) {}
  int askCurrentOrSelection() override;
  int askRenameOrMove() override;
  void historyPrevious() override {}
  void historyNext() override {}
  void setSortOrder(int order) override;
  void setPendingState(int state) override;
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

  // --- the steps (w_select.cpp) ---
  void openWindows();
  void closeWindows();
  void applyLayoutGeometry();
  void updateOtherPanel();
  void applyRefresh();
  void readPanelAgain();
  void placeCursorOnReading();
  void showStatus();
  void drawCursor(bool highlight);
  void drawPage();
  void drawInfo(Panel& p);
  void drawKeyBar();
  void drawDriveBar();
  void activateMouseRegions();
  KeyCode readCommandKey();
  void makeTitle(Panel& p);
  void setFrameStyle(Panel& p, int style);
  void redrawFrame(Panel& p);

  // --- commands (w_selkey.cpp) ---
  void dispatch(KeyCode key);
  KeyCode resolveBeforeDispatch(KeyCode key);
  bool handleClick(KeyCode& key);
  void scrollByWheel(KeyCode key);
  void move(MoveEffect (*step)(const ListGeometry&, ListCursor&), bool redrawOldLine = true);
  void enterOrLeave(KeyCode key);
  void toggleAndDown();
  void switchPanels();
  void changeDrive(KeyCode key);
  void driveBox();
  void quickSearch(const std::string& pattern);
  void nestedRun();
  void askToQuit();
  void nextDisplayFormat();
  void stepLayout(bool toSetupLayout);
  void fileMask();
  void goTo();
  void storedDirectory(int number);
  void editStoredDirectories();
  void selectForm(bool invert);
  void deleteCursorEntry();
  void makeDirectoryPath();
  void tree();
  void compareWithOther();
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

  // --- loop variables ---
  Panel* panel_;
  FileList* head_;
  FileNode* cursor_ = nullptr;
  ListCursor pos_;
  int count_ = 0;
  int columnWidth_;
  int width_ = 0;   // W
  int height_ = 0;  // H
  int refresh_ = 2;
  int otherState_ = 0;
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
  Window* infoWindow_ = nullptr;
  Window* statusWindow_ = nullptr;
  Window* keyBarWindow_ = nullptr;
  Window* driveBarWindow_ = nullptr;
  Window* commandWindow_ = nullptr;
  Window* treeWindow_ = nullptr;  // the tree beside or above the list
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
