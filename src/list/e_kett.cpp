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

namespace edit_detail {
EditLine* gLineChunks[kChunkSlots] = {};
}  // namespace edit_detail

using edit_detail::gLineChunks;
using edit_detail::kFollowed;
using edit_detail::kIndexMask;
using edit_detail::kNoLine;
using edit_detail::kOwnsText;

namespace {

constexpr size_t kLengthBytes = sizeof(int32_t);

const char* loadAddress(const uint8_t (&bytes)[6]) {
  uint64_t v = 0;
  for (int i = 5; i >= 0; --i) v = (v << 8) | bytes[i];
  return reinterpret_cast<const char*>(static_cast<uintptr_t>(v));
}

// A free slot of the chunk table, or -1 when all are taken.
int takeChunkSlot(EditLine* chunk) {
  // Slot 0 stays empty so that no record of a chunk can look like kNoLine.
  // The last slot stays empty too: its last record's number is kNoLine.
  for (uint32_t slot = 1; slot + 1 < edit_detail::kChunkSlots; ++slot) {
    if (gLineChunks[slot]) continue;
    gLineChunks[slot] = chunk;
    return static_cast<int>(slot);
  }
  return -1;
}

}  // namespace

const char* EditLine::data() const {
  return loadAddress(text_);
}

int32_t EditLine::length() const {
  const char* text = data();
  if (!text) return 0;
  if (ownsText()) {
    int32_t length = 0;
    std::memcpy(&length, text - kLengthBytes, kLengthBytes);
    return length;
  }
  // Every line of the image ends with a line feed: the image carries one
  // past its end for a last line without one.
  const char* feed = static_cast<const char*>(rawmemchr(text, '\n'));
  int32_t length = static_cast<int32_t>(feed - text);
  if (length > 0 && feed[-1] == '\r') --length;
  return length;
}

void EditLine::setText(const char* text) {
  auto v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(text));
  for (int i = 0; i < 6; ++i) text_[i] = static_cast<uint8_t>(v >> (8 * i));
}

EditFile::EditFile() {
  uint32_t index = kNoLine;
  EditLine* start = newRecord(index);
  if (!start) return;
  if (!ownText(start, startLineText())) {
    releaseRecord(start, index);
    return;
  }
  start_ = start;
  startIndex_ = index;
  last_ = start_;
  currentLine = start_;
}

EditFile::~EditFile() {
  freeLines();
  if (start_) freeText(start_);
  for (int i = 0; i < chunkCount_; ++i) {
    KX_FREE(gLineChunks[chunkSlots_[i]]);
    gLineChunks[chunkSlots_[i]] = nullptr;
  }
  KX_FREE(image_);
}

EditLine* EditFile::newRecord(uint32_t& index) {
  if (freeRecords_ == kNoLine) {
    if (chunkCount_ >= kMaxChunks) return nullptr;
    uint32_t count = chunkRecords_;
    auto* chunk = static_cast<EditLine*>(KX_ALLOC(count * sizeof(EditLine)));
    if (!chunk) return nullptr;
    int slot = takeChunkSlot(chunk);
    if (slot < 0) {
      KX_FREE(chunk);
      return nullptr;
    }
    chunkSlots_[chunkCount_++] = static_cast<uint16_t>(slot);
    for (uint32_t i = count; i-- > 0;) {
      new (&chunk[i]) EditLine();
      chunk[i].next_ = freeRecords_;
      freeRecords_ = (static_cast<uint32_t>(slot) << edit_detail::kChunkShift) | i;
    }
    if (chunkRecords_ < kMaxChunkRecords) chunkRecords_ *= 2;
  }
  index = freeRecords_;
  EditLine* line = EditLine::at(index);
  freeRecords_ = line->next_;
  *line = EditLine();
  return line;
}

void EditFile::releaseRecord(EditLine* line, uint32_t index) {
  freeText(line);
  *line = EditLine();
  line->next_ = freeRecords_;
  freeRecords_ = index;
}

void EditFile::freeText(EditLine* line) {
  if (line->ownsText()) KX_FREE(const_cast<char*>(line->data()) - kLengthBytes);
  line->setText(nullptr);
  line->prev_ &= kIndexMask;
}

// Gives line its own copy of text: false when memory ran out (the line is
// unchanged). A shorter text keeps the allocation, its old bytes cleared.
bool EditFile::ownText(EditLine* line, std::string_view text) {
  const size_t needed = kLengthBytes + text.size() + 1;
  char* block = nullptr;
  if (line->ownsText() && allocatedSize(line->data() - kLengthBytes) >= needed) {
    block = const_cast<char*>(line->data()) - kLengthBytes;
    std::memset(block + kLengthBytes, 0, static_cast<size_t>(line->length()));
  } else {
    block = static_cast<char*>(KX_ALLOC(needed));
    if (!block) return false;
    // The address must fit the record's 48 bits (it always does on Linux).
    if ((reinterpret_cast<uintptr_t>(block) >> 47) != 0) {
      KX_FREE(block);
      return false;
    }
    freeText(line);
  }
  auto length = static_cast<int32_t>(text.size());
  std::memcpy(block, &length, kLengthBytes);
  if (!text.empty()) std::memcpy(block + kLengthBytes, text.data(), text.size());
  block[kLengthBytes + text.size()] = '\0';
  line->setText(block + kLengthBytes);
  line->prev_ |= kOwnsText;
  return true;
}

