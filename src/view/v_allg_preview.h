// The preview window beside the panels: the quick view of the file under
// the cursor while the cursor rests, and the way into it (the panel view).
// It never holds the panel up: it reads one buffer per rest of the cursor
// at most, and none while keys are waiting.
#pragma once

#include <string>

#include "platform/keycodes.h"

namespace kx {

class Dialogs;
struct Window;

// Ticks of 32 ms the cursor must rest before the preview reads the file.
inline constexpr int PREVIEW_REST_TICKS = 10;

class Preview {
 public:
  Preview() = default;
  ~Preview() { close(); }
  Preview(const Preview&) = delete;
  Preview& operator=(const Preview&) = delete;

  // Opens the framed window at the 1-based place, titled. 0, or -1 when
  // the window could not be had.
  int open(int col, int row, int width, int height, const std::string& title);
  // Closes the window and restores what lay below it.
  void close();
  bool isOpen() const { return window_ != nullptr; }
  Window* window() const { return window_; }

  // The cursor rests on the file path: waits up to PREVIEW_REST_TICKS for a
  // key; without one the first page of the file is drawn. A file already
  // shown is not read again until forget(). Returns the key that came
  // (0 when none); the caller acts on it.
  KeyCode rest(Dialogs& dialogs, const std::string& path, bool hexMode);
  // What the preview shows is no longer on the screen (drawn over, or the
  // file changed): the next rest draws frame and page again.
  void forget() { shownPath_.clear(); }
  // The panel view inside the preview: the viewer's result.
  int enter(Dialogs& dialogs, const std::string& path, bool hexMode);

 private:
  Window* window_ = nullptr;
  std::string title_;  // the window keeps a pointer to it
  std::string shownPath_;
};

}  // namespace kx
