// Pop-up menus and the menu bar.
#include "tui/w_menu.h"

#include <algorithm>
#include <string>

#include "platform/unicode.h"
#include "tui/w_inter.h"
#include "tui/w_screen.h"

namespace kx {

namespace {

bool g_keepSideKeys = false;
constexpr int kMaxMenuEntries = 31;  // click codes 1280-1310

char32_t upperLatin(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  return c;
}

// The character a typed key stands for when it could be a hotkey, or 0.
char32_t typedLetter(KeyCode key) {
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
  MouseRegion regions_[kMaxMenuEntries + 2];
};

void Popup::drawItems() {
  for (int i = 0; i < count_; ++i) drawEntry(window_, 1, i + 1, item(i)->text, width_, i == menu_->current);
}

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

int Popup::run(int* result) {
  if (count_ == 0) return KEY_ESC;
  if (menu_->current < 0 || menu_->current >= count_) menu_->current = 0;
  width_ = menu_->minWidth;
  for (int i = 0; i < count_; ++i) width_ = std::max(width_, labelLength(item(i)->text));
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
    registerRegions();
    window_->helpTopic = item(menu_->current)->helpTopic;
    KeyCode key = readKey();
    if (key == KEY_ESC) {
      rc = close(KEY_ESC);
    } else if (key == KEY_SHIFT_CHANGE) {
      drawItems();
    } else if (key == UP || key == DOWN) {
      menu_->current = (menu_->current + (key == UP ? count_ - 1 : 1)) % count_;
      drawItems();
    } else if (key == HOME || key == END) {
      menu_->current = key == HOME ? 0 : count_ - 1;
      drawItems();
    } else if (key == LEFT || key == RIGHT) {
      if (!g_keepSideKeys) rc = close(key);
    } else if (key == KEY_ENTER) {
      rc = select(menu_->current, result);
    } else if (key >= KEY_MENU_CLICK && key < KEY_MENU_CLICK + count_) {
      rc = select(key - KEY_MENU_CLICK, result);
    } else if (int i = find(typedLetter(key)); typedLetter(key) != 0 && i >= 0) {
      rc = select(i, result);
    } else {
      beep(3000, 1);
    }
  }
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
  if (key != 0 && find(static_cast<char32_t>(altLetter(key, 0))) < 0) return key;
  int width = bar_->width == 80 ? screenCols : bar_->width;
  uint8_t attr = colorSlots[COLOR_MENU];
  if (openWindow(&window_, bar_->col, bar_->row, width, 1, attr, attr, WIN_CLEAR, nullptr) != 0) return 0;
  draw();
  if (displayOnly_ && key == 0) {
    discardWindow(window_);
    return 0;
  }
  setCursorShape(2);
  MouseRegion* callerTable = activeMouseRegions();
  int result = 0;
  KeyCode pending = key;
  for (bool done = false; !done;) {
    registerRegions();
    KeyCode k = pending;
    pending = 0;
    if (k == 0) k = readKey();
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

int menuHotkey(const char* label) {
  if (!label) return 0;
  std::string s = label;
  size_t caret = s.find('^');
  if (caret == std::string::npos || caret + 1 >= s.size()) return 0;
  size_t pos = caret + 1;
  return static_cast<int>(upperLatin(decodeUtf8(s, pos)));
}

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

void setMenusKeepSideKeys(int flag) {
  g_keepSideKeys = flag != 0;
}

// ---------------------------------------------------------------------------
// The main menu bar. Result codes are key codes or command numbers from 4096
// on that the panel command loop carries out.

namespace {

int (*g_setupAction)(int command) = nullptr;

int runSetupItem(void* argument) {
  if (!g_setupAction || !argument) return 0;
  return g_setupAction(*static_cast<int*>(argument));
}

MenuItem fileItem0 = {" ^Attribute", nullptr, 0, nullptr, 61, 4108};
MenuItem fileItem1 = {" ^Editieren", nullptr, 0, nullptr, 72, 4109};
MenuItem fileItem2 = {" ^Dateien suchen ", nullptr, 0, nullptr, 402, 4102};
MenuItem fileItem3 = {" ^Kopieren", nullptr, 0, nullptr, 62, 4110};
MenuItem fileItem4 = {" K^opieren mit Unterverz.", nullptr, 0, nullptr, 73, 4098};
MenuItem fileItem5 = {" ^Löschen", nullptr, 0, nullptr, 63, 4111};
MenuItem fileItem6 = {" ^Move", nullptr, 0, nullptr, 71, 4112};
MenuItem fileItem7 = {" ^Rename", nullptr, 0, nullptr, 68, 114};
MenuItem fileItem8 = {" Dru^cken", nullptr, 0, nullptr, 82, 4117};
MenuItem fileItem9 = {" ^Text suchen ", nullptr, 0, nullptr, 64, 4113};
MenuItem fileItem10 = {" Dateima^ske", nullptr, 0, nullptr, 66, 107};
MenuItem fileItem11 = {" ^Betriebssystem (OS/2)", nullptr, 0, nullptr, 50, 4101};
MenuItem fileItem12 = {" Auto^view", nullptr, 0, nullptr, 81, 42};
MenuItem fileItem13 = {" ^Hexview", nullptr, 0, nullptr, 80, 104};
MenuItem fileItem14 = {" ^Selektieren", nullptr, 0, nullptr, 83, 4130};
MenuItem fileItem15 = {" Te^xtverarbeitung", nullptr, 0, nullptr, 85, 16};
MenuItem fileItem16 = {" Ausfü^hren", nullptr, 0, nullptr, 86, 4145};
MenuItem fileItem17 = {" ^Ueber KAVOREX", nullptr, 0, nullptr, 51, 4103};
MenuItem fileItem18 = {" ^KAVOREX beenden", nullptr, 0, nullptr, 60, 27};
MenuItem* fileItems[] = {&fileItem0,  &fileItem1,  &fileItem2,  &fileItem3,  &fileItem4,
                         &fileItem5,  &fileItem6,  &fileItem7,  &fileItem8,  &fileItem9,
                         &fileItem10, &fileItem11, &fileItem12, &fileItem13, &fileItem14,
                         &fileItem15, &fileItem16, &fileItem17, &fileItem18, nullptr};

MenuItem directoryItem0 = {" ^Verzeichnisgröße             F2 ", nullptr, 0, nullptr, 74, 316};
MenuItem directoryItem1 = {" ^Alle Verzeichnisgrößen SHIFT_F2 ", nullptr, 0, nullptr, 76, 341};
MenuItem directoryItem2 = {" ^Neu einlesen                 F3 ", nullptr, 0, nullptr, 75, 317};
MenuItem directoryItem3 = {" A^nzeigemodus wechseln  SHIFT_F3 ", nullptr, 0, nullptr, 79, 342};
MenuItem directoryItem4 = {" ^Weitere Dateiliste           F4 ", nullptr, 0, nullptr, 77, 318};
MenuItem directoryItem5 = {" V^erzeichnis anlegen    SHIFT_F5 ", nullptr, 0, nullptr, 78, 344};
MenuItem directoryItem6 = {" Ve^rzeichnisse vergleichen", nullptr, 0, nullptr, 84, 4136};
MenuItem* directoryItems[] = {&directoryItem0, &directoryItem1, &directoryItem2, &directoryItem3,
                              &directoryItem4, &directoryItem5, &directoryItem6, nullptr};

MenuItem specialItem0 = {" ^Dateien vergleichen", nullptr, 0, nullptr, 400, 4104};
MenuItem specialItem1 = {" Datei ^Unterschiede ", nullptr, 0, nullptr, 401, 4105};
MenuItem specialItem2 = {" ^Befehl rekursiv", nullptr, 0, nullptr, 404, 4107};
MenuItem specialItem3 = {" ^Text suchen rekursiv", nullptr, 0, nullptr, 405, 4106};
MenuItem specialItem4 = {" Datei T^eilen", nullptr, 0, nullptr, 406, 4099};
MenuItem specialItem5 = {" Datei ^Zusammensetzen", nullptr, 0, nullptr, 407, 4100};
MenuItem specialItem6 = {" Dateiliste ^schreiben      ALT_Y", nullptr, 0, nullptr, 408, 281};
MenuItem specialItem7 = {" ^Anwendermenü              ALT_F7", nullptr, 0, nullptr, 409, 366};
MenuItem specialItem8 = {" A^rchiv öffnen             ALT_O", nullptr, 0, nullptr, 410, 4131};
MenuItem specialItem9 = {" Dateien ^komprimieren      ALT_F5", nullptr, 0, nullptr, 411, 4134};
MenuItem specialItem10 = {" Dateien ^dekomprimieren    ALT_F6", nullptr, 0, nullptr, 414, 4146};
MenuItem specialItem11 = {" ^Laufwerksinformation      ?", nullptr, 0, nullptr, 412, 4137};
MenuItem* specialItems[] = {&specialItem0,  &specialItem1,  &specialItem2, &specialItem3, &specialItem4,
                            &specialItem5,  &specialItem6,  &specialItem7, &specialItem8, &specialItem9,
                            &specialItem10, &specialItem11, nullptr};

int setupCommands[] = {0, 1, 2, 10, 8, 12, 13, 14, 15, 19, 16, 17, 18, 20, 22, 23, 24, 25, 26, 11};
MenuItem setupItem0 = {" ^Editor ", runSetupItem, 0, &setupCommands[0], 100, 0};
MenuItem setupItem1 = {" ^View ", runSetupItem, 0, &setupCommands[1], 101, 0};
MenuItem setupItem2 = {" ^Textverarbeitung", runSetupItem, 0, &setupCommands[2], 102, 0};
MenuItem setupItem3 = {" ^Datei Unterschiede", runSetupItem, 0, &setupCommands[3], 104, 0};
MenuItem setupItem4 = {" ^Farben", runSetupItem, 0, &setupCommands[4], 107, 0};
MenuItem setupItem5 = {" S^ortieren", runSetupItem, 0, &setupCommands[5], 109, 0};
MenuItem setupItem6 = {" Du^nkelschaltung", runSetupItem, 0, &setupCommands[6], 110, 0};
MenuItem setupItem7 = {" ^Anwenderebene", runSetupItem, 0, &setupCommands[7], 111, 0};
MenuItem setupItem8 = {" ^Preferences", runSetupItem, 0, &setupCommands[8], 113, 0};
MenuItem setupItem9 = {" An^wendermenü definieren", runSetupItem, 0, &setupCommands[9], 52, 0};
MenuItem setupItem10 = {" Fun^ktionstasten", runSetupItem, 0, &setupCommands[10], 112, 0};
MenuItem setupItem11 = {" An^zeigemode", runSetupItem, 0, &setupCommands[11], 114, 0};
MenuItem setupItem12 = {" ^Uhranzeige", runSetupItem, 0, &setupCommands[12], 114, 0};
MenuItem setupItem13 = {" D^irectories", runSetupItem, 0, &setupCommands[13], 115, 0};
MenuItem setupItem14 = {" Dateian^zeige", runSetupItem, 0, &setupCommands[14], 117, 0};
MenuItem setupItem15 = {" Video^mode ", runSetupItem, 0, &setupCommands[15], 118, 0};
MenuItem setupItem16 = {" Dru^cker ", runSetupItem, 0, &setupCommands[16], 119, 0};
MenuItem setupItem17 = {" Emu^lation", runSetupItem, 0, &setupCommands[17], 120, 0};
MenuItem setupItem18 = {" Arc^hivprogramme", runSetupItem, 0, &setupCommands[18], 121, 0};
MenuItem setupItem19 = {" ^Setup sichern ", runSetupItem, 0, &setupCommands[19], 108, 0};
MenuItem* setupItems[] = {&setupItem0,  &setupItem1,  &setupItem2,  &setupItem3,  &setupItem4,  &setupItem5,
                          &setupItem6,  &setupItem7,  &setupItem8,  &setupItem9,  &setupItem10, &setupItem11,
                          &setupItem12, &setupItem13, &setupItem14, &setupItem15, &setupItem16, &setupItem17,
                          &setupItem18, &setupItem19, nullptr};

}  // namespace

PopupMenu fileMenu = {1, 2, 0, 0, 0, " D^atei", 0, nullptr, nullptr, fileItems};
PopupMenu directoryMenu = {1, 2, 0, 0, 0, " Ve^rzeichnis", 0, nullptr, nullptr, directoryItems};
PopupMenu specialMenu = {1, 2, 20, 0, 0, " ^Sonder ", 0, nullptr, nullptr, specialItems};
PopupMenu setupMenu = {1, 2, 0, 0, 0, " Se^tup", 0, nullptr, nullptr, setupItems};

namespace {
PopupMenu* mainMenus[] = {&fileMenu, &directoryMenu, &specialMenu, &setupMenu, nullptr};
}  // namespace

MenuBar mainMenuBar = {1, 1, 80, 0, 0, mainMenus};

void setSetupMenuAction(int (*action)(int command)) {
  g_setupAction = action;
}

}  // namespace kx
