// The editor's files on disk: opening a file into the text model (byte for
// byte, each line with its own line end), saving it with a backup so that
// neither version is ever lost, writing the block to a file, and printing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kx {

class Dialogs;
class EditFile;
class EditFileList;
class EditLine;
struct EditBlock;

// Results of openEditFile.
inline constexpr int EDIT_OPEN_READ = 13;    // the file was read
inline constexpr int EDIT_OPEN_NEW = 1;      // no such file: an empty new one
inline constexpr int EDIT_OPEN_FAILED = 27;  // cancelled, or it could not be read

// Asks the user for a file (the file selection dialog on mask "*.*"); none
// for Esc.
using EditFileChooser = std::function<std::optional<std::string>()>;
// The file selection dialog of the screen.
EditFileChooser screenFileChooser();

// Opens name in a new file appended to files and sets *opened to it (null
// when the result is EDIT_OPEN_FAILED). An empty name, or one starting with
// the byte 1, asks choose first and takes its answer. A file that cannot be
// written is opened with the read-only warning; so is one that holds NUL
// bytes, which is then never saved over itself. A file (or a new one)
// without lines gets one empty line.
int openEditFile(EditFileList& files, std::string& name, Dialogs& dialogs, const EditFileChooser& choose,
                 EditFile** opened);

// Reads path into file after its start line. 0 read, 1 no such file, -1
// after its message (not a regular file, unreadable, out of memory: file
// then has no lines).
int readEditText(EditFile& file, const std::string& path, Dialogs& dialogs);

// The backup name of path: the extension of its last component (from its
// last "."; a name's leading "." starts no extension) replaced by ".BAK",
// else ".BAK" appended. X.C -> X.BAK, README -> README.BAK.
std::string backupName(const std::string& path);

// F2: asks " Dateiname : " with nameBuffer (an answer other than empty
// takes its place), then writeEditFile to its full path. 0 saved, 1
// cancelled or failed (after the message; the text stays modified).
int saveEditFile(EditFile& file, std::string& nameBuffer, Dialogs& dialogs);

// Writes every line of file after the start line to path, each with its own
// line end. The new text goes to a temporary file beside path first, is
// flushed to disk, and then takes path's place by rename, the old file
// becoming the backup by rename; a symbolic or hard link, or a file whose
// owner cannot be carried over, is backed up by copy and written in place
// once the temporary copy is complete, so the link stays. The file's mode
// and owner carry over. A file changed on disk since it was opened is
// overwritten only when the user says so. 0 on success (file is then not
// modified and named path), 1 after the message.
int writeEditFile(EditFile& file, const std::string& path, Dialogs& dialogs);

// ALT_W: asks " Dateiname : " (empty) and writes the marked lines from the
// block's first line on, after the overwrite question for an existing file;
// no backup. 0 on success, 1 otherwise.
int writeBlock(const EditBlock& block, Dialogs& dialogs);
// The same without the prompt.
int writeBlockTo(const EditBlock& block, const std::string& path, Dialogs& dialogs);

// Prints every line after the start line (a block: its marked lines) to
// the printer port (0 or above 8 count as 1), each followed by its line end,
// asking " Wollen Sie abbrechen ? " when Esc waits. 0 printed, 1 failed or
// stopped.
int printEditFile(const EditFile& file, Dialogs& dialogs, int port);
int printBlock(const EditBlock& block, Dialogs& dialogs, int port);

}  // namespace kx
