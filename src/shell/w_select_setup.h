// The setup dialogs behind the " Se^tup" pull-down, tied to the running
// panel loop: their requests reach the current panel's pending state and
// key, the text configuration files open in the editor, and a new key
// emulation reaches the input layer.
#pragma once

#include <string>

#include "config/w_setup_dialogs.h"

namespace kx {

class LoopSetupHost final : public SetupHost {
 public:
  void requestPanels(int refreshState, int pendingKey) override;
  // The built-in editor; without one the editor program of the setup on
  // the terminal; without either nothing opens.
  void editTextFile(const std::string& path) override;
  void emulationChosen(int emulation) override;
  void videoModeChosen(int mode) override;
};

// Puts the setup dialogs behind the items of the " Se^tup" pull-down.
void installSetupDialogs();

}  // namespace kx
