// What the line editor's wrappers and forms share.
#pragma once

#include <string>

#include "platform/keycodes.h"
#include "tui/w_inter.h"

namespace kx::edit {

// Runs one field with insert mode on, then back to overwrite and a hidden
// cursor, as every wrapper leaves it.
KeyCode editInInsertMode(int col, int row, std::string& text, int visibleWidth, int capacity, unsigned flags,
                         int* cursorPos);

// Keeps the caller's mouse table and puts it back when the box is gone.
class MouseTableScope {
 public:
  MouseTableScope() : saved_(activeMouseRegions()) {}
  ~MouseTableScope() { setMouseRegions(saved_); }
  MouseTableScope(const MouseTableScope&) = delete;
  MouseTableScope& operator=(const MouseTableScope&) = delete;

 private:
  MouseRegion* saved_;
};

}  // namespace kx::edit
