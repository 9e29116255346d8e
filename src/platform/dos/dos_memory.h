// DOS memory: allocation through INT 21h, the memory control block chain
// and the program's environment block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/pc.h"

namespace kx::dos {

// One memory control block.
struct MemoryBlock {
  uint16_t segment = 0;  // of the control block itself (the data follow)
  char mark = 0;         // 'M', or 'Z' for the last
  uint16_t owner = 0;    // PSP segment, 0 free
  uint16_t paragraphs = 0;
  bool operator==(const MemoryBlock&) const = default;
};

// The chain from DOS's first block on: the blocks marked "M" and the one
// that ends it (marked otherwise). At most 4096 blocks (a broken chain
// must not loop).
std::vector<MemoryBlock> memoryChain(Pc& pc);

// The program's PSP segment (INT 21h 62h).
uint16_t programSegment(Pc& pc);

// Function 48h with 0xFFFF paragraphs: the largest free block.
uint16_t largestFreeBlock(Pc& pc);
// 48h / 49h: the segment, or 0 when DOS has no such block.
uint16_t allocateParagraphs(Pc& pc, uint16_t paragraphs);
void freeParagraphs(Pc& pc, uint16_t segment);

// The variables of the program's environment block ("NAME=value").
std::vector<std::string> programEnvironment(Pc& pc);
// The value of one of them, "" when it is not set.
std::string environmentVariable(Pc& pc, const std::string& name);

}  // namespace kx::dos
