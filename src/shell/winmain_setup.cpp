// The setup record reaches the screen and input layers only through here.
#include "shell/winmain_setup.h"

#include "config/w_setup.h"
#include "tui/string.h"
#include "tui/w_help.h"
#include "tui/w_inter.h"

namespace kx {

static_assert(NAME_CHECK_LEVEL == LEVEL_BEGINNER, "only beginners have their new names checked");

void applySetup(const std::string& setupPath) {
  setHelpFile(helpFileBeside(setupPath));
  keyEmulation = gSetup.emulation;
}

}  // namespace kx
