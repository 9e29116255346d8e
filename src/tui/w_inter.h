// The one stream of user input: keyboard keys, mouse clicks translated
// through region tables, and Ctrl/Alt state changes, as KeyCodes. The
// stream also handles the global keys (help, macros, the user-menu hot key,
// diagnostics) and feeds the idle screen blanker.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/keycodes.h"

namespace kx {

// An entry of a mouse region table. Rows above 100 count from the bottom
// (101 is the last row), columns above 80 from the screen centre; a left
// column of 255 ends the table, a top row of 255 is the catch-all.
struct MouseRegion {
  uint8_t left;
  uint8_t top;
  uint8_t right;
  uint8_t bottom;
  int32_t leftCode;
  int32_t rightCode;  // 0 = none
  uint8_t flags;      // 0 normal, 1 auto-repeat while held, 255 switched off
};

inline constexpr uint8_t REGION_END = 255;
inline constexpr uint8_t REGION_NORMAL = 0;
inline constexpr uint8_t REGION_REPEAT = 1;
inline constexpr uint8_t REGION_OFF = 255;
// At most this many entries of a table are searched.
inline constexpr int MAX_MOUSE_REGIONS = 500;

// Waits until there is something to deliver.
KeyCode readKey();
// A key that is already waiting, or 0. Macro playback is suspended for this
// one read.
KeyCode pollKey();
// For long operations: true when Esc was typed. Other keys typed meanwhile
// are kept, in order, for the next readKey/pollKey instead of being lost.
bool escapePressed();
// Hands a key that was read but not acted on back to the stream: it is
// delivered again after what was kept before.
void keepKey(KeyCode key);
// Reads and discards every waiting key.
void flushKeys();
// The first key within n * 32 ms, or 0.
KeyCode waitKey(int n);

bool ctrlHeld();
bool altHeld();

// ALT_ letter codes as the upper-case letter; any other code gives itself
// when keepOther is 1, else 0.
int altLetter(KeyCode code, int keepOther);

// Position of the last produced click, 0-based screen cells.
extern int mouseRow;
extern int mouseCol;

// Converts the encoded positions for the current screen size and makes the
// table the active one (the table itself is left as it is, so one static
// table serves every screen size). Null switches the mouse regions off.
void setMouseRegions(MouseRegion* table);
// The table last made active (null when none).
MouseRegion* activeMouseRegions();
// An entry for absolute 0-based screen cells, encoded so that
// setMouseRegions gives exactly these cells back on the current screen.
MouseRegion screenRegion(int left, int top, int right, int bottom, KeyCode leftCode, KeyCode rightCode = 0,
                         uint8_t flags = REGION_NORMAL);
inline constexpr MouseRegion REGION_TERMINATOR = {REGION_END, REGION_END, REGION_END, REGION_END, 0, 0, 0};
// Zeroes every entry up to the terminator (the active copy too when the
// table is the active one).
void clearMouseRegions(MouseRegion* table);

// Owns the installation of a region table for as long as it lives: a
// command loop or a window whose table must not stay reachable from the
// input layer once its memory is gone. install() makes the table the
// active one (again, or a new one in its place); when the handle is
// released or destroyed the table that was active before comes back, but
// only if it still exists: one whose own handle has gone meanwhile is
// replaced by the latest table still held, or by none.
class InstalledMouseRegions {
 public:
  InstalledMouseRegions() = default;
  ~InstalledMouseRegions() { release(); }
  InstalledMouseRegions(const InstalledMouseRegions&) = delete;
  InstalledMouseRegions& operator=(const InstalledMouseRegions&) = delete;

  void install(MouseRegion* table);
  void release();
  MouseRegion* table() const { return table_; }

 private:
  MouseRegion* table_ = nullptr;
  bool installed_ = false;
  MouseRegion* previous_ = nullptr;                       // active when first installed
  const InstalledMouseRegions* previousOwner_ = nullptr;  // the handle that held it, if any
};

// A tone of ticks * 55 ms; the error beep is beep(3000, 1).
void beep(int frequencyHz, int ticks);
// Pauses n * 32 ms.
void sleepTicks(int n);

// The terminal reports the mouse; these switch the translation of its
// events on and off (off while a child program owns the terminal).
void startMouse();
void stopMouse();
// The terminal draws its own pointer; the state is kept so that callers
// can pair the calls as they would around any change of the screen.
void hidePointer();
void showPointer();
bool pointerHidden();

// The routine ALT_F7 runs when no key emulation is selected.
void setUserMenuHotkey(void (*callback)());
// Key emulation in force (0 own layout, 1 Commander, 2 XTree) for the whole
// program; the shell copies it from the setup record once it is loaded
// (applySetup). With an emulation ALT_F7 is an ordinary key, and in
// emulation 1 the line editor moves with CTRL_S/CTRL_D.
extern int keyEmulation;

// "/TST": every key code is shown in hexadecimal in the lower left corner.
void setKeyDisplay(bool on);

// --- Macro recorder ---
inline constexpr int MACRO_CAPACITY = 512;
bool macroRecording();
bool macroPlaying();
int macroLength();
KeyCode macroCode(int index);

// --- Screen blanker ---
// ticks: counted by the clock thread about every 0.9 s. lastActivity: the
// tick of the last delivered key, written character or blanker stop.
// blankerDelay: ticks without activity before the screen blanks.
extern std::atomic<int> ticks;
extern std::atomic<int> lastActivity;
extern std::atomic<int> blankerDelay;
// lastActivity = ticks.
void noteActivity();
// Setup minutes; 0 and 30000 or more count as 5 minutes.
void setBlankerDelay(int minutes);
bool blankerOn();
// Called by the clock thread every tick: starts the blanker when it is due
// (and no child program runs), else animates it while it is on.
void blankerClockTick(bool childProgramRunning);
void startBlanker();
void blankerStep();
// Puts the saved screen back; nothing when the blanker is off.
void stopBlanker();
// The rows of the screen as the blanker saved it when it last blanked it,
// as text (empty when it never blanked).
std::vector<std::string> blankedScreenText();
// The text the blanker writes across the screen.
const char* blankerBanner();

// Forgets all input state (macro, shift flags, mouse, blanker, regions);
// for tests and for a restart of the screen.
void resetInput();

}  // namespace kx
