// Running programs: command lines split at ";", commands the program
// handles itself ("cd", drive letters, the built-in editor and viewer
// tags), and the two ways a child gets the screen — captured into the
// current window through a pipe, or on the terminal itself.
#pragma once

#include <atomic>
#include <functional>
#include <string>

namespace kx {

class Dialogs;

// Set while a child program runs: the clock does not draw then.
extern std::atomic<int> programRunning;

// The built-in editor and viewer, for "[KXEDIT] name" and "[KXVIEW] name";
// the program registers them at start (empty: the tag does nothing).
struct InternalPrograms {
  std::function<void(const std::string& path)> edit;
  std::function<void(const std::string& path)> view;
};
InternalPrograms& internalPrograms();

// "cd path", "D:", "[KXEDIT] name" and "[KXVIEW] name" (tags in any case):
// 1 when handled here, else 0.
int runInternalCommand(const std::string& command);

// Makes the path's drive and directory current: "D:" and "D:x" forms
// through the drive table, other paths as full paths. 0 or -errno.
int changeCommandDirectory(const std::string& path);

// Runs one command with its output drawn into the current window; keeps
// the screen (restored afterwards) and waits for a key when asked. Ctrl+C
// reaches the child, not the program.
void runCaptured(const std::string& command, bool keepScreen, bool wait);

// Runs one command on the terminal's normal screen in cooked mode, the
// child in the terminal's foreground; the panels come back afterwards.
void runOnConsole(const std::string& command, bool keepScreen, bool wait, bool clearFirst);

// Splits line at ";", substitutes file into each part and runs the parts
// in turn; a part whose substitution fails shows "ERROR" and ends the
// list. wait applies to the last part.
void runCommandLine(const std::string& line, const std::string& file, bool onConsole, bool wait, int mode,
                    Dialogs& dialogs);

// The current directory kept around a command that may change it.
void saveDirectory();
void restoreDirectory();

}  // namespace kx
