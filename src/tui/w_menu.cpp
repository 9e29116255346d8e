// Pop-up menus and the menu bar.
#include "tui/w_menu.h"

#include <algorithm>
#include <string>

#include "platform/unicode.h"
#include "tui/w_inter.h"
#include "tui/w_screen.h"

namespace kx {

namespace {

// Runs modal menus: a pop-up list of items, and a one-line bar whose entries open such lists below
// them. Each call builds a short-lived object around the caller's static table, opens a window,
// then loops over readKey until an item is chosen or the user leaves. Mouse clicks arrive as key
// codes because the loops register screen regions for their entries before each read. The selected
// entry lives in the table's current field, so a menu reopens where it was left. LEFT or RIGHT
// leaving a pull-down goes back to the bar, which opens the neighbour.
bool g_keepSideKeys = false;
constexpr int kMaxMenuEntries = 31;  // click codes 1280-1310

// Covers ASCII and the Latin-1 letters, where lower case lies 32 above upper case: 0xE4 becomes
// 0xC4. 0xF7 is the division sign and has no case, so it stays.
char32_t upperLatin(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  return c;
}

// The character a typed key stands for when it could be a hotkey, or 0.
char32_t typedLetter(KeyCode key) {
  // Codes 1 to 255 are taken as characters directly; higher characters arrive offset by
  // KEY_UNICODE_BASE and are not upper-cased.
  if (key >= 1 && key <= 255) return upperLatin(static_cast<char32_t>(key));
  if (key >= KEY_UNICODE_BASE + 0x100 && key < KEY_UNICODE_BASE + 0x110000) {
    return static_cast<char32_t>(key - KEY_UNICODE_BASE);
  }
  return 0;
}

int countItems(const PopupMenu* menu) {
  int n = 0;
  while (menu->items && menu->items[n] && n < kMaxMenuEntries) ++n;
  return n;
}

int countMenus(const MenuBar* bar) {
  int n = 0;
  while (bar->menus && bar->menus[n] && n < kMaxMenuEntries) ++n;
  return n;
}

// Counts characters including the "^", unlike labelCells: " ^Move" gives 6 here and 5 there. A
// pop-up is sized with this value.
int labelLength(const char* text) {
  return static_cast<int>(charCount(text ? text : ""));
}

// Cells a label takes on screen: the "^" takes none.
int labelCells(const char* text) {
  std::string s = text ? text : "";
  int cells = textWidth(s);
  if (s.find('^') != std::string::npos) --cells;
  return cells;
}

// Draws text padded to width cells in the window's text colour, or in the
// highlight colour.
void drawEntry(Window* w, int col, int row, const char* text, int width, bool highlighted) {
  // The highlight is made by swapping the window's text colour for one printText call; it must be
  // put back or later output would use the bar colour.
  uint8_t normal = w->textAttr;
  if (highlighted) w->textAttr = colorSlots[COLOR_MENU_BAR];
  printText(col, row, text ? text : "", width, PRINT_PAD | PRINT_NO_WRAP);
  w->textAttr = normal;
}

class Popup {
 public:
  Popup(PopupMenu* menu) : menu_(menu), count_(countItems(menu)) {}
  int run(int* result);

 private:
  MenuItem* item(int i) const { return menu_->items[i]; }
  void drawItems();
  void registerRegions();
  // The first item in table order wins when two share a hotkey.
  int find(char32_t letter) const {
    for (int i = 0; i < count_; ++i) {
      if (menuHotkey(item(i)->text) == static_cast<int>(letter)) return i;
    }
    return -1;
  }
  // Selects item i: MENU_CHOSEN when the menu closes, else 0.
  int select(int i, int* result);
  int close(int code) {
    closeWindow(window_);
    window_ = nullptr;
    return code;
  }

