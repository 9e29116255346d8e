// What the line editor's wrappers and forms share.
#pragma once

#include <string>

#include "platform/keycodes.h"
#include "tui/w_edit.h"
#include "tui/w_inter.h"

namespace kx::edit {

// Runs one field with insert mode on, then back to overwrite and a hidden
// cursor, as every wrapper leaves it.
KeyCode editInInsertMode(int col, int row, std::string& text, int visibleWidth, int capacity, unsigned flags,
                         int* cursorPos);

// The UTF-8 text of a typed key (a byte or a Unicode key).
std::string unitForKey(KeyCode code);

// Upper- or lower-cases the letters of text (Latin-1 and ASCII), leaving
// bytes that are not valid UTF-8 as they are.
void convertTextCase(std::string& text, bool upper);

// The text-column mode of editor lines (EDIT_TEXT_COLUMNS).
KeyCode editTextColumns(int col, int row, std::string& text, int visibleWidth, int capacity, unsigned flags,
                        int* cursorPos, EditCallback callback, void* context);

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
