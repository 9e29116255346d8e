/*
 * Turns the text of a menu file into a UserMenu. parseUserMenu cuts the text into lines and feeds
 * them to one MenuReader, which goes by the tag: E starts an entry, P sets the title, D sets a
 * value, and a line without '>' is a command. Order matters, since commands and entry settings go
 * to the entry started last.
 */
#include "commands/defmen.h"

#include <cstdlib>

#include "platform/fs.h"
#include "platform/unicode.h"
#include "tui/dialogs.h"

namespace kx {

namespace {

std::string skipBlanks(const std::string& s) {
  size_t i = s.find_first_not_of(" \t");
  return i == std::string::npos ? std::string() : s.substr(i);
}

class MenuReader {
 public:
  MenuReader(UserMenu& menu, Dialogs& dialogs) : menu_(menu), dialogs_(dialogs) {}

  void line(const std::string& text) {
    std::string trimmed = skipBlanks(text);
    if (trimmed.empty() || trimmed[0] == '#') return;
    size_t gt = text.find('>');
    if (gt == std::string::npos) return command(trimmed);
    // The tag is the character just before the first '>', so "  E> Edit" starts the entry "Edit"
    // in spite of its indentation.
    char tag = gt > 0 ? text[gt - 1] : '\0';
    std::string rest = text.substr(gt + 1);
    switch (tag) {
      case 'E':
        return entry(skipBlanks(rest), text);
      case 'P':
        menu_.title = skipBlanks(rest).substr(0, USER_MENU_TITLE);
        return;
      case 'D':
        return definition(text);
      default:
        return faulty(text);
    }
  }

 private:
  void faulty(const std::string& text) { dialogs_.message("MENÜFILE ERROR \n" + text); }

  void entry(const std::string& title, const std::string& text) {
    if (menu_.entries.size() >= USER_MENU_ENTRIES) {
      // The menu holds no more: the entry and what belongs to it are left out.
      skipping_ = true;
      return faulty(text);
    }
    skipping_ = false;
    menu_.entries.push_back(UserMenuEntry{});
    menu_.entries.back().title = title;
  }

  // A later command replaces an earlier one of the same entry. Nothing is shown while skipping,
  // because entry() has already reported the title that did not fit.
  void command(const std::string& text) {
    if (skipping_) return;
    if (menu_.entries.empty()) return faulty(text);
    menu_.entries.back().command = text;
  }

  // Example: "D> WinXpos = 5" is raised to capitals, the text between '>' and '=' is trimmed to
  // "WINXPOS", and 5 goes to windowCol of the newest entry. A value that is no number becomes 0
  // through atoi.
  void definition(const std::string& text) {
    std::string line = asciiUpper(text);
    size_t eq = line.find('=');
    if (eq == std::string::npos) return faulty(text);
    std::string key = skipBlanks(line.substr(line.find('>') + 1, eq - line.find('>') - 1));
    key = key.substr(0, key.find(' '));
    int value = std::atoi(skipBlanks(line.substr(eq + 1)).c_str());
    if (key == "XPOS") {
      menu_.col = value;
    } else if (key == "YPOS") {
      menu_.row = value;
    } else if (key == "XBREITE") {
      menu_.minWidth = value;
    } else if (int* field = entryField(key)) {
      *field = value;
    } else if (!isEntryKey(key)) {
      // entryField gives null in three cases: an unknown key, reported here; no entry yet,
      // reported below; and an entry being left out, which stays silent.
      dialogs_.message("DEFINITIONSFEHLER \n" + key);
    } else if (!skipping_) {
      faulty(text);  // an entry setting before the first entry
    }
  }

  // Keep these names in step with entryField: a key known only there is called unknown before the
  // first entry, and one listed only here is reported as faulty.
  static bool isEntryKey(const std::string& key) {
    static const char* const keys[] = {"SWAP",       "WINDOW",     "CURSOR", "WINXPOS",  "WINYPOS",
                                       "WINXBREITE", "WINYBREITE", "WAIT",   "PARAMETER"};
    for (const char* k : keys)
      if (key == k) return true;
    return false;
  }

  // The pointer leads into entries and holds only until the next entry is added, so definition
  // uses it at once.
  int* entryField(const std::string& key) {
    if (menu_.entries.empty() || skipping_) return nullptr;
    UserMenuEntry& e = menu_.entries.back();
    if (key == "SWAP") return &e.swap;
    if (key == "WINDOW") return &e.window;
    if (key == "CURSOR") return &e.cursor;
    if (key == "WINXPOS") return &e.windowCol;
    if (key == "WINYPOS") return &e.windowRow;
    if (key == "WINXBREITE") return &e.windowWidth;
    if (key == "WINYBREITE") return &e.windowHeight;
    if (key == "WAIT") return &e.wait;
    if (key == "PARAMETER") return &e.parameter;
    return nullptr;
  }

  UserMenu& menu_;
  Dialogs& dialogs_;
  bool skipping_ = false;
};

}  // namespace

UserMenu parseUserMenu(const std::string& contents, Dialogs& dialogs) {
  UserMenu menu;
  MenuReader reader(menu, dialogs);
  size_t at = 0;
  while (at < contents.size()) {
    size_t end = contents.find('\n', at);
    if (end == std::string::npos) end = contents.size();
    std::string line = contents.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A line of 450 characters is read as pieces from 0, 199 and 398, each judged by its own tag.
    for (size_t piece = 0; piece < line.size() || piece == 0; piece += USER_MENU_LINE_LIMIT) {
      reader.line(line.substr(piece, USER_MENU_LINE_LIMIT));
      if (line.size() <= USER_MENU_LINE_LIMIT) break;
    }
  }
  return menu;
}

std::string userMenuFile(const std::string& path, bool keepExtension) {
  if (keepExtension) return path;
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  std::string stem =
      (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? path.substr(0, dot) : path;
  return stem + ".dat";
}

bool loadUserMenu(const std::string& file, UserMenu& menu, Dialogs& dialogs) {
  std::string contents;
  if (readWholeFile(file, contents) != 0) {
    dialogs.message("Datei " + file + " kann nicht geöffnet werden\n");
    return false;
  }
  // Reached only after the file was read, so on failure menu keeps what the caller had in it.
  menu = parseUserMenu(contents, dialogs);
  return true;
}

}  // namespace kx
