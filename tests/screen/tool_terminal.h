// Running the test programs (tests/tools/) under the harness.
#pragma once

#include <string>

#include "harness/terminal.h"

namespace kx::test {

inline std::string toolPath(const std::string& name) {
  return std::string(KX_TOOLS_DIR) + "/" + name;
}

// A UTF-8 locale whatever the test runner has, and the Linux console's
// bold-is-light colours under TERM=linux.
inline TerminalOptions toolOptions(const std::string& term = "xterm-256color", int cols = 80, int rows = 25) {
  TerminalOptions options;
  options.cols = cols;
  options.rows = rows;
  options.term = term;
  options.env = {{"LC_ALL", "C.UTF-8"}};
  options.boldIsBright = term == "linux";
  return options;
}

// The terminal's (SGR) colour index of a PC attribute colour: the PC order
// has blue and red, cyan and brown swapped.
inline int sgrColour(int pcColour) {
  static constexpr int kPcToSgr[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kPcToSgr[pcColour & 7] | (pcColour & 8);
}

}  // namespace kx::test
