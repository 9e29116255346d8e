// The setup record reaches the screen and input layers only through here.
#include "shell/winmain_setup.h"

#include "config/w_setup.h"
#include "tui/string.h"
#include "tui/w_help.h"
#include "tui/w_inter.h"
#include "tui/w_screen.h"

namespace kx {

static_assert(NAME_CHECK_LEVEL == LEVEL_BEGINNER, "only beginners have their new names checked");
static_assert(COLOUR_SLOT_COUNT == COLOR_SLOT_COUNT, "the record holds every colour slot");

void bindSetupColours() {
  gColourTable = colorSlots;
}

void applySetup(const std::string& setupPath) {
  setBlankerDelay(gSetup.blankerDelay);
  setHelpLocation(setupPath, shareDirectory());
  // The input layer holds the emulation in force for every layer; an
  // unknown number in the file counts as the own layout.
  keyEmulation = gSetup.emulation <= EMULATION_XTREE ? int(gSetup.emulation) : EMULATION_OWN;
}

}  // namespace kx
