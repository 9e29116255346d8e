#include "list/e_kett.h"

#include <cstring>

#include "tui/dialogs.h"
#include "tui/w_main.h"

namespace kx {

namespace {

constexpr char kStartLine[] =
    " \xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD DATEIANFANG "
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD ";

// Record blocks grow with the file up to this many records each, so a small
// file costs little and a large one takes few allocations.
constexpr size_t kMaxChunkRecords = 65536;

void setCommentFlags(EditLine& line) {
  std::string_view text = line.text();
  line.flags &= static_cast<uint8_t>(~(LINE_COMMENT_START | LINE_COMMENT_END));
  if (text.find("/*") != std::string_view::npos) line.flags |= LINE_COMMENT_START;
  if (text.find("*/") != std::string_view::npos) line.flags |= LINE_COMMENT_END;
}

}  // namespace

std::string_view lineEndBytes(LineEnd end) {
  switch (end) {
    case LineEnd::Lf:
      return "\n";
    case LineEnd::CrLf:
      return "\r\n";
    case LineEnd::None:
      break;
  }
  return {};
}

std::string_view startLineText() {
  return {kStartLine, sizeof kStartLine - 1};
}

struct EditFile::RecordChunk {
  RecordChunk* next;
  size_t count;
  EditLine* records() { return reinterpret_cast<EditLine*>(this + 1); }
};

EditFile::EditFile() {
  start_ = newRecord();
  if (!start_) return;
  start_->text_ = kStartLine;
  start_->length_ = static_cast<int32_t>(sizeof kStartLine - 1);
  last_ = start_;
  currentLine = start_;
}

EditFile::~EditFile() {
  freeLines();
  while (chunks_) {
    RecordChunk* following = chunks_->next;
    KX_FREE(chunks_);
    chunks_ = following;
  }
  KX_FREE(image_);
}

EditLine* EditFile::newRecord() {
  if (!freeRecords_) {
    size_t count = chunkRecords_;
    void* raw = KX_ALLOC(sizeof(RecordChunk) + count * sizeof(EditLine));
    if (!raw) return nullptr;
    auto* chunk = static_cast<RecordChunk*>(raw);
    chunk->next = chunks_;
    chunk->count = count;
    chunks_ = chunk;
    EditLine* records = chunk->records();
    for (size_t i = count; i-- > 0;) {
      new (&records[i]) EditLine();
      records[i].next_ = freeRecords_;
      freeRecords_ = &records[i];
    }
    if (chunkRecords_ < kMaxChunkRecords) chunkRecords_ *= 2;
  }
  EditLine* line = freeRecords_;
  freeRecords_ = line->next_;
  *line = EditLine();
  return line;
}

void EditFile::releaseRecord(EditLine* line) {
  freeText(line);
  *line = EditLine();
  line->next_ = freeRecords_;
  freeRecords_ = line;
}

void EditFile::freeText(EditLine* line) {
  if (line->ownsText_) KX_FREE(const_cast<char*>(line->text_));
  line->text_ = nullptr;
  line->ownsText_ = false;
  line->length_ = 0;
}

void EditFile::linkAfter(EditLine* after, EditLine* line) {
  line->prev_ = after;
  line->next_ = after->next_;
  if (after->next_) after->next_->prev_ = line;
  after->next_ = line;
  if (last_ == after) last_ = line;
  ++count_;
}

EditLine* EditFile::appendImageLine(const char* text, int32_t length, LineEnd end) {
  EditLine* line = newRecord();
  if (!line) return nullptr;
  line->text_ = text;
  line->length_ = length;
  line->end = end;
  setCommentFlags(*line);
  linkAfter(last_, line);
  return line;
}

EditLine* EditFile::appendLine(std::string_view text, LineEnd end) {
  EditLine* line = insertLine(last_, text);
  if (line) line->end = end;
  return line;
}

EditLine* EditFile::insertLine(EditLine* after, std::string_view text) {
  if (!after) return nullptr;
  EditLine* line = newRecord();
  if (!line) return nullptr;
  if (replaceText(line, text) != 0) {
    releaseRecord(line);
    return nullptr;
  }
  line->end = usualEnd;
  if (!after->isStartLine() && after->end == LineEnd::None) {
    after->end = usualEnd;
    line->end = LineEnd::None;
  }
  linkAfter(after, line);
  return line;
}

int EditFile::replaceText(EditLine* line, std::string_view text) {
  if (line == start_) return 0;
  size_t needed = text.size() + 1;
  char* target = nullptr;
  if (line->ownsText_ && allocatedSize(line->text_) >= needed) {
    // A shorter text keeps its allocation; the old bytes are cleared.
    target = const_cast<char*>(line->text_);
    std::memset(target, 0, static_cast<size_t>(line->length_));
  } else {
    target = static_cast<char*>(KX_ALLOC(needed));
    if (!target) return 1;
    freeText(line);
    line->ownsText_ = true;
  }
  if (!text.empty()) std::memcpy(target, text.data(), text.size());
  target[text.size()] = '\0';
  line->text_ = target;
  line->length_ = static_cast<int32_t>(text.size());
  setCommentFlags(*line);
  return 0;
}

void EditFile::deleteLine(EditLine* line) {
  if (!line || line == start_) return;
  if (block.first == line && block.last == line) {
    block = EditBlock();
  } else if (block.first == line) {
    if (line->next_) block.first = line->next_;
  } else if (block.last == line) {
    if (line->prev_) block.last = line->prev_;
  }
  if (currentLine == line) currentLine = line->next_ ? line->next_ : line->prev_;
  line->prev_->next_ = line->next_;
  if (line->next_) line->next_->prev_ = line->prev_;
  if (last_ == line) last_ = line->prev_;
  --count_;
  releaseRecord(line);
}

void EditFile::freeLines() {
  if (!start_) return;
  EditLine* line = start_->next_;
  while (line) {
    EditLine* following = line->next_;
    releaseRecord(line);
    line = following;
  }
  start_->next_ = nullptr;
  last_ = start_;
  count_ = 0;
  block = EditBlock();
  currentLine = start_;
}

int32_t EditFile::indexOf(const EditLine* line) const {
  if (line && line == last_) return count_;
  int32_t index = 0;
  for (const EditLine* l = line; l && l->prev_; l = l->prev_) ++index;
  return index;
}

EditLine* EditFile::nth(EditLine* from, int32_t n) const {
  EditLine* line = from;
  while (line && n > 0) {
    line = line->next_;
    --n;
  }
  return line;
}

void EditFile::adoptImage(char* image, size_t) {
  KX_FREE(image_);
  image_ = image;
}

EditFileList::~EditFileList() {
  while (first_) close(first_);
}

EditFile* EditFileList::append(std::unique_ptr<EditFile> file) {
  EditFile* f = file.release();
  f->next = nullptr;
  f->prev = last_;
  if (last_)
    last_->next = f;
  else
    first_ = f;
  last_ = f;
  ++size_;
  return f;
}

void EditFileList::close(EditFile* file) {
  if (!file) return;
  if (file->prev)
    file->prev->next = file->next;
  else
    first_ = file->next;
  if (file->next)
    file->next->prev = file->prev;
  else
    last_ = file->prev;
  --size_;
  delete file;
}

EditFile* EditFileList::blockHolder() const {
  for (EditFile* f = first_; f; f = f->next)
    if (f->block.first || f->block.last) return f;
  return nullptr;
}

namespace {

void setMarks(EditFile& file, bool on) {
  if (file.block.empty()) return;
  for (EditLine* l = file.block.first; l; l = l->next()) {
    if (on)
      l->flags |= LINE_MARKED;
    else
      l->flags &= static_cast<uint8_t>(~LINE_MARKED);
    if (l == file.block.last) break;
  }
}

}  // namespace

void markLine(EditFileList& files, EditFile& file, Dialogs& dialogs) {
  EditFile* holder = files.blockHolder();
  if (holder && holder != &file) {
    dialogs.message("Block schon in anderem File markiert ");
    return;
  }
  EditLine* current = file.currentLine;
  if (!current || current->isStartLine()) return;
  if (file.block.empty()) {
    file.block.first = file.block.last = current;
    current->flags |= LINE_MARKED;
    return;
  }
  setMarks(file, false);
  if (file.indexOf(current) > file.indexOf(file.block.first))
    file.block.last = current;
  else
    file.block.first = current;
  if (file.indexOf(file.block.last) < file.indexOf(file.block.first)) {
    EditLine* first = file.block.first;
    file.block.first = file.block.last;
    file.block.last = first;
  }
  setMarks(file, true);
}

void clearBlock(EditFile& file) {
  for (EditLine* l = file.startLine(); l; l = l->next()) l->flags &= static_cast<uint8_t>(~LINE_MARKED);
  file.block = EditBlock();
}

int copyBlock(EditFileList& files, EditFile& file, EditLine* target, Dialogs& dialogs) {
  EditFile* holder = files.blockHolder();
  if (!holder || !target || !holder->block.first || !holder->block.last) return 1;
  const EditBlock block = holder->block;
  if (holder == &file) {
    int32_t t = file.indexOf(target);
    int32_t s = file.indexOf(block.first);
    int32_t e = file.indexOf(block.last);
    if (s <= t && t < e) {
      dialogs.message(" Quell-Zielüberlappung ");
      return 1;
    }
  }
  // The copy of the block's last line may land right after it (target is
  // the last line): stop at the line that was last when the copy began.
  for (EditLine* l = block.first;; l = l->next()) {
    EditLine* copy = file.insertLine(target, l->text());
    if (!copy) return 1;
    file.modified = true;
    target = copy;
    if (l == block.last) break;
  }
  return 0;
}

void deleteBlock(EditFile& holder) {
  if (holder.block.empty()) return;
  EditBlock block = holder.block;
  bool cursorInside = false;
  for (EditLine* l = block.first; l; l = l->next()) {
    if (l == holder.currentLine) cursorInside = true;
    if (l == block.last) break;
  }
  // The line before the block always exists: at worst the start line.
  if (cursorInside) holder.currentLine = block.first->prev();
  holder.block = EditBlock();
  EditLine* l = block.first;
  while (l) {
    EditLine* next = l->next();
    bool wasLast = l == block.last;
    holder.deleteLine(l);
    if (wasLast) break;
    l = next;
  }
  holder.modified = true;
}

int moveBlock(EditFileList& files, EditFile& file, EditLine* target, Dialogs& dialogs) {
  EditFile* holder = files.blockHolder();
  if (!holder) return 1;
  if (copyBlock(files, file, target, dialogs) != 0) return 1;
  deleteBlock(*holder);
  file.modified = true;
  return 0;
}

}  // namespace kx
