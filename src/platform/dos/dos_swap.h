// Starting a program with swapping: the program's memory goes to expanded
// memory, extended memory or a swap file so that the child has the
// conventional memory, and comes back when the child has ended.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/pc.h"

namespace kx::dos {

// Swap option bits.
inline constexpr uint8_t SWAP_EMS = 0x01;
inline constexpr uint8_t SWAP_XMS = 0x02;
inline constexpr uint8_t SWAP_FILE = 0x04;
inline constexpr uint8_t SWAP_XMS_FIRST = 0x10;
inline constexpr uint8_t SWAP_FILE_HIDDEN = 0x40;
inline constexpr uint8_t SWAP_FILE_ATTRIBUTE = 0x80;

// Swap kinds.
inline constexpr int8_t SWAP_KIND_NONE = 0;
inline constexpr int8_t SWAP_KIND_EMS = 1;
inline constexpr int8_t SWAP_KIND_XMS = 2;
inline constexpr int8_t SWAP_KIND_FILE = 4;
inline constexpr int8_t SWAP_KIND_FAILED = -1;
inline constexpr int8_t SWAP_KIND_NO_MEMORY = -2;

// Error codes of a start.
inline constexpr int START_NO_ENVIRONMENT = 1024;
inline constexpr int START_SHORT_WRITE = 0x0502;
inline constexpr int START_NOT_FOUND = 512;

// The paragraphs of the program's own block that stay resident (its PSP
// and the work area of the start).
inline constexpr uint16_t RESIDENT_PARAGRAPHS = 0x40;

struct SwapRecord {
  int8_t kind = SWAP_KIND_NONE;
  uint16_t handle = 0;
  uint16_t size = 0;  // 16 KB pages or 1 KB blocks
  uint16_t frame = 0;
  char fileName[81] = {};
  uint16_t blocks = 0;
};

struct StartRequest {
  std::string program;                   // the program file (the command interpreter)
  std::string tail;                      // its command tail ("/c ...")
  std::vector<std::string> environment;  // "NAME=value"
  uint16_t neededParagraphs = 0xFFFF;    // what the child wants free
  uint8_t options = SWAP_EMS | SWAP_XMS | SWAP_FILE;
  std::string swapDirectory;  // where a swap file is made (ends without separator)
};

// What is swapped: the program's blocks from the end of its resident part
// to the end of its last block (keep, the child's environment, is not one
// of them), and whether a control block follows them.
struct SwapArea {
  uint16_t firstSegment = 0;
  uint32_t paragraphs = 0;
  uint16_t blocks = 0;
  bool trailer = false;
};
SwapArea findSwapArea(Pc& pc, uint16_t psp, uint16_t keep = 0);

// The environment block: the lengths of all variables plus one each plus
// 132, in whole paragraphs.
uint16_t environmentParagraphs(const std::vector<std::string>& environment);
// A negative swap result −n as the caller sees it.
int mapSwapResult(int negative);
// The next of the names "$$AAAAAA.AAA": the last letter counts up, a "Z"
// stays and the counting moves left (over the "."). The same name when
// every letter is a "Z".
std::string nextSwapName(const std::string& name);
// Which targets are tried, in order, for the option bits.
std::vector<int8_t> swapOrder(uint8_t options);

// Starts the program; the child's return value, or an error code above.
int startWithSwapping(Pc& pc, const StartRequest& request, SwapRecord& record);

}  // namespace kx::dos
