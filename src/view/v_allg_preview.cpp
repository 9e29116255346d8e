// The preview window: quick view while the cursor rests, panel view on
// demand.
#include "view/v_allg_preview.h"

#include "tui/w_inter.h"
#include "tui/w_rahmen.h"
#include "tui/w_screen.h"
#include "view/v_allg.h"

namespace kx {

int Preview::open(int col, int row, int width, int height, const std::string& title) {
  close();
  title_ = title;
  Window* previous = currentWindow;
  int rc = openWindow(&window_, col, row, width, height, slotAttr(COLOR_INFO), slotAttr(COLOR_MAIN_FRAME),
                      WIN_SINGLE | WIN_CLEAR, title_.c_str());
  if (rc != 0) {
    window_ = nullptr;
    return -1;
  }
  // The panel keeps the keys; the preview only shows.
  if (previous && previous != window_) selectWindow(previous);
  shownPath_.clear();
  return 0;
}

void Preview::close() {
  if (!window_) return;
  closeWindowSlot(&window_);
  shownPath_.clear();
}

KeyCode Preview::rest(Dialogs& dialogs, const std::string& path, bool hexMode) {
  if (!window_ || path == shownPath_) return KEY_NONE;
  // Keys typed ahead come back at once: the cursor does not rest.
  KeyCode key = waitKey(PREVIEW_REST_TICKS);
  if (key != KEY_NONE) return key;
  Window* previous = currentWindow;
  // Whatever was drawn over the preview since it last showed a file goes
  // with the frame and the page drawn anew.
  drawFrame(window_);
  viewFile(dialogs, path, window_, ViewMode::Quick, hexMode);
  if (previous && previous != window_) selectWindow(previous);
  shownPath_ = path;
  return KEY_NONE;
}

int Preview::enter(Dialogs& dialogs, const std::string& path, bool hexMode) {
  if (!window_) return VIEW_DRAWN;
  setFrameStyle(window_, WIN_DOUBLE);
  int result = viewFile(dialogs, path, window_, ViewMode::Panel, hexMode);
  setFrameStyle(window_, WIN_SINGLE);
  // The panel view moved through the file: the next rest starts afresh.
  shownPath_.clear();
  return result;
}

}  // namespace kx
