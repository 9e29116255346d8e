// The DOS build's program start with swapping, on the hosted PC: the
// choice of target by option bits and drivers, the swap file's names and
// its failures, the environment block, the error codes, and the memory and
// chain given back whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dos_bios.h"
#include "platform/dos/dos_interrupts.h"
#include "platform/dos/dos_memory.h"
#include "platform/dos/dos_start.h"
#include "platform/dos/dos_swap.h"
#include "platform/dos/hosted/hosted_pc.h"
#include "test_support/temp_dir.h"

namespace kx::dos {
namespace {

// Builds the options of the PC and the start request so that both name the same temporary
// directory, TEMP for the one and the swap directory for the other. A swap file left behind is
// therefore found by swapDirEmpty().
class DosSwapTest : public ::testing::Test {
 protected:
  // Sizes are in kilobytes; the tests pass -1 for a PC without that driver.
  HostedOptions options(int ems, int xms) {
    HostedOptions o;
    o.emsKilobytes = ems;
    o.xmsKilobytes = xms;
    o.environment = {"PATH=/usr/bin:/bin", "TEMP=" + swapDir_.root()};
    return o;
  }
  // The line is run by the host's shell, so its exit status is the result a test expects; the
  // default "true" gives 0.
  StartRequest request(uint8_t bits, const std::string& line = "true") {
    StartRequest r;
    r.program = "C:\\COMMAND.COM";
    r.tail = commandTail(line);
    r.environment = {"PATH=/usr/bin:/bin"};
    r.options = bits;
    r.swapDirectory = swapDir_.root();
    return r;
  }
  // Every byte of conventional memory below the video area.
  static std::vector<uint8_t> conventional(HostedPc& pc) {
    // 0xA0000 bytes are the 640 KB below the video memory, so the index is also the linear
    // address.
    std::vector<uint8_t> bytes(0xA0000);
    for (uint32_t i = 0; i < bytes.size(); ++i) bytes[i] = pc.peek(i);
    return bytes;
  }
  bool swapDirEmpty() const { return std::filesystem::is_empty(swapDir_.root()); }
  TempDir swapDir_;
};

// EMS comes before XMS unless SWAP_XMS_FIRST turns them round, and the file comes last. A target
// that is missing or too small passes the choice on to the next one allowed.
TEST_F(DosSwapTest, OptionBitsAndDriversChooseTheTarget) {
  struct Case {
    int ems, xms;
    uint8_t bits;
    int8_t kind;
  } cases[] = {
      {1024, 1024, SWAP_EMS | SWAP_XMS, SWAP_KIND_EMS},
      {1024, 1024, SWAP_EMS | SWAP_XMS | SWAP_XMS_FIRST, SWAP_KIND_XMS},
      {1024, 1024, SWAP_EMS | SWAP_XMS | SWAP_FILE, SWAP_KIND_EMS},
      {1024, 1024, SWAP_XMS | SWAP_FILE, SWAP_KIND_XMS},
      {1024, 1024, SWAP_FILE, SWAP_KIND_FILE},
      {1024, 1024, SWAP_FILE | SWAP_XMS_FIRST, SWAP_KIND_FILE},
      {-1, 1024, SWAP_EMS | SWAP_XMS, SWAP_KIND_XMS},
      {1024, -1, SWAP_EMS | SWAP_XMS | SWAP_XMS_FIRST, SWAP_KIND_EMS},
      {-1, -1, SWAP_EMS | SWAP_XMS | SWAP_FILE, SWAP_KIND_FILE},
      {-1, -1, SWAP_EMS | SWAP_XMS, SWAP_KIND_FAILED},
      {1024, 1024, 0, SWAP_KIND_FAILED},
      // Drivers too small for the program's memory are no target either.
      {64, 64, SWAP_EMS | SWAP_XMS | SWAP_FILE, SWAP_KIND_FILE},
  };
  for (const Case& c : cases) {
    HostedPc pc(options(c.ems, c.xms));
    SwapRecord record;
    const int rc = startWithSwapping(pc, request(c.bits), record);
    EXPECT_EQ(record.kind, c.kind) << "ems " << c.ems << " xms " << c.xms << " bits " << int(c.bits);
    // The child "true" ends with 0. With no target left the start fails with -1, which
    // mapSwapResult() turns into 0x0101.
    EXPECT_EQ(rc, c.kind == SWAP_KIND_FAILED ? mapSwapResult(-1) : 0) << int(c.bits);
    // Handles must be closed in every case, also where a driver was tried and found too small.
    EXPECT_EQ(pc.emsHandlesOpen(), 0);
    EXPECT_EQ(pc.xmsHandlesOpen(), 0);
    EXPECT_TRUE(swapDirEmpty());
  }
}

// The bits are written as numbers to pin their values: 1 is EMS, 2 XMS, 4 the file and 0x10 puts
// XMS first. 0x10 only reorders and allows nothing by itself, so 0x11 gives EMS alone; 0x40 and
// 0x80 have no influence, so 0xC7 gives the same as 0x07.
TEST_F(DosSwapTest, TheOrderOfTargetsByOptionBits) {
  const int8_t E = SWAP_KIND_EMS, X = SWAP_KIND_XMS, F = SWAP_KIND_FILE;
  struct Case {
    uint8_t bits;
    std::vector<int8_t> order;
  } cases[] = {
      {0x00, {}},     {0x01, {E}},    {0x02, {X}},       {0x04, {F}},       {0x03, {E, X}}, {0x07, {E, X, F}},
      {0x05, {E, F}}, {0x06, {X, F}}, {0x13, {X, E}},    {0x17, {X, E, F}}, {0x11, {E}},    {0x12, {X}},
      {0x14, {F}},    {0x16, {X, F}}, {0xC7, {E, X, F}}, {0xD7, {X, E, F}},
  };
  for (const Case& c : cases) EXPECT_EQ(swapOrder(c.bits), c.order) << int(c.bits);
}

TEST_F(DosSwapTest, MemoryAndChainComeBackWholeFromEveryTarget) {
  for (uint8_t bits : {SWAP_EMS, SWAP_XMS, SWAP_FILE}) {
    HostedPc pc(options(4096, 4096));
    const std::string chain = pc.chainText();
    // Taken before the start, since the swapped memory is overwritten while the child runs.
    const std::vector<uint8_t> before = conventional(pc);
    const SwapArea area = findSwapArea(pc, pc.programSegment());
    SwapRecord record;
    // The child writes over all the memory it is given.
    EXPECT_EQ(startWithSwapping(pc, request(bits, "exit 7"), record), 7) << int(bits);
    // Each target's kind has the same number as its option bit, so the bit can be compared
    // directly.
    EXPECT_EQ(record.kind, int8_t(bits));
    EXPECT_EQ(record.blocks, 2);  // the program's block and its second block
    EXPECT_EQ(pc.chainText(), chain) << int(bits);
    const std::vector<uint8_t> after = conventional(pc);
    // The work area in the resident part may differ, and what was free
    // memory; the program's memory and the control block after it not.
    const uint32_t resident = (uint32_t(pc.programSegment()) + RESIDENT_PARAGRAPHS) << 4;
    // Segments count paragraphs of 16 bytes, hence the shift by 4. The added 1 takes in the
    // control block that follows the area.
    const uint32_t end = (uint32_t(area.firstSegment) + area.paragraphs + 1) << 4;
    EXPECT_TRUE(std::equal(before.begin() + resident, before.begin() + end, after.begin() + resident))
        << int(bits);
    // Everything below the program, the interrupt vectors at address 0 included, must also be as
    // it was.
    EXPECT_TRUE(
        std::equal(before.begin(), before.begin() + (uint32_t(pc.programSegment()) << 4), after.begin()));
    EXPECT_EQ(pc.lastChildArguments(), (std::vector<std::string>{"/bin/sh", "-c", "exit 7"}));
  }
}

TEST_F(DosSwapTest, PageAndBlockCountsFollowTheParagraphs) {
  HostedPc pc(options(8192, 8192));
  const SwapArea area = findSwapArea(pc, pc.programSegment());
  // With an empty area both counts below would be 0 and prove nothing.
  ASSERT_GT(area.paragraphs, 0u);
  SwapRecord ems;
  startWithSwapping(pc, request(SWAP_EMS), ems);
  // An EMS page is 16 KB, that is 1024 paragraphs, and a page begun counts whole: 1025 paragraphs
  // need 2 pages.
  EXPECT_EQ(ems.size, (area.paragraphs + 1023) / 1024);
  EXPECT_EQ(ems.frame, 0xD000);
  SwapRecord xms;
  startWithSwapping(pc, request(SWAP_XMS), xms);
  // XMS is counted in kilobytes of 64 paragraphs, rounded up too: 65 paragraphs need 2 KB.
  EXPECT_EQ(xms.size, (area.paragraphs + 63) / 64);
}

TEST_F(DosSwapTest, EmsNeedsTheDriverNameAndVersionThree) {
  // The version holds its major number in the high digit, so 0x32 is 3.2; 2.0 is too old and the
  // file is used instead.
  for (auto [version, kind] :
       {std::pair{0x32, SWAP_KIND_EMS}, {0x30, SWAP_KIND_EMS}, {0x20, SWAP_KIND_FILE}}) {
    HostedOptions o = options(4096, -1);
    o.emsVersion = version;
    HostedPc pc(o);
    SwapRecord record;
    EXPECT_EQ(startWithSwapping(pc, request(SWAP_EMS | SWAP_FILE), record), 0);
    EXPECT_EQ(record.kind, kind) << version;
  }
  // Without the driver's name in its segment there is no EMS, whatever
  // the vector points at.
  HostedPc pc(options(4096, -1));
  const FarPointer vector = getVector(pc, 0x67);
  // The INT 67h vector's segment holds the driver's device header, with the name "EMMXXXX0" at
  // offset 10. Changing its first letter is enough to make the driver unknown while the vector
  // stays as it was.
  pc.poke(FarPointer{vector.segment, 10}.linear(), 'X');
  SwapRecord record;
  startWithSwapping(pc, request(SWAP_EMS | SWAP_FILE), record);
  EXPECT_EQ(record.kind, SWAP_KIND_FILE);
}

// Only the rightmost character that is not a "Z" is raised, and those to its right are not set
// back to "A": AAZ gives ABZ, not ABA. The name with nothing but "Z" comes back unchanged, so a
// search can tell its end by getting the same name again. The two "$" are not counted.
TEST_F(DosSwapTest, SwapNamesCountFromTheRight) {
  struct Case {
    const char* from;
    const char* to;
  } cases[] = {
      {"$$AAAAAA.AAA", "$$AAAAAA.AAB"},
      {"$$AAAAAA.AAY", "$$AAAAAA.AAZ"},
      // A "Z" stays; the counting moves left, over the ".".
      {"$$AAAAAA.AAZ", "$$AAAAAA.ABZ"},
      {"$$AAAAAA.ZZZ", "$$AAAAAB.ZZZ"},
      {"$$AZZZZZ.ZZZ", "$$BZZZZZ.ZZZ"},
      {"$$ZZZZZZ.ZZZ", "$$ZZZZZZ.ZZZ"},
  };
  for (const Case& c : cases) EXPECT_EQ(nextSwapName(c.from), c.to) << c.from;
}

// While 2304 paragraphs or more remain, 32768 bytes (2048 paragraphs) are written at a time; a
// smaller rest goes out in one write. So 4351 gives 2048 and then 2303, whereas 4352 leaves 2304
// after the first chunk and needs two more. The largest rest, 2303 * 16 = 36848 bytes, still fits
// a 16-bit count.
TEST_F(DosSwapTest, TheSwapFileIsWrittenInChunksWithTheTrailerLast) {
  // Swapped paragraphs, and the writes after the pre-extension's byte.
  struct Case {
    uint32_t paragraphs;
    std::vector<uint16_t> writes;
  } cases[] = {
      {2303, {2303 * 16, 16}},        {2304, {32768, 256 * 16, 16}},        {4096, {32768, 32768, 16}},
      {4351, {32768, 2303 * 16, 16}}, {4352, {32768, 32768, 256 * 16, 16}},
  };
  for (const Case& c : cases) {
    HostedOptions o = options(-1, -1);
    // With the heap fixed, the program's size sets the area: program less resident part, plus 1
    // for the second block's control block, plus 16 for the heap. For 2303 paragraphs the program
    // is thus 2286 larger than the resident part.
    o.heapParagraphs = 0x10;
    // The area runs from the end of the resident part to the end of the
    // second block.
    o.programParagraphs = uint16_t(c.paragraphs + RESIDENT_PARAGRAPHS - 1 - o.heapParagraphs);
    HostedPc pc(o);
    // Makes sure of the layout first, so that a wrong size is not mistaken for wrong chunks.
    ASSERT_EQ(findSwapArea(pc, pc.programSegment()).paragraphs, c.paragraphs);
    SwapRecord record;
    EXPECT_EQ(startWithSwapping(pc, request(SWAP_FILE), record), 0);
    // The single byte that pre-extends the file is the first write.
    std::vector<uint16_t> expected = {1};
    expected.insert(expected.end(), c.writes.begin(), c.writes.end());
    EXPECT_EQ(pc.fileWrites(), expected) << c.paragraphs;
  }
}

// DOS creates a temporary file with a unique name only from version 3 on; for 2.11 the names are
// tried one by one.
TEST_F(DosSwapTest, BeforeDosThreeTheFirstFreeDollarNameIsTaken) {
  HostedOptions o = options(-1, -1);
  o.dosMajor = 2;
  o.dosMinor = 11;
  HostedPc pc(o);
  // Even an empty file occupies its name, so the search has to go on to the third one.
  swapDir_.writeFile("$$AAAAAA.AAA", "");
  swapDir_.writeFile("$$AAAAAA.AAB", "");
  SwapRecord record;
  EXPECT_EQ(startWithSwapping(pc, request(SWAP_FILE), record), 0);
  // The record still holds the name after the file has been deleted.
  EXPECT_EQ(std::string(record.fileName), swapDir_.root() + "/$$AAAAAA.AAC");
  // The swap file is gone again; the others stay.
  EXPECT_FALSE(std::filesystem::exists(swapDir_.path("$$AAAAAA.AAC")));
  EXPECT_TRUE(std::filesystem::exists(swapDir_.path("$$AAAAAA.AAB")));
}

// The file passes as a target because its first byte can be written; the failure comes later, when
// the memory is saved, and has its own code. The child must not run then, as its memory has not
// been saved.
TEST_F(DosSwapTest, AShortSwapWriteDeletesTheFileAndGives0502) {
  HostedPc pc(options(-1, -1));
  const std::string chain = pc.chainText();
  // Room for the pre-extension's byte and a little, not for the memory.
  pc.setDiskFree(1000);
  SwapRecord record;
  EXPECT_EQ(startWithSwapping(pc, request(SWAP_FILE, "touch ran"), record), START_SHORT_WRITE);
  EXPECT_TRUE(swapDirEmpty());
  EXPECT_TRUE(pc.lastChildArguments().empty());  // nothing was started
  EXPECT_EQ(pc.chainText(), chain);
}

TEST_F(DosSwapTest, AFileThatCannotBePreExtendedIsNoTarget) {
  HostedPc pc(options(-1, -1));
  // Not even the single byte fits, so the file already drops out when the target is chosen, and
  // the result is the same as with no target allowed.
  pc.setDiskFree(0);
  SwapRecord record;
  EXPECT_EQ(startWithSwapping(pc, request(SWAP_FILE), record), mapSwapResult(-1));
  EXPECT_EQ(record.kind, SWAP_KIND_FAILED);
  EXPECT_TRUE(swapDirEmpty());
}

TEST_F(DosSwapTest, TheLargestFreeBlockIsTheChainsFreeEnd) {
  HostedPc pc(options(-1, -1));
  const std::vector<MemoryBlock> chain = memoryChain(pc);
  ASSERT_FALSE(chain.empty());
  // "Z" marks the last block of the chain, and owner 0 a free one.
  EXPECT_EQ(chain.back().mark, 'Z');
  EXPECT_EQ(chain.back().owner, 0);
  EXPECT_EQ(largestFreeBlock(pc), chain.back().paragraphs);
  // Taking some of it leaves the rest, less its control block.
  const uint16_t block = allocateParagraphs(pc, 0x100);
  ASSERT_NE(block, 0);
  // The block takes 0x100 paragraphs and its control block one more, 0x101 in all.
  EXPECT_EQ(largestFreeBlock(pc), chain.back().paragraphs - 0x101);
  freeParagraphs(pc, block);
  // The freed block must be joined to the free end again; two free blocks side by side would make
  // the chain differ.
  EXPECT_EQ(memoryChain(pc), chain);
}

TEST_F(DosSwapTest, EnoughFreeMemoryStartsWithoutSwapping) {
  HostedPc pc(options(4096, 4096));
  StartRequest r = request(SWAP_EMS | SWAP_XMS | SWAP_FILE, "exit 3");
  // 0x100 paragraphs are 4 KB, which are free without swapping. All three targets are allowed, so
  // SWAP_KIND_NONE here means not needed, unlike SWAP_KIND_FAILED.
  r.neededParagraphs = 0x100;
  SwapRecord record;
  EXPECT_EQ(startWithSwapping(pc, r, record), 3);
  EXPECT_EQ(record.kind, SWAP_KIND_NONE);
}

TEST_F(DosSwapTest, EnvironmentBlockSizeAndItsFailure) {
  // The size is each string with its closing zero, plus 132 bytes, rounded up to paragraphs;
  // without strings 132 bytes give 9.
  EXPECT_EQ(environmentParagraphs({}), (132 + 15) / 16);
  // 3 + 1 + 6 + 1 + 132 = 143 bytes: 9 paragraphs.
  EXPECT_EQ(environmentParagraphs({"A=1", "BB=222"}), 9);
  // 144 bytes exactly: still 9.
  EXPECT_EQ(environmentParagraphs({"A=12", "BB=222"}), 9);
  // One more character makes 145 bytes, which begins a tenth paragraph.
  EXPECT_EQ(environmentParagraphs({"A=123", "BB=222"}), 10);

  HostedPc pc(options(-1, -1));
  StartRequest r = request(SWAP_FILE);
  // With its name, its zero and the fixed 132 bytes this needs 250138 bytes, or 15634 paragraphs.
  // The start must fail before the child is run.
  r.environment = {"HUGE=" + std::string(250000, 'x')};
  SwapRecord record;
  EXPECT_EQ(startWithSwapping(pc, r, record), START_NO_ENVIRONMENT);
  EXPECT_TRUE(pc.lastChildArguments().empty());
}

TEST_F(DosSwapTest, TheChildGetsTheEnvironmentBlock) {
  HostedPc pc(options(-1, -1));
  StartRequest r = request(SWAP_FILE, "test \"$GREETING\" = hallo");
  r.environment.push_back("GREETING=hallo");
  SwapRecord record;
  EXPECT_EQ(startWithSwapping(pc, r, record), 0);
  // The second request lacks the variable, so the same test now fails with 1. This shows that the
  // value came from the request's own block and did not stay behind from the first run.
  r = request(SWAP_FILE, "test \"$GREETING\" = hallo");
  EXPECT_EQ(startWithSwapping(pc, r, record), 1);
}

TEST_F(DosSwapTest, NegativeResultsAndAMissingProgram) {
  struct Case {
    int negative, mapped;
  } cases[] = {{-1, 0x0101}, {-2, 0x0102}, {-0x0205, 0x0305}, {-0x0100, 0x0100}};
  // The sign is dropped and 0x0100 is set as a bit, not added: 0x0205 becomes 0x0305, but 0x0100
  // stays 0x0100.
  for (const Case& c : cases) EXPECT_EQ(mapSwapResult(c.negative), c.mapped) << c.negative;

  HostedPc pc(options(-1, -1));
  const std::string chain = pc.chainText();
  StartRequest r = request(SWAP_FILE);
  // The directory "nowhere" does not exist either, so the start itself fails, and the swap file
  // must still be removed.
  r.program = swapDir_.path("nowhere/prog.exe");
  SwapRecord record;
  EXPECT_EQ(startWithSwapping(pc, r, record), START_NOT_FOUND);
  EXPECT_EQ(pc.chainText(), chain);
  EXPECT_TRUE(swapDirEmpty());
}

TEST_F(DosSwapTest, CommandLinesGoToCommandComWithTheirOutputThroughInt29) {
  HostedOptions o = options(-1, -1);
  o.environment.push_back("COMSPEC=C:\\DOS\\COMMAND.COM");
  HostedPc pc(o);
  DosInterrupts interrupts(pc);
  // Installed before the starter runs anything, and with it the INT 29h vector that is compared at
  // the end.
  interrupts.install({});
  DosCommandStarter starter(pc, interrupts);
  std::string seen;
  // The receiver gets a pointer and a length and may be called several times for one output, so it
  // appends.
  const int rc =
      starter.run("printf 'eins\\nzwei'; exit 4", [&seen](const char* s, size_t n) { seen.append(s, n); });
  EXPECT_EQ(rc, 4);
  EXPECT_EQ(seen, "eins\nzwei");
  EXPECT_EQ(starter.lastRecord().kind, SWAP_KIND_FILE);
  EXPECT_EQ(pc.lastChildArguments(),
            (std::vector<std::string>{"/bin/sh", "-c", "printf 'eins\\nzwei'; exit 4"}));
  // Without a receiver INT 29h is DOS's own for the run and the program's
  // again afterwards.
  const FarPointer mine = getVector(pc, 0x29);
  // This run changes the vector for its duration; if it were not put back, the program's own
  // output through INT 29h would go elsewhere from then on.
  EXPECT_EQ(starter.run("true", nullptr), 0);
  EXPECT_EQ(getVector(pc, 0x29), mine);
}

}  // namespace
}  // namespace kx::dos
