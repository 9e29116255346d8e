// The recursive walker: one depth-first walk over a directory and all its
// subdirectories that counts the matching files (directory sizes), copies
// them into a mirrored tree, moves them there, or runs a command on each.
// Files of a directory come first, its subdirectories after them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "fileops/w_copy.h"
#include "tui/dialogs.h"

namespace kx {

// What the walk does with each matching file.
inline constexpr int WALK_COUNT = 1;    // count it and add its size
inline constexpr int WALK_COMMAND = 2;  // run the command on it
inline constexpr int WALK_COPY = 3;     // copy it into the mirrored tree
inline constexpr int WALK_MOVE = 5;     // copy it there, then delete the source

// copyTree's selector for moving; any other value copies.
inline constexpr int COPY_TREE_MOVING = 10;

// Shows the line of one file's command ("\n%s") and runs it captured.
using RecursiveCommandRunner = std::function<void(const std::string& line)>;

// The counters of one walk.
struct WalkTotals {
  int64_t files = 0;
  uint64_t bytes = 0;
  int64_t directories = 0;
  bool aborted = false;
};

// One walk and its settings. The directory handed to walk() is read
// relative to the current directory; a relative directory keeps its
// relative form below the target root (copying "b" to /x gives /x/b).
struct TreeWalk {
  TreeWalk(Dialogs& d, DialogPolicy p) : dialogs(d), policy(p) {}

  Dialogs& dialogs;
  DialogPolicy policy;
  std::string mask = "*.*";        // matched against each file's name (lower case where names are)
  std::string targetRoot;          // copy and move: the target directory
  std::string topMirror;           // when set: the mirror of the directory walked (else made from it)
  std::string command;             // command mode
  RecursiveCommandRunner runLine;  // command mode
  CopyRun* copyRun = nullptr;      // copy and move
  WalkTotals totals;

  // Walks directory in mode. 0 on success; else the copy result that
  // stopped it, or 1 when the walk was aborted (Esc and Ja, or a directory
  // that changed under the walk). Symbolic links to directories are never
  // followed; counting and moving stay on the file system of directory.
  // At most a few dozen directory descriptors are open however deep the
  // tree goes.
  int walk(const std::string& directory, int mode);
};

// The byte total of the files below the directory of pattern ("dir/*.*").
// show: ends with "%d Dateien gefunden, Gesamtgröße %ld Bytes".
uint64_t directorySize(Dialogs& dialogs, DialogPolicy policy, const std::string& pattern, bool show,
                       WalkTotals* totals = nullptr);

// Copies (or with selector COPY_TREE_MOVING moves) every file matching
// pattern (directory, "/", mask) with its subdirectories into target. A
// moving walk deletes each source file once its copy is complete and of
// the source's size, and removes the source directories it emptied,
// bottom up. A COPY_ result, or 1 after an abort.
int copyTree(CopyRun& run, const std::string& pattern, const std::string& target, int selector);
// The tree copier for copyEntry.
inline TreeCopier treeCopier() {
  return [](CopyRun& run, const std::string& pattern, const std::string& target) {
    return copyTree(run, pattern, target, 0);
  };
}

// Runs command on every file matching pattern (directory, "/", mask) below
// its directory, through runLine. The walk's result.
int runRecursive(Dialogs& dialogs, DialogPolicy policy, const std::string& pattern,
                 const std::string& command, const RecursiveCommandRunner& runLine);

// Splits a pattern at its last "/": the directory ("." without one) and the
// mask.
void splitPattern(const std::string& pattern, std::string& directory, std::string& mask);

}  // namespace kx
