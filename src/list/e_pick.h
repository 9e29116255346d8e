// The editor's position history: where the cursor stood in the files saved
// last (272-byte records, the newest first, at most 70 kept plus the one
// saved now), the files beside the setup file that hold it and the keyword
// table, and the choice among the recent files.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fileops/w_fsel.h"

namespace kx {

class Dialogs;
class EditFile;
class EditFileList;

inline constexpr size_t POSITION_RECORD_SIZE = 272;
inline constexpr size_t POSITION_NAME_SIZE = 256;
inline constexpr int POSITION_RECORDS_READ = 70;

// The editor's files beside the setup file: its path with the extensions
// .COL, .EST and .ETM; without a setup file, fixed names in the fallback
// configuration directory.
struct EditorFilePaths {
  std::string keywords;
  std::string history;
  std::string historyTemp;  // the history while it is rewritten
};
EditorFilePaths editorFilePaths(const std::string& setupPath);

// One record of the history.
struct PositionRecord {
  std::string name;  // full path
  int32_t column = 0;
  int32_t row = 0;
  int32_t lineNumber = 0;
};
// The 272 bytes of a record; empty when the name does not fit its 255
// bytes.
std::string encodePosition(const PositionRecord& record);
// A record from 272 bytes.
PositionRecord decodePosition(const char* bytes);

// The records of the history, at most limit of them: 0 (none without a
// history) or -errno when it could not be read.
int readHistory(const std::string& historyPath, int limit, std::vector<PositionRecord>& records);
// The same, an unreadable history giving none.
std::vector<PositionRecord> readHistory(const std::string& historyPath, int limit);

// Whether two paths name the same file for the history: without regard to
// case on the file systems that ignore it, exactly elsewhere.
bool sameHistoryName(const std::string& a, const std::string& b);

// 1 when the history holds file (its column, row and line number are then
// set in file), else 0. Without a history one is made holding just this
// file's record.
int lookupPosition(EditFile& file, const EditorFilePaths& paths);
// Puts file with its cursor at the head of the history, rewritten through
// the .ETM file and a rename: the new record, then at most 70 of the old
// ones without the first of the same name. 0 or -errno (nothing is shown).
int recordPosition(const EditFile& file, const EditorFilePaths& paths);

// The names of the history for the file selection dialog, read whole on
// the first call.
class RecentFiles {
 public:
  explicit RecentFiles(std::string historyPath) : historyPath_(std::move(historyPath)) {}
  const std::vector<std::string>& names();
  FileListSource source();

 private:
  std::string historyPath_;
  std::optional<std::vector<std::string>> names_;
};

// Shows a list of names and returns the one chosen, none for Esc.
using RecentFileChooser = std::function<std::optional<std::string>(FileListSource)>;
// The file selection dialog of the screen in its list-source mode.
RecentFileChooser screenRecentFileChooser();

// F5/ALT_P: the choice among the recent files, then the file opened as
// openEditFile does. Its result (EDIT_OPEN_FAILED when nothing was chosen).
int pickRecentFile(EditFileList& files, RecentFiles& recent, Dialogs& dialogs,
                   const RecentFileChooser& choose, EditFile** opened);

}  // namespace kx
