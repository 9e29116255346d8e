// The terminal console the test programs run on: the real back-end with
// its own signal handling, so the tests see exactly what the program does.
#pragma once

#include <memory>

#include "platform/posix/terminal_console.h"

namespace kx::tools {

inline std::unique_ptr<TerminalConsole> openTerminalConsole() {
  auto con = std::make_unique<TerminalConsole>();
  if (!con->open()) return nullptr;
  return con;
}

}  // namespace kx::tools
