// Pop-up menus and the menu bar that opens them as pull-downs. Menus are
// static tables; an item either runs an action while the menu stays open or
// hands a result code back to the caller.
#pragma once

#include <cstdint>

#include "platform/keycodes.h"

namespace kx {

// Returned wherever a menu routine reports that an item was chosen; an
// action returns it to close its menu.
inline constexpr int MENU_CHOSEN = 12345;

struct MenuItem {
  const char* text;               // "^" before the hotkey letter
  int (*action)(void* argument);  // null: the item hands back result
  int32_t reserved;
  void* argument;
  int32_t helpTopic;
  int32_t result;
};

struct PopupMenu {
  int col;  // window position, 1-based (a bar sets it for its pull-downs)
  int row;
  int minWidth;
  int32_t reserved;
  int current;        // kept between calls
  const char* label;  // window title when titled; the bar label of a pull-down
  int titled;
  int (*barAction)(void* argument);  // Enter on the bar runs it instead of opening
  void* barArgument;
  MenuItem** items;  // null-terminated
};

struct MenuBar {
  int col;  // 1-based
  int row;
  int width;  // 80 means the screen width
  int32_t reserved;
  int current;
  PopupMenu** menus;  // null-terminated
};

// The hotkey of a label: the character after its first "^", upper-cased,
// or 0.
int menuHotkey(const char* label);

// MENU_CHOSEN with *result the item's code (0 when an action closed the
// menu), 27 on Esc, or LEFT/RIGHT when the user leaves sideways.
int popupMenu(PopupMenu* menu, int* result);
// The chosen item's result code; 0 when left with Esc; key itself when it
// is not a hotkey of the bar. displayOnly = 1 with key 0 only draws.
int menuBar(MenuBar* bar, int displayOnly, KeyCode key);
// While set, LEFT and RIGHT do not close pop-up menus.
void setMenusKeepSideKeys(int flag);

// The main menu bar of the panels (row 1, full width).
extern MenuBar mainMenuBar;
extern PopupMenu fileMenu;
extern PopupMenu directoryMenu;
extern PopupMenu specialMenu;
extern PopupMenu setupMenu;
// The setup dialogs behind the " Se^tup" items; the argument of each item
// points to its command number. Until one is registered the items do
// nothing and the menu stays open.
void setSetupMenuAction(int (*action)(int command));

}  // namespace kx
