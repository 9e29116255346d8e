// Paints what the screen tests read back through the terminal console:
//   row 0       paint pid <pid>
//   rows 1-16   the 16x16 colour pairs: background = row - 1, foreground =
//               column (0-15), each cell showing its foreground as a hex digit
//   row 17      the CP850 frame and shade bytes, one per cell
//   row 18      a wide character (two cells) followed by "x"
//   row 19      ready
// Then it waits. A key ends it normally; with --crash a key makes it fault
// (a real SIGSEGV); with --wait-term it ignores keys until a signal ends it.
// The cursor is hidden while it runs.
#include <sys/mman.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <string>

#include "tool_console.h"
#include "tool_screen.h"

namespace kx::tools {
namespace {

constexpr int kGridTop = 1;
constexpr int kGlyphRow = 17;
constexpr int kWideRow = 18;
constexpr int kReadyRow = 19;

constexpr uint8_t kCp850Glyphs[] = {0xC9, 0xBB, 0xCD, 0xBA, 0xDA, 0xBF, 0xC4,
                                    0xB3, 0xB0, 0xB1, 0xB2, 0xDB, 0xDF, 0xDC};

enum class Mode { ExitOnKey, CrashOnKey, WaitForSignal };

Mode modeFrom(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--crash") == 0) return Mode::CrashOnKey;
    if (std::strcmp(argv[i], "--wait-term") == 0) return Mode::WaitForSignal;
  }
  return Mode::ExitOnKey;
}

void paint(Console& con) {
  clearScreen(con);
  if (con.cols() < 16 || con.rows() <= kReadyRow) {
    putLine(con, 0, "too small");
    con.showAll();
    return;
  }
  putLine(con, 0, "paint pid " + std::to_string(::getpid()));
  Cell* cells = con.buffer();
  for (int bg = 0; bg < 16; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      cells[(kGridTop + bg) * con.cols() + fg] =
          Cell{static_cast<char32_t>("0123456789ABCDEF"[fg]), static_cast<uint8_t>(bg << 4 | fg)};
    }
  }
  for (size_t i = 0; i < sizeof kCp850Glyphs; ++i)
    cells[kGlyphRow * con.cols() + static_cast<int>(i)] = Cell{cp850ToUnicode(kCp850Glyphs[i]), 0x1F};
  cells[kWideRow * con.cols() + 0] = Cell{U'日', 0x0E};
  cells[kWideRow * con.cols() + 1] = Cell{WIDE_CONTINUATION, 0x0E};
  cells[kWideRow * con.cols() + 2] = Cell{U'x', 0x07};
  putLine(con, kReadyRow, "ready");
  // Hidden, so that the tests can see it come back when the program ends.
  con.setCursorShape(CursorShape::Hidden);
  con.setCursorPos(0, kReadyRow + 1);
  con.showAll();
}

// Writes to a page that may not be written: the kernel's own SIGSEGV, not
// a raised one.
[[noreturn]] void crash() {
  void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  volatile char* p = static_cast<volatile char*>(page);
  for (;;) *p = 1;
}

}  // namespace
}  // namespace kx::tools

int main(int argc, char** argv) {
  using namespace kx;
  using namespace kx::tools;
  std::setlocale(LC_ALL, "");
  Mode mode = modeFrom(argc, argv);
  auto con = openTerminalConsole();
  if (!con) return 2;
  setConsole(con.get());
  paint(*con);
  for (;;) {
    InputEvent event;
    if (!con->waitEvent(event, 100)) continue;
    if (event.type == InputEvent::Type::Resize) {
      con->updateSize();
      paint(*con);
      continue;
    }
    if (event.type != InputEvent::Type::Key || mode == Mode::WaitForSignal) continue;
    if (mode == Mode::CrashOnKey) crash();
    break;
  }
  setConsole(nullptr);
  return 0;
}
