// Gives the terminal back on every way out, including signals. The bytes
// and settings are prepared in advance in static storage, so the handlers
// only call write(2), tcsetattr and raise.
//
// Fatal signals (SEGV, BUS, FPE, ILL, ABRT) and the ending ones (INT,
// TERM, HUP, QUIT) restore the terminal and then die by the same signal
// with its default action. SIGTSTP restores and stops; SIGCONT takes the
// terminal again and asks for a repaint. SIGWINCH only notes the resize.
// While the terminal is handed to a child program (not armed), INT and
// QUIT are the child's business and are ignored here.
#pragma once

#include <termios.h>

#include <string_view>

namespace kx {

struct TerminalRestoreData {
  int fd = -1;
  termios cooked{};
  termios raw{};
  std::string_view restoreBytes;  // copied
  std::string_view enterBytes;    // copied
  int wakeFd = -1;                // written to when a flag is set (or -1)
};

// Installs the handlers (once per take-over) and stores the data; the
// restore is armed.
void installTerminalSignals(const TerminalRestoreData& data);
// Puts the previous handlers back and disarms.
void uninstallTerminalSignals();
// Replaces the bytes after the modes were renegotiated.
void updateTerminalSequences(std::string_view restoreBytes, std::string_view enterBytes);
// Armed: the terminal is in the program's modes and must be restored.
void armTerminalRestore(bool armed);
// Writes the restore bytes and the cooked settings if armed, then disarms.
// Async-signal-safe.
void restoreTerminalNow();

// After the program stopped itself: a process group without a job-control
// shell above it is not stopped (the kernel drops the signal) and no
// SIGCONT will come, so the terminal is taken back at once.
void takeTerminalBackIfNotStopped();

// Flags set by the handlers, each read once.
bool takeTerminalResized();
bool takeTerminalContinued();

}  // namespace kx
