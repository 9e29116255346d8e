// Start-up, the restart loop around the panels, and shutdown.
#include "shell/winmain.h"

#include <cstdio>
#include <cstring>
#include <thread>

#include "commands/w_system.h"
#include "config/w_setup.h"
#include "fileops/w_grep.h"
#include "list/w_efile.h"
#include "panels/w_sellst_display.h"
#include "platform/build_flavour.h"
#include "platform/console.h"
#include "platform/drives.h"
#include "platform/fs.h"
#include "platform/process_info.h"
#include "platform/system.h"
#include "platform/unicode.h"
#include "shell/w_select.h"
#include "shell/winmain_setup.h"
#include "tui/dialogs.h"
#include "tui/w_allg.h"
#include "tui/w_inter.h"
#include "tui/w_main.h"
#include "tui/w_rahmen.h"
#include "tui/w_screen.h"
#include "view/v_allg.h"

namespace kx {

std::string gVersionText;
std::string gNoteAfterExit;
bool gKeyTest = false;
int gStartOption = -1;
int (*openEditorOnFile)(const std::string& file) = nullptr;
int (*runUserMenuFromStart)(const std::string& setupPath) = nullptr;

namespace {

// A text kept with the two halves of every byte exchanged, made at compile
// time so that the plain text never lies in the binary.
template <size_t N>
struct Scrambled {
  uint8_t bytes[N - 1];
  constexpr explicit Scrambled(const char (&text)[N]) : bytes{} {
    for (size_t i = 0; i + 1 < N; ++i) {
      auto b = static_cast<uint8_t>(text[i]);
      bytes[i] = static_cast<uint8_t>((b << 4) | (b >> 4));
    }
  }
};

constexpr Scrambled kBanner("KAVOREX Linux");
constexpr Scrambled kExit("KAVOREX für Linux - bis zum nächsten Mal.");

constexpr const char* kKavorexMissing =
    " Setzen Sie bitte die Environmentvariable KAVOREX\n in der Datei CONFIG.SYS auf den Pfad des Programmes "
    "wie "
    "folgt : \n 'SET KAVOREX=Pfad von KAVOREX'\n  z.B.: 'SET KAVOREX=C:\\TOOLS'";

// The clock thread: sleeps 2 s, then a cycle about every 0.9 s while the
// pause flag is clear.
void clockThread() {
  lowerThreadPriority(10);
  for (int waited = 0; waited < 2000 && !clockStop.load(); waited += 100) sleepMs(100);
  while (!clockStop.load()) {
    if (!clockPaused.load()) {
      time_t now = time(nullptr);
      struct tm local {};
      localtime_r(&now, &local);
      clockCycle(local, swapUsedBytes());
    }
    // Sleep in short steps so that the end of the program does not wait
    // for a whole cycle.
    for (int waited = 0; waited < 900 && !clockStop.load(); waited += 100) sleepMs(100);
  }
}

// The clock's step when the platform's timer calls it about once a second.
void timerClockTick(const struct tm* now) {
  if (clockStop.load() || clockPaused.load()) return;
  clockCycle(now, 0);
}

uint8_t bannerColour() {
  uint8_t bg = slotAttr(COLOR_BACKGROUND);
  if ((bg & 0x0F) == (bg >> 4)) return 0x4F;
  return static_cast<uint8_t>((bg << 4) | (bg >> 4));
}

// The windows of one pass, in the order they are opened: they close the
// other way round when the pass ends.
struct PassWindows {
  WindowHandle background;
  WindowHandle banner;
  WindowHandle version;
};

void openPassWindows(PassWindows& w) {
  if (keyEmulation == EMULATION_OWN) {
    (void)w.background.open(1, 1, screenCols, screenRows, slotAttr(COLOR_BACKGROUND),
                            slotAttr(COLOR_BACKGROUND), WIN_CLEAR, nullptr);
  }
  setCursorShape(2);
  std::string banner = bannerText();
  int bannerLength = static_cast<int>(charCount(banner));
  if (w.banner.open(53, 2, bannerLength + 2, 1, bannerColour(), bannerColour(), WIN_CLEAR, nullptr) == 0)
    putText(banner, 2, 1, bannerLength - 1, 0);
  // The version in the key-bar colour.
  int versionLength = static_cast<int>(charCount(gVersionText));
  if (w.version.open(screenCols - versionLength, 2, versionLength + 1, 1, slotAttr(COLOR_MENU),
                     slotAttr(COLOR_MENU), WIN_CLEAR, nullptr) == 0)
    putText(gVersionText, 1, 1, versionLength - 1, 0);
}

}  // namespace

int restartLoop(const CommandLine& cl, const RestartHooks& hooks) {
  bool menuFirst = cl.userMenu;
  int passes = 0;
  for (;;) {
    ++passes;
    int result = 0;
    {
      PassWindows windows;
      openPassWindows(windows);
      flushKeys();
      clockPaused = 0;
      if (!cl.editFile.empty()) {
        if (hooks.editor) hooks.editor(cl.editFile);
        result = 27;
      }
      if (menuFirst && result != 27 && hooks.userMenu) hooks.userMenu(gSetupPath);
      if (result != 27) {
        result = hooks.panels(15, 0, int(gSetup.panelLayout), cl.firstPath, cl.secondPath);
        menuFirst = result == PANELS_MENU_RESTART;
      }
      clockPaused = 1;
      sleepMs(200);
    }
    if (result != PANELS_RESTART && result != PANELS_MENU_RESTART) return passes;
    // The sizes above 80 x 25 are asked for by the screen's set-up; 80 x 25
    // chosen in the setup is asked for too, so that a terminal made larger
    // before comes back (at start it stays the terminal's own size).
    if (loopState().chosenVideoMode == 0 && hasConsole()) console().requestSize(80, 25);
    loopState().chosenVideoMode = -1;
    videoModeNumber = gSetup.videoMode;
    initScreen(0);
  }
}

// Without the variable the fallbacks serve. The hint comes once per
// configuration directory (a mark file beside the setup remembers it),
// not on every start of a system where the variable is rarely set. Where
// the directory cannot be written the mark could not be kept, so the box
// would come every time: the hint goes to standard error once the
// terminal is given back instead.
void tellAboutKavorex(const std::string& directory, const std::string& setupPath) {
  std::string mark = setupSibling(setupPath, "HNT");
  FileStat st;
  if (fileSystem().statAt(AT_CWD, mark, st, false) == 0) return;
  if (!directoryWritable(directory)) {
    gNoteAfterExit = "kx2: die Environmentvariable KAVOREX ist nicht gesetzt, und " + directory +
                     " ist nicht beschreibbar: die Einstellungen werden nicht gespeichert. Setzen Sie "
                     "KAVOREX auf ein beschreibbares Verzeichnis, z.B. export KAVOREX=$HOME/.config/kavorex";
    return;
  }
  showMessage("%s", kKavorexMissing);
  (void)writeFileAtomically(mark, "");  // without the mark the hint comes once more next time
}

namespace {

void findAndLoadSetup(const CommandLine& cl, char** argv) {
  const char* kavorex = environmentValue("KAVOREX");
  SetupPathInputs in;
  in.kavorex = kavorex;
  in.executable = executablePath();
  in.argv0 = argv && argv[0] ? argv[0] : "kx2";
  in.tmp = environmentValue("TMP");
  in.temp = environmentValue("TEMP");
  in.fallbackDir = fallbackConfigDirectory();
  SetupPathResult where = findSetupPath(in);
  gSetupPath = where.setupPath;
  if (!kavorex || !*kavorex) tellAboutKavorex(where.directory, gSetupPath);

  takeSnapshot();
  gSetup.panelLayout = LAYOUT_TWO_LISTS;
  bindSetupColours();
  loadSetup(gSetupPath);
  if (cl.emulation >= 0) gSetup.emulation = static_cast<uint16_t>(cl.emulation);
  if (cl.startOption >= 0) gStartOption = cl.startOption;
  applySetup(gSetupPath);
  installDefaultConfiguration(gSetupPath, shareDirectory());

  FileStat st;
  std::string treeDir = where.directory + (where.directory == "/" ? "" : "/") + "KAVOREX.TRE";
  // Without the directory the tree files are not kept; the tree still works.
  if (fileSystem().statAt(AT_CWD, treeDir, st, true) != 0) (void)fileSystem().mkdirAt(AT_CWD, treeDir, 0755);
}

}  // namespace

std::string unscramble(const uint8_t* bytes, size_t length) {
  std::string out(length, '\0');
  for (size_t i = 0; i < length; ++i) out[i] = static_cast<char>((bytes[i] << 4) | (bytes[i] >> 4));
  return out;
}

std::string bannerText() {
  return unscramble(kBanner.bytes, sizeof kBanner.bytes);
}
std::string exitText() {
  return unscramble(kExit.bytes, sizeof kExit.bytes);
}

int winMain(int argc, char** argv) {
  int cursorCol = 0, cursorRow = 0;
  if (hasConsole()) console().cursorPos(cursorCol, cursorRow);
  CommandLine cl = parseCommandLine(argc, argv);
  const BuildFlavour& flavour = buildFlavour();
  gVersionText = flavour.versionText.empty() ? systemVersionText() : flavour.versionText;
  gKeyTest = cl.keyTest;
  asciiMode = cl.asciiFrames;
  setPageMode(cl.debugAlloc);
  setKeyDisplay(cl.keyTest);
  if (cl.emulation >= 0) keyEmulation = cl.emulation;
  if (cl.rows > 0) screenRows = cl.rows;
  if (cl.cols > 0) screenCols = cl.cols;
  if (cl.rows > 0 || cl.cols > 0)
    console().requestSize(cl.cols > 0 ? cl.cols : console().cols(), cl.rows > 0 ? cl.rows : console().rows());
  initScreen(1);
  // The message boxes and prompts of every command for this run.
  ScreenDialogs dialogs;
  DialogsInUse dialogsInUse(dialogs);
  // "[KXVIEW] name" on a command line opens the built-in viewer.
  internalPrograms().view = [](const std::string& path) { viewFileByName(activeDialogs(), path); };
  // "[KXEDIT] name", a file named on the command line, and E in the hit
  // window of the text search open the built-in editor.
  internalPrograms().edit = [](const std::string& path) { (void)editFile(path, KEY_NONE, true); };
  if (!openEditorOnFile)
    openEditorOnFile = [](const std::string& file) { return editFile(file, KEY_NONE, true); };
  setHitEditor([](const std::string& path, const std::string& text, bool ignoreCase) {
    editSearchState().text = text;
    editSearchState().ignoreCase = ignoreCase;
    (void)editFile(path, CTRL_F, false);
  });
  findAndLoadSetup(cl, argv);
  videoModeNumber = gSetup.videoMode;
  initScreen(0);
  setCursorShape(2);
  startMouse();

  clockStop = false;
  clockPaused = 1;
  // Where a timer drives the clock, it calls the tick itself; otherwise a
  // thread of its own does.
  std::thread clock;
  if (flavour.timerClock)
    buildFlavour().clockTick = timerClockTick;
  else
    clock = std::thread(clockThread);
  installProgramCommands();
  RestartHooks hooks;
  hooks.panels = runPanels;
  hooks.editor = openEditorOnFile;
  hooks.userMenu = runUserMenuFromStart;
  restartLoop(cl, hooks);

  clockPaused = 1;
  clockStop = true;
  buildFlavour().clockTick = nullptr;
  if (clock.joinable()) clock.join();
  console().setCursorPos(cursorCol, cursorRow);
  sleepMs(500);
  stopMouse();
  endScreen();
  writeExitFile(gSetupPath, currentDirectory());
  return 0;
}

}  // namespace kx
