// Handing the loaded setup record to the layers that act on it: the help
// file beside the setup file and the key emulation of the input layer.
#pragma once

#include <string>

namespace kx {

// Pushes what gSetup says into the screen and input layers; called after
// the setup file at setupPath was loaded.
void applySetup(const std::string& setupPath);

}  // namespace kx
