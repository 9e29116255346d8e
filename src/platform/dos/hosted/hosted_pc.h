// A PC on Linux behind the PC-services face: 1 MiB of memory with DOS's
// control block chain, the BIOS video, keyboard, clock and speaker, the
// DOS memory, file and program services, and EMS and XMS drivers over
// host memory. Video memory is shown on the terminal through its renderer
// and the keyboard buffer is fed from its decoder; hardware interrupts
// (18.2 timer ticks a second, keys) are delivered at the safe points of
// the single-threaded program: its keyboard calls and its waits.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dos/pc.h"

namespace kx::dos {

struct HostedOptions {
  int emsKilobytes = -1;  // -1: no EMS driver
  int emsVersion = 0x40;  // BCD: 4.0
  int xmsKilobytes = -1;  // -1: no XMS driver
  bool monochrome = false;
  bool videoBiosAnswers = true;  // INT 10h 1Bh
  int dosMajor = 6, dosMinor = 22;
  int windowsMajor = 0, windowsMinor = 0;
  bool clockFails = false;
  uint16_t programParagraphs = 0x6000;   // the program's block (PSP and image)
  uint16_t heapParagraphs = 0x0800;      // a second block of the program
  int cols = 80, rows = 25;              // without a terminal
  std::vector<std::string> environment;  // the program's environment
};

// The options from the environment: KXD_EMS and KXD_XMS (kilobytes; a
// driver is there only when set), KXD_EMS_VERSION ("3.2"), KXD_MONO,
// KXD_NO_VIDEO_BIOS, KXD_DOS_VERSION ("3.30"), KXD_WINDOWS ("3.11"),
// KXD_RTC_FAIL; the host environment becomes the program's.
HostedOptions hostedOptionsFromEnvironment();

class HostedPc : public Pc {
 public:
  // terminal: where video memory is shown and keys come from (null in
  // tests, which feed keys with pressKey).
  explicit HostedPc(const HostedOptions& options, Console* terminal = nullptr);
  ~HostedPc() override;
  HostedPc(const HostedPc&) = delete;
  HostedPc& operator=(const HostedPc&) = delete;

  uint8_t peek(uint32_t linear) override;
  void poke(uint32_t linear, uint8_t value) override;
  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;
  void interrupt(int number, Regs& regs) override;
  void callFar(FarPointer address, Regs& regs) override;
  FarPointer routineAddress(InterruptRoutine routine, void* context) override;
  void halt(int timeoutMs) override;

  // --- for tests and the program's diagnostics ---
  uint16_t programSegment() const { return psp_; }
  // The chain as text: "segment mark owner paragraphs" per block.
  std::string chainText();
  // A key as the keyboard would send it (goes through INT 09h).
  void pressKey(uint8_t character, uint8_t scan, bool ctrl = false);
  void setShiftFlags(uint16_t flags) { shiftFlags_ = flags; }
  // Timer ticks as if that much time had passed (delivered at once).
  void deliverTicks(int count);
  // Port writes in order, and the frequencies the speaker sounded.
  struct PortWrite {
    uint16_t port;
    uint8_t value;
  };
  const std::vector<PortWrite>& portWrites() const { return portWrites_; }
  const std::vector<int>& soundedFrequencies() const { return sounded_; }
  // Bytes that DOS file writes may still put on the disk (-1: no limit).
  void setDiskFree(int64_t bytes) { diskFree_ = bytes; }
  // The byte count of every DOS file write, in order.
  const std::vector<uint16_t>& fileWrites() const { return fileWrites_; }
  // What the last child was started as (argument vector).
  const std::vector<std::string>& lastChildArguments() const { return lastArgs_; }
  void setClockFails(bool fails) { options_.clockFails = fails; }
  void setVideoBiosAnswers(bool answers) { options_.videoBiosAnswers = answers; }
  int emsHandlesOpen() const { return int(emsHandles_.size()); }
  int xmsHandlesOpen() const { return int(xmsHandles_.size()); }

