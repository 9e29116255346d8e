// A program for the screen tests: the panels on the real terminal console,
// restarted while they end with 170 (a resize or a changed layout).
// Arguments: the first and second panel's directory. Settings come from the
// environment: KX_LAYOUT (0, 1, 3), KX_EMULATION (0-2), KX_LEVEL (0-2),
// KX_NO_COMMAND_WINDOW (set: without the key bar), KX_TREE_DIR (where the tree
// files go). The result of the last
// run is written to the last row before the program ends.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/w_setup.h"
#include "disp/loadtree.h"
#include "platform/console.h"
#include "platform/posix/terminal_console.h"
#include "shell/w_select.h"
#include "tui/dialogs.h"
#include "tui/w_inter.h"
#include "tui/w_menu.h"
#include "tui/w_screen.h"

namespace {

int setting(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::atoi(value) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  std::string first = argc > 1 ? argv[1] : "";
  std::string second = argc > 2 ? argv[2] : first;
  kx::TerminalConsole terminal;
  if (!terminal.open()) {
    std::fprintf(stderr, "no terminal\n");
    return 1;
  }
  kx::setConsole(&terminal);
  kx::gSetup.emulation = unsigned(setting("KX_EMULATION", 0));
  kx::gSetup.userLevel = unsigned(setting("KX_LEVEL", kx::LEVEL_ADVANCED));
  kx::gSetup.panelLayout = unsigned(setting("KX_LAYOUT", 0));
  kx::gSetup.commandWindow = std::getenv("KX_NO_COMMAND_WINDOW") ? 1 : 0;
  kx::gSetup.videoMode = 7;
  kx::keyEmulation = int(kx::gSetup.emulation);
  if (const char* trees = std::getenv("KX_TREE_DIR")) kx::setTreeFileDirectory(trees);
  kx::initScreen(1);
  kx::ScreenDialogs dialogs;
  kx::DialogsInUse dialogsInUse(dialogs);
  kx::startMouse();
  int result;
  do {
    kx::Window* background = nullptr;
    kx::openBackground(&background);
    result = kx::runPanels(0, 0, int(kx::gSetup.panelLayout), first, second);
    kx::closeBackground(background);
  } while (result == 170);
  kx::putText("Ende " + std::to_string(result), 1, kx::screenRows - 1, kx::screenCols - 1,
              kx::PUT_ABSOLUTE | kx::PUT_PAD);
  kx::readKey();
  kx::stopMouse();
  kx::endScreen();
  kx::setConsole(nullptr);
  terminal.close();
  return 0;
}
