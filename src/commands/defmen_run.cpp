/*
 * Shows a user menu as a pop-up and runs the entries chosen in it. openUserMenu loads the menu,
 * builds the items and hands them to popupMenu; each item carries runFromMenu and an EntryAction,
 * which lead to runMenuEntry. The items hold plain pointers into menu and actions, so neither may
 * change while the pop-up is open.
 */
#include <memory>
#include <vector>

#include "commands/defmen.h"
#include "commands/w_system.h"
#include "tui/dialogs.h"
#include "tui/string_params.h"
#include "tui/w_edit.h"
#include "tui/w_menu.h"
#include "tui/w_screen.h"

namespace kx {

namespace {

struct EntryAction {
  const UserMenuEntry* entry;
  Dialogs* dialogs;
};

int runFromMenu(void* argument) {
  auto* a = static_cast<EntryAction*>(argument);
  runMenuEntry(*a->entry, *a->dialogs);
  return 0;  // the menu stays open
}

}  // namespace

void runMenuEntry(const UserMenuEntry& entry, Dialogs& dialogs) {
  if (entry.command.empty()) return;
  std::string parameter;
  if (entry.parameter) {
    KeyCode key = inputBox(parameter, "Parameter eingeben :", 10, 10, 40, 81);
    // Any key but Enter gives the entry up before a window is opened.
    if (key != KEY_ENTER) return;
  }
  Window* window = nullptr;
  // The entry's own window comes first, whatever swap says. With swap and no window nothing is
  // opened, and the null pointer skips the closing below.
  if (entry.window) {
    openWindow(&window, entry.windowCol, entry.windowRow, entry.windowWidth, entry.windowHeight,
               slotAttr(COLOR_MAIN), slotAttr(COLOR_MAIN_FRAME), WIN_SINGLE | WIN_CLEAR, nullptr);
  } else if (!entry.swap) {
    // Captured output needs room: the menu itself is far too small for it.
    openWindow(&window, 1, 2, screenCols, screenRows - 2, slotAttr(COLOR_MAIN), slotAttr(COLOR_MAIN_FRAME),
               WIN_SINGLE | WIN_CLEAR, entry.title.c_str());
  }
  if (entry.cursor) setCursorShape(0);
  runCommandLine(entry.command, parameter, entry.swap != 0, entry.wait != 0, SUBSTITUTE_KEEP, dialogs);
  if (window) closeWindowSlot(&window);
  if (entry.cursor) setCursorShape(2);
}

int openUserMenu(const std::string& file, bool keepExtension, Dialogs& dialogs) {
  UserMenu menu;
  if (!loadUserMenu(userMenuFile(file, keepExtension), menu, dialogs)) return -1;
  std::vector<EntryAction> actions;
  // Items keep the addresses of these elements; without the reserve a growing vector would move
  // them.
  actions.reserve(menu.entries.size());
  std::vector<MenuItem> items;
  items.reserve(menu.entries.size());
  for (const UserMenuEntry& e : menu.entries) {
    actions.push_back(EntryAction{&e, &dialogs});
    items.push_back(MenuItem{e.title.c_str(), &runFromMenu, 0, &actions.back(), 0, 0});
  }
  std::vector<MenuItem*> pointers;
  for (MenuItem& item : items) pointers.push_back(&item);
  // A null pointer ends the item list.
  pointers.push_back(nullptr);
  PopupMenu popup{};
  popup.col = menu.col > 0 ? menu.col : 10;
  popup.row = menu.row > 0 ? menu.row : 4;
  popup.minWidth = menu.minWidth;
  popup.label = menu.title.empty() ? nullptr : menu.title.c_str();
  popup.titled = menu.title.empty() ? 0 : 1;
  popup.items = pointers.data();
  // Saved only after the menu has loaded, so the early return above leaves nothing to restore.
  saveDirectory();
  int result = 0;
  int rc = items.empty() ? 0 : popupMenu(&popup, &result);
  restoreDirectory();
  return rc;
}

}  // namespace kx
