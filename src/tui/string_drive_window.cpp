// The " Drive Information " window.
#include <string>

#include "platform/drives.h"
#include "platform/unicode.h"
#include "tui/string.h"
#include "tui/w_allg.h"
#include "tui/w_screen.h"

namespace kx {

void showDriveInformation() {
  Window* window = nullptr;
  if (openInfoWindow(&window, " Drive Information ") != 0) return;
  const std::string before = currentDirectory();
  const std::string lines = driveInformationLines();
  setCursor(1, 1);
  size_t pos = 0;
  while (pos < lines.size()) putChar(decodeUtf8(lines, pos));
  // Asking the drives may change the directory; a failed return leaves the
  // process where the panels find it when they read it back.
  if (!before.empty()) (void)changeDirectory(before);
  showHint(0, "%s", ANY_KEY_TEXT);
  closeInfoWindow(window);
}

}  // namespace kx
