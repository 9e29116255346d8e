// The dispatcher of the setup commands, its input boxes, the text
// configuration files and saving the setup.
#include "config/w_setup_dialogs.h"

#include <string>

#include "config/w_setup.h"
#include "config/w_setup_dialogs_internal.h"
#include "platform/keycodes.h"
#include "tui/dialogs.h"
#include "tui/string.h"
#include "tui/w_edit.h"
#include "tui/w_inter.h"
#include "tui/w_screen.h"

namespace kx {

namespace setup_dialogs {

namespace {
SetupHost* g_host = nullptr;

// A host that does nothing, for an item routine reached without a command.
class NoHost final : public SetupHost {
 public:
  void requestPanels(int, int) override {}
  void editTextFile(const std::string&) override {}
  void emulationChosen(int) override {}
  void videoModeChosen(int) override {}
};
}  // namespace

SetupHost& host() {
  static NoHost none;
  return g_host ? *g_host : none;
}

HostInUse::HostInUse(SetupHost& host) : previous_(g_host) {
  g_host = &host;
}
HostInUse::~HostInUse() {
  g_host = previous_;
}

}  // namespace setup_dialogs

namespace {

using setup_dialogs::host;

// Input boxes stand 10 columns right of and 10 rows below the corner of
// the current window (the pull-down when the command came from there).
void boxPlace(int& col, int& row) {
  col = 11;
  row = 11;
  if (!currentWindow) return;
  col = currentWindow->col + 11;
  row = currentWindow->row + 11;
}

KeyCode askInBox(std::string& text, const char* prompt, int width, int capacity) {
  int col = 0, row = 0;
  boxPlace(col, row);
  return inputBox(text, prompt, col, row, width, capacity);
}

// The leading decimal number of a typed text (blanks before it skipped);
// -1 when there is none. Eight digits at most fit the boxes.
long typedNumber(const std::string& text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos || text[i] < '0' || text[i] > '9') return -1;
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000000; ++i)
    value = value * 10 + (text[i] - '0');
  return value;
}

// A program name of the setup: stored as typed; a name that cannot be
// run is reported but kept (it may be installed later). An empty name
// means the built-in program and is not checked.
void programBox(char* field, size_t size, const char* prompt) {
  std::string text = setupText(field, size);
  if (askInBox(text, prompt, 40, SETUP_TEXT_SIZE) != KEY_ENTER) return;
  setSetupText(field, size, text);
  if (text.find_first_not_of(' ') == std::string::npos) return;
  (void)checkCommand(text);
}

void blankerBox() {
  std::string text = std::to_string(int(gSetup.blankerDelay));
  if (askInBox(text, "Zeit (min) :", 20, 9) == KEY_ENTER) {
    long minutes = typedNumber(text);
    if (minutes >= 1 && minutes <= 9999) {
      gSetup.blankerDelay = unsigned(minutes);
    } else {
      activeDialogs().message("Ungültige Zeit");
    }
  }
  setBlankerDelay(gSetup.blankerDelay);
}

void printerBox() {
  std::string text = std::to_string(int(gSetup.printerPort));
  if (askInBox(text, "Drucker Port LPT :", 25, 3) != KEY_ENTER) return;
  long port = typedNumber(text);
  if (port >= 1 && port <= 9) gSetup.printerPort = unsigned(port);
}

void editConfiguration(const char* extension) {
  if (gSetupPath.empty()) return;
  host().editTextFile(setupSibling(gSetupPath, extension));
}

}  // namespace

int saveSetupReporting(const std::string& path) {
  SetupSaveFailure failure = SetupSaveFailure::None;
  int rc = saveSetup(path, &failure);
  if (rc == 0) return 0;
  if (failure == SetupSaveFailure::Write) {
    activeDialogs().message(" Schreibfehler ! ");
  } else {
    activeDialogs().message("Datei " + nameInDialog(path) + " kann nicht geöffnet werden\n");
  }
  return rc;
}

namespace {

// One row per command: the number the " Se^tup" item carries and what it
// runs.
struct SetupRow {
  int command;
  void (*run)();
};

const SetupRow kSetupRows[] = {
    {SETUP_EDITOR, [] { programBox(gSetup.editor, sizeof gSetup.editor, "Editor :"); }},
    {SETUP_VIEWER, [] { programBox(gSetup.viewer, sizeof gSetup.viewer, "View   :"); }},
    {SETUP_WORD_PROCESSOR,
     [] { programBox(gSetup.wordProcessor, sizeof gSetup.wordProcessor, "Textverarbeitung :"); }},
    {SETUP_HEX_EDITOR, [] { programBox(gSetup.hexEditor, sizeof gSetup.hexEditor, "Hex-Editor :"); }},
    {SETUP_DIFFERENCES,
     [] { programBox(gSetup.diffProgram, sizeof gSetup.diffProgram, "Datei Unterschiede :"); }},
    {SETUP_COLOURS, setup_dialogs::colourMenu},
    {SETUP_SAVE,
     [] {
       if (!gSetupPath.empty()) (void)saveSetupReporting(gSetupPath);
     }},
    {SETUP_SORT, setup_dialogs::sortMenu},
    {SETUP_BLANKER, blankerBox},
    {SETUP_USER_LEVEL, setup_dialogs::userLevelMenu},
    {SETUP_PREFERENCES, [] { editConfiguration("pre"); }},
    {SETUP_FUNCTION_KEYS, setup_dialogs::functionKeyForm},
    {SETUP_LAYOUT, setup_dialogs::layoutMenu},
    {SETUP_CLOCK, setup_dialogs::clockForm},
    {SETUP_USER_MENU, [] { editConfiguration("dat"); }},
    {SETUP_DIRECTORIES, setup_dialogs::directoryForm},
    {SETUP_COMMAND_WINDOW, setup_dialogs::commandWindowMenu},
    {SETUP_FILE_DISPLAY, setup_dialogs::fileDisplayMenu},
    {SETUP_VIDEO_MODE, setup_dialogs::videoModeMenu},
    {SETUP_PRINTER, printerBox},
    {SETUP_EMULATION, setup_dialogs::emulationMenu},
    // The archivers read their definitions under this name.
    {SETUP_ARCHIVERS, [] { editConfiguration("ASE"); }},
};

}  // namespace

int setupAction(SetupHost& owner, int command) {
  setup_dialogs::HostInUse inUse(owner);
  for (const SetupRow& row : kSetupRows) {
    if (row.command != command) continue;
    row.run();
    break;
  }
  return 0;
}

}  // namespace kx
