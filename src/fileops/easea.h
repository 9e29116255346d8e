// Extended attributes: the EA type table, reading and writing the EA set of
// a file (an EA named N is the extended attribute "user.N", its value the
// type code followed by the data), the ".LONGNAME" EA that keeps a long
// name on a short-name file system, and the name adaptation between FAT
// and the other file systems.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tui/dialogs.h"

namespace kx {

// Classes of EA types.
inline constexpr int EA_LENGTH_PREFIXED = 1;
inline constexpr int EA_ZERO_TERMINATED = 2;
inline constexpr int EA_MULTI_VALUED = 3;

// Results of the EA functions besides 0.
inline constexpr int EA_NONE = 5;  // the file has no EAs
inline constexpr int EA_SHARING_VIOLATION = 32;
inline constexpr int EA_INVALID_PARAMETER = 87;
inline constexpr int EA_INSUFFICIENT_BUFFER = 122;
inline constexpr int EA_FILENAME_EXCED_RANGE = 206;
inline constexpr int EA_TABLE_FULL = 277;
inline constexpr int EA_NOT_SUPPORTED = 282;

struct EaType {
  uint16_t code;
  const char* text;
  int eaClass;
};
// The row of a type code; a code not in the table gets "Non conventional
// format".
const EaType& eaTypeOf(uint16_t code);

// One EA of a file.
struct EaRecord {
  uint8_t flags = 0;
  std::string name;            // without "user."
  std::vector<uint8_t> value;  // type code (little-endian) first
};

// True when a value is copied: its type is multi-valued, or length-prefixed
// with a stored length that matches its size.
bool eaValueAccepted(const std::vector<uint8_t>& value);

// The accepted EAs of a file. 0, EA_NONE when it has none (or its file
// system keeps none), 1 after "Error DosEnumAttribute %s, %d".
int readEaSet(Dialogs& dialogs, const std::string& path, std::vector<EaRecord>& out);
// The same for an open file (fd, or -1 for none): read through the
// descriptor where the file system can; path names it in the message.
int readEaSet(Dialogs& dialogs, int fd, const std::string& path, std::vector<EaRecord>& out);
// Sets each EA on path in turn; 0 or the code of the first failure.
int writeEaSet(const std::string& path, const std::vector<EaRecord>& eas);

// The code for a failed system call (-errno) on an EA.
int eaErrorCode(int negErrno);
// "EA-Error, ..." for a write code.
std::string eaErrorText(int code);

// Copies the EAs of source to target. show: the window line where
// "Copy Extended Attributes.." stands while it works (null: nothing shown).
// 0 when all were copied or the source has none; else non-zero after the
// error's message.
int copyEas(Dialogs& dialogs, ProgressWindow* show, const std::string& source, const std::string& target);
// The same with the source open as sourceFd (-1: none), which is read
// instead of looking its path up again.
int copyEas(Dialogs& dialogs, ProgressWindow* show, int sourceFd, const std::string& source,
            const std::string& target);

// The ".LONGNAME" of path: 0 with name and type, EA_NONE when the file has
// no such EA (name empty), else the error.
int readLongName(const std::string& path, std::string& name, uint16_t& type);
// Stores the last component of nameOrPath as ".LONGNAME" of target.
// 0 or the EA error code.
int writeLongName(const std::string& target, const std::string& nameOrPath);

// An 8.3 form of a long name (case kept).
std::string makeShortName(const std::string& longName);
// True when a name fits the 8.3 form.
bool fitsShortName(const std::string& name);
// The file-system classes of the directories one command has met, so that
// a copy of many files asks the mount table once per directory.
class FsClassCache {
 public:
  int classOfDirectory(const std::string& dir);
  // The class of an open directory whose device is known (a walk asks
  // the mount table once per file system, not once per directory).
  int classOfOpenDirectory(int dirFd, uint64_t device);

 private:
  std::vector<std::pair<std::string, int>> known_;
  std::vector<std::pair<uint64_t, int>> devices_;
};

// Adapts the last component of target for its file system: a long name
// copied to FAT gets its short form, a name copied from FAT its
// ".LONGNAME". 1 when target was changed, else 0.
int fitNameToTarget(const std::string& source, std::string& target, FsClassCache* cache = nullptr);
// The same for a source directory of class sourceClass and a target
// directory of class targetClass: name is the target's name alone; source
// is a path of the source file (its ".LONGNAME" is read there).
int fitNameForClasses(int sourceClass, int targetClass, const std::string& source, std::string& name);

}  // namespace kx