uint32_t EditFile::indexOfRecord(const EditLine* line) const {
  if (line == start_) return startIndex_;
  return line->prev()->next_ & kIndexMask;
}

void EditFile::linkAfter(EditLine* after, EditLine* line, uint32_t index) {
  uint32_t afterIndex = indexOfRecord(after);
  line->prev_ = afterIndex | (line->prev_ & kOwnsText);
  line->next_ = after->next_ & kIndexMask;
  if (EditLine* following = after->next()) following->prev_ = index | (following->prev_ & kOwnsText);
  after->next_ = index;
  if (last_ == after) last_ = line;
  ++count_;
}

EditLine* EditFile::appendImageLine(const char* text, int32_t length, LineEnd end) {
  uint32_t index = kNoLine;
  EditLine* line = newRecord(index);
  if (!line) return nullptr;
  line->setText(text);
  line->prev_ = 0;  // an image line for the moment, so length() reads the image
  // A text that does not end where a line of the image ends is copied.
  bool endsThere = line->length() == length;
  line->prev_ = kNoLine;
  if (!endsThere && !ownText(line, std::string_view(text, static_cast<size_t>(length)))) {
    releaseRecord(line, index);
    return nullptr;
  }
  line->end = end;
  setCommentFlags(*line);
  EditLine* before = last_;
  linkAfter(before, line, index);
  // Lines appended from one image in its order follow each other in it.
  if (endsThere && before != start_ && !before->ownsText() && text == imageNext_) before->next_ |= kFollowed;
  imageNext_ = endsThere ? text + length + lineEndBytes(end).size() : nullptr;
  return line;
}

EditLine* EditFile::appendLine(std::string_view text, LineEnd end) {
  EditLine* line = insertLine(last_, text);
  if (line) line->end = end;
  return line;
}

EditLine* EditFile::insertLine(EditLine* after, std::string_view text) {
  if (!after) return nullptr;
  uint32_t index = kNoLine;
  EditLine* line = newRecord(index);
  if (!line) return nullptr;
  if (!ownText(line, text)) {
    releaseRecord(line, index);
    return nullptr;
  }
  setCommentFlags(*line);
  line->end = usualEnd;
  if (!after->isStartLine() && after->end == LineEnd::None) {
    after->end = usualEnd;
    line->end = LineEnd::None;
  }
  linkAfter(after, line, index);
  return line;
}

int EditFile::replaceText(EditLine* line, std::string_view text) {
  if (line == start_) return 0;
  if (!ownText(line, text)) return 1;
  setCommentFlags(*line);
  return 0;
}

void EditFile::deleteLine(EditLine* line) {
  if (!line || line == start_) return;
  if (block.first == line && block.last == line) {
    block = EditBlock();
  } else if (block.first == line) {
    if (line->next()) block.first = line->next();
  } else if (block.last == line) {
    if (line->prev()) block.last = line->prev();
  }
  if (currentLine == line) currentLine = line->next() ? line->next() : line->prev();
  EditLine* before = line->prev();
  uint32_t index = before->next_ & kIndexMask;
  before->next_ = line->next_ & kIndexMask;
  if (EditLine* after = line->next()) after->prev_ = (line->prev_ & kIndexMask) | (after->prev_ & kOwnsText);
  if (last_ == line) last_ = before;
  --count_;
  releaseRecord(line, index);
}

void EditFile::freeLines() {
  if (!start_) return;
  uint32_t index = start_->next_ & kIndexMask;
  while (index != kNoLine) {
    EditLine* line = EditLine::at(index);
    uint32_t following = line->next_ & kIndexMask;
    releaseRecord(line, index);
    index = following;
  }
  start_->next_ = kNoLine;
  last_ = start_;
  count_ = 0;
  block = EditBlock();
  currentLine = start_;
}

int32_t EditFile::indexOf(const EditLine* line) const {
  if (!line) return 0;
  // Walk towards both ends at once: whichever is reached first gives the
  // number, so a line near the end of a long file is counted as fast as one
  // near its start.
  const EditLine* back = line;
  const EditLine* ahead = line;
  for (int32_t steps = 0;; ++steps) {
    if (back->isStartLine()) return steps;
    if (ahead == last_) return count_ - steps;
    back = back->prev();
    ahead = ahead->next();
  }
}

EditLine* EditFile::nth(EditLine* from, int32_t n) const {
  EditLine* line = from;
  while (line && n > 0) {
    line = line->next();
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
    // Inside one file a copied line keeps its own line end; from another
    // file it takes this one's usual end. A copy that now ends the file
    // without a line end stays without.
    if (holder == &file && l->end != LineEnd::None && copy->end != LineEnd::None) copy->end = l->end;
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
