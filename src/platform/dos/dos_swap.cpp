// The program start with swapping, step by step: the child's environment,
// the test for free memory, the walk of the control block chain, the
// choice of target, writing out, the start, reading back.
#include "platform/dos/dos_swap.h"

#include <cstring>

#include "platform/dos/dos_memory.h"

namespace kx::dos {

namespace {

// The start's work area in the resident part of the program's block.
constexpr uint16_t WORK_NAME = 0x100;
// 128 bytes up to the next area: a count byte, at most 125 characters and the carriage return take
// 127 of them.
constexpr uint16_t WORK_TAIL = 0x180;
// The parameter block of INT 21h 4B00h, 14 bytes of the 16 set aside.
constexpr uint16_t WORK_PARAMS = 0x200;
// The 16-byte move structure of the XMS driver. The swap file borrows its first byte when the file
// is extended, which cannot clash because one start uses a single target.
constexpr uint16_t WORK_MOVE = 0x210;
// Holds the swap file's path until the file is deleted, so nothing may overwrite it while the
// child runs.
constexpr uint16_t WORK_SWAP_NAME = 0x220;

constexpr uint32_t CHUNK_PARAGRAPHS = 2048;
// The largest single piece is 2303 paragraphs, 36848 bytes, which still fits the 16-bit byte count
// of a DOS read or write.
constexpr uint32_t ONE_PIECE_BELOW = 2304;
constexpr uint32_t EMS_PAGE_BYTES = 16384;

uint32_t at(uint16_t segment, uint16_t offset) {
  return FarPointer{segment, offset}.linear();
}

// --- expanded memory --------------------------------------------------

bool emsPresent(Pc& pc) {
  // The manager is a device driver, and its device name stands at offset 10 of the segment its
  // interrupt vector points to. Comparing it avoids calling INT 67h when no manager is behind the
  // vector.
  const FarPointer vector = getVector(pc, 0x67);
  return peekText(pc, at(vector.segment, 10), 8) == "EMMXXXX0";
}

// Goes from status to version to page frame to allocation and leaves the record untouched until
// all have succeeded, so the next target can be tried with a clean record. The pages come last, so
// no earlier failure has any to give back.
bool emsOpen(Pc& pc, uint32_t paragraphs, SwapRecord& record) {
  if (!emsPresent(pc)) return false;
  Regs status;
  status.ax = 0x4000;
  pc.interrupt(0x67, status);
  if (status.ah() != 0) return false;
  Regs version;
  version.ax = 0x4600;
  pc.interrupt(0x67, version);
  // The version is in BCD, 30h for 3.0.
  if (version.ah() != 0 || version.al() < 0x30) return false;
  Regs frame;
  frame.ax = 0x4100;
  pc.interrupt(0x67, frame);
  if (frame.ah() != 0) return false;
  Regs alloc;
  alloc.ax = 0x4300;
  // A page is 1024 paragraphs, rounded up: 1025 paragraphs need 2 pages.
  alloc.bx = uint16_t((paragraphs + 1023) / 1024);
  pc.interrupt(0x67, alloc);
  if (alloc.ah() != 0) return false;
  record.kind = SWAP_KIND_EMS;
  record.frame = frame.bx;
  record.size = alloc.bx;
  record.handle = alloc.dx;
  return true;
}

// Copies the area to (out) or from the EMS pages through physical page 0.
bool emsCopy(Pc& pc, const SwapArea& area, const SwapRecord& record, bool out) {
  const uint32_t bytes = area.paragraphs * 16;
  const uint32_t base = uint32_t(area.firstSegment) << 4;
  const uint32_t frame = uint32_t(record.frame) << 4;
  for (uint32_t page = 0; page * EMS_PAGE_BYTES < bytes; ++page) {
    Regs map;
    map.ax = 0x4400;
    // AL stays 0, the physical page, so each logical page appears in turn at the start of the
    // frame.
    map.bx = uint16_t(page);
    map.dx = record.handle;
    pc.interrupt(0x67, map);
    if (map.ah() != 0) return false;
    const uint32_t first = page * EMS_PAGE_BYTES;
    // The last page may be partly used: 20000 bytes go as 16384 and then 3616.
    const uint32_t n = bytes - first < EMS_PAGE_BYTES ? bytes - first : EMS_PAGE_BYTES;
    for (uint32_t i = 0; i < n; ++i) {
      if (out)
        pc.poke(frame + i, pc.peek(base + first + i));
      else
        pc.poke(base + first + i, pc.peek(frame + i));
    }
  }
  return true;
}

void emsRelease(Pc& pc, const SwapRecord& record) {
  Regs r;
  r.ax = 0x4500;
  r.dx = record.handle;
  pc.interrupt(0x67, r);
}

// --- extended memory --------------------------------------------------

bool xmsEntry(Pc& pc, FarPointer& entry) {
  Regs r;
  r.ax = 0x4300;
  pc.interrupt(0x2F, r);
  // 80h in AL is the driver's sign that it is installed; it must be seen before the entry point is
  // asked for.
  if (r.al() != 0x80) return false;
  Regs e;
  e.ax = 0x4310;
  pc.interrupt(0x2F, e);
  entry = {e.es, e.bx};
  return true;
}

bool xmsOpen(Pc& pc, uint32_t paragraphs, SwapRecord& record) {
  FarPointer entry;
  if (!xmsEntry(pc, entry)) return false;
  Regs r;
  r.ax = 0x0900;
  // The driver counts in kilobytes, 64 paragraphs each, rounded up: 65 paragraphs ask for 2.
  r.dx = uint16_t((paragraphs + 63) / 64);
  pc.callFar(entry, r);
  if (r.ax != 1) return false;
  record.kind = SWAP_KIND_XMS;
  record.size = uint16_t((paragraphs + 63) / 64);
  record.handle = r.dx;
  return true;
}

// One move of extended memory: the area to the block or back.
bool xmsCopy(Pc& pc, uint16_t psp, const SwapArea& area, const SwapRecord& record, bool out) {
  FarPointer entry;
  if (!xmsEntry(pc, entry)) return false;
  // The structure lies in the resident part because the driver reads it through DS:SI, and the
  // memory above may belong to the child's start by then.
  const uint32_t move = at(psp, WORK_MOVE);
  const uint32_t length = area.paragraphs * 16;
  const uint32_t conventional = uint32_t(area.firstSegment) << 16;  // segment:0 as a far pointer
  auto poke32 = [&pc](uint32_t where, uint32_t v) {
    pc.poke16(where, uint16_t(v));
    pc.poke16(where + 2, uint16_t(v >> 16));
  };
  poke32(move, length);
  // Handle 0 means conventional memory, whose offset field is then a segment:offset pointer; with
  // a real handle the field is a linear offset in the block. Writing out goes from 0 to the
  // handle, reading back swaps the two sides.
  pc.poke16(move + 4, out ? 0 : record.handle);
  poke32(move + 6, out ? conventional : 0);
  pc.poke16(move + 10, out ? record.handle : 0);
  poke32(move + 12, out ? 0 : conventional);
  Regs r;
  r.ax = 0x0B00;
  r.ds = psp;
  r.si = WORK_MOVE;
  pc.callFar(entry, r);
  return r.ax == 1;
}

void xmsRelease(Pc& pc, const SwapRecord& record) {
  FarPointer entry;
  if (!xmsEntry(pc, entry)) return;
  Regs r;
  r.ax = 0x0A00;
  r.dx = record.handle;
  pc.callFar(entry, r);
}

// --- swap file ----------------------------------------------------------

int dosMajorVersion(Pc& pc) {
  Regs r;
  r.ax = 0x3000;
  pc.interrupt(0x21, r);
  return r.al();
}

bool fileExists(Pc& pc, uint16_t psp, uint16_t offset) {
  Regs r;
  r.ax = 0x4300;
  r.ds = psp;
  r.dx = offset;
  pc.interrupt(0x21, r);
  return !r.carry;
}

void closeFile(Pc& pc, uint16_t handle) {
  Regs r;
  r.ax = 0x3E00;
  r.bx = handle;
  pc.interrupt(0x21, r);
}

void deleteFile(Pc& pc, uint16_t psp) {
  Regs r;
  r.ax = 0x4100;
  r.ds = psp;
  r.dx = WORK_SWAP_NAME;
  pc.interrupt(0x21, r);
}

bool seekFile(Pc& pc, uint16_t handle, uint32_t offset) {
  Regs r;
  r.ax = 0x4200;
  // AL is 0, so the offset counts from the start of the file and not from the current position.
  r.bx = handle;
  r.cx = uint16_t(offset >> 16);
  r.dx = uint16_t(offset);
  pc.interrupt(0x21, r);
  return !r.carry;
}

// Writes (or reads) bytes at segment:offset; true when all of them went.
bool transfer(Pc& pc, uint16_t handle, uint16_t segment, uint16_t offset, uint16_t bytes, bool write) {
  Regs r;
  r.ax = write ? 0x4000 : 0x3F00;
  r.bx = handle;
  r.cx = bytes;
  r.ds = segment;
  r.dx = offset;
  pc.interrupt(0x21, r);
  // On a full disk DOS reports a short count without setting carry, so the count is compared as
  // well.
  return !r.carry && r.ax == bytes;
}

// Makes the file: DOS's unique-file service from DOS 3 on, else the first
// free "$$AAAAAA.AAA".
bool createSwapFile(Pc& pc, uint16_t psp, const std::string& directory, uint8_t options, uint16_t& handle) {
  const uint16_t attribute = (options & SWAP_FILE_HIDDEN) ? 0x02 : 0x00;
  std::string dir = directory.empty() ? "." : directory;
  if (dir.back() != '/' && dir.back() != '\\') dir += '/';
  // Room for a name of 8 + 1 + 3 characters and the closing zero: a directory of 67 characters
  // with its separator just fits in 80 bytes.
  if (dir.size() + 13 > 80) return false;
  const uint32_t name = at(psp, WORK_SWAP_NAME);
  Regs r;
  r.cx = attribute;
  r.ds = psp;
  r.dx = WORK_SWAP_NAME;
  if (dosMajorVersion(pc) >= 3) {
    pokeText(pc, name, dir);
    // This service appends the name it chose to the directory in the buffer, so the full path can
    // be read there afterwards.
    r.ax = 0x5A00;
  } else {
    std::string candidate = "$$AAAAAA.AAA";
    for (;;) {
      pokeText(pc, name, dir + candidate);
      if (!fileExists(pc, psp, WORK_SWAP_NAME)) break;
      std::string next = nextSwapName(candidate);
      // An unchanged name means that no further candidate exists.
      if (next == candidate) return false;
      candidate = next;
    }
    r.ax = 0x3C00;
  }
  pc.interrupt(0x21, r);
  if (r.carry) return false;
  handle = r.ax;
  return true;
}

// Creates the file at its full size and leaves it open at position 0, which fileCopy relies on
// when writing. If extending fails, the file is closed and deleted here, since the caller releases
// just a target that opened.
bool fileOpen(Pc& pc, uint16_t psp, const StartRequest& request, const SwapArea& area, SwapRecord& record) {
  uint16_t handle = 0;
  if (!createSwapFile(pc, psp, request.swapDirectory, request.options, handle)) return false;
  const uint32_t size = area.paragraphs * 16 + (area.trailer ? 16 : 0);
  // Pre-extended, so that a full disk shows now and not halfway.
  bool ok = seekFile(pc, handle, size - 1);
  if (ok) {
    pc.poke(at(psp, WORK_MOVE), 0);
    ok = transfer(pc, handle, psp, WORK_MOVE, 1, true) && seekFile(pc, handle, 0);
  }
  if (!ok) {
    closeFile(pc, handle);
    deleteFile(pc, psp);
    return false;
  }
  record.kind = SWAP_KIND_FILE;
  record.handle = handle;
  std::string written = peekText(pc, at(psp, WORK_SWAP_NAME), sizeof record.fileName - 1);
  std::memcpy(record.fileName, written.c_str(), written.size() + 1);
  return true;
}

// The area in chunks of 2048 paragraphs, a remainder below 2304 in one
// piece, then the trailer.
bool fileCopy(Pc& pc, const SwapArea& area, const SwapRecord& record, bool write) {
  // Writing left the position at the end, so reading back has to rewind first.
  if (!write && !seekFile(pc, record.handle, 0)) return false;
  uint32_t segment = area.firstSegment;
  uint32_t left = area.paragraphs;
  while (left > 0) {
    // 5000 paragraphs go as 2048, 2048 and 904. Each piece starts at offset 0 of its own segment,
    // so no transfer wraps around within a segment.
    const uint32_t piece = left < ONE_PIECE_BELOW ? left : CHUNK_PARAGRAPHS;
    if (!transfer(pc, record.handle, uint16_t(segment), 0, uint16_t(piece * 16), write)) return false;
    segment += piece;
    left -= piece;
  }
  // The segment has now reached the end of the area, where the next control block lies; its 16
  // bytes are the trailer.
  if (area.trailer && !transfer(pc, record.handle, uint16_t(segment), 0, 16, write)) return false;
  return true;
}

void fileRelease(Pc& pc, uint16_t psp, const SwapRecord& record) {
  closeFile(pc, record.handle);
  deleteFile(pc, psp);
}

// --- the child ------------------------------------------------------------

uint16_t makeEnvironment(Pc& pc, const std::vector<std::string>& environment) {
  // A block of its own, outside the area to be swapped; the caller frees it on each way out. A
  // result of 0 means DOS had no room.
  const uint16_t segment = allocateParagraphs(pc, environmentParagraphs(environment));
  if (segment == 0) return 0;
  uint32_t p = uint32_t(segment) << 4;
  for (const std::string& var : environment) {
    pokeText(pc, p, var);
    p += uint32_t(var.size()) + 1;
  }
  pc.poke(p, 0);  // with the last variable's end: two zero bytes
  pc.poke(p + 1, 0);
  return segment;
}

// INT 21h 4B00h; the child's return value (4Dh), or its error << 8.
int execute(Pc& pc, uint16_t psp, const StartRequest& request, uint16_t environment) {
  // Cut to 127 characters so that the closing zero stays within the 128 bytes before the tail.
  pokeText(pc, at(psp, WORK_NAME), request.program.substr(0, 127));
  const std::string tail = request.tail.substr(0, 125);
  const uint32_t t = at(psp, WORK_TAIL);
  pc.poke(t, uint8_t(tail.size()));
  for (size_t i = 0; i < tail.size(); ++i) pc.poke(t + 1 + uint32_t(i), uint8_t(tail[i]));
  // The carriage return ends the tail but is not included in the count byte.
  pc.poke(t + 1 + uint32_t(tail.size()), 0x0D);
  const uint32_t params = at(psp, WORK_PARAMS);
  pc.poke16(params, environment);
  pc.poke16(params + 2, WORK_TAIL);
  pc.poke16(params + 4, psp);
  // The two FCB pointers are set to FFFF:FFFF, as no FCBs are passed.
  for (uint32_t i = 6; i < 14; ++i) pc.poke(params + i, 0xFF);
  Regs r;
  r.ax = 0x4B00;
  r.ds = psp;
  r.dx = WORK_NAME;
  r.es = psp;
  r.bx = WORK_PARAMS;
  pc.interrupt(0x21, r);
  // Shifted so that it cannot be taken for an exit code, which is at most 255: error 2 gives 512.
  if (r.carry) return r.ax << 8;
  Regs code;
  code.ax = 0x4D00;
  pc.interrupt(0x21, code);
  return code.al();
}

// Shrinks the program to its resident part and frees its blocks above it
// (all but keep) so that the child has the memory. What lies below the
// program, its own environment, stays.
void giveMemoryAway(Pc& pc, uint16_t psp, uint16_t keep) {
  // The chain is copied in full before the first block is freed, so the frees cannot disturb the
  // walk. The program's own block has segment + 1 equal to psp and is left for the resize below.
  for (const MemoryBlock& block : memoryChain(pc))
    if (block.mark == 'M' && block.owner == psp && block.segment + 1 > psp && block.segment + 1 != keep)
      freeParagraphs(pc, uint16_t(block.segment + 1));
  Regs r;
  r.ax = 0x4A00;
  r.es = psp;
  r.bx = RESIDENT_PARAGRAPHS;
  pc.interrupt(0x21, r);
}

}  // namespace

// Finds one continuous range, from the end of the resident part to the end of the last counted
// block. Anything between the program's blocks is therefore included. An empty result, with 0
// paragraphs, means there is nothing to swap.
SwapArea findSwapArea(Pc& pc, uint16_t psp, uint16_t keep) {
  SwapArea area;
  uint32_t end = 0;
  const std::vector<MemoryBlock> chain = memoryChain(pc);
  for (size_t i = 0; i < chain.size(); ++i) {
    const MemoryBlock& block = chain[i];
    if (block.mark != 'M') break;
    // The program's environment lies below it and is not swapped.
    if (block.owner != psp || block.segment + 1 < psp || block.segment + 1 == keep) continue;
    ++area.blocks;
    // The data begin one paragraph after the control block: one at 0FFFh with 3000h paragraphs
    // ends at 4000h.
    end = uint32_t(block.segment) + 1 + block.paragraphs;
    area.trailer = i + 1 < chain.size();
  }
  const uint32_t first = uint32_t(psp) + RESIDENT_PARAGRAPHS;
  if (area.blocks == 0 || end <= first) return {};
  area.firstSegment = uint16_t(first);
  area.paragraphs = end - first;
  return area;
}

uint16_t environmentParagraphs(const std::vector<std::string>& environment) {
  // Spare room beyond the variables, which also covers the closing zero bytes. An empty
  // environment gives (132 + 15) / 16 = 9 paragraphs.
  size_t bytes = 132;
  for (const std::string& var : environment) bytes += var.size() + 1;
  return uint16_t((bytes + 15) / 16);
}

// Turns a negative code into a positive one whose high byte is at least 1, out of the range of a
// child's exit code: -2 becomes 0102h, 258.
int mapSwapResult(int negative) {
  const int n = -negative;
  return ((n >> 8) | 1) << 8 | (n & 0xFF);
}

std::string nextSwapName(const std::string& name) {
  std::string next = name;
  for (size_t i = next.size(); i-- > 0;) {
    if (next[i] == '.' || next[i] == '$') continue;
    if (next[i] == 'Z') continue;
    ++next[i];
    return next;
  }
  return name;
}

// The kinds double as option bits, so one test decides whether a target is allowed. The XMS-first
// flag changes just the order of the two memory targets; the file comes last as the slowest.
std::vector<int8_t> swapOrder(uint8_t options) {
  std::vector<int8_t> order;
  const bool xmsFirst = options & SWAP_XMS_FIRST;
  const int8_t first = xmsFirst ? SWAP_KIND_XMS : SWAP_KIND_EMS;
  const int8_t second = xmsFirst ? SWAP_KIND_EMS : SWAP_KIND_XMS;
  for (int8_t kind : {first, second, SWAP_KIND_FILE})
    if (options & uint8_t(kind)) order.push_back(kind);
  return order;
}

int startWithSwapping(Pc& pc, const StartRequest& request, SwapRecord& record) {
  record = SwapRecord{};
  // Allocated before free memory is measured, so that the size compared below no longer includes
  // it.
  const uint16_t environment = makeEnvironment(pc, request.environment);
  if (environment == 0) return START_NO_ENVIRONMENT;
  const uint16_t psp = programSegment(pc);
  // Enough memory for the child: it starts without swapping, and the record keeps its initial
  // values.
  if (largestFreeBlock(pc) >= request.neededParagraphs) {
    const int rc = execute(pc, psp, request, environment);
    freeParagraphs(pc, environment);
    return rc;
  }
  SwapArea area = findSwapArea(pc, psp, environment);
  // The child's environment is not the program's memory: it stays.
  if (area.paragraphs == 0) {
    record.kind = SWAP_KIND_NO_MEMORY;
    freeParagraphs(pc, environment);
    return mapSwapResult(SWAP_KIND_NO_MEMORY);
  }
  record.blocks = area.blocks;
  bool open = false;
  // The first target that opens is used; those that refuse leave nothing allocated and the
  // record's kind unset.
  for (int8_t kind : swapOrder(request.options)) {
    if (kind == SWAP_KIND_EMS) open = emsOpen(pc, area.paragraphs, record);
    if (kind == SWAP_KIND_XMS) open = xmsOpen(pc, area.paragraphs, record);
    if (kind == SWAP_KIND_FILE) open = fileOpen(pc, psp, request, area, record);
    if (open) break;
  }
  if (!open) {
    record.kind = SWAP_KIND_FAILED;
    freeParagraphs(pc, environment);
    return mapSwapResult(SWAP_KIND_FAILED);
  }
  auto copy = [&](bool out) {
    if (record.kind == SWAP_KIND_EMS) return emsCopy(pc, area, record, out);
    if (record.kind == SWAP_KIND_XMS) return xmsCopy(pc, psp, area, record, out);
    return fileCopy(pc, area, record, out);
  };
  auto release = [&]() {
    if (record.kind == SWAP_KIND_EMS) emsRelease(pc, record);
    if (record.kind == SWAP_KIND_XMS) xmsRelease(pc, record);
    if (record.kind == SWAP_KIND_FILE) fileRelease(pc, psp, record);
  };
  // Nothing has been given away at this point, so after a failed write the program's memory is
  // still whole and releasing the target and the environment is enough.
  if (!copy(true)) {
    release();
    freeParagraphs(pc, environment);
    return record.kind == SWAP_KIND_FILE ? START_SHORT_WRITE : mapSwapResult(SWAP_KIND_FAILED);
  }
  // The program's own control block lies below the area: it is kept here.
  uint8_t ownBlock[16];
  // The control block is the paragraph just before the PSP. Shrinking the program changes its size
  // field, so its bytes are saved beforehand.
  const uint32_t ownAt = uint32_t(psp - 1) << 4;
  for (uint32_t i = 0; i < 16; ++i) ownBlock[i] = pc.peek(ownAt + i);
  // Must follow the writing out: freeing marks the control blocks inside the area as free, and the
  // saved copy has to hold them as still owned.
  giveMemoryAway(pc, psp, environment);
  const int rc = execute(pc, psp, request, environment);
  // The area comes back first, with the control blocks in it, and then the program's own block
  // with its old size, so that the chain fits together again before the environment is freed.
  const bool back = copy(false);
  for (uint32_t i = 0; i < 16; ++i) pc.poke(ownAt + i, ownBlock[i]);
  // Not before the reading back, because the target holds the sole copy of the area.
  release();
  freeParagraphs(pc, environment);
  // A failed reading back outweighs whatever the child returned.
  return back ? rc : mapSwapResult(SWAP_KIND_FAILED);
}

}  // namespace kx::dos
