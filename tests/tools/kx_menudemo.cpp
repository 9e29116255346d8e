// A small program for the screen tests: the main menu bar, a help page and
// a form on the real terminal console. Keys: an Alt letter opens the menu
// bar, "h" shows help topic 0 (or the topic given as the first argument),
// "f" runs a form, "q" ends. Results are written on the last row.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/posix/terminal_console.h"
#include "tui/w_allg.h"
#include "tui/w_edit.h"
#include "tui/w_help.h"
#include "tui/w_inter.h"
#include "tui/w_menu.h"
#include "tui/w_screen.h"

namespace {

void showResult(const std::string& text) {
  kx::putText(text, 1, kx::screenRows - 1, kx::screenCols - 1, kx::PUT_ABSOLUTE | kx::PUT_PAD);
}

void runDemoForm() {
  std::string name;
  std::string number = "0";
  int flag = 0;
  kx::FormField nameField{"Name :", &name, nullptr, nullptr, 30, kx::FIELD_TEXT, 55};
  kx::FormField caption{"Einstellungen", nullptr, nullptr, nullptr, 0, kx::FIELD_CAPTION, 0};
  kx::FormField flagField{"Mit Sekunden", nullptr, &flag, nullptr, 0, kx::FIELD_YES_NO, 314};
  kx::FormField numberField{"Zahl :", &number, nullptr, nullptr, 6, kx::FIELD_DIGITS, 56};
  kx::FormField* fields[] = {&nameField, &caption, &flagField, &numberField, nullptr};
  kx::Form form{15, 6, 40, 16, " Formular ", fields};
  int rc = kx::runForm(&form);
  showResult("Form " + std::to_string(rc) + " name=" + name + " flag=" + std::to_string(flag) +
             " zahl=" + number);
}

}  // namespace

int main(int argc, char** argv) {
  int topic = argc > 1 ? std::atoi(argv[1]) : 0;
  kx::TerminalConsole terminal;
  if (!terminal.open()) {
    std::fprintf(stderr, "no terminal\n");
    return 1;
  }
  kx::setConsole(&terminal);
  kx::initScreen(1);
  kx::Window* background = nullptr;
  kx::openBackground(&background);
  kx::menuBar(&kx::mainMenuBar, 1, 0);
  showResult("bereit");
  for (;;) {
    kx::KeyCode key = kx::readKey();
    if (key == 'q') break;
    if (key == 'h') {
      kx::showHelp(topic);
      showResult("Hilfe zu");
    } else if (key == 'f') {
      runDemoForm();
    } else if (kx::altLetter(key, 0) != 0) {
      int result = kx::menuBar(&kx::mainMenuBar, 0, key);
      kx::menuBar(&kx::mainMenuBar, 1, 0);
      showResult("Ergebnis " + std::to_string(result));
    }
  }
  kx::closeBackground(background);
  kx::endScreen();
  kx::setConsole(nullptr);
  terminal.close();
  return 0;
}
