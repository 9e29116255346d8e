// The DOS memory services and the control block chain.
#include "platform/dos/dos_memory.h"

namespace kx::dos {

// Asks DOS about memory through INT 21h and reads the structures behind the answers straight from
// memory. The chain walk starts from DOS's internal list; the environment is found through the PSP
// that programSegment gives, and a variable lookup reads that block anew each time. A refused
// allocation shows in the carry flag, which becomes 0 or the largest free size for the caller.
std::vector<MemoryBlock> memoryChain(Pc& pc) {
  Regs r;
  r.ax = 0x5200;  // the list of lists: the first block's segment is at ES:BX-2
  pc.interrupt(0x21, r);
  uint16_t segment = pc.peek16(FarPointer{r.es, uint16_t(r.bx - 2)}.linear());
  std::vector<MemoryBlock> chain;
  for (int n = 0; n < 4096; ++n) {
    const uint32_t at = uint32_t(segment) << 4;
    MemoryBlock block{segment, char(pc.peek(at)), pc.peek16(at + 1), pc.peek16(at + 3)};
    chain.push_back(block);
    if (block.mark != 'M') break;
    // The control block takes a paragraph itself: one at 1000h with 20h paragraphs is followed by
    // one at 1021h.
    const uint32_t next = uint32_t(segment) + block.paragraphs + 1;
    if (next > 0xFFFF) break;
    segment = uint16_t(next);
  }
  return chain;
}

uint16_t programSegment(Pc& pc) {
  Regs r;
  r.ax = 0x6200;
  pc.interrupt(0x21, r);
  return r.bx;
}

uint16_t largestFreeBlock(Pc& pc) {
  Regs r;
  r.ax = 0x4800;
  // A request this large is expected to fail: DOS then sets carry and leaves the largest size in
  // BX.
  r.bx = 0xFFFF;
  pc.interrupt(0x21, r);
  if (!r.carry) {
    // Nobody has a megabyte of paragraphs, but give it back if DOS did.
    freeParagraphs(pc, r.ax);
    return 0xFFFF;
  }
  return r.bx;
}

uint16_t allocateParagraphs(Pc& pc, uint16_t paragraphs) {
  Regs r;
  r.ax = 0x4800;
  r.bx = paragraphs;
  pc.interrupt(0x21, r);
  return r.carry ? 0 : r.ax;
}

void freeParagraphs(Pc& pc, uint16_t segment) {
  Regs r;
  r.ax = 0x4900;
  r.es = segment;
  pc.interrupt(0x21, r);
}

std::vector<std::string> programEnvironment(Pc& pc) {
  const uint16_t psp = programSegment(pc);
  const uint16_t envSegment = pc.peek16((uint32_t(psp) << 4) + 0x2C);
  std::vector<std::string> vars;
  if (envSegment == 0) return vars;
  uint32_t at = uint32_t(envSegment) << 4;
  const uint32_t end = at + 32768;
  // An empty string ends the list; the limit stops the walk when no end is found.
  while (at < end && pc.peek(at) != 0) {
    std::string var = peekText(pc, at, end - at);
    at += uint32_t(var.size()) + 1;
    vars.push_back(var);
  }
  return vars;
}

std::string environmentVariable(Pc& pc, const std::string& name) {
  // The = must follow the name directly, so TEMP does not match TEMPDIR=X.
  for (const std::string& var : programEnvironment(pc))
    if (var.size() > name.size() && var[name.size()] == '=' && var.compare(0, name.size(), name) == 0)
      return var.substr(name.size() + 1);
  return "";
}

}  // namespace kx::dos
