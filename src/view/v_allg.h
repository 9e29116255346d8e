// The file viewer: any file shown read-only as text or as a hex dump,
// without loading it whole. Full screen with its own menu bar and status
// line, as a quick view of the first page into a window, or interactive
// inside a window (the panel view).
#pragma once

#include <string>

#include "view/v_allg_state.h"

namespace kx {

class Dialogs;
struct Window;

// Results of viewFile besides the closing key's.
inline constexpr int VIEW_DRAWN = 0;         // quick view drawn, or panel view left with Tab
inline constexpr int VIEW_CLOSED = 42;       // Esc or CTRL_F2
inline constexpr int VIEW_OPEN_FAILED = -1;  // the message has been shown
inline constexpr int VIEW_NO_MEMORY = -2;

inline constexpr int VIEW_HELP_TOPIC = 260;

// Shows path. window null: full screen (mode is not used); otherwise mode
// Quick draws the first page into window and returns at once, mode Panel
// scrolls inside it until a closing key. The window is current for the
// time of the call. Returns VIEW_DRAWN, VIEW_CLOSED, DOWN for Enter, 'z' or
// 'Z' (panel view), VIEW_OPEN_FAILED or VIEW_NO_MEMORY.
int viewFile(Dialogs& dialogs, const std::string& path, Window* window, ViewMode mode, bool hexMode);

// The full-screen view of a file named on a command line (the text after
// the internal view tag); the result is viewFile's.
int viewFileByName(Dialogs& dialogs, const std::string& name);

// Filter and wrap as the last view left them.
ViewSettings& viewSettings();

}  // namespace kx
