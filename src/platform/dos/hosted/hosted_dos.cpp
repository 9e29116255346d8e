// The hosted PC's DOS: vectors, version, memory with its control block
// chain, files on the host's file system, and the program start.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos/hosted/hosted_layout.h"
#include "platform/dos/hosted/hosted_pc.h"

namespace kx::dos {

namespace {

// ENOENT depends on the call: when creating, the file itself may be absent, so a directory of the
// path is missing (3); otherwise the file was not found (2).
uint16_t dosError(int err, bool creating) {
  switch (err) {
    case ENOENT:
      return creating ? 3 : 2;
    case ENOTDIR:
      return 3;
    case EACCES:
    case EPERM:
    case EEXIST:
      return 5;
    case EMFILE:
      return 4;
    default:
      return 5;
  }
}

// Touches only carry and AX, so a service that also returns something in BX sets it after this
// call.
void fail(Regs& regs, uint16_t code) {
  regs.carry = true;
  regs.ax = code;
}

}  // namespace

// Carry is cleared first, so a service reports only its failures. File functions and the program
// start work on the same registers and set their own results.
void HostedPc::dosServices(Regs& regs) {
  regs.carry = false;
  switch (regs.ah()) {
    case 0x25:
      // A vector is four bytes at number times 4, offset word first and then segment: INT 29h has
      // its offset at 0xA4 and its segment at 0xA6.
      poke16(uint32_t(regs.al()) * 4, regs.dx);
      poke16(uint32_t(regs.al()) * 4 + 2, regs.ds);
      break;
    case 0x35:
      regs.bx = peek16(uint32_t(regs.al()) * 4);
      regs.es = peek16(uint32_t(regs.al()) * 4 + 2);
      break;
    case 0x30:
      // The major version is in the low byte: 3.30 is returned as 0x1E03.
      regs.ax = uint16_t(options_.dosMinor << 8 | options_.dosMajor);
      break;
    case 0x48: {
      uint16_t segment = 0, largest = 0;
      // A request for 0xFFFF paragraphs serves as a question: it fails with 8 and BX tells the
      // largest free block.
      if (allocate(regs.bx, currentOwner_, segment, largest)) {
        regs.ax = segment;
        break;
      }
      fail(regs, 8);
      regs.bx = largest;
      break;
    }
    case 0x49:
      release(regs.es);
      break;
    case 0x4A: {
      uint16_t largest = 0;
      if (resize(regs.es, regs.bx, largest)) break;
      fail(regs, 8);
      regs.bx = largest;
      break;
    }
    case 0x4B:
      execute(regs);
      break;
    case 0x4D:
      regs.ax = lastReturnCode_;
      break;
    case 0x52:
      // The word just before this address holds the segment of the first memory control block; the
      // chain walks below start from it.
      regs.es = LIST_OF_LISTS_SEGMENT;
      regs.bx = LIST_OF_LISTS_OFFSET;
      break;
    case 0x62:
      regs.bx = currentOwner_;
      break;
    case 0x3C:
    case 0x3D:
    case 0x3E:
    case 0x3F:
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
    case 0x5A:
      fileService(regs);
      break;
    default:
      fail(regs, 1);
      break;
  }
}

// --- memory ---

// Free blocks that follow each other become one.
void HostedPc::mergeFree() {
  uint16_t segment = peek16(FarPointer{LIST_OF_LISTS_SEGMENT, LIST_OF_LISTS_OFFSET - 2}.linear());
  // The limit ends the walk even when a damaged chain runs in a circle.
  for (int n = 0; n < 4096; ++n) {
    const uint32_t at = uint32_t(segment) << 4;
    if (memory_[at] != 'M') return;
    const uint16_t size = peek16(at + 3);
    // A control block takes one paragraph in front of its memory, so the next one is size + 1
    // paragraphs on.
    const uint16_t next = uint16_t(segment + size + 1);
    const uint32_t nextAt = uint32_t(next) << 4;
    if (peek16(at + 1) == 0 && peek16(nextAt + 1) == 0 &&
        (memory_[nextAt] == 'M' || memory_[nextAt] == 'Z')) {
      // The swallowed control block becomes usable too: free blocks of 10 and 20 paragraphs give
      // 31. The joined block takes the second one's mark, so a 'Z' still ends the chain. The
      // segment is not advanced, which lets a third free block join in the next round.
      writeBlock(segment, char(memory_[nextAt]), 0, uint16_t(size + 1 + peek16(nextAt + 3)));
      continue;
    }
    segment = next;
  }
}

// First fit, as DOS does by default.
bool HostedPc::allocate(uint16_t paragraphs, uint16_t owner, uint16_t& segment, uint16_t& largest) {
  // Neighbouring free blocks must be one before the search, or a request that fits them together
  // would fail and largest would be too small.
  mergeFree();
  largest = 0;
  uint16_t mcb = peek16(FarPointer{LIST_OF_LISTS_SEGMENT, LIST_OF_LISTS_OFFSET - 2}.linear());
  for (int n = 0; n < 4096; ++n) {
    const uint32_t at = uint32_t(mcb) << 4;
    const char mark = char(memory_[at]);
    const uint16_t size = peek16(at + 3);
    if (peek16(at + 1) == 0) {
      if (size >= paragraphs) {
        // The remainder needs a control block of its own: 40 paragraphs out of 100 leave a free
        // block of 59. It inherits the old mark, because it is now the one that may be last, and
        // the allocated part becomes 'M'. A difference of one paragraph leaves a free block of
        // size 0.
        if (size > paragraphs) {
          writeBlock(uint16_t(mcb + paragraphs + 1), mark, 0, uint16_t(size - paragraphs - 1));
          writeBlock(mcb, 'M', owner, paragraphs);
        } else {
          writeBlock(mcb, mark, owner, paragraphs);
        }
        segment = uint16_t(mcb + 1);
        return true;
      }
      if (size > largest) largest = size;
    }
    if (mark != 'M') break;
    mcb = uint16_t(mcb + size + 1);
  }
  return false;
}

// The block never moves: it shrinks in place or grows into a free block directly behind it. A
// refusal leaves its size and owner as they were and gives the reachable size in largest.
bool HostedPc::resize(uint16_t segment, uint16_t paragraphs, uint16_t& largest) {
  mergeFree();
  const uint16_t mcb = uint16_t(segment - 1);
  const uint32_t at = uint32_t(mcb) << 4;
  char mark = char(memory_[at]);
  const uint16_t owner = peek16(at + 1);
  uint16_t size = peek16(at + 3);
  if (paragraphs > size) {
    const uint32_t nextAt = uint32_t(mcb + size + 1) << 4;
    const bool nextFree = mark == 'M' && peek16(nextAt + 1) == 0;
    // The neighbour's control block counts as room: 100 paragraphs with 50 free behind them can
    // become 151. The sum is 32 bits wide so that it cannot wrap before the comparison.
    const uint32_t room = size + (nextFree ? 1u + peek16(nextAt + 3) : 0u);
    if (room < paragraphs) {
      largest = uint16_t(room);
      return false;
    }
    // Only a block with a free neighbour gets here, since otherwise room equals size and is too
    // small. The whole neighbour is taken at first, with its mark; the step below gives back what
    // is too much.
    mark = char(memory_[nextAt]);
    size = uint16_t(room);
  }
  // Serves shrinking and growing alike. Growing from 100 to 120 with room for 151 puts a free
  // block of 30 paragraphs behind the new end.
  if (paragraphs < size) {
    writeBlock(uint16_t(mcb + paragraphs + 1), mark, 0, uint16_t(size - paragraphs - 1));
    mark = 'M';
  }
  writeBlock(mcb, mark, owner, paragraphs);
  // Joins the piece cut off with a free block that may follow it.
  mergeFree();
  return true;
}

void HostedPc::release(uint16_t segment) {
  const uint32_t at = uint32_t(segment - 1) << 4;
  // An owner word of zero means free; the mark and size stay, as the chain still needs them.
  memory_[at + 1] = 0;
  memory_[at + 2] = 0;
  mergeFree();
}

// --- files ---

int HostedPc::addFile(int fd, const std::string& path) {
  // DOS keeps handles 0 to 4 for the standard devices. The lowest unused number from 5 on is
  // given, so closed handles come into use again.
  int handle = 5;
  while (files_.count(handle)) ++handle;
  files_[handle] = {fd, path};
  return handle;
}

void HostedPc::fileService(Regs& regs) {
  // DS:DX is the path for functions that take a name and the data buffer for read and write.
  const uint32_t name = FarPointer{regs.ds, regs.dx}.linear();
  auto file = files_.find(regs.bx);
  switch (regs.ah()) {
    case 0x3C:
    case 0x3D: {
      const std::string path = peekText(*this, name, 128);
      // Create empties a file that exists. Of the access modes only 0 opens read-only; the others
      // get reading and writing.
      const int flags = regs.ah() == 0x3C      ? O_CREAT | O_TRUNC | O_RDWR
                        : (regs.al() & 3) == 0 ? O_RDONLY
                                               : O_RDWR;
      // Close-on-exec keeps the program's open files out of a child started by runChild.
      const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
      if (fd < 0) return fail(regs, dosError(errno, regs.ah() == 0x3C));
      regs.ax = uint16_t(addFile(fd, path));
      return;
    }
    case 0x5A: {
      // A new name of eight hex digits in the directory; the directory's
      // text gets the name behind it.
      const std::string dir = peekText(*this, name, 128);
      // The counter lives on between calls, so each attempt, also after a name clash, tries
      // another name; the process number keeps programs running at once apart.
      static unsigned counter = 0;
      for (int attempt = 0; attempt < 1000; ++attempt) {
        char base[16];
        std::snprintf(base, sizeof base, "%08X",
                      (unsigned(::getpid()) * 2654435761u + ++counter) & 0xFFFFFFFFu);
        const std::string path = dir + base;
        // O_EXCL makes the test for an existing file and the creation one step. The directory text
        // is used as it stands, so it must bring its own separator.
        const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return fail(regs, dosError(errno, true));
        // The caller's buffer must have space for eight more characters behind the directory.
        pokeText(*this, name, path);
        regs.ax = uint16_t(addFile(fd, path));
        return;
      }
      return fail(regs, 5);
    }
    case 0x3E:
      if (file == files_.end()) return fail(regs, 6);
      ::close(file->second.fd);
      files_.erase(file);
      return;
    case 0x3F: {
      if (file == files_.end()) return fail(regs, 6);
      std::vector<uint8_t> buf(regs.cx);
      // At the end of the file the count is 0 with carry clear, so a reader ends on AX, not on
      // carry.
      const ssize_t n = ::read(file->second.fd, buf.data(), buf.size());
      if (n < 0) return fail(regs, 5);
      for (ssize_t i = 0; i < n; ++i) poke(name + uint32_t(i), buf[size_t(i)]);
      regs.ax = uint16_t(n);
      return;
    }
    case 0x40: {
      if (file == files_.end()) return fail(regs, 6);
      // Records the size asked for, before a full disk shortens it.
      fileWrites_.push_back(regs.cx);
      size_t count = regs.cx;
      // A full disk takes what still fits.
      if (diskFree_ >= 0 && int64_t(count) > diskFree_) count = size_t(diskFree_);
      std::vector<uint8_t> buf(count);
      for (size_t i = 0; i < count; ++i) buf[i] = peek(name + uint32_t(i));
      const ssize_t n = count ? ::write(file->second.fd, buf.data(), count) : 0;
      if (n < 0) return fail(regs, 5);
      // A negative diskFree_ means no limit. With 10000 bytes left, a write of 16384 returns AX =
      // 10000 and carry clear; the caller notices the full disk only by comparing AX with CX.
      if (diskFree_ >= 0) diskFree_ -= n;
      regs.ax = uint16_t(n);
      return;
    }
    case 0x41: {
      const std::string path = peekText(*this, name, 128);
      if (::unlink(path.c_str()) != 0) return fail(regs, dosError(errno, false));
      return;
    }
    case 0x42: {
      if (file == files_.end()) return fail(regs, 6);
      const off_t offset = off_t(uint32_t(regs.cx) << 16 | regs.dx);
      const int whence = regs.al() == 0 ? SEEK_SET : regs.al() == 1 ? SEEK_CUR : SEEK_END;
      const off_t at = ::lseek(file->second.fd, offset, whence);
      if (at < 0) return fail(regs, 0x19);
      // The new position comes back in DX:AX: 0x12345 gives DX = 1 and AX = 0x2345.
      regs.ax = uint16_t(at);
      regs.dx = uint16_t(uint64_t(at) >> 16);
      return;
    }
    case 0x43: {
      const std::string path = peekText(*this, name, 128);
      struct stat st {};
      if (::stat(path.c_str(), &st) != 0) return fail(regs, dosError(errno, false));
      // 0x10 is the directory attribute and 0x20 the archive attribute of an ordinary file.
      regs.cx = S_ISDIR(st.st_mode) ? 0x10 : 0x20;
      return;
    }
    default:
      return fail(regs, 1);
  }
}

}  // namespace kx::dos
