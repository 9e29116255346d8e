// Key translation of emulation 1: its function keys, Ctrl and Alt keys and
// its command line become the commands of the panel key table.
#pragma once

#include <string>
#include <string_view>

#include "platform/keycodes.h"
#include "shell/w_select_codes.h"

namespace kx {

// What the translation may do to the program around it.
class CommanderHost {
 public:
  virtual ~CommanderHost() = default;
  // The pop-up " ^Aktuelle Datei " / " ^Selektierte Dateien ": 'A', 'S', or
  // anything else for no choice.
  virtual int askCurrentOrSelection() = 0;
  // The pop-up "^Rename" / "^Move": 'R', 'M', or anything else.
  virtual int askRenameOrMove() = 0;
  // Command history into the command line.
  virtual void historyPrevious() = 0;
  virtual void historyNext() = 0;
  virtual void setSortOrder(int order) = 0;
  virtual void setPendingState(Refresh state) = 0;
  virtual void setPendingKey(KeyCode key) = 0;
  // CTRL_F1: the setup's layout toggles between one and two lists.
  virtual void toggleSetupLayout() = 0;
  // Ctrl+O: hide the panels and show the screen of the last program, or
  // bring the panel screen back.
  virtual void hidePanels() = 0;
  virtual void showPanels() = 0;
  // Ctrl+Q: the panels use the upper half of the screen, or all of it.
  virtual void toggleHalfScreen() = 0;
};

struct CommanderKey {
  KeyCode key = 0;
  bool fromMouse = false;  // the code came from a click, not the keyboard
};

struct CommanderState {
  std::string_view cursorName;
  bool cursorIsDirectory = false;
  bool hasSelection = false;
  bool panelsHidden = false;
  bool functionKeySetActive = false;
};

// The key for the panel dispatch, 0 for none. `commandLine` is the
// emulation's command line (Ctrl+Enter appends to it).
KeyCode translateCommanderKey(CommanderKey in, std::string& commandLine, const CommanderState& state,
                              CommanderHost& host);

// The letter of an ALT_ letter code ('A'..'Z'), 0 for other codes.
char letterOfAltCode(KeyCode code);

}  // namespace kx