  PopupMenu* menu_;
  int count_;
  int width_ = 0;
  Window* window_ = nullptr;
  // Up to 31 items, the Esc entry and the terminator.
  MouseRegion regions_[kMaxMenuEntries + 2];
};

void Popup::drawItems() {
  for (int i = 0; i < count_; ++i) drawEntry(window_, 1, i + 1, item(i)->text, width_, i == menu_->current);
}

// Each item's region covers the cells between the side frames: for a window at column 5 with width
// 20 that is columns 6 to 23, the right frame being at 24.
void Popup::registerRegions() {
  int left = window_->col + 1;
  int right = window_->col + window_->width - 2;
  for (int i = 0; i < count_; ++i) {
    int row = window_->row + 1 + i;
    regions_[i] = screenRegion(left, row, right, row, KEY_MENU_CLICK + i);
  }
  regions_[count_] = MouseRegion{0, 255, 0, 0, KEY_ESC, KEY_ESC, REGION_NORMAL};
  regions_[count_ + 1] = REGION_TERMINATOR;
  setMouseRegions(regions_);
}

// Returns 0 to keep the menu open, which is also what run's loop tests for. An item without an
// action closes the menu with its own code; one with an action closes it only if the action
// returns MENU_CHOSEN, and *result is then 0.
int Popup::select(int i, int* result) {
  menu_->current = i;
  drawItems();
  MenuItem* chosen = item(i);
  if (!chosen->action) {
    *result = chosen->result;
    return close(MENU_CHOSEN);
  }
  if (chosen->action(chosen->argument) == MENU_CHOSEN) {
    *result = 0;
    return close(MENU_CHOSEN);
  }
  // The action may have changed the colours: draw with the slots now in force.
  window_->textAttr = colorSlots[COLOR_MENU];
  window_->frameAttr = colorSlots[COLOR_MENU_FRAME];
  drawItems();
  return 0;
}

// An empty menu and a window that can't be opened both look like Esc to the caller. *result is
// written only when MENU_CHOSEN is returned.
int Popup::run(int* result) {
  if (count_ == 0) return KEY_ESC;
  if (menu_->current < 0 || menu_->current >= count_) menu_->current = 0;
  width_ = menu_->minWidth;
  // The widest label decides unless minWidth is larger; the window gets 2 more cells each way for
  // its frame.
  for (int i = 0; i < count_; ++i) width_ = std::max(width_, labelLength(item(i)->text));
  // Frame and items are drawn under one deferred refresh. The failure path has to end it as well
  // to keep the calls paired.
  beginDeferredRefresh(2);
  if (openWindow(&window_, menu_->col, menu_->row, width_ + 2, count_ + 2, colorSlots[COLOR_MENU],
                 colorSlots[COLOR_MENU_FRAME], WIN_SINGLE | WIN_SHADOW | WIN_CLEAR,
                 menu_->titled ? menu_->label : nullptr) != 0) {
    endDeferredRefresh(2);
    return KEY_ESC;
  }
  drawItems();
  endDeferredRefresh(2);
  refreshWindow(window_);
  setCursorShape(2);
  MouseRegion* callerTable = activeMouseRegions();
  int rc = 0;
  while (rc == 0) {
    // Registered anew each round because an item's action may have run its own menu and put
    // another table in force.
    registerRegions();
    window_->helpTopic = item(menu_->current)->helpTopic;
    KeyCode key = readKey();
    if (key == KEY_ESC) {
      rc = close(KEY_ESC);
    } else if (key == KEY_SHIFT_CHANGE) {
      drawItems();
    } else if (key == UP || key == DOWN) {
      // Wraps at both ends: with 7 items, UP from 0 gives (0 + 6) % 7 = 6. Adding count_ - 1
      // avoids a negative remainder.
      menu_->current = (menu_->current + (key == UP ? count_ - 1 : 1)) % count_;
      drawItems();
    } else if (key == HOME || key == END) {
      menu_->current = key == HOME ? 0 : count_ - 1;
      drawItems();
    } else if (key == LEFT || key == RIGHT) {
      // With the flag set the key is swallowed without a beep and the menu stays open.
      if (!g_keepSideKeys) rc = close(key);
    } else if (key == KEY_ENTER) {
      rc = select(menu_->current, result);
    } else if (key >= KEY_MENU_CLICK && key < KEY_MENU_CLICK + count_) {
      rc = select(key - KEY_MENU_CLICK, result);
    } else if (int i = find(typedLetter(key)); typedLetter(key) != 0 && i >= 0) {
      // The test for a nonzero letter matters: menuHotkey is 0 for an item without "^", so an
      // unrelated key would otherwise match it.
      rc = select(i, result);
    } else {
      beep(3000, 1);
    }
  }
  // The active table belongs to this object, which ends with the call, so the caller's table goes
  // back in force first.
  setMouseRegions(callerTable);
  return rc;
}

class Bar {
 public:
  Bar(MenuBar* bar, int displayOnly) : bar_(bar), displayOnly_(displayOnly != 0), count_(countMenus(bar)) {}
  int run(KeyCode key);

