// The editor's command loop: each pass handles the key that the line
// editor or the command field gave back, then hands the cursor line (text
// mode) or the command field (command mode) to the line editor again.
#include "list/e_list.h"

#include <algorithm>

#include "list/e_list_internal.h"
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
    installZones();
    drawStatus();
    if (key != KEY_NONE) {
      key = static_cast<KeyCode>(menuBar(editorMenuBar(), 0, key));
      if (key != KEY_NONE) handle(key);
    }
    firstSearch_ = false;
    if (quit_) break;
    installZones();
    key = textMode_ ? editCursorLine() : editCommandField();
  }
  setInsertMode(false);
  setCursorShape(2);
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
  lineBuffer_.assign(line->text());
  clicked_ = false;
  selectWindow(textWindow_.get());
  liveText_ = &lineBuffer_;
  KeyCode key =
      editLine(1, row_, lineBuffer_, textWidth(), LINE_CAPACITY,
               EDIT_EDITOR_LINE | EDIT_START_STORED | EDIT_TEXT_COLUMNS, &column_, lineEditorCallback, this);
  liveText_ = nullptr;
  if (!line->isStartLine() && lineBuffer_ != line->text()) {
    if (file_->replaceText(line, lineBuffer_) == 0) file_->modified = true;
  }
  return key;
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
