// Program entry of kx2.
#include <cstdio>

#include "platform/console.h"
#include "platform/posix/terminal_console.h"
#include "platform/posix/terminal_profile.h"
#include "platform/process_info.h"
#include "platform/system.h"
#include "shell/winmain.h"

int main(int argc, char** argv) {
  // Deep trees need one descriptor per level while they are walked.
  kx::raiseDescriptorLimit();
  int answered = kx::answerBeforeTheScreen(argc, argv, "kx2",
                                           "; kx2 braucht ein Vollbild-Terminal (z.B. TERM=xterm-256color)",
                                           kx::terminalCanAddressCursor);
  if (answered >= 0) return answered;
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
  if (!kx::gNoteAfterExit.empty()) std::fprintf(stderr, "%s\n", kx::gNoteAfterExit.c_str());
  return rc;
}
