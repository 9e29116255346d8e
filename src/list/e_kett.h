// The editor's text model: each open file as a chain of lines headed by a
// fixed start-of-file line, the list of open files, and the one marked block
// of whole lines with its copy, move and delete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kx {

class Dialogs;
class EditFile;

// Line flags.
inline constexpr uint8_t LINE_MARKED = 0x02;         // part of the block
inline constexpr uint8_t LINE_COMMENT_END = 0x40;    // holds the comment-end string
inline constexpr uint8_t LINE_COMMENT_START = 0x80;  // holds the comment-start string

// How a line ended in the file; saving writes the same end again. None is
// only ever right for the last line of a file that had no final line end.
enum class LineEnd : uint8_t { None = 0, Lf = 1, CrLf = 2 };

// The bytes a line end is written as.
std::string_view lineEndBytes(LineEnd end);

// The start-of-file line's text (46 bytes; 0xCD is the double horizontal
// line of the box-drawing glyphs).
std::string_view startLineText();

class EditLine;

namespace edit_detail {
// Line records come in chunks of up to 65,536; a record names its
// neighbours by a 31-bit number (chunk slot and place in the chunk) rather
// than by pointer, which keeps a record at 16 bytes. The slots of all
// chunks in use, process-wide (the editor runs on the main thread only).
inline constexpr uint32_t kNoLine = 0x7FFFFFFF;
inline constexpr uint32_t kIndexMask = 0x7FFFFFFF;
inline constexpr uint32_t kOwnsText = 0x80000000;  // in prev_: the text is the line's own
inline constexpr uint32_t kFollowed = 0x80000000;  // in next_: the next line follows in the image
inline constexpr int kChunkShift = 16;
inline constexpr uint32_t kChunkSlots = 1u << 15;
extern EditLine* gLineChunks[kChunkSlots];
}  // namespace edit_detail

// One line of text. The text holds no line end and need not be followed by
// a NUL (a line that was never changed points into the file as it was read);
// it may hold any byte, TABs and trailing blanks included.
class EditLine {
 public:
  EditLine* next() const { return at(next_ & edit_detail::kIndexMask); }  // null for the last line
  EditLine* prev() const { return at(prev_ & edit_detail::kIndexMask); }  // null only for the start line
  std::string_view text() const { return {data(), static_cast<size_t>(length())}; }
  const char* data() const;
  int32_t length() const;
  bool marked() const { return (flags & LINE_MARKED) != 0; }
  bool isStartLine() const { return (prev_ & edit_detail::kIndexMask) == edit_detail::kNoLine; }
  // False while the text still lies in the file's image as it was read;
  // true once the line was changed (its text then ends with a NUL).
  bool ownsText() const { return (prev_ & edit_detail::kOwnsText) != 0; }
  // True while the next line is the one that followed this one in the file
  // as read, both texts unmoved in the image (a writer may then send the
  // two, with this line's end, as one piece once it has checked the end).
  bool followedInImage() const {
    return (next_ & edit_detail::kFollowed) != 0 && !ownsText() && !next()->ownsText();
  }

 private:
  friend class EditFile;
  static EditLine* at(uint32_t index) {
    if (index == edit_detail::kNoLine) return nullptr;
    return edit_detail::gLineChunks[index >> edit_detail::kChunkShift] + (index & 0xFFFF);
  }
  void setText(const char* text);

  uint32_t next_ = edit_detail::kNoLine;
  uint32_t prev_ = edit_detail::kNoLine;
  // The text's address in 48 bits (all a user-space address takes). An own
  // text has its length in the 4 bytes before it; a text in the image ends
  // at the image's next line feed (a CR before it belongs to the line end).
  uint8_t text_[6] = {};

 public:
  uint8_t flags = 0;
  LineEnd end = LineEnd::None;
};
static_assert(sizeof(EditLine) == 16);

// The marked block of one file: both null when nothing is marked.
struct EditBlock {
  EditLine* first = nullptr;
  EditLine* last = nullptr;
  bool empty() const { return first == nullptr && last == nullptr; }
};

// The identity of a file on disk when it was opened, so that a change made
// by someone else can be seen before saving over it.
struct DiskStamp {
  bool known = false;
  int64_t modifiedNs = 0;  // modification time in nanoseconds
  int64_t size = 0;
  uint64_t device = 0;
  uint64_t inode = 0;
};

// One file open in the editor. Owns its lines; the records come in blocks
// and the texts of unchanged lines stay in the one image read from disk.
class EditFile {
 public:
  EditFile();
  ~EditFile();
  EditFile(const EditFile&) = delete;
  EditFile& operator=(const EditFile&) = delete;

  // False when the start line's record could not be had.
  bool valid() const { return start_ != nullptr; }

  EditLine* startLine() const { return start_; }
  EditLine* lastLine() const { return last_; }
  // Lines after the start line.
  int32_t lineCount() const { return count_; }

