// Starting command lines through the interpreter with swapping.
#include "platform/dos/dos_start.h"

#include "platform/dos/dos_bios.h"
#include "platform/dos/dos_memory.h"

namespace kx::dos {

std::string swapDirectory(Pc& pc) {
  for (const char* name : {"TEMP", "TMP"}) {
    std::string dir = environmentVariable(pc, name);
    if (!dir.empty()) return dir;
  }
  return ".";
}

int DosCommandStarter::run(const std::string& line, const std::function<void(const char*, size_t)>& output) {
  StartRequest request;
  request.program = commandInterpreter(environmentVariable(pc_, "COMSPEC").c_str());
  request.tail = commandTail(line);
  request.environment = programEnvironment(pc_);
  request.neededParagraphs = needed_;
  request.options = options_;
  request.swapDirectory = swapDirectory_.empty() ? swapDirectory(pc_) : swapDirectory_;
  // With a receiver the child's console output comes through INT 29h;
  // without one the child has the screen and INT 29h is DOS's own.
  FarPointer mine = getVector(pc_, 0x29);
  const FarPointer dosOwn = interrupts_.previousVector(0x29);
  if (output) {
    interrupts_.setConsoleOutput([&output](uint8_t ch) {
      const char c = char(ch);
      output(&c, 1);
    });
  } else {
    setVector(pc_, 0x29, dosOwn);
  }
  const int rc = startWithSwapping(pc_, request, record_);
  setVector(pc_, 0x29, mine);
  interrupts_.setConsoleOutput(nullptr);
  return rc;
}

}  // namespace kx::dos
