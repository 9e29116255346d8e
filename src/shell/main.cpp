// Program entry of kx2.
#include <cstdio>

#include "platform/console.h"
#include "platform/posix/terminal_console.h"

int main(int, char**) {
  kx::TerminalConsole terminal;
  if (!terminal.open()) {
    std::fputs("kx2: kein Terminal\n", stderr);
    return 1;
  }
  kx::setConsole(&terminal);
  kx::console().showAll();
  kx::InputEvent event;
  while (kx::console().waitEvent(event, -1)) {
    if (event.type == kx::InputEvent::Type::Key) break;
  }
  kx::setConsole(nullptr);
  terminal.close();
  return 0;
}