  // A new line after after (any line of this file, the start line included)
  // with a copy of text, or null when memory ran out. The new line takes the
  // file's usual line end; when it follows a last line that had none, that
  // line takes the usual end and the new one goes without, so the file still
  // ends as it did.
  EditLine* insertLine(EditLine* after, std::string_view text);
  // The same after the last line, ending as given (reading a file).
  EditLine* appendLine(std::string_view text, LineEnd end);
  // After the last line, text left where it is: it must live as long as the
  // file (a part of the image handed over by adoptImage, which ends with a
  // line feed past the file's last byte). A text that does not end at the
  // image's next line end is copied.
  EditLine* appendImageLine(const char* text, int32_t length, LineEnd end);
  // New text for line: 0, or 1 when memory ran out (the line is unchanged).
  // Ignored (0) for the start line.
  int replaceText(EditLine* line, std::string_view text);
  // Unlinks and frees line, keeping the block consistent (a line that was
  // both ends leaves no block, the first moves down, the last moves up).
  // Ignored for the start line. The caller moves currentLine off it first.
  void deleteLine(EditLine* line);
  // Frees every line after the start line and clears the block.
  void freeLines();

  // The number of line (the start line is 0), counted along the chain
  // towards the nearer end of the file.
  int32_t indexOf(const EditLine* line) const;
  // The line n after from (n >= 0), or null when the chain ends first.
  EditLine* nth(EditLine* from, int32_t n) const;

  // Hands the file's image (from KX_ALLOC) over to the file, which frees it.
  void adoptImage(char* image, size_t size);

  // The line end a new line takes: the one most lines of the file have (LF
  // for a file without any).
  LineEnd usualEnd = LineEnd::Lf;

  EditFile* next = nullptr;  // the list of open files, in opening order
  EditFile* prev = nullptr;
  EditLine* currentLine = nullptr;
  std::string name;  // full path
  bool modified = false;
  bool readOnly = false;  // opened with the read-only warning
  bool binary = false;    // held NUL bytes: never saved over itself
  DiskStamp stamp;
  // The cursor while another file is the current one.
  int32_t column = 0;
  int32_t row = 1;
  int32_t columnOffset = 0;
  int32_t lineNumber = 0;
  EditBlock block;

 private:
  EditLine* newRecord(uint32_t& index);
  void releaseRecord(EditLine* line, uint32_t index);
  static void freeText(EditLine* line);
  static bool ownText(EditLine* line, std::string_view text);
  uint32_t indexOfRecord(const EditLine* line) const;
  void linkAfter(EditLine* after, EditLine* line, uint32_t index);

  static constexpr int kMaxChunks = 4096;
  uint16_t chunkSlots_[kMaxChunks] = {};  // the chunk slots this file holds
  int chunkCount_ = 0;
  uint32_t freeRecords_ = edit_detail::kNoLine;
  uint32_t chunkRecords_ = 64;  // grows as the file does
  EditLine* start_ = nullptr;
  uint32_t startIndex_ = edit_detail::kNoLine;
  EditLine* last_ = nullptr;
  int32_t count_ = 0;
  const char* imageNext_ = nullptr;  // where the text of the next image line must start
  char* image_ = nullptr;
};

// The files open in the editor, in the order they were opened; owns them.
class EditFileList {
 public:
  EditFileList() = default;
  ~EditFileList();
  EditFileList(const EditFileList&) = delete;
  EditFileList& operator=(const EditFileList&) = delete;

  EditFile* first() const { return first_; }
  EditFile* last() const { return last_; }
  bool empty() const { return first_ == nullptr; }
  int size() const { return size_; }

  // Appends file at the end and returns it.
  EditFile* append(std::unique_ptr<EditFile> file);
  // Unlinks and frees file (its lines with it).
  void close(EditFile* file);
  // The first file whose block has a first or a last line, or null.
  EditFile* blockHolder() const;

 private:
  EditFile* first_ = nullptr;
  EditFile* last_ = nullptr;
  int size_ = 0;
};

// Process-wide editor state the command loop keeps from call to call.
struct EditSearchState {
  std::string text;        // the search text
  bool ignoreCase = true;  // starts on with the program
};

// Marks the current line of file (the mark key): the first mark makes a
// one-line block, each further one moves the nearer end. Refused with a
// message when another open file holds the block; nothing on the start line.
void markLine(EditFileList& files, EditFile& file, Dialogs& dialogs);
// Clears file's block and every mark in it.
void clearBlock(EditFile& file);
// Copies the block (held by any open file) after target in file; the copies
// are not marked and keep their line ends inside one file (from another
// file they take this file's usual end). 1 with " Quell-Zielüberlappung " when target lies inside
// the block in the same file (its last line excepted), 1 when memory ran out
// (lines copied so far stay), 1 without a message when there is no block;
// else 0. Marks file modified when a line was copied.
int copyBlock(EditFileList& files, EditFile& file, EditLine* target, Dialogs& dialogs);
// Deletes the block of holder with its lines and clears it; holder's
// current line moves before the block first (after it when there is none
// before). Marks holder modified.
void deleteBlock(EditFile& holder);
// Copies the block after target and, when that worked, deletes it from the
// file that held it; both files are then modified. The result is copyBlock's.
int moveBlock(EditFileList& files, EditFile& file, EditLine* target, Dialogs& dialogs);

}  // namespace kx
