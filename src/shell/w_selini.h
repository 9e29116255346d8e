// Setting the panels up for a run of the command loop (runPanels, declared
// in w_select.h): the panel records, their directories and column widths.
#pragma once

#include <string>

#include "panels/w_sellst.h"

namespace kx {

// Makes a typed start path absolute; the current directory when it does
// not exist.
std::string startDirectory(const std::string& typed);

// The display format of a new panel from the setup's display option.
uint32_t setupDisplayFormat();

}  // namespace kx