 private:
  struct Routine {
    InterruptRoutine routine;
    void* context;
  };
  struct PendingKey {
    uint8_t character;
    uint8_t scan;
    bool ctrl;
  };
  struct OpenFile {
    int fd;
    std::string path;
  };

  void buildMemory();
  void serve(int number, Regs& regs);
  void video(Regs& regs);
  void keyboardBios(Regs& regs);
  void clockBios(Regs& regs);
  void dosServices(Regs& regs);
  void multiplex(Regs& regs);
  void mouseDriver(Regs& regs);
  void emsDriver(Regs& regs);
  void xmsDriver(Regs& regs);
  void biosTimer();
  void biosKeyboard();

  // DOS memory.
  void mergeFree();
  bool allocate(uint16_t paragraphs, uint16_t owner, uint16_t& segment, uint16_t& largest);
  bool resize(uint16_t segment, uint16_t paragraphs, uint16_t& largest);
  void release(uint16_t segment);
  void writeBlock(uint16_t mcb, char mark, uint16_t owner, uint16_t paragraphs);

  // DOS files.
  void fileService(Regs& regs);
  int addFile(int fd, const std::string& path);
  // DOS program start.
  void execute(Regs& regs);
  int runChild(const std::vector<std::string>& args, const std::vector<std::string>& env);

  // Safe points: interrupts due, keys from the terminal, the display.
  void safePoint();
  void pumpTerminal(int timeoutMs);
  void feedKey(KeyCode code);
  void deliverKeys();
  void refreshDisplay();
  uint32_t ticksDue();

  HostedOptions options_;
  Console* terminal_;
  std::vector<uint8_t> memory_;
  uint16_t psp_ = 0;
  uint16_t currentOwner_ = 0;
  std::vector<Routine> routines_;
  bool inInterrupt_ = false;

  // Keyboard.
  std::deque<PendingKey> pending_;
  uint8_t latchedCharacter_ = 0, latchedScan_ = 0;
  bool latchedCtrl_ = false;
  std::deque<bool> bufferCtrl_;  // Ctrl of each key in the BIOS buffer
  bool readCtrl_ = false;        // Ctrl of the key read last
  uint16_t shiftFlags_ = 0;
  // Mouse: the state now, and per button (left, right) the presses and
  // releases since the program last asked, with where the last one was.
  struct ButtonCount {
    uint16_t count = 0;
    int col = 0;
    int row = 0;
  };
  void mouseMoved(const MouseEvent& event);
  MouseEvent mouse_;
  ButtonCount presses_[2];
  ButtonCount releases_[2];
  // Timer.
  uint64_t startMs_ = 0;
  uint32_t ticksDelivered_ = 0;
  // Speaker.
  std::vector<PortWrite> portWrites_;
  std::vector<int> sounded_;
  uint16_t divisor_ = 0;
  bool divisorLow_ = true;
  uint8_t port61_ = 0;
  // Display.
  int cols_ = 80, rows_ = 25;
  bool videoDirty_ = true;
  int cursorCol_ = 0, cursorRow_ = 0;
  CursorShape cursorShape_ = CursorShape::Normal;
  // EMS: logical pages per handle, the four physical pages of the frame.
  std::map<uint16_t, std::vector<std::array<uint8_t, 16384>>> emsHandles_;
  uint16_t nextEmsHandle_ = 1;
  struct Mapping {
    uint16_t handle = 0;
    int page = -1;
  };
  std::array<Mapping, 4> frame_{};
  int emsPagesUsed() const;
  // XMS.
  std::map<uint16_t, std::vector<uint8_t>> xmsHandles_;
  uint16_t nextXmsHandle_ = 1;
  // Files.
  std::map<int, OpenFile> files_;
  int64_t diskFree_ = -1;
  std::vector<uint16_t> fileWrites_;
  // Programs.
  uint8_t lastReturnCode_ = 0;
  std::vector<std::string> lastArgs_;
};

}  // namespace kx::dos
