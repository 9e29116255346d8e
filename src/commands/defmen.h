// The user menu: a menu file beside the setup file defines a pop-up menu
// whose entries run command lines. This reads the file into a UserMenu;
// faulty lines are reported and passed over.
#pragma once

#include <string>
#include <vector>

namespace kx {

class Dialogs;

inline constexpr size_t USER_MENU_ENTRIES = 24;
inline constexpr size_t USER_MENU_TITLE = 39;
inline constexpr size_t USER_MENU_LINE_LIMIT = 199;

struct UserMenuEntry {
  std::string title;
  int swap = 0;  // 1: on the console, else captured
  int window = 0;
  int windowCol = 0;
  int windowRow = 0;
  int windowWidth = 0;
  int windowHeight = 0;
  int cursor = 0;
  int wait = 0;
  int parameter = 0;
  std::string command;  // the last command line of the entry
};

struct UserMenu {
  int col = 0;       // XPOS, 0 when not defined
  int row = 0;       // YPOS
  int minWidth = 0;  // XBREITE
  std::string title;
  std::vector<UserMenuEntry> entries;
};

// Interprets the text of a menu file.
UserMenu parseUserMenu(const std::string& contents, Dialogs& dialogs);

// The menu file for path: its extension replaced by "dat" unless keep.
std::string userMenuFile(const std::string& path, bool keepExtension);

// Reads and interprets the file; false after "Datei %s kann nicht
// geöffnet werden\n".
bool loadUserMenu(const std::string& file, UserMenu& menu, Dialogs& dialogs);

}  // namespace kx

namespace kx {

// Shows the menu of file (its extension replaced by "dat" unless keep):
// entries run while the menu stays open, Esc closes it; the current
// directory is the same afterwards. -1 when the file cannot be read.
int openUserMenu(const std::string& file, bool keepExtension, Dialogs& dialogs);

// Runs one entry: the parameter question, its window, its command line.
void runMenuEntry(const UserMenuEntry& entry, Dialogs& dialogs);

}  // namespace kx
