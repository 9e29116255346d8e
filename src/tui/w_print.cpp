// Formatted output into the current window, and printing a file by piping it
// into the command that stands for the printer port.
#include "tui/w_print.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/fs.h"
#include "platform/process.h"
#include "tui/w_inter.h"
#include "tui/w_main.h"
#include "tui/w_screen.h"

namespace kx {

int printerPort = 1;

namespace {

constexpr size_t kPrintAtCapacity = 800;
constexpr size_t kPrintBlock = 1000;

bool formatPrintText(const char* fmt, va_list args, std::string& out) {
  char* buf = static_cast<char*>(KX_ALLOC(kPrintAtCapacity));
  if (!buf) return false;
  std::vsnprintf(buf, kPrintAtCapacity, fmt, args);
  out.assign(buf);
  freeChecked(buf);
  return true;
}

}  // namespace

void printAt(int col, int row, const char* fmt, ...) {
  std::string text;
  va_list args;
  va_start(args, fmt);
  bool ok = formatPrintText(fmt, args, text);
  va_end(args);
  if (ok) printText(col, row, text, static_cast<int>(kPrintAtCapacity), 0);
}

void printAtCursor(const char* fmt, ...) {
  Window* w = currentWindow;
  if (!w) return;
  std::string text;
  va_list args;
  va_start(args, fmt);
  bool ok = formatPrintText(fmt, args, text);
  va_end(args);
  if (!ok) return;
  // setCursor counts an unframed window's cells from 1.
  int inset = hasFrame(w) ? 0 : 1;
  printText(w->cursorCol + inset, w->cursorRow + inset, text, static_cast<int>(kPrintAtCapacity), 0);
}

std::string printerCommand(int port) {
  std::string name = "KAVOREX_LPT" + std::to_string(port);
  const char* command = std::getenv(name.c_str());
  return command && *command ? command : "lpr";
}

int printFile(const std::string& path) {
  int port = printerPort;
  if (port <= 0 || port > 8) port = 1;

  // A FIFO or a device could block for ever or never end: not printable.
  FileStat st;
  bool special = fileSystem().statAt(AT_CWD, path, st, true) == 0 && st.isSpecial();
  UniqueFd in(special ? -ENXIO : fileSystem().openAt(AT_CWD, path, OPEN_READ));
  if (!in.valid()) {
    showMessage("Datei %s kann nicht geöffnet werden\n", path.c_str());
    return 0;
  }
  Window* status = nullptr;
  openStatus(&status, " Drucke... \n Abbruch mit ESC ");
  int err = 0;
  std::unique_ptr<CommandPipe> printer = openCommandPipe(printerCommand(port), err);
  if (!printer) {
    std::string portName = "LPT" + std::to_string(port);
    showMessage("Datei %s kann nicht geöffnet werden\n", portName.c_str());
    closeStatus(status);
    return 0;
  }

  int aborted = 0;
  char block[kPrintBlock];
  for (;;) {
    int64_t got = fileSystem().read(in.get(), block, sizeof block);
    if (got < 0) got = 0;  // a read error ends the copy like the end of the file
    if (got > 0 && printer->write(block, static_cast<size_t>(got)) != got) showMessage(" Schreibfehler ! ");
    if (pollKey() == KEY_ESC && askYesNo(1, " Wollen Sie abbrechen ? ") == ANSWER_YES) {
      aborted = 1;
      break;
    }
    if (got < static_cast<int64_t>(sizeof block)) break;
  }
  // The print command's exit status is not shown; a write that failed
  // was reported above.
  (void)printer->close();
  closeStatus(status);
  return aborted;
}

}  // namespace kx
