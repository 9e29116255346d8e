// The setup record: every user setting in one fixed 3066-byte block, read
// from and written to the setup file as it lies in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kx {

// A 16-bit little-endian field at any byte offset. The record has many odd
// offsets, so its words are kept as bytes and packed explicitly; this also
// keeps the file layout independent of the host's byte order.
struct Le16 {
  uint8_t bytes[2];

  constexpr operator uint16_t() const { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }
  constexpr Le16& operator=(unsigned value) {
    bytes[0] = static_cast<uint8_t>(value & 0xFF);
    bytes[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    return *this;
  }
};
static_assert(sizeof(Le16) == 2 && alignof(Le16) == 1);

// One user function key: the comment shown on the key bar (up to 8
// characters) and its command line with %-placeholders.
struct FunctionKeyDef {
  char comment[9];
  char command[81];
};
static_assert(sizeof(FunctionKeyDef) == 90);

inline constexpr int COLOUR_SLOT_COUNT = 23;
inline constexpr int FUNCTION_KEYS_PER_BAR = 6;  // F5 ... F10
inline constexpr int HOTLIST_SIZE = 10;          // CTRL_F1 ... CTRL_F10
inline constexpr int SETUP_TEXT_SIZE = 81;
inline constexpr char SETUP_VERSION[] = "6.49";

// Sort orders.
inline constexpr int SORT_NAME = 0;
inline constexpr int SORT_SIZE = 1;
inline constexpr int SORT_DATE = 2;
inline constexpr int SORT_EXTENSION = 3;
inline constexpr int SORT_MODE = 4;
inline constexpr int SORT_UNSORTED = 5;

// User levels.
inline constexpr int LEVEL_BEGINNER = 0;
inline constexpr int LEVEL_ADVANCED = 1;
inline constexpr int LEVEL_PROFESSIONAL = 2;

// Bits of timeFlags.
inline constexpr unsigned TIME_24_HOURS = 1;  // 24-hour times and day.month.year dates
inline constexpr unsigned TIME_CLOCK_ON = 2;
inline constexpr unsigned TIME_CLOCK_CENTRED = 4;

// Panel layouts.
inline constexpr int LAYOUT_ONE_LIST = 0;
inline constexpr int LAYOUT_LIST_AND_TREE = 1;
inline constexpr int LAYOUT_TWO_LISTS = 3;

// Key emulations.
inline constexpr int EMULATION_OWN = 0;
inline constexpr int EMULATION_COMMANDER = 1;
inline constexpr int EMULATION_XTREE = 2;

// File display (fileDisplay field).
inline constexpr int DISPLAY_SETUP_SHORT = 0;
inline constexpr int DISPLAY_SETUP_LONG = 1;
inline constexpr int DISPLAY_SETUP_LONG_NO_ATTRIBUTES = 2;

struct SetupData {
  uint8_t colours[COLOUR_SLOT_COUNT];  // slots 0-21 and one reserved byte
  Le16 reserved017;                    // the program writes 1
  Le16 reserved019;
  Le16 reserved01B;
  char editor[SETUP_TEXT_SIZE];
  char viewer[SETUP_TEXT_SIZE];
  char setupPath[SETUP_TEXT_SIZE];  // rewritten by every load
  char wordProcessor[SETUP_TEXT_SIZE];
  char hexEditor[SETUP_TEXT_SIZE];
  char reserved1B2[SETUP_TEXT_SIZE];
  char diffProgram[SETUP_TEXT_SIZE];
  Le16 sortOrder;     // SORT_*
  Le16 blankerDelay;  // minutes, 1-9999
  Le16 userLevel;     // LEVEL_*
  FunctionKeyDef keyBar1[FUNCTION_KEYS_PER_BAR];
  Le16 reserved476;
  char version[8];
  Le16 panelLayout;  // LAYOUT_*
  uint8_t reserved482[4];
  Le16 clockSeconds;  // 0 / 1
  Le16 timeFlags;     // TIME_*
  char hotlist[HOTLIST_SIZE][SETUP_TEXT_SIZE];
  Le16 commandWindow;  // 0 with, 1 without
  Le16 fileDisplay;    // DISPLAY_SETUP_*
  Le16 videoMode;      // 0-6; above 6 keeps the terminal's size
  FunctionKeyDef keyBar2[FUNCTION_KEYS_PER_BAR];
  FunctionKeyDef keyBar3[FUNCTION_KEYS_PER_BAR];
  Le16 printerPort;  // n of LPTn
  Le16 emulation;    // EMULATION_*
  Le16 panelState1;
  Le16 panelState2;
};

inline constexpr size_t SETUP_FILE_SIZE = 3066;

static_assert(sizeof(SetupData) == SETUP_FILE_SIZE);
static_assert(alignof(SetupData) == 1);
static_assert(offsetof(SetupData, reserved017) == 0x017);
static_assert(offsetof(SetupData, reserved019) == 0x019);
static_assert(offsetof(SetupData, reserved01B) == 0x01B);
static_assert(offsetof(SetupData, editor) == 0x01D);
static_assert(offsetof(SetupData, viewer) == 0x06E);
static_assert(offsetof(SetupData, setupPath) == 0x0BF);
static_assert(offsetof(SetupData, wordProcessor) == 0x110);
static_assert(offsetof(SetupData, hexEditor) == 0x161);
static_assert(offsetof(SetupData, reserved1B2) == 0x1B2);
static_assert(offsetof(SetupData, diffProgram) == 0x203);
static_assert(offsetof(SetupData, sortOrder) == 0x254);
static_assert(offsetof(SetupData, blankerDelay) == 0x256);
static_assert(offsetof(SetupData, userLevel) == 0x258);
static_assert(offsetof(SetupData, keyBar1) == 0x25A);
static_assert(offsetof(SetupData, reserved476) == 0x476);
static_assert(offsetof(SetupData, version) == 0x478);
static_assert(offsetof(SetupData, panelLayout) == 0x480);
static_assert(offsetof(SetupData, reserved482) == 0x482);
static_assert(offsetof(SetupData, clockSeconds) == 0x486);
static_assert(offsetof(SetupData, timeFlags) == 0x488);
static_assert(offsetof(SetupData, hotlist) == 0x48A);
static_assert(offsetof(SetupData, commandWindow) == 0x7B4);
static_assert(offsetof(SetupData, fileDisplay) == 0x7B6);
static_assert(offsetof(SetupData, videoMode) == 0x7B8);
static_assert(offsetof(SetupData, keyBar2) == 0x7BA);
static_assert(offsetof(SetupData, keyBar3) == 0x9D6);
static_assert(offsetof(SetupData, printerPort) == 0xBF2);
static_assert(offsetof(SetupData, emulation) == 0xBF4);
static_assert(offsetof(SetupData, panelState1) == 0xBF6);
static_assert(offsetof(SetupData, panelState2) == 0xBF8);

// The process-wide setup record (all zero until loaded).
extern SetupData gSetup;

// Full path of the setup file for this run (set at start). The other
// configuration files lie beside it.
extern std::string gSetupPath;

// The colour table that drawing code reads: the program points it at the
// screen's colour slots before loading the setup (tests point it elsewhere;
// null leaves the colours in the record only). loadSetup and saveSetup copy
// between it and the record.
extern uint8_t* gColourTable;

// Reads the setup file at path into gSetup (a shorter file fills the record
// from its start, the rest keeps its values), applies the load rules and
// writes the file back at once. Values of a damaged file that lie outside
// their ranges take their defaults, so that no dialog opens on an
// impossible value. The screen and input layers learn of the record
// through the shell's applySetup.
void loadSetup(const std::string& path);
// Sets every field outside its range to its default: sort order (name),
// blanker delay (5 minutes), user level (beginner), panel layout (two
// lists), video mode (the terminal's size), printer port (LPT1) and key
// emulation (own layout).
void clampSetupValues(SetupData& setup);

// What a failed save could not do: make or put the file in place, or write
// its bytes.
enum class SetupSaveFailure { None, Open, Write };
// Copies the colour table into the record and writes the 3066 bytes through
// a temporary file and a rename; a failure leaves the old file whole. 0 or
// a negative error, with the failed step in *failure when given. Nothing is
// shown here.
int saveSetup(const std::string& path, SetupSaveFailure* failure = nullptr);

// Copies text into a fixed NUL-terminated field, cutting it to fit.
void setSetupText(char* field, size_t size, const std::string& text);
template <size_t N>
void setSetupText(char (&field)[N], const std::string& text) {
  setSetupText(field, N, text);
}
// A fixed field as a string (up to its first NUL).
std::string setupText(const char* field, size_t size);
template <size_t N>
std::string setupText(const char (&field)[N]) {
  return setupText(field, N);
}

// Replaces the extension of the setup path ("kx2.SET" -> "kx2.pre").
std::string setupSibling(const std::string& setupPath, const std::string& extension);

// The directory with the shipped default configuration files: the
// variable KAVOREX_SHARE when it names a directory; else <prefix>/share/
// kavorex beside the program's bin directory, or a share directory beside
// the program; else the source tree for a program of the build tree, and
// the configured install directory for any other.
std::string shareDirectory();
std::string shareDirectoryFor(const std::string& executable, const char* variable);
// The checksum kept beside the help copy (64-bit FNV-1a).
uint64_t contentChecksum(const std::string& contents);
// Copies each shipped configuration file (preferences, user menu, archiver
// definitions, keyword file, help) beside the setup file under the setup
// file's stem, unless a file of that name exists already. The help copy
// gets its checksum beside it ("<help>.sum") and is replaced by a newer
// shipped help file as long as the user has not changed it. Returns how
// many files were written.
int installDefaultConfiguration(const std::string& setupPath, const std::string& shareDir);

}  // namespace kx
