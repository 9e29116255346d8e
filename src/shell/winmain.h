// The program's entry: command line, program directory and setup file,
// the clock thread, the restart loop around the panels, and the exit file
// that lets the calling shell follow the user's last directory.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>

namespace kx {

inline constexpr int PANELS_RESTART = 170;
inline constexpr int PANELS_MENU_RESTART = 187;

// Defined by the command loop: reads the panels' directories and runs the
// loop; returns a panel run result.
int runPanels(int columnWidth, int flags, int layout, const std::string& firstPath,
              const std::string& secondPath);

struct CommandLine {
  bool win = false;          // "/WIN": accepted, no effect
  bool asciiFrames = false;  // "/ASC"
  bool debugAlloc = false;   // "/DEB"
  bool keyTest = false;      // "/TST"
  bool userMenu = false;     // "/MEN"
  bool fdeb = false;         // "/FDEB": accepted, no effect
  int startOption = -1;      // "/KXT<n>", -1 when not given
  int emulation = -1;        // "/KX" 0, "/NC" 1, "/XT" 2; -1 when not given
  int rows = 0;              // "/Z<rows>"
  int cols = 0;              // "/S<columns>"
  std::string firstPath;     // "/1<path>"
  std::string secondPath;    // "/2<path>"
  std::string editFile;      // the file to open in the editor
};

// A directory named where a file to edit would stand starts the first
// panel there instead (the editor has nothing to open in a directory).

// "--help" / "-h" and "--version" anywhere on the command line answer at
// once, before the terminal is taken and before the other arguments count.
enum class InformationRequest { None, Usage, Version };
InformationRequest informationRequest(int argc, char** argv);
std::string usageText();
std::string versionLine();
// What a program's entry answers before it takes the terminal: usage or
// version printed (0), a terminal that cannot address the cursor told on
// stderr with hint after the text (1); -1 when the program goes on.
int answerBeforeTheScreen(int argc, char** argv, const char* program, const char* hint,
                          bool (*canAddressCursor)(const char* term));

// Every argument from the second on is turned to upper case (on this
// system only the option letters are: a file or path keeps its spelling).
CommandLine parseCommandLine(int argc, char** argv);

// "UNIX V%d.%d" with the kernel's major and minor version.
std::string systemVersionText(int major, int minor);
std::string systemVersionText();

// Where the program directory and setup file are found.
struct SetupPathInputs {
  const char* kavorex = nullptr;  // the KAVOREX variable (a list: first element)
  std::string executable;         // absolute path of the program file, "" when unknown
  std::string argv0;              // the program as it was started
  const char* tmp = nullptr;
  const char* temp = nullptr;
  std::string fallbackDir;  // used when nothing else serves; created when missing
};
struct SetupPathResult {
  std::string setupPath;
  std::string directory;
  bool usedFallback = false;
};
SetupPathResult findSetupPath(const SetupPathInputs& in);
// /usr, /bin, /sbin, /opt and everything below them.
bool isSystemProgramDirectory(const std::string& path);
// The fallback directory: $XDG_CONFIG_HOME/kavorex or ~/.config/kavorex.
std::string fallbackConfigDirectory();

// The exit file beside the setup file and its one line.
std::string exitFilePath(const std::string& setupPath);
std::string exitFileText(const std::string& directory);
// Writes the file; failures are silent. 0 or a negative error.
int writeExitFile(const std::string& setupPath, const std::string& directory);

// The status text of the clock line and its start column (counted from 1).
struct ClockLine {
  std::string text;
  int startCol = 0;
};
ClockLine clockLine(uint64_t swapBytes, const struct tm& now, bool seconds, bool german);

// The banner and exit texts are kept scrambled in the binary (each byte
// with its halves exchanged) and unscrambled when shown.
std::string bannerText();
std::string exitText();
std::string unscramble(const uint8_t* bytes, size_t length);

// The shared flags of the clock thread.
extern std::atomic<int> clockPaused;       // 1 while no panel run is active
extern std::atomic<bool> childOwnsScreen;  // a started program has the terminal
extern std::atomic<bool> panelsHidden;     // the panels are switched off
extern std::atomic<bool> clockStop;        // ends the thread (tests, shutdown)

// One cycle of the clock (without the sleeping): counts the tick, beeps on
// the hour, runs the blanker and writes the status line.
void clockCycle(const struct tm& now, uint64_t swapBytes);
// The same where the time may be unknown (null): the tick is counted and
// the blanker served, but no clock is drawn and no hour beeps.
void clockCycle(const struct tm* now, uint64_t swapBytes);

// The editor and the user menu, opened from here; installed by the Parts
// that provide them (null: not available).
extern int (*openEditorOnFile)(const std::string& file);
extern int (*runUserMenuFromStart)(const std::string& setupPath);
// Puts the user menu behind ALT_F7 and "/MEN" and the setup dialogs behind
// the " Se^tup" pull-down (shell/winmain_programs.cpp).
void installProgramCommands();

// What a pass of the restart loop runs.
struct RestartHooks {
  int (*panels)(int, int, int, const std::string&, const std::string&) = nullptr;
  int (*editor)(const std::string& file) = nullptr;
  int (*userMenu)(const std::string& setupPath) = nullptr;
};
// Runs the panels (or the editor on the file of the command line) until a
// run ends with another result than 170 or 187; the user menu first with
// "/MEN" and after a 187. Returns the number of passes.
int restartLoop(const CommandLine& cl, const RestartHooks& hooks);

// The program entry; returns 0.
int winMain(int argc, char** argv);

// The hint about the KAVOREX variable (called when it is not set): a box
// once per configuration directory, or the note for standard error where
// the directory cannot be written.
void tellAboutKavorex(const std::string& directory, const std::string& setupPath);

// What is to be said on standard error once the terminal is given back
// ("" for nothing).
extern std::string gNoteAfterExit;

// The process-wide values set here.
extern std::string gVersionText;
extern bool gKeyTest;
extern int gStartOption;

}  // namespace kx
