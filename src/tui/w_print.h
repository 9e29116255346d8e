// Formatted output into the current window, and printing a file.
#pragma once

#include <string>

#include "tui/w_allg.h"

namespace kx {

// Formats (up to 800 bytes) and writes with printText at (col,row) of the
// current window.
void printAt(int col, int row, const char* fmt, ...) KX_PRINTF(3, 4);
void printAtCursor(const char* fmt, ...) KX_PRINTF(1, 2);

// The setup's printer port n of LPTn (0 or above 8 count as 1).
extern int printerPort;
// The command the printer port stands for: $KAVOREX_LPT<n>, else "lpr".
std::string printerCommand(int port);
// Copies the file unchanged to the printer: 1 when the user aborted, else 0.
int printFile(const std::string& path);

}  // namespace kx
