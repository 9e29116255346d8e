// What the parts of the editor's command loop share: the loop's state and
// its handlers, written in e_list*.cpp by concern (drawing, keys, files,
// search and the command field, menus and mouse zones).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "list/e_list.h"
#include "tui/w_edit.h"
#include "tui/w_inter.h"
#include "tui/w_menu.h"
#include "tui/w_screen.h"

namespace kx {

// The editor's menu bar (e_list_menu.cpp).
MenuBar* editorMenuBar();

class EditLoop {
 public:
  EditLoop(EditFileList& files, EditorFiles& io, EditSearchState& search)
      : files_(files), io_(io), search_(search) {}
  void run(EditFile* file, KeyCode initialKey, bool restore);

  struct Command {
    KeyCode key;
    const char* name;
    void (EditLoop::*handler)();
  };
  static const Command COMMANDS[];

 private:
  // --- the passes (e_list.cpp) ---
  bool openScreen();
  void closeScreen();
  // After a shift change or a resize: true when the terminal took a new
  // size, which the loop's windows then follow.
  bool terminalResized();
  void layOutAgain();
  // The cursor on line 1 (on row firstRow), or where the position history
  // left it when restore is set.
  void startFile(bool restore, int firstRow);
  void handle(KeyCode key);
  KeyCode editCursorLine();
  // The fill of blanks that typing on the line Enter opened put before the
  // text, given the characters of the indentation above instead.
  void indentLikeAbove(bool wasEmpty);
  KeyCode editCommandField();
  static int lineEditorCallback(void* context, const EditEvent& event);
  int onLineEditor(const EditEvent& event);

  // --- drawing (e_list_draw.cpp) ---
  EditLine* topLine() const;
  void drawWindow();
  void drawRow(int row, const EditLine* line, std::string_view text);
  void drawCursorLine();
  void drawStatus();
  void drawPosition();
  void scrollWindowUp();
  void scrollWindowDown();
  // The cursor column brought into view, then the window drawn again from
  // the line row - 1 rows above the cursor line.
  void bringColumnIntoView();
  void reposition(int delta = 0);
  int textWidth() const { return screenCols; }
  int textRows() const { return std::max(1, screenRows - 2); }
  void installZones();

  // --- keys (e_list_keys.cpp) ---
  void enter();
  void toggleMode();
  void down();
  void up();
  void pageDown();
  void pageUp();
  void home();
  void end();
  void right();
  void left();
  void tab();
  void shiftTab();
  void lastLine();
  void firstLine();
  void deleteLine();
  void goToLinePrompt();
  void join();
  void markLine();
  void unmark();
  void copyBlock();
  void moveBlock();
  void deleteBlock();
  void writeBlock();
  void click();
  void clickAndMark();
  void insertBlankedScreen();
  void commandProcessor();
  void printFile();
  void printBlock();
  // Moves the cursor n lines down (negative: up) as far as the file goes;
  // the lines moved.
  int moveLines(int n);
  void goToLine(int64_t n);

  // --- search (e_list_search.cpp) ---
  void searchCaseSensitive();
  void searchIgnoringCase();
  void searchAgain();
  void bracket();
  void searchPrompt();
  void search(bool fromCursorColumn = true);
  void runFieldCommand();

  // --- files (e_list_files.cpp) ---
  void save();
  void saveAndClose();
  void close();
  void rename();
  void loadFile();
  void loadRecent();
  void loadKeywordFile();
  void nextFile();
  void previousFile();
  void keepCursorState();
  void takeCursorState(EditFile* file);
  void openFurther(EditFile* opened);
  void closeCurrent();

  EditFileList& files_;
  EditorFiles& io_;
  EditSearchState& search_;
  EditFile* file_ = nullptr;
  std::string startName_;  // the name the file was started with (F7)
  int column_ = 0;         // display column of the cursor
  int columnOffset_ = 0;   // first column shown
  int row_ = 1;            // 1-based row of the cursor line in the text window
  int32_t lineNumber_ = 0;
  bool textMode_ = true;
  bool quit_ = false;
  bool firstSearch_ = false;  // the initial CTRL_F also finds a hit at the cursor
  std::string lineBuffer_;
  std::string command_;
  std::string nameBuffer_;
  // While the line editor works: the cursor line's text as it is being
  // edited, drawn instead of the line's own.
  const std::string* liveText_ = nullptr;
  // The line Enter opened and the indentation of the line it left: typing
  // there fills up to the cursor with these characters, not with blanks.
  const EditLine* indentedLine_ = nullptr;
  std::string indentAbove_;
  int clickRow_ = 0;  // the last click reported by the line editor
  int clickColumn_ = 0;
  bool clicked_ = false;
  WindowHandle menuRow_;
  WindowHandle textWindow_;
  WindowHandle statusRow_;
  std::vector<MouseRegion> zones_;
  InstalledMouseRegions installedZones_;
};

}  // namespace kx
