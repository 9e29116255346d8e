// The editor's entry and the program's side of the loop: the files through
// the editor's file modules, messages through the dialogs in force, the
// command field's commands through the program runner.
#include "list/w_efile.h"

#include <cstdlib>

#include "commands/w_system.h"
#include "config/w_setup.h"
#include "list/e_allg.h"
#include "list/e_list.h"
#include "list/e_pick.h"
#include "list/e_save.h"
#include "tui/dialogs.h"
#include "tui/string_params.h"
#include "tui/w_inter.h"
#include "tui/w_screen.h"

namespace kx {

namespace {

// The interactive command processor: COMSPEC, else SHELL, else /bin/sh.
std::string interactiveShell() {
  for (const char* name : {"COMSPEC", "SHELL"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "/bin/sh";
}

class ProgramEditorFiles final : public EditorFiles {
 public:
  ProgramEditorFiles() : paths_(editorFilePaths(gSetupPath)), recent_(paths_.history) {}

  EditFile* open(EditFileList& files, std::string& name) override {
    EditFile* opened = nullptr;
    (void)openEditFile(files, name, dialogs(), screenFileChooser(), &opened);
    return opened;
  }
  EditFile* openRecent(EditFileList& files) override {
    EditFile* opened = nullptr;
    (void)pickRecentFile(files, recent_, dialogs(), screenRecentFileChooser(), &opened);
    return opened;
  }
  int save(EditFile& file, std::string& nameBuffer) override {
    return saveEditFile(file, nameBuffer, dialogs());
  }
  int writeBlock(const EditBlock& block) override { return kx::writeBlock(block, dialogs()); }
  void printFile(EditFile& file) override { (void)printEditFile(file, dialogs(), gSetup.printerPort); }
  void printBlock(EditFile& file) override {
    (void)kx::printBlock(file.block, dialogs(), gSetup.printerPort);
  }
  bool lookupPosition(EditFile& file) override { return kx::lookupPosition(file, paths_) == 1; }
  void recordPosition(const EditFile& file) override { (void)kx::recordPosition(file, paths_); }
  void loadKeywords(const EditFile& file) override {
    (void)kx::loadKeywords(paths_.keywords, file.name, keywords_, dialogs());
  }
  void startRows() override { previous_ = nullptr; }
  void colourLine(const EditLine* line, std::string_view text, uint8_t base, const EditSearchState& search,
                  std::vector<uint8_t>& attrs) override {
    LineColours colours;
    colours.plain = base;
    colours.hit = slotAttr(COLOR_MENU);
    colours.marked = slotAttr(COLOR_CURRENT);
    SearchHighlight hits{search.text, search.ignoreCase};
    // Rows drawn one below the other hand the comment state on, so only a
    // screen's first row looks upwards for it.
    bool inComment = false;
    if (line && previous_ && line->prev() == previous_) {
      inComment = continuesInComment(keywords_, *previous_, previousInComment_);
    } else if (line) {
      inComment = startsInComment(keywords_, line);
    }
    previous_ = line;
    previousInComment_ = inComment;
    attrs = kx::colourLine(text, inComment, line && line->marked(), keywords_, hits, colours);
  }
  std::string keywordFile() override { return paths_.keywords; }
  void runCommand(const std::string& command, bool captured) override {
    if (captured) {
      runCaptured(command, true, true);
    } else {
      runOnConsole(command, true, true, true);
    }
  }
  void commandProcessor() override { runOnConsole(quoteForShell(interactiveShell()), true, true, true); }
  std::vector<std::string> blankedScreen() override { return blankedScreenText(); }
  Dialogs& dialogs() override { return activeDialogs(); }

 private:
  EditorFilePaths paths_;
  RecentFiles recent_;                  // read whole on the first choice
  KeywordTable keywords_;               // for the file shown
  const EditLine* previous_ = nullptr;  // the row drawn last in this screen
  bool previousInComment_ = false;
};

}  // namespace

EditSearchState& editSearchState() {
  static EditSearchState state;
  return state;
}

int editFile(const std::string& name, KeyCode initialKey, bool restore) {
  ProgramEditorFiles io;
  EditFileList files;
  std::string typed = name;
  EditFile* file = nullptr;
  int result = openEditFile(files, typed, io.dialogs(), screenFileChooser(), &file);
  if (!file) return EDIT_OPEN_FAILED;
  runEditLoop(files, file, initialKey, restore, io, editSearchState());
  return result;
}

}  // namespace kx
