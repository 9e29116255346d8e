// Program entry of kxd, the DOS build: the same program over the DOS
// platform services, on a PC that the hosted implementation provides.
#include <cstdio>
#include <fstream>
#include <string>

#include "config/w_setup.h"
#include "platform/build_flavour.h"
#include "platform/console.h"
#include "platform/dos/dos_bios.h"
#include "platform/dos/dos_console.h"
#include "platform/dos/dos_fs.h"
#include "platform/dos/dos_interrupts.h"
#include "platform/dos/dos_memory.h"
#include "platform/dos/dos_start.h"
#include "platform/dos/hosted/hosted_pc.h"
#include "platform/fs.h"
#include "platform/posix/terminal_console.h"
#include "platform/posix/terminal_profile.h"
#include "platform/process_info.h"
#include "platform/system.h"
#include "platform/unicode.h"
#include "shell/winmain.h"
#include "tui/w_allg.h"

namespace {

// The starter as the program uses it. Before the first start the swap
// directory is checked: one that is no directory gives way to the
// program's directory, and one without room for the program's memory
// switches swapping to a file off. With KXD_MCB_LOG the memory chain
// before and after every start goes to that file, so that a test can see
// the swapping give everything back.
class ProgramStarter : public kx::CommandStarter {
 public:
  ProgramStarter(kx::dos::DosCommandStarter& inner, kx::dos::HostedPc& pc, const char* log)
      : inner_(inner), pc_(pc), log_(log ? log : "") {}
  int run(const std::string& line, const std::function<void(const char*, size_t)>& output) override {
    if (!checked_) checkSwapDirectory();
    const std::string before = pc_.chainText();
    const int rc = inner_.run(line, output);
    if (!log_.empty()) {
      std::ofstream out(log_, std::ios::app);
      out << "before\n"
          << before << "after\n"
          << pc_.chainText() << "kind " << int(inner_.lastRecord().kind) << " rc " << rc << "\n";
    }
    return rc;
  }

 private:
  void checkSwapDirectory() {
    checked_ = true;
    std::string dir = kx::dos::swapDirectory(pc_);
    kx::FileStat st;
    if (kx::fileSystem().statAt(kx::AT_CWD, dir, st, true) != 0 || !st.isDirectory()) {
      const size_t slash = kx::gSetupPath.rfind('/');
      dir = slash == std::string::npos ? "." : slash == 0 ? "/" : kx::gSetupPath.substr(0, slash);
      kx::showMessage(" Swap-Pfad ungültig !\n Nehme Defaulteinstellung %s ", dir.c_str());
      inner_.setSwapDirectory(dir);
    }
    const kx::dos::SwapArea area = kx::dos::findSwapArea(pc_, pc_.programSegment());
    kx::VfsInfo vfs;
    if (kx::fileSystem().statVfs(dir, vfs) == 0 &&
        vfs.freeBlocks * vfs.blockSize < uint64_t(area.paragraphs) * 16 + 16) {
      kx::showMessage(" Nicht genügend Platz zum Swappen \nSwappen deaktiviert !");
      inner_.setOptions(uint8_t(inner_.options() & ~kx::dos::SWAP_FILE));
    }
  }

  kx::dos::DosCommandStarter& inner_;
  kx::dos::HostedPc& pc_;
  std::string log_;
  bool checked_ = false;
};

bool keyTestAsked(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (kx::asciiUpper(std::string(argv[i])) == "/TST") return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  kx::raiseDescriptorLimit();
  int answered = kx::answerBeforeTheScreen(argc, argv, "kxd", "", kx::terminalCanAddressCursor);
  if (answered >= 0) return answered;
  // The terminal is the PC's screen and keyboard.
  kx::TerminalConsole terminal;
  if (!terminal.open()) {
    std::fputs("kxd: kein Terminal\n", stderr);
    return 1;
  }
  int rc = 0;
  {
    kx::dos::HostedPc pc(kx::dos::hostedOptionsFromEnvironment(), &terminal);
    kx::dos::DosConsole console(pc);
    console.setKeyTest(keyTestAsked(argc, argv));
    kx::dos::DosInterrupts interrupts(pc);
    kx::dos::DosCommandStarter starter(pc, interrupts);
    ProgramStarter programs(starter, pc, kx::environmentValue("KXD_MCB_LOG"));
    kx::dos::DosFileSystem files(kx::posixFileSystem());
    kx::setFileSystem(&files);

    kx::BuildFlavour& flavour = kx::buildFlavour();
    flavour.versionText = kx::dos::dosSystemName(pc);
    flavour.timerClock = true;
    flavour.singleThreaded = true;
    flavour.starter = &programs;
    flavour.driveLine = kx::dos::driveInformationLine;
    // Free memory is the largest block DOS could give.
    flavour.freeMemory = [&pc] { return long(kx::dos::largestFreeBlock(pc)) * 16; };
    kx::dos::DosInterrupts::Hooks hooks;
    hooks.everySecond = [](const struct tm* now) {
      if (kx::ClockTick tick = kx::buildFlavour().clockTick) tick(now);
    };
    interrupts.install(std::move(hooks));
    kx::setConsole(&console);
    rc = kx::winMain(argc, argv);
    kx::setConsole(nullptr);
    interrupts.restore();
    flavour.starter = nullptr;
    flavour.driveLine = nullptr;
    flavour.freeMemory = nullptr;
    kx::setFileSystem(nullptr);
  }
  terminal.close();
  std::printf("%s\n", kx::exitText().c_str());
  if (!kx::gNoteAfterExit.empty()) std::fprintf(stderr, "%s\n", kx::gNoteAfterExit.c_str());
  return rc;
}
