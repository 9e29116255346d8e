/*
 * Keeps the cursor positions of edited files in a history of fixed-size records and offers their
 * names for opening again. lookupPosition reads the records and sets the first match in an
 * EditFile; recordPosition reads them too, puts the file's own record in front and replaces the
 * history by way of a temporary file. Both take their file names from editorFilePaths. RecentFiles
 * draws its names from the same records, and pickRecentFile passes them to a chooser and opens
 * what was chosen.
 */
#include "list/e_pick.h"

#include <cerrno>
#include <cstring>

#include "config/w_setup.h"
#include "list/e_kett.h"
#include "list/e_save.h"
#include "list/e_save_write.h"
#include "platform/fs.h"
#include "platform/process_info.h"
#include "platform/unicode.h"
#include "tui/string.h"

namespace kx {

namespace {

void putInt(char* at, int32_t value) {
  // Low byte first whatever the machine's own order, so -2 is stored as FE FF FF FF. The unsigned
  // copy keeps the shifts free of sign effects.
  auto v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

int32_t getInt(const char* at) {
  uint32_t v = 0;
  // The step through unsigned char matters: a negative char would be extended with ones and spoil
  // the higher bytes.
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(at[i])) << (8 * i);
  return static_cast<int32_t>(v);
}

std::string fallbackDirectory() {
  const char* xdg = environmentValue("XDG_CONFIG_HOME");
  // An empty variable counts like an unset one.
  std::string base = xdg && *xdg ? xdg : homeDirectory() + "/.config";
  return base + "/kavorex";
}

PositionRecord recordOf(const EditFile& file) {
  PositionRecord record;
  record.name = file.name;
  record.column = file.column;
  record.row = file.row;
  record.lineNumber = file.lineNumber;
  return record;
}

// Writes the records into the .ETM file and puts it in the history's place.
int rewriteHistory(const std::vector<std::string>& records, const EditorFilePaths& paths) {
  int e = 0;
  {
    // The block ends the life of the handle before the file is moved; after a failed write its
    // destructor does the closing.
    UniqueFd out(
        fileSystem().openAt(AT_CWD, paths.historyTemp, OPEN_WRITE | OPEN_CREATE | OPEN_TRUNCATE, 0644));
    if (!out.valid()) return out.get();
    std::string all;
    for (const std::string& r : records) all += r;
    if (!writeAll(out.get(), all.data(), all.size())) e = -EIO;
    // Closed by hand so that an error reported only at closing still keeps the old history in
    // place; release() prevents a second close.
    if (e == 0) e = fileSystem().close(out.release());
  }
  // Reached with the new contents complete, so a failure up to here leaves the old history as it
  // was.
  if (e == 0) e = fileSystem().replaceAt(AT_CWD, paths.historyTemp, AT_CWD, paths.history);
  if (e != 0) (void)fileSystem().unlinkAt(AT_CWD, paths.historyTemp, false);  // the old history stays
  return e;
}

}  // namespace

EditorFilePaths editorFilePaths(const std::string& setupPath) {
  EditorFilePaths paths;
  FileStat st;
  // The path alone is not enough: when the setup file does not exist, the fallback directory is
  // used as well.
  if (!setupPath.empty() && fileSystem().statAt(AT_CWD, setupPath, st, true) == 0) {
    paths.keywords = setupSibling(setupPath, "COL");
    paths.history = setupSibling(setupPath, "EST");
    paths.historyTemp = setupSibling(setupPath, "ETM");
    return paths;
  }
  std::string dir = fallbackDirectory();
  paths.keywords = dir + "/KXE.COL";
  paths.history = dir + "/KXE.SET";
  paths.historyTemp = dir + "/___QZ___.SET";
  return paths;
}

std::string encodePosition(const PositionRecord& record) {
  // A name of 255 bytes is the longest accepted, which leaves at least one zero byte behind it.
  if (record.name.size() >= POSITION_NAME_SIZE) return {};
  std::string bytes(POSITION_RECORD_SIZE, '\0');
  std::memcpy(bytes.data(), record.name.data(), record.name.size());
  // The three numbers fill bytes 256 to 267; the last four bytes of the record stay zero.
  putInt(&bytes[256], record.column);
  putInt(&bytes[260], record.row);
  putInt(&bytes[264], record.lineNumber);
  return bytes;
}

PositionRecord decodePosition(const char* bytes) {
  PositionRecord record;
  // The length is bounded, so a name field without a zero byte is read as 256 bytes and no
  // further.
  record.name.assign(bytes, strnlen(bytes, POSITION_NAME_SIZE));
  record.column = getInt(bytes + 256);
  record.row = getInt(bytes + 260);
  record.lineNumber = getInt(bytes + 264);
  return record;
}

int readHistory(const std::string& historyPath, int limit, std::vector<PositionRecord>& records) {
  records.clear();
  std::string contents;
  int e = readWholeFile(historyPath, contents);
  // A missing file is an empty history, not an error, which lets recordPosition create the first
  // one.
  if (e == -ENOENT) return 0;
  if (e != 0) return e;
  // An incomplete record at the end is left out: 600 bytes give two records, and the remaining 56
  // are ignored.
  for (size_t at = 0;
       at + POSITION_RECORD_SIZE <= contents.size() && static_cast<int>(records.size()) < limit;
       at += POSITION_RECORD_SIZE)
    records.push_back(decodePosition(contents.data() + at));
  return 0;
}

std::vector<PositionRecord> readHistory(const std::string& historyPath, int limit) {
  std::vector<PositionRecord> records;
  (void)readHistory(historyPath, limit, records);  // an unreadable history offers nothing
  return records;
}

bool sameHistoryName(const std::string& a, const std::string& b) {
  if (a == b) return true;
  // Lowering ASCII letters keeps the length, so names of different length cannot match and the
  // file system need not be asked.
  if (a.size() != b.size()) return false;
  std::string type;
  // When the type cannot be found out, names that differ in case count as different files.
  if (fileSystem().fsTypeName(directoryOf(a), type) != 0) return false;
  int fsClass = fsClassOfType(type);
  if (fsClass != FS_FAT && fsClass != FS_HPFS) return false;
  return asciiLower(a) == asciiLower(b);
}

int lookupPosition(EditFile& file, const EditorFilePaths& paths) {
  FileStat st;
  if (fileSystem().statAt(AT_CWD, paths.history, st, true) != 0) {
    (void)recordPosition(file, paths);  // a history that cannot be made is simply not there
    return 0;
  }
  // The newest record comes first, so the first match is the latest position.
  for (const PositionRecord& r : readHistory(paths.history, POSITION_RECORDS_READ)) {
    if (!sameHistoryName(r.name, file.name)) continue;
    file.column = r.column;
    file.row = r.row;
    file.lineNumber = r.lineNumber;
    return 1;
  }
  return 0;
}

int recordPosition(const EditFile& file, const EditorFilePaths& paths) {
  // Done before anything is read or written, so a name that is too long leaves the history
  // untouched.
  std::string head = encodePosition(recordOf(file));
  if (head.empty()) return -ENAMETOOLONG;
  std::vector<PositionRecord> old;
  // A history that cannot be read is not rewritten: it would lose it all.
  if (int e = readHistory(paths.history, POSITION_RECORDS_READ, old)) return e;
  // The new record leads. With 70 old ones of other names the file holds 71, and the next reading
  // leaves out the last, which is the oldest.
  std::vector<std::string> records{head};
  bool skipped = false;
  for (const PositionRecord& r : old) {
    if (!skipped && sameHistoryName(r.name, file.name)) {
      skipped = true;
      continue;
    }
    // A record whose name fills all 256 bytes encodes to an empty string and so disappears from
    // the history here.
    records.push_back(encodePosition(r));
  }
  return rewriteHistory(records, paths);
}

const std::vector<std::string>& RecentFiles::names() {
  // The optional tells "not read yet" from "read and empty", so an empty history is not read
  // again. Positions recorded after the first call do not show up in this object.
  if (!names_) {
    names_.emplace();
    for (const PositionRecord& r : readHistory(historyPath_, POSITION_RECORDS_READ))
      names_->push_back(r.name);
  }
  return *names_;
}

FileListSource RecentFiles::source() {
  // Holds a pointer to this object, so the source must not be used after the object is gone.
  return [this] { return names(); };
}

RecentFileChooser screenRecentFileChooser() {
  return [](FileListSource source) { return selectFile(0, "*.*", 1, std::move(source)); };
}

int pickRecentFile(EditFileList& files, RecentFiles& recent, Dialogs& dialogs,
                   const RecentFileChooser& choose, EditFile** opened) {
  *opened = nullptr;
  std::optional<std::string> chosen = choose(recent.source());
  // Leaving the dialog and choosing an empty name end alike, with *opened still null.
  if (!chosen || chosen->empty()) return EDIT_OPEN_FAILED;
  std::string name = *chosen;
  return openEditFile(files, name, dialogs, nullptr, opened);
}

}  // namespace kx
