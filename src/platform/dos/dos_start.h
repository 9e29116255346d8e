// Command lines of the DOS build: the command interpreter (COMSPEC, else
// "command.com") with "/c " in front, started with swapping; while the
// child runs, what it writes through INT 29h goes to the caller.
#pragma once

#include <string>

#include "platform/build_flavour.h"
#include "platform/dos/dos_interrupts.h"
#include "platform/dos/dos_swap.h"
#include "platform/dos/pc.h"

namespace kx::dos {

class DosCommandStarter : public CommandStarter {
 public:
  DosCommandStarter(Pc& pc, DosInterrupts& interrupts) : pc_(pc), interrupts_(interrupts) {}
  void setOptions(uint8_t options) { options_ = options; }
  uint8_t options() const { return options_; }
  void setNeededParagraphs(uint16_t paragraphs) { needed_ = paragraphs; }
  // Replaces the swap directory of the environment ("" takes it again).
  void setSwapDirectory(const std::string& directory) { swapDirectory_ = directory; }
  const SwapRecord& lastRecord() const { return record_; }

  int run(const std::string& line, const std::function<void(const char*, size_t)>& output) override;

 private:
  Pc& pc_;
  DosInterrupts& interrupts_;
  uint8_t options_ = SWAP_EMS | SWAP_XMS | SWAP_FILE;
  uint16_t needed_ = 0xFFFF;
  std::string swapDirectory_;
  SwapRecord record_;
};

// The swap directory: TEMP, else TMP, else the current directory.
std::string swapDirectory(Pc& pc);

}  // namespace kx::dos
