// A small program for the screen tests: the background, then a framed
// window with shadow and title, closing it again, then a message box.
// Every key moves one stage on; the stage is shown in the last row.
//   kx_tuidemo [/ASC]
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/posix/terminal_console.h"
#include "tui/w_allg.h"
#include "tui/w_inter.h"
#include "tui/w_rahmen.h"
#include "tui/w_screen.h"

namespace {

using namespace kx;

KeyCode nextKey() {
  KeyCode key;
  do key = readKey();
  while (key == KEY_SHIFT_CHANGE);
  return key;
}

void showStage(const std::string& text) {
  putText(text, 1, screenRows - 1, screenCols - 1, PUT_ABSOLUTE | PUT_PAD);
}

}  // namespace

int main(int argc, char** argv) {
  bool ascii = argc > 1 && std::strcmp(argv[1], "/ASC") == 0;
  TerminalConsole terminal;
  if (!terminal.open()) {
    std::fprintf(stderr, "kx_tuidemo: no terminal\n");
    return 1;
  }
  if (ascii) terminal.setAsciiGlyphs(true);
  setConsole(&terminal);
  asciiMode = ascii;
  initScreen(1);

  Window* background = nullptr;
  openBackground(&background);
  putText(" Hintergrund mit Text ", 3, 2, 21, PUT_ABSOLUTE);
  putText(" unter dem Fenster ", 20, 8, 18, PUT_ABSOLUTE);
  showStage("Stufe 1");
  nextKey();

  Window* window = nullptr;
  openWindow(&window, 11, 5, 40, 10, colorSlots[COLOR_MAIN], colorSlots[COLOR_MAIN_FRAME],
             WIN_DOUBLE | WIN_SHADOW | WIN_CLEAR, " Demo-Fenster ");
  printText(1, 1, "Inhalt mit ^Hotkey", 38, 0);
  showStage("Stufe 2");
  nextKey();

  closeWindow(window);
  showStage("Stufe 3");
  nextKey();

  KeyCode answer = showMessage("Eine Meldung für Sie");
  showStage("Stufe 4: Taste " + std::to_string(answer));
  nextKey();

  closeWindow(background);
  endScreen();
  setConsole(nullptr);
  terminal.close();
  return 0;
}
