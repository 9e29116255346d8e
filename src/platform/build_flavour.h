// What differs between the builds that share every layer above the
// platform: the system name of the title line, who drives the clock, and
// how command lines are started. The Linux build leaves all of it at the
// defaults; the DOS build's main fills it in before the program starts.
#pragma once

#include <ctime>
#include <functional>
#include <string>

namespace kx {

// Starts a command line through the command interpreter and waits for it.
class CommandStarter {
 public:
  static constexpr int FIRST_START_ERROR = 256;
  virtual ~CommandStarter() = default;
  // output: receives what the child writes through the console's fast
  // output service while it runs (null: the child has the screen). The
  // child's return value (0-255), or the start's error code (from
  // FIRST_START_ERROR on) when the child could not be started.
  virtual int run(const std::string& line, const std::function<void(const char*, size_t)>& output) = 0;
};

// The clock's one-second step when a timer drives it; now is null when
// the time could not be read (no clock is shown then).
using ClockTick = void (*)(const struct tm* now);

struct BuildFlavour {
  std::string versionText;  // the title line's system name; "" for the kernel's
  // Set: the platform's timer calls the clock tick about once a second, so
  // no clock thread is started.
  bool timerClock = false;
  // Set: the work that the other build spreads over worker threads runs
  // on the calling thread.
  bool singleThreaded = false;
  ClockTick clockTick = nullptr;      // installed by the program when timerClock is set
  CommandStarter* starter = nullptr;  // null: the Linux process services
  // The free memory that ALT_F9 reports, in bytes (null: the system's
  // available memory).
  std::function<long()> freeMemory;
  // The line of a drive in the drive information window (null: this
  // system's own, with the mount's type, source and current directory).
  std::string (*driveLine)(char drive, const std::string& label, const std::string& freeText,
                           const std::string& totalText, const std::string& fileSystem) = nullptr;
};

BuildFlavour& buildFlavour();

}  // namespace kx