 private:
  PopupMenu* menu(int i) const { return bar_->menus[i]; }
  void layOut();
  int find(char32_t letter) const {
    for (int i = 0; i < count_; ++i) {
      if (menuHotkey(menu(i)->label) == static_cast<int>(letter)) return i;
    }
    return -1;
  }
  void draw();
  void registerRegions();
  // Adding count_ keeps the step to the left from going negative: with 4 menus, 0 - 1 + 4 gives 3.
  void move(int direction) { bar_->current = (bar_->current + direction + count_) % count_; }
  // Opens the current pull-down and follows sideways moves. Returns true
  // when the bar is finished (*result set).
  bool openPulldown(bool escLeavesBar, int* result);

  MenuBar* bar_;
  bool displayOnly_;
  int count_;
  int labelCol_[kMaxMenuEntries] = {};  // 1-based window columns
  Window* window_ = nullptr;
  MouseRegion regions_[kMaxMenuEntries + 2];
};

// Places labels from column 2 with one cell between them and writes each pull-down's position into
// its table, one row below the bar. A 6-cell first label puts the second at 2 + 6 + 1 = 9.
void Bar::layOut() {
  int col = 2;
  for (int i = 0; i < count_; ++i) {
    labelCol_[i] = col;
    menu(i)->col = bar_->col + col - 1;
    menu(i)->row = bar_->row + 1;
    col += labelCells(menu(i)->label) + 1;
  }
}

void Bar::draw() {
  for (int i = 0; i < count_; ++i) {
    bool highlighted = !displayOnly_ && i == bar_->current;
    drawEntry(window_, labelCol_[i], 1, menu(i)->label, labelCells(menu(i)->label), highlighted);
  }
}

void Bar::registerRegions() {
  int row = window_->row;
  for (int i = 0; i < count_; ++i) {
    int left = window_->col + labelCol_[i] - 1;
    regions_[i] = screenRegion(left, row, left + labelCells(menu(i)->label) - 1, row, KEY_MENU_CLICK + i);
  }
  regions_[count_] = MouseRegion{0, 255, 0, 0, KEY_ESC, KEY_ESC, REGION_NORMAL};
  regions_[count_ + 1] = REGION_TERMINATOR;
  setMouseRegions(regions_);
}

// Loops so that a sideways exit from one pull-down opens the next without returning to the bar.
// escLeavesBar is true when a hotkey or click opened the menu: leaving it with Esc then ends the
// bar too, while after Enter it falls back to the bar.
bool Bar::openPulldown(bool escLeavesBar, int* result) {
  for (;;) {
    draw();
    PopupMenu* m = menu(bar_->current);
    if (m->barAction) {
      if (m->barAction(m->barArgument) == MENU_CHOSEN) {
        *result = 0;
        return true;
      }
      return false;
    }
    int chosen = 0;
    int rc = popupMenu(m, &chosen);
    if (rc == LEFT || rc == RIGHT) {
      move(rc == LEFT ? -1 : +1);
      continue;
    }
    if (rc == MENU_CHOSEN) {
      *result = chosen;
      return true;
    }
    if (escLeavesBar) {
      *result = 0;
      return true;
    }
    return false;
  }
}

int Bar::run(KeyCode key) {
  if (count_ == 0) return key;
  if (bar_->current < 0 || bar_->current >= count_) bar_->current = 0;
  layOut();
  // A key that opens nothing is handed back before any window appears, so the caller can treat it
  // as its own.
  if (key != 0 && find(static_cast<char32_t>(altLetter(key, 0))) < 0) return key;
  int width = bar_->width == 80 ? screenCols : bar_->width;
  uint8_t attr = colorSlots[COLOR_MENU];
  if (openWindow(&window_, bar_->col, bar_->row, width, 1, attr, attr, WIN_CLEAR, nullptr) != 0) return 0;
  draw();
  // Drawing alone ends here, before the mouse table is touched or a key is read.
  if (displayOnly_ && key == 0) {
    discardWindow(window_);
    return 0;
  }
  setCursorShape(2);
  MouseRegion* callerTable = activeMouseRegions();
  int result = 0;
  // The key that called the bar is handled in the first round as if just typed; after that pending
  // is 0 and keys are read.
  KeyCode pending = key;
  for (bool done = false; !done;) {
    registerRegions();
    KeyCode k = pending;
    pending = 0;
    if (k == 0) k = readKey();
    // Clicks, Alt letters and plain letters all reduce to a menu index, -1 for none. Esc, the
    // arrows and Enter are tested before it.
    int letterIndex = -1;
    if (k >= KEY_MENU_CLICK && k < KEY_MENU_CLICK + count_) {
      letterIndex = k - KEY_MENU_CLICK;
    } else if (altLetter(k, 0) != 0) {
      letterIndex = find(static_cast<char32_t>(altLetter(k, 0)));
    } else if (typedLetter(k) != 0) {
      letterIndex = find(typedLetter(k));
    }
    if (k == KEY_ESC) {
      result = 0;
      done = true;
    } else if (k == LEFT || k == RIGHT) {
      move(k == LEFT ? -1 : +1);
      draw();
    } else if (k == KEY_ENTER) {
      done = openPulldown(false, &result);
    } else if (letterIndex >= 0) {
      bar_->current = letterIndex;
      done = openPulldown(true, &result);
    } else if (k == KEY_SHIFT_CHANGE) {
      draw();
    } else {
      beep(3000, 1);
    }
  }
  if (displayOnly_) {
    discardWindow(window_);
  } else {
    closeWindow(window_);
  }
  setMouseRegions(callerTable);
  return result;
}

}  // namespace

// " K^opieren" gives 'O'. A null label, one without "^" or one ending in "^" gives 0. The text is
// decoded as UTF-8, so the hotkey may be a multi-byte character.
int menuHotkey(const char* label) {
  if (!label) return 0;
  std::string s = label;
  size_t caret = s.find('^');
  if (caret == std::string::npos || caret + 1 >= s.size()) return 0;
  size_t pos = caret + 1;
  return static_cast<int>(upperLatin(decodeUtf8(s, pos)));
}

// A null menu counts as Esc, and result may be null when the caller doesn't need the code.
int popupMenu(PopupMenu* menu, int* result) {
  int ignored = 0;
  if (!menu) return KEY_ESC;
  Popup popup(menu);
  return popup.run(result ? result : &ignored);
}

int menuBar(MenuBar* bar, int displayOnly, KeyCode key) {
  if (!bar) return key;
  Bar b(bar, displayOnly);
  return b.run(key);
}

// Applies to every pop-up until it is changed again, including pull-downs, which then can't pass
// sideways moves to the bar.
void setMenusKeepSideKeys(int flag) {
  g_keepSideKeys = flag != 0;
}

}  // namespace kx
