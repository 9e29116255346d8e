// What the parts of the setup dialogs share: the host of the running
// command, and the small steps every part uses.
#pragma once

#include <string>

#include "config/w_setup_dialogs.h"

namespace kx::setup_dialogs {

// The host of the setup command that runs now. The menus' item routines
// take only their argument, so they find it here.
SetupHost& host();

class HostInUse {
 public:
  explicit HostInUse(SetupHost& host);
  ~HostInUse();
  HostInUse(const HostInUse&) = delete;
  HostInUse& operator=(const HostInUse&) = delete;

 private:
  SetupHost* previous_;
};

// The sub-menus (w_setup_dialogs_menus.cpp).
void sortMenu();
void userLevelMenu();
void layoutMenu();
void fileDisplayMenu();
void commandWindowMenu();
void videoModeMenu();
void emulationMenu();
void colourMenu();
// The colour dialog on one slot: true when Enter stored a colour.
bool chooseColour(int slot);
// The name of colour 0-15 ("Schwarz" … "Weiß").
const char* colourName(int colour);
void resetMenus();

// The forms (w_setup_dialogs_forms.cpp).
void functionKeyForm();
void directoryForm();
void clockForm();
void resetFunctionKeyBar();
int currentFunctionKeyBar();

}  // namespace kx::setup_dialogs
