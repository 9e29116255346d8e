// The editor's command loop: each pass handles the key that the line
// editor or the command field gave back, then hands the cursor line (text
// mode) or the command field (command mode) to the line editor again.
#include "list/e_list.h"

#include <algorithm>

#include "list/e_list_internal.h"
#include "platform/console.h"
#include "tui/w_edit_text.h"

namespace kx {

namespace {

// The line editor takes any length of line: no line is cut.
constexpr int LINE_CAPACITY = 1 << 30;
constexpr int COMMAND_CAPACITY = 1000;

}  // namespace

bool EditLoop::openScreen() {
  if (menuRow_.open(1, 1, screenCols, 1, slotAttr(COLOR_MENU), slotAttr(COLOR_MENU), WIN_CLEAR, nullptr) != 0)
    return false;
  menuBar(editorMenuBar(), 1, 0);
  if (textWindow_.open(1, 2, screenCols, textRows(), slotAttr(COLOR_EDITOR), slotAttr(COLOR_EDITOR),
                       WIN_CLEAR, nullptr) != 0)
    return false;
  if (statusRow_.open(1, screenRows, screenCols, 1, slotAttr(COLOR_CURRENT), slotAttr(COLOR_CURRENT),
                      WIN_CLEAR, nullptr) != 0)
    return false;
  textWindow_->helpTopic = EDIT_HELP_TOPIC;
  statusRow_->helpTopic = EDIT_COMMAND_HELP_TOPIC;
  return true;
}

bool EditLoop::terminalResized() {
  // The size is taken here, while the panels' windows are still open below
  // the editor's; the panels see the resize as well once the editor ends.
  return hasConsole() && console().updateSize();
}

// The three windows opened again at the new size, the cursor line kept on
// its row where the window still has it.
// Each window is made the top one before it closes: drawing selects the
// text window below the status row, and a window above the current one
// counts as hidden, so it would go without giving back what it covered
// (the panels' key bar).
void EditLoop::closeScreen() {
  for (WindowHandle* w : {&statusRow_, &textWindow_, &menuRow_}) {
    if (*w) selectWindow(w->get());
    w->close();
  }
}

void EditLoop::layOutAgain() {
  closeScreen();
  readScreenSize();
  if (!openScreen()) {
    quit_ = true;
    return;
  }
  row_ = std::clamp(row_, 1, textRows());
  bringColumnIntoView();
  reposition();
}

// The cursor on line 1 of a file just opened, or where the position
// history left it.
void EditLoop::startFile(bool restore, int firstRow) {
  file_->block = EditBlock{};
  if (!file_->startLine()->next()) (void)file_->insertLine(file_->startLine(), "");
  nameBuffer_ = file_->name;
  startName_ = file_->name;
  EditLine* first = file_->startLine()->next();
  file_->currentLine = first ? first : file_->startLine();
  column_ = 0;
  columnOffset_ = 0;
  row_ = std::min(firstRow, textRows());
  lineNumber_ = first ? 1 : 0;
  bool known = restore && io_.lookupPosition(*file_);
  io_.loadKeywords(*file_);
  EditLine* saved =
      known && file_->lineNumber > 0 ? file_->nth(file_->startLine(), file_->lineNumber) : nullptr;
  if (saved) {
    file_->currentLine = saved;
    lineNumber_ = file_->lineNumber;
    column_ = std::max(0, file_->column);
    columnOffset_ = std::max(0, file_->columnOffset);
    row_ = std::clamp(file_->row, 1, textRows());
    bringColumnIntoView();
  }
  reposition();
}

void EditLoop::run(EditFile* file, KeyCode initialKey, bool restore) {
  file_ = file;
  if (!file_ || !openScreen()) return;
  startFile(restore, 2);
  setInsertMode(true);
  KeyCode key = initialKey;
  firstSearch_ = initialKey == CTRL_F;
  while (!quit_) {
    // The line editor ends on a resize it noticed (its size already
    // taken); one that came during the command field or a dialog is
    // noticed here.
    if (key == KEY_SHIFT_CHANGE || terminalResized()) {
      layOutAgain();
      if (key == KEY_SHIFT_CHANGE) key = KEY_NONE;
    }
    installZones();
    drawStatus();
    if (key != KEY_NONE) {
      key = static_cast<KeyCode>(menuBar(editorMenuBar(), 0, key));
      if (key != KEY_NONE) handle(key);
    }
    firstSearch_ = false;
    if (quit_) break;
    installZones();
    // The key may have made another file current (F8, F10, F3 of one of
    // several): the status row names it before the next key.
    drawStatus();
    key = textMode_ ? editCursorLine() : editCommandField();
  }
  setInsertMode(false);
  setCursorShape(2);
  closeScreen();
}

void EditLoop::handle(KeyCode key) {
  for (const Command* c = COMMANDS; c->handler; ++c) {
    if (c->key == key) {
      (this->*(c->handler))();
      return;
    }
  }
}

KeyCode EditLoop::editCursorLine() {
  EditLine* line = file_->currentLine;
  if (line != indentedLine_) indentedLine_ = nullptr;
  const bool wasEmpty = line->length() == 0;
  lineBuffer_.assign(line->text());
  clicked_ = false;
  selectWindow(textWindow_.get());
  liveText_ = &lineBuffer_;
  KeyCode key =
      editLine(1, row_, lineBuffer_, textWidth(), LINE_CAPACITY,
               EDIT_EDITOR_LINE | EDIT_START_STORED | EDIT_TEXT_COLUMNS, &column_, lineEditorCallback, this);
  liveText_ = nullptr;
  indentLikeAbove(wasEmpty);
  if (!line->isStartLine() && lineBuffer_ != line->text()) {
    if (file_->replaceText(line, lineBuffer_) == 0) file_->modified = true;
  }
  return key;
}

void EditLoop::indentLikeAbove(bool wasEmpty) {
  if (!indentedLine_ || !wasEmpty || lineBuffer_.empty()) return;
  // Once typed on (or left alone) the line is an ordinary one.
  std::string above;
  above.swap(indentAbove_);
  indentedLine_ = nullptr;
  if (above.find('\t') == std::string::npos) return;  // blanks are blanks already
  const size_t width = static_cast<size_t>(columnOfByte(above, above.size()));
  if (lineBuffer_.size() <= width || lineBuffer_.find_first_not_of(' ') != width) return;
  lineBuffer_.replace(0, width, above);
}

KeyCode EditLoop::editCommandField() {
  selectWindow(statusRow_.get());
  drawPosition();
  // A click in the text ends the field; without a click report it acts as Down.
  KeyCode key = editLine(1, 1, command_, std::max(1, screenCols - 36), COMMAND_CAPACITY,
                         0x82 | EDIT_END_CLICKS, nullptr);
  setInsertMode(false);
  if (key == KEY_ENTER) {
    runFieldCommand();
    return KEY_NONE;
  }
  return key;
}

int EditLoop::lineEditorCallback(void* context, const EditEvent& event) {
  return static_cast<EditLoop*>(context)->onLineEditor(event);
}

int EditLoop::onLineEditor(const EditEvent& event) {
  // The line editor's own copy of the line is what the cursor row shows.
  if (event.text) liveText_ = event.text;
  switch (event.request) {
    case EDIT_SCROLL:
      columnOffset_ = std::max(0, columnOffset_ + event.direction);
      drawWindow();
      return 0;
    case EDIT_STATUS:
      column_ = event.column;
      drawPosition();
      return 0;
    case EDIT_REDRAW: {
      // A comment opened or closed on the line changes the lines below.
      const EditLine* line = file_->currentLine;
      auto holdsComment = [](std::string_view t) {
        return t.find("/*") != std::string_view::npos || t.find("*/") != std::string_view::npos;
      };
      if (holdsComment(line->text()) || (event.text && holdsComment(*event.text))) {
        drawWindow();
      } else {
        drawCursorLine();
      }
      return 0;
    }
    case EDIT_CLICK:
      clicked_ = true;
      clickRow_ = event.line;
      clickColumn_ = event.column;
      return 0;
    case EDIT_GET_OFFSET:
      return columnOffset_;
    case EDIT_RESIZED:
      return terminalResized() ? 1 : 0;
    default:
      return 0;
  }
}

void runEditLoop(EditFileList& files, EditFile* file, KeyCode initialKey, bool restore, EditorFiles& io,
                 EditSearchState& search) {
  EditLoop loop(files, io, search);
  loop.run(file, initialKey, restore);
}

}  // namespace kx
