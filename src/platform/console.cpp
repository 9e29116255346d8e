#include "platform/console.h"

#include <cstdlib>

namespace kx {

namespace {
Console* g_console = nullptr;
}

Console& console() {
  if (!g_console) std::abort();  // a console must be set up before any output
  return *g_console;
}

void setConsole(Console* c) { g_console = c; }
bool hasConsole() { return g_console != nullptr; }

}  // namespace kx
