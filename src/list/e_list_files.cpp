// The open files of the editor: saving, closing with the question about
// changes, another name, loading further files and going from one open
// file to the next with each file's own cursor.
#include "list/e_list_internal.h"
#include "platform/drives.h"
#include "tui/dialogs.h"

namespace kx {

void EditLoop::keepCursorState() {
  file_->column = column_;
  file_->row = row_;
  file_->columnOffset = columnOffset_;
  file_->lineNumber = lineNumber_;
}

void EditLoop::takeCursorState(EditFile* file) {
  file_ = file;
  column_ = file->column;
  row_ = std::clamp(file->row, 1, textRows());
  columnOffset_ = file->columnOffset;
  // A block moved out of the file meanwhile may have taken lines above its
  // cursor: its number is counted again.
  lineNumber_ = file->indexOf(file->currentLine);
  nameBuffer_ = file->name;
  startName_ = file->name;
  io_.loadKeywords(*file_);
  reposition();
}

void EditLoop::save() {
  if (io_.save(*file_, nameBuffer_) != 0) {
    drawWindow();
    return;
  }
  file_->modified = false;
  file_->name = fullPath(nameBuffer_);
  nameBuffer_ = file_->name;
  keepCursorState();
  io_.recordPosition(*file_);
  io_.loadKeywords(*file_);
  drawWindow();
  drawStatus();
}

void EditLoop::saveAndClose() {
  if (io_.save(*file_, nameBuffer_) != 0) {
    drawWindow();
    return;
  }
  file_->modified = false;
  file_->name = fullPath(nameBuffer_);
  keepCursorState();
  io_.recordPosition(*file_);
  closeCurrent();
}

void EditLoop::close() {
  if (file_->modified && io_.dialogs().ask(" Änderungen verwerfen ? ", false) != Answer::Yes) {
    drawWindow();
    return;
  }
  closeCurrent();
}

void EditLoop::closeCurrent() {
  EditFile* next = file_->next ? file_->next : file_->prev;
  files_.close(file_);
  file_ = nullptr;
  if (!next) {
    quit_ = true;
    return;
  }
  takeCursorState(next);
}

void EditLoop::rename() {
  if (inputBox(nameBuffer_, " Dateiname : ", 20, 15, 45, 256) == KEY_ENTER && !nameBuffer_.empty() &&
      nameBuffer_ != startName_) {
    file_->name = fullPath(nameBuffer_);
    io_.loadKeywords(*file_);
  }
  drawWindow();
  drawStatus();
}

void EditLoop::openFurther(EditFile* opened) {
  if (!opened) {
    nameBuffer_ = file_->name;
    drawWindow();
    return;
  }
  file_ = opened;
  startFile(true, 1);
}

void EditLoop::loadFile() {
  keepCursorState();
  std::string name;
  openFurther(io_.open(files_, name));
}

void EditLoop::loadRecent() {
  keepCursorState();
  openFurther(io_.openRecent(files_));
}

void EditLoop::loadKeywordFile() {
  keepCursorState();
  std::string name = io_.keywordFile();
  openFurther(io_.open(files_, name));
}

void EditLoop::nextFile() {
  keepCursorState();
  takeCursorState(file_->next ? file_->next : files_.first());
}

void EditLoop::previousFile() {
  keepCursorState();
  takeCursorState(file_->prev ? file_->prev : files_.last());
}

}  // namespace kx
