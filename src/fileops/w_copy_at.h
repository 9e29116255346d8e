// One file of a tree copy, named inside directories the walker holds open:
// every call looks up one name instead of walking a whole path, and the
// full paths are only shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fileops/w_copy.h"
#include "platform/fs.h"

namespace kx {

struct TreeFileSource {
  int dirFd = AT_CWD;  // the open directory that holds the file
  std::string name;    // its name there
  std::string full;    // its full path, for the messages and the window
  int fsClass = 0;     // the file-system class of the directory
  // The directory listed it as a regular file: it is opened without a
  // look first (never through a link), and what was opened is checked.
  bool listedRegular = false;
  const FileStat* known = nullptr;  // else: what lstat said of it, when it was asked
  // With listedRegular: a file whose stored attributes call it hidden is
  // passed over; they are read from the opened file.
  bool passHidden = false;
};

struct TreeFileTarget {
  int dirFd = AT_CWD;  // the open directory the copy goes into
  std::string name;    // the name there
  std::string full;    // the full path, for the messages and the same-file test
  std::string shown;   // what the window shows as the target
  int fsClass = 0;     // the file-system class of the directory
};

// What copyTreeFile found of its source.
struct TreeFileOutcome {
  bool gone = false;       // the source was no longer there (nothing was said)
  bool hidden = false;     // passHidden: the source is hidden, nothing was copied
  FileStat source;         // the source as it was copied (a link: as lstat saw it)
  std::string targetName;  // the copy's name in the target directory (fitted to its file system)
};

// True when the value of a file's stored attributes (user.DOSATTRIB, hex
// text) has the hidden bit.
bool storedAttributesHidden(const std::vector<uint8_t>& value);

// Copies one file as copyFiles copies a named file with flags (the same
// checks, questions, messages and results).
[[nodiscard]] int copyTreeFile(CopyRun& run, const TreeFileSource& source, const TreeFileTarget& target,
                               unsigned flags, TreeFileOutcome& outcome);

}  // namespace kx
