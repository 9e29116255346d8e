// The user menu behind ALT_F7 and the start option "/MEN".
#include <optional>
#include <string>

#include "commands/defmen.h"
#include "config/w_setup.h"
#include "fileops/w_fsel.h"
#include "shell/w_select_setup.h"
#include "shell/winmain.h"
#include "tui/dialogs.h"
#include "tui/w_inter.h"
#include "tui/w_menu.h"

namespace kx {

namespace {

// ALT_F7: the menu files beside the setup file to choose from, then the
// chosen menu.
void userMenuHotkey() {
  std::string dir = gSetupPath.substr(0, gSetupPath.rfind('/') + 1);
  std::optional<std::string> chosen = selectFile(0, dir + "*.dat", 0);
  if (!chosen) return;
  openUserMenu(*chosen, true, activeDialogs());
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
  installSetupDialogs();
  if (!runUserMenuFromStart) runUserMenuFromStart = &userMenuAtStart;
}

}  // namespace kx
