// Shows what the terminal console decodes, for the screen tests:
//   row 0  key <last key code>
//   row 1  event <number of events> <kind of the last one>
//   row 2  mouse <col> <row> <buttons> <motion>
//   row 3  mods ctrl <0|1> alt <0|1>
//   row 4  size <cols>x<rows>
//   row 5  log <the last events, oldest first>
//   row 6  ready
// Ends normally on the key code given with --quit (default Ctrl+Q), or
// through a signal.
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "tool_console.h"
#include "tool_screen.h"

namespace kx::tools {
namespace {

constexpr size_t kLogLength = 12;

// What record() gathers and draw() prints. Each value stays until an event of its own kind
// replaces it, so row 0 still shows the last key after a mouse event.
struct Shown {
  KeyCode key = 0;
  long events = 0;
  std::string kind = "none";
  MouseEvent mouse;
  bool ctrl = false;
  bool alt = false;
  std::deque<std::string> log;
};

// One short log word per event: key code 65 gives "k65", motion at column 10, row 5 with buttons 1
// gives "m10,5,1+", and Ctrl without Alt gives "c10".
std::string summary(const InputEvent& event) {
  switch (event.type) {
    case InputEvent::Type::Key:
      return "k" + std::to_string(event.key);
    case InputEvent::Type::Mouse:
      return "m" + std::to_string(event.mouse.col) + "," + std::to_string(event.mouse.row) + "," +
             std::to_string(event.mouse.buttons) + (event.mouse.motion ? "+" : "");
    case InputEvent::Type::Modifiers:
      return std::string("c") + (event.ctrl ? "1" : "0") + (event.alt ? "1" : "0");
    case InputEvent::Type::Resize:
      return "r";
    case InputEvent::Type::None:
      break;
  }
  return "?";
}

const char* kindName(InputEvent::Type type) {
  switch (type) {
    case InputEvent::Type::Key:
      return "key";
    case InputEvent::Type::Mouse:
      return "mouse";
    case InputEvent::Type::Modifiers:
      return "modifiers";
    case InputEvent::Type::Resize:
      return "resize";
    case InputEvent::Type::None:
      break;
  }
  return "none";
}

// A resize changes only the count, the kind and the log, since the size itself is read from the
// console in draw().
void record(Shown& shown, const InputEvent& event) {
  ++shown.events;
  shown.kind = kindName(event.type);
  if (event.type == InputEvent::Type::Key) shown.key = event.key;
  if (event.type == InputEvent::Type::Mouse) shown.mouse = event.mouse;
  if (event.type == InputEvent::Type::Modifiers) {
    shown.ctrl = event.ctrl;
    shown.alt = event.alt;
  }
  shown.log.push_back(summary(event));
  // One entry is added per call, so dropping one is enough to hold the log at kLogLength: the 13th
  // event pushes out the first.
  if (shown.log.size() > kLogLength) shown.log.pop_front();
}

// Rebuilds all rows from the state on every call and hands them to the terminal with one showAll()
// at the end.
void draw(Console& con, const Shown& shown) {
  clearScreen(con);
  putLine(con, 0, "key " + std::to_string(shown.key));
  putLine(con, 1, "event " + std::to_string(shown.events) + " " + shown.kind);
  putLine(con, 2,
          "mouse " + std::to_string(shown.mouse.col) + " " + std::to_string(shown.mouse.row) + " " +
              std::to_string(shown.mouse.buttons) + " " + (shown.mouse.motion ? "1" : "0"));
  putLine(con, 3, std::string("mods ctrl ") + (shown.ctrl ? "1" : "0") + " alt " + (shown.alt ? "1" : "0"));
  putLine(con, 4, "size " + std::to_string(con.cols()) + "x" + std::to_string(con.rows()));
  std::string log = "log";
  for (const auto& entry : shown.log) log += " " + entry;
  putLine(con, 5, log);
  putLine(con, 6, "ready");
  con.setCursorPos(0, 7);
  con.showAll();
}

KeyCode quitKey(int argc, char** argv) {
  // Stopping one short of argc ensures that argv[i + 1] is a real argument; a trailing --quit
  // without a value is ignored and Ctrl+Q stays. The first --quit with a value wins, and atoi
  // turns text that is not a number into 0.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--quit") == 0) return static_cast<KeyCode>(std::atoi(argv[i + 1]));
  }
  return CTRL_Q;
}

}  // namespace
}  // namespace kx::tools

int main(int argc, char** argv) {
  using namespace kx;
  using namespace kx::tools;
  std::setlocale(LC_ALL, "");
  KeyCode quit = quitKey(argc, argv);
  auto con = openTerminalConsole();
  if (!con) return 2;
  setConsole(con.get());

  Shown shown;
  // Drawn once before any input, so "ready" does not depend on a first event.
  draw(*con, shown);
  for (;;) {
    InputEvent event;
    // The timeout lets the loop come round without input and check the pending resize below.
    bool got = con->waitEvent(event, 100);
    bool resized = con->takeResizePending();
    if (got && event.type == InputEvent::Type::Resize) resized = true;
    // Must come before draw(), which prints the console's size in row 4. A resize that arrives
    // only as the pending flag redraws the screen but adds no event to the count or log.
    if (resized) con->updateSize();
    if (got) record(shown, event);
    if (got || resized) draw(*con, shown);
    // Tested after record() and draw(), so the quit key itself still appears on the screen.
    if (got && event.type == InputEvent::Type::Key && event.key == quit) break;
  }
  // setConsole() was given a bare pointer while con keeps ownership, so it is cleared before con
  // is destroyed on return.
  setConsole(nullptr);
  return 0;
}
