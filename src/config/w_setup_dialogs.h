// The setup dialogs behind the " Se^tup" pull-down: every field of the setup
// record one by one (program names, colours, sort order, blanker delay, user
// level, function keys, stored directories, layout, clock, file display,
// video mode, printer port, key emulation) and the three text configuration
// files. Changes take effect in memory at once; "Setup sichern" writes the
// file.
#pragma once

#include <string>

namespace kx {

// What the setup dialogs ask of the program around them: the running panel
// loop, the editor for the text configuration files and the key emulation.
class SetupHost {
 public:
  virtual ~SetupHost() = default;
  // The current panel's pending state (SETUP_KEEP_STATE leaves it) and
  // pending key (0 leaves it) for the loop's next cycle.
  virtual void requestPanels(int refreshState, int pendingKey) = 0;
  // Opens a text configuration file for editing.
  virtual void editTextFile(const std::string& path) = 0;
  // The key emulation chosen in the setup (already stored in the record).
  virtual void emulationChosen(int emulation) = 0;
  // The video mode chosen in the setup (already stored in the record): the
  // rebuilt screen asks the terminal for its size.
  virtual void videoModeChosen(int mode) = 0;
};

inline constexpr int SETUP_KEEP_STATE = -1;
// The refresh states and the key the setup dialogs hand the panel loop.
inline constexpr int SETUP_REFRESH_READ = 3;
inline constexpr int SETUP_REFRESH_SORT = 5;
inline constexpr int SETUP_RESTART_KEY = 4116;

// The command numbers of the dispatcher (the " Se^tup" items carry them).
enum SetupCommand : int {
  SETUP_EDITOR = 0,
  SETUP_VIEWER = 1,
  SETUP_WORD_PROCESSOR = 2,
  SETUP_HEX_EDITOR = 6,
  SETUP_COLOURS = 8,
  SETUP_DIFFERENCES = 10,
  SETUP_SAVE = 11,
  SETUP_SORT = 12,
  SETUP_BLANKER = 13,
  SETUP_USER_LEVEL = 14,
  SETUP_PREFERENCES = 15,
  SETUP_FUNCTION_KEYS = 16,
  SETUP_LAYOUT = 17,
  SETUP_CLOCK = 18,
  SETUP_USER_MENU = 19,
  SETUP_DIRECTORIES = 20,
  SETUP_COMMAND_WINDOW = 21,
  SETUP_FILE_DISPLAY = 22,
  SETUP_VIDEO_MODE = 23,
  SETUP_PRINTER = 24,
  SETUP_EMULATION = 25,
  SETUP_ARCHIVERS = 26,
};

// Runs setup command `command` on gSetup (and the colour table) with host
// for what lies outside the record. Always 0, so that the pull-down stays
// open for the next item; unknown numbers do nothing.
int setupAction(SetupHost& host, int command);

// Writes the setup file and says so when it cannot: "Datei %s kann nicht
// geöffnet werden\n" when the file (or its temporary copy) cannot be made
// or put in place, " Schreibfehler ! " when the bytes cannot be written.
// The old file stays whole in either case. 0 or a negative error.
int saveSetupReporting(const std::string& path);

// The function-key bar the form edits (1-3); the form's button moves it on
// and it stays from one call to the next.
int functionKeyFormBar();
// Back to bar 1 and the menus' first items (tests).
void resetSetupDialogsForTesting();

}  // namespace kx
