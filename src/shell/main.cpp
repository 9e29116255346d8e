// Program entry of kx2.
#include <cstdio>

#include "platform/console.h"
#include "platform/posix/terminal_console.h"
#include "platform/system.h"
#include "shell/winmain.h"

int main(int argc, char** argv) {
  // Deep trees need one descriptor per level while they are walked.
  kx::raiseDescriptorLimit();
  kx::TerminalConsole terminal;
  if (!terminal.open()) {
    std::fputs("kx2: kein Terminal\n", stderr);
    return 1;
  }
  kx::setConsole(&terminal);
  int rc = kx::winMain(argc, argv);
  kx::setConsole(nullptr);
  terminal.close();
  // Back on the normal screen: the exit text as the last word.
  std::printf("%s\n", kx::exitText().c_str());
  return rc;
}
