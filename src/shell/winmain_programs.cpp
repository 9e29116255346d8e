// The user menu behind ALT_F7 and the start option "/MEN".
#include "commands/defmen.h"
#include "config/w_setup.h"
#include "shell/winmain.h"
#include "tui/dialogs.h"
#include "tui/w_inter.h"
#include "tui/w_menu.h"

namespace kx {

namespace {

void userMenuHotkey() {
  openUserMenu(gSetupPath, false, activeDialogs());
}

int userMenuAtStart(const std::string& setupPath) {
  // Left and Right do not close this menu.
  setMenusKeepSideKeys(1);
  int result = openUserMenu(setupPath, false, activeDialogs());
  setMenusKeepSideKeys(0);
  return result;
}

}  // namespace

void installProgramCommands() {
  setUserMenuHotkey(&userMenuHotkey);
  if (!runUserMenuFromStart) runUserMenuFromStart = &userMenuAtStart;
}

}  // namespace kx
