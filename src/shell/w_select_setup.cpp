// The setup dialogs in the panel loop.
#include "shell/w_select_setup.h"

#include "commands/w_system.h"
#include "config/w_setup.h"
#include "shell/w_select.h"
#include "shell/winmain.h"
#include "tui/string.h"
#include "tui/string_params.h"
#include "tui/w_inter.h"
#include "tui/w_menu.h"

namespace kx {

// Carries the choices made in the setup dialogs into the running loop, mostly as values left in
// loopState or the current panel for the loop to pick up. Without a current panel a request is
// dropped, and SETUP_KEEP_STATE or a zero key leaves an earlier request standing.
void LoopSetupHost::requestPanels(int refreshState, int pendingKey) {
  Panel* panel = loopState().setupPanel;
  if (!panel) return;
  if (refreshState != SETUP_KEEP_STATE) panel->pendingState = refreshState;
  if (pendingKey != 0) panel->pendingKey = pendingKey;
}

void LoopSetupHost::editTextFile(const std::string& path) {
  if (internalPrograms().edit) {
    internalPrograms().edit(path);
    return;
  }
  std::string editor = setupText(gSetup.editor);
  size_t start = editor.find_first_not_of(' ');
  // Only the first word is looked up, since options may follow: " vi -R" has start 1 and the next
  // blank at 3, which gives "vi".
  if (start == std::string::npos || !commandExists(editor.substr(start, editor.find(' ', start) - start)))
    return;
  runOnConsole(editor + " " + quoteForShell(path), true, false, true);
}

void LoopSetupHost::emulationChosen(int emulation) {
  keyEmulation = emulation;
  // The own layout has neither the half screen nor hidden panels: the
  // panels leave their five rows again.
  if (emulation == EMULATION_OWN) {
    loopState().halfScreen = false;
    panelsHidden = false;
  }
}

void LoopSetupHost::videoModeChosen(int mode) {
  loopState().chosenVideoMode = mode;
}

void installSetupDialogs() {
  setSetupMenuAction([](int command) {
    // Static, because the action is called long after this function has returned.
    static LoopSetupHost host;
    return setupAction(host, command);
  });
}

}  // namespace kx
