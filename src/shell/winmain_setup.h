// Handing the loaded setup record to the layers that act on it: the colour
// table of the screen, the blanker delay, the help file beside the setup
// file and the key emulation of the input layer.
#pragma once

#include <string>

namespace kx {

// Points the record's colour table at the screen's colour slots, so that
// loading fills them and saving reads them; called before loadSetup.
void bindSetupColours();
// Pushes what gSetup says into the screen and input layers; called after
// the setup file at setupPath was loaded.
void applySetup(const std::string& setupPath);

}  // namespace kx
