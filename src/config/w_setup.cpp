// Loading and saving the setup record.
#include "config/w_setup.h"

#include <cstring>

#include "platform/fs.h"

namespace kx {

SetupData gSetup{};
std::string gSetupPath;

uint8_t* gColourTable = nullptr;

void setSetupText(char* field, size_t size, const std::string& text) {
  if (size == 0) return;
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  // A cut never parts a character: its continuation bytes go with it.
  if (n < text.size())
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, size - n);
}

std::string setupText(const char* field, size_t size) {
  size_t n = 0;
  while (n < size && field[n] != 0) ++n;
  return std::string(field, n);
}

std::string setupSibling(const std::string& setupPath, const std::string& extension) {
  size_t slash = setupPath.rfind('/');
  size_t dot = setupPath.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return setupPath + "." + extension;
  return setupPath.substr(0, dot + 1) + extension;
}

namespace {

// The record as the file holds it, with the colour table copied in.
std::string setupBytes() {
  if (gColourTable) std::memcpy(gSetup.colours, gColourTable, COLOUR_SLOT_COUNT);
  return std::string(reinterpret_cast<const char*>(&gSetup), sizeof gSetup);
}

}  // namespace

int saveSetup(const std::string& path, SetupSaveFailure* failure) {
  AtomicWriteStep failed = AtomicWriteStep::None;
  int rc = writeFileAtomically(path, setupBytes(), failed);
  if (failure) {
    *failure = rc == 0                            ? SetupSaveFailure::None
               : failed == AtomicWriteStep::Write ? SetupSaveFailure::Write
                                                  : SetupSaveFailure::Open;
  }
  return rc;
}

void clampSetupValues(SetupData& setup) {
  if (setup.sortOrder > SORT_UNSORTED) setup.sortOrder = SORT_NAME;
  if (setup.blankerDelay < 1 || setup.blankerDelay > 9999) setup.blankerDelay = 5;
  if (setup.userLevel > LEVEL_PROFESSIONAL) setup.userLevel = LEVEL_BEGINNER;
  if (setup.panelLayout != LAYOUT_ONE_LIST && setup.panelLayout != LAYOUT_LIST_AND_TREE &&
      setup.panelLayout != LAYOUT_TWO_LISTS)
    setup.panelLayout = LAYOUT_TWO_LISTS;
  // Above the last mode the terminal's own size stays, as with mode 0.
  if (setup.videoMode > 6) setup.videoMode = 0;
  if (setup.printerPort < 1 || setup.printerPort > 9) setup.printerPort = 1;
  if (setup.emulation > EMULATION_XTREE) setup.emulation = EMULATION_OWN;
}

namespace {

// Reads as much of the file as there is, up to the record's size, over the
// record; a missing file leaves the record as it is. Returns the bytes read.
std::string readSetupFile(const std::string& path) {
  FileSystem& fs = fileSystem();
  int fd = fs.openAt(AT_CWD, path, OPEN_READ);
  if (fd < 0) return {};
  UniqueFd guard(fd);
  // Read into a scratch copy first so that a read error half-way leaves the
  // part read so far and keeps the rest of the record intact.
  SetupData scratch = gSetup;
  auto* out = reinterpret_cast<uint8_t*>(&scratch);
  size_t done = 0;
  while (done < sizeof scratch) {
    int64_t n = fs.read(fd, out + done, sizeof scratch - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  std::memcpy(&gSetup, &scratch, done);
  std::string found(reinterpret_cast<const char*>(&scratch), done);
  // A longer file is not the record as it stands.
  char more = 0;
  if (done == sizeof scratch && fs.read(fd, &more, 1) > 0) found += more;
  return found;
}

bool anyColourSet() {
  unsigned sum = 0;
  for (int i = 0; i < 15; ++i) sum += gSetup.colours[i];
  return sum != 0;
}

}  // namespace

void loadSetup(const std::string& path) {
  const std::string found = readSetupFile(path);
  gSetup.reserved017 = 1;
  if (gColourTable && anyColourSet()) std::memcpy(gColourTable, gSetup.colours, COLOUR_SLOT_COUNT);
  setSetupText(gSetup.setupPath, path);

  std::string version = setupText(gSetup.version);
  if (version != SETUP_VERSION) {
    bool older = version < std::string(SETUP_VERSION);
    setSetupText(gSetup.version, SETUP_VERSION);
    if (older) {
      gSetup.emulation = EMULATION_OWN;
      gSetup.panelState1 = 0;
      gSetup.panelState2 = 0;
      gSetup.timeFlags = TIME_24_HOURS | TIME_CLOCK_ON;
    }
  }
  clampSetupValues(gSetup);
  // Written back so that the file exists and holds this version; one that
  // cannot be written is not reported here (the start says where the setup
  // cannot be kept). A file that already holds exactly the record is left
  // alone: a new file at every start costs the file system more than the
  // rest of the start-up.
  if (setupBytes() != found) (void)saveSetup(path);
}

}  // namespace kx
