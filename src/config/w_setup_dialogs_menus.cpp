// The setup's sub-menus (sort order, user level, layout, file display,
// command window, video mode, key emulation) and the colour menu with its
// colour dialog.
#include <cstring>
#include <string>

#include "config/w_setup.h"
#include "config/w_setup_dialogs_internal.h"
#include "platform/keycodes.h"
#include "platform/unicode.h"
#include "tui/dialogs.h"
#include "tui/w_allg.h"
#include "tui/w_inter.h"
#include "tui/w_menu.h"
#include "tui/w_screen.h"

namespace kx::setup_dialogs {

namespace {

// The items carry their value as an untyped pointer, which must point to an int. A null pointer
// counts as 0.
int valueOf(void* argument) {
  return argument ? *static_cast<const int*>(argument) : 0;
}

// The index of the item whose value is value (the first when none is).
int itemOfValue(MenuItem** items, int value) {
  // The list carries no count; its closing null pointer stops the loop.
  for (int i = 0; items[i]; ++i)
    if (valueOf(items[i]->argument) == value) return i;
  return 0;
}

// The number popupMenu puts into result is not used, because the item routines store the choice
// themselves.
int runMenu(PopupMenu& menu) {
  int result = 0;
  return popupMenu(&menu, &result);
}

// --- sort order ---------------------------------------------------------------

int chooseSort(void* argument) {
  // The record is changed before the panels are asked to sort again, so the next cycle finds the
  // new order. The key 0 leaves the panel's pending key alone.
  gSetup.sortOrder = unsigned(valueOf(argument));
  host().requestPanels(SETUP_REFRESH_SORT, 0);
  return MENU_CHOSEN;
}

// Each item points at its own element, so the array must live as long as the menu. It is not const
// because the argument is a plain void pointer. The order here must match the items below.
int sortValues[] = {SORT_NAME, SORT_SIZE, SORT_DATE, SORT_EXTENSION, SORT_MODE, SORT_UNSORTED};
MenuItem sortItem0 = {"^Alphabetisch", chooseSort, 0, &sortValues[0], 200, 0};
MenuItem sortItem1 = {"^Größe", chooseSort, 0, &sortValues[1], 200, 0};
MenuItem sortItem2 = {"^Datum", chooseSort, 0, &sortValues[2], 200, 0};
MenuItem sortItem3 = {"^Extension", chooseSort, 0, &sortValues[3], 200, 0};
MenuItem sortItem4 = {"^Modus ", chooseSort, 0, &sortValues[4], 200, 0};
MenuItem sortItem5 = {"^Unsortiert", chooseSort, 0, &sortValues[5], 200, 0};
MenuItem* sortItems[] = {&sortItem0, &sortItem1, &sortItem2, &sortItem3, &sortItem4, &sortItem5, nullptr};
// The popup is static, so its current item lasts from one call to the next until sortMenu or
// resetMenus sets it.
PopupMenu sortPopup = {20, 10, 0, 0, 0, "^Sortieren", 0, nullptr, nullptr, sortItems};

// --- user level ---------------------------------------------------------------

int chooseLevel(void* argument) {
  // Unlike a new sort order, a new level asks for the panels to be read again, not just sorted. No
  // restart key goes with it.
  gSetup.userLevel = unsigned(valueOf(argument));
  host().requestPanels(SETUP_REFRESH_READ, 0);
  return MENU_CHOSEN;
}

int levelValues[] = {LEVEL_BEGINNER, LEVEL_ADVANCED, LEVEL_PROFESSIONAL};
MenuItem levelItem0 = {"^Einsteiger", chooseLevel, 0, &levelValues[0], 300, 0};
MenuItem levelItem1 = {"^Fortgeschrittene", chooseLevel, 0, &levelValues[1], 301, 0};
MenuItem levelItem2 = {"^Professionell", chooseLevel, 0, &levelValues[2], 307, 0};
MenuItem* levelItems[] = {&levelItem0, &levelItem1, &levelItem2, nullptr};
PopupMenu levelPopup = {20, 10, 0, 0, 0, "^Anwenderebene", 0, nullptr, nullptr, levelItems};

// --- layout -------------------------------------------------------------------

int chooseLayout(void* argument) {
  // A new layout asks for both a fresh read and the restart key, where the user level asks for the
  // read alone.
  gSetup.panelLayout = unsigned(valueOf(argument));
  host().requestPanels(SETUP_REFRESH_READ, SETUP_RESTART_KEY);
  return MENU_CHOSEN;
}

int layoutValues[] = {LAYOUT_ONE_LIST, LAYOUT_LIST_AND_TREE, LAYOUT_TWO_LISTS};
MenuItem layoutItem0 = {"^Eine Dateiliste", chooseLayout, 0, &layoutValues[0], 302, 0};
MenuItem layoutItem1 = {"^Dateiliste und Verzeichnisbaum", chooseLayout, 0, &layoutValues[1], 303, 0};
MenuItem layoutItem2 = {"^Zwei Dateilisten", chooseLayout, 0, &layoutValues[2], 304, 0};
MenuItem* layoutItems[] = {&layoutItem0, &layoutItem1, &layoutItem2, nullptr};
PopupMenu layoutPopup = {20, 10, 0, 0, 0, nullptr, 0, nullptr, nullptr, layoutItems};

// --- file display -------------------------------------------------------------

int chooseDisplay(void* argument) {
  // Only the record changes: this routine asks nothing of the host, so the choice brings no panel
  // refresh of its own.
  gSetup.fileDisplay = unsigned(valueOf(argument));
  return MENU_CHOSEN;
}

int displayValues[] = {DISPLAY_SETUP_SHORT, DISPLAY_SETUP_LONG, DISPLAY_SETUP_LONG_NO_ATTRIBUTES};
MenuItem displayItem0 = {"^Kurze Dateianzeige", chooseDisplay, 0, &displayValues[0], 309, 0};
MenuItem displayItem1 = {"^Lange Anzeige mit Attribute", chooseDisplay, 0, &displayValues[1], 310, 0};
MenuItem displayItem2 = {"Lange ^Anzeige ohne Attribute", chooseDisplay, 0, &displayValues[2], 311, 0};
MenuItem* displayItems[] = {&displayItem0, &displayItem1, &displayItem2, nullptr};
PopupMenu displayPopup = {20, 17, 0, 0, 0, nullptr, 0, nullptr, nullptr, displayItems};

// --- command window -----------------------------------------------------------

int chooseCommandWindow(void* argument) {
  gSetup.commandWindow = unsigned(valueOf(argument));
  host().requestPanels(SETUP_REFRESH_READ, SETUP_RESTART_KEY);
  return MENU_CHOSEN;
}

// The stored value runs against its name: 0 means with the command window, 1 means without it.
int commandWindowValues[] = {0, 1};
MenuItem commandItem0 = {"^Mit  Befehlsfenster", chooseCommandWindow, 0, &commandWindowValues[0], 307, 0};
MenuItem commandItem1 = {"^Ohne Befehlsfenster", chooseCommandWindow, 0, &commandWindowValues[1], 308, 0};
MenuItem* commandItems[] = {&commandItem0, &commandItem1, nullptr};
PopupMenu commandPopup = {20, 17, 0, 0, 0, nullptr, 0, nullptr, nullptr, commandItems};

// --- video mode ---------------------------------------------------------------

int chooseVideoMode(void* argument) {
  // The mode goes into the record first, since the host's videoModeChosen counts on finding it
  // there. The panels are asked to read and restart after the host has been told.
  gSetup.videoMode = unsigned(valueOf(argument));
  host().videoModeChosen(int(gSetup.videoMode));
  host().requestPanels(SETUP_REFRESH_READ, SETUP_RESTART_KEY);
  return MENU_CHOSEN;
}

// These are the stored mode numbers, not sizes: 1 stands for 80 * 50.
int videoValues[] = {0, 1, 2};
MenuItem videoItem0 = {" 80 * 25", chooseVideoMode, 0, &videoValues[0], 200, 0};
MenuItem videoItem1 = {" 80 * 50", chooseVideoMode, 0, &videoValues[1], 200, 0};
MenuItem videoItem2 = {" 80 * 60", chooseVideoMode, 0, &videoValues[2], 200, 0};
MenuItem* videoItems[] = {&videoItem0, &videoItem1, &videoItem2, nullptr};
PopupMenu videoPopup = {20, 17, 0, 0, 0, nullptr, 0, nullptr, nullptr, videoItems};

// --- key emulation ------------------------------------------------------------

int chooseEmulation(void* argument) {
  // The value is kept in a local because it is used three times: for the record, for the test
  // below and for the host.
  int emulation = valueOf(argument);
  gSetup.emulation = unsigned(emulation);
  // Going to the own emulation also clears both stored panel states; the other choice leaves them
  // as they were.
  if (emulation == EMULATION_OWN) {
    gSetup.panelState1 = 0;
    gSetup.panelState2 = 0;
  }
  // Called after the record is complete, including the cleared panel states, because the host may
  // read it there.
  host().emulationChosen(emulation);
  host().requestPanels(SETUP_REFRESH_READ, SETUP_RESTART_KEY);
  return MENU_CHOSEN;
}

int emulationValues[] = {EMULATION_OWN, EMULATION_COMMANDER};
MenuItem emulationItem0 = {"^KAVOREX", chooseEmulation, 0, &emulationValues[0], 320, 0};
MenuItem emulationItem1 = {"^COMMANDER", chooseEmulation, 0, &emulationValues[1], 321, 0};
MenuItem* emulationItems[] = {&emulationItem0, &emulationItem1, nullptr};
PopupMenu emulationPopup = {20, 18, 0, 0, 0, nullptr, 0, nullptr, nullptr, emulationItems};

// --- colours ------------------------------------------------------------------

int colourItem(void* argument) {
  (void)chooseColour(valueOf(argument));
  return 0;  // the menu stays open for the next slot
}

// Any answer but Yes leaves the colours alone, and No is the preset. The defaults are first put
// into the live table colorSlots and then copied to the record; copying first would save the old
// colours. Both ways out return 0, so the colour menu stays open.
int defaultColours(void* argument) {
  if (activeDialogs().ask("Funktion ausführen ? ", false) != Answer::Yes) return 0;
  applyDefaultColors(valueOf(argument));
  // One byte per slot, so the count of slots is also the count of bytes. The two tables must keep
  // the same slot order.
  std::memcpy(gSetup.colours, colorSlots, COLOUR_SLOT_COUNT);
  host().requestPanels(SETUP_KEEP_STATE, SETUP_RESTART_KEY);
  return 0;
}

// Entry n is the slot that item colour n edits, so entry 5, COLOR_HOTKEY, belongs to colour5. An
// entry put in the middle shifts the pairing of all items after it.
int colourSlotsOfItems[] = {COLOR_MAIN,         COLOR_MAIN_FRAME, COLOR_MENU_FRAME,    COLOR_MENU,
                            COLOR_MENU_BAR,     COLOR_HOTKEY,     COLOR_SELECTED_FILE, COLOR_DIRECTORY,
                            COLOR_SELECTED_DIR, COLOR_MESSAGE,    COLOR_PROGRAM,       COLOR_QUESTION,
                            COLOR_ERROR,        COLOR_CURRENT,    COLOR_NORMAL,        COLOR_INFO,
                            COLOR_TREE,         COLOR_TREE_FRAME, COLOR_EDITOR,        COLOR_BACKGROUND};
int colourSelectors[] = {0, 1};  // the colour defaults, the monochrome ones
MenuItem colour0 = {"^Hauptfenster", colourItem, 0, &colourSlotsOfItems[0], 200, 0};
MenuItem colour1 = {"H^auptfenster Rahmen", colourItem, 0, &colourSlotsOfItems[1], 200, 0};
MenuItem colour2 = {"^Pulldown-Rahmen", colourItem, 0, &colourSlotsOfItems[2], 200, 0};
MenuItem colour3 = {"P^ulldown", colourItem, 0, &colourSlotsOfItems[3], 200, 0};
MenuItem colour4 = {"Pu^lldown-Zeile", colourItem, 0, &colourSlotsOfItems[4], 200, 0};
MenuItem colour5 = {"^Hotkey", colourItem, 0, &colourSlotsOfItems[5], 200, 0};
MenuItem colour6 = {"^Selektierte Dateien", colourItem, 0, &colourSlotsOfItems[6], 200, 0};
MenuItem colour7 = {"^Verzeichnisse", colourItem, 0, &colourSlotsOfItems[7], 200, 0};
MenuItem colour8 = {"S^elektierte Direct.", colourItem, 0, &colourSlotsOfItems[8], 200, 0};
MenuItem colour9 = {"^Meldungsfenster", colourItem, 0, &colourSlotsOfItems[9], 200, 0};
MenuItem colour10 = {"E^xe/Com Programm", colourItem, 0, &colourSlotsOfItems[10], 200, 0};
MenuItem colour11 = {"^Frage-Window       ", colourItem, 0, &colourSlotsOfItems[11], 200, 0};
MenuItem colour12 = {"F^ehlerwindow", colourItem, 0, &colourSlotsOfItems[12], 200, 0};
MenuItem colour13 = {"^Akt. Datei, Befehle", colourItem, 0, &colourSlotsOfItems[13], 200, 0};
MenuItem colour14 = {"^Normalcolor        ", colourItem, 0, &colourSlotsOfItems[14], 200, 0};
MenuItem colour15 = {"^Infofenster", colourItem, 0, &colourSlotsOfItems[15], 200, 0};
MenuItem colour16 = {"^Treefarbe", colourItem, 0, &colourSlotsOfItems[16], 200, 0};
MenuItem colour17 = {"Tree^farbe Rahmen", colourItem, 0, &colourSlotsOfItems[17], 200, 0};
MenuItem colour18 = {"^Zeileneditor", colourItem, 0, &colourSlotsOfItems[18], 200, 0};
MenuItem colour19 = {"^Hintergrund", colourItem, 0, &colourSlotsOfItems[19], 200, 0};
// The two closing items do not name a slot. Their argument picks the set of defaults: 0 for
// colour, 1 for monochrome.
MenuItem colourDefault = {"^Default-Farben", defaultColours, 0, &colourSelectors[0], 200, 0};
MenuItem colourMono = {"M^onochromefarben", defaultColours, 0, &colourSelectors[1], 200, 0};
MenuItem* colourItems[] = {&colour0,  &colour1,  &colour2,       &colour3,    &colour4,  &colour5,
                           &colour6,  &colour7,  &colour8,       &colour9,    &colour10, &colour11,
                           &colour12, &colour13, &colour14,      &colour15,   &colour16, &colour17,
                           &colour18, &colour19, &colourDefault, &colourMono, nullptr};
PopupMenu colourPopup = {10, 2, 0, 0, 0, "^Farbe", 0, nullptr, nullptr, colourItems};

// The index is the colour number, that is one half of an attribute byte: 1 is Blau and 9 is
// Hellblau.
const char* const kColourNames[16] = {
    "Schwarz",    "Blau",     "Grün",     "Türkis",     "Rot",     "Violett",     "Braun", "Hellgrau",
    "Dunkelgrau", "Hellblau", "Hellgrün", "Helltürkis", "Hellrot", "Hellviolett", "Gelb",  "Weiß"};

// A name padded to 20 characters (the box pads by characters, not bytes).
std::string padded(const char* name) {
  // Türkis has 6 characters but 7 bytes in UTF-8, so it gets 14 blanks. Counting bytes would give
  // 13 and leave the line one column short. A name of 20 or more characters would come back uncut.
  std::string text = name;
  for (size_t n = charCount(text); n < 20; ++n) text += ' ';
  return text;
}

// VG is the foreground and HG the background. With the names padded, both lines are 25 columns
// wide for every pair of colours, so a shorter name fully covers a longer one.
std::string colourText(int foreground, int background) {
  return "VG : " + padded(colourName(foreground)) + "\nHG : " + padded(colourName(background)) +
         "\n\nHG Cursor <>, VG ↑↓";
}

// The box shows its text in the colours being chosen.
void showChoice(Window* box, int foreground, int background) {
  // The background goes into the upper four bits and the foreground into the lower four: Gelb (14)
  // on Blau (1) gives 1 * 16 + 14 = 30. Both must be 0 to 15, or one would spill into the other.
  uint8_t attr = uint8_t(background * 16 + foreground);
  box->textAttr = attr;
  // Clearing and printing are bracketed so that they reach the screen together, not as an empty
  // box first. Each begin needs its matching end.
  beginDeferredRefresh(1);
  clearWindow(box, U' ');
  printText(1, 1, colourText(foreground, background), box->width - 2, 0);
  endDeferredRefresh(1);
  refreshWindow(box);
}

}  // namespace

// Only the low four bits count, so any number gives a valid name: 17 gives the name of colour 1.
const char* colourName(int colour) {
  return kColourNames[colour & 0x0F];
}

// Works on local copies of the two colour halves and redraws the box after each key; only Enter
// writes them back. The slot must be a valid index of both colorSlots and gSetup.colours. When the
// box cannot be opened, nothing is stored and the result is false.
bool chooseColour(int slot) {
  uint8_t start = colorSlots[slot];
  // The reverse of the packing in showChoice: 30 splits into foreground 14 and background 1.
  int foreground = start & 0x0F;
  int background = start >> 4;
  Window* box = nullptr;
  bool stored = false;
  // The text goes in as an argument of "%s", so it is never read as a format itself.
  if (openStatus(&box, "%s", colourText(foreground, background).c_str()) == 0) {
    showChoice(box, foreground, background);
    for (;;) {
      KeyCode key = readKey();
      if (key == KEY_ESC) break;
      if (key == KEY_ENTER) {
        // The live table and the setup record must change together: the first colours the screen,
        // the second is what gets saved.
        colorSlots[slot] = uint8_t(background * 16 + foreground);
        gSetup.colours[slot] = colorSlots[slot];
        stored = true;
        break;
      }
      // The colours wrap round at both ends. Adding 15 and keeping four bits is one step back: 0
      // becomes 15, and 5 becomes 20, which is 4. Other keys change nothing and just redraw the
      // box.
      if (key == UP) foreground = (foreground + 1) & 0x0F;
      if (key == DOWN) foreground = (foreground + 15) & 0x0F;
      if (key == RIGHT) background = (background + 1) & 0x0F;
      if (key == LEFT) background = (background + 15) & 0x0F;
      showChoice(box, foreground, background);
    }
    closeStatus(box);
  }
  // Reached after Enter, after Esc and when the box did not open, so the restart is requested in
  // each case. The panel's pending state is kept, as colours do not touch the file list.
  host().requestPanels(SETUP_KEEP_STATE, SETUP_RESTART_KEY);
  return stored;
}

void sortMenu() {
  // A number beyond the last known order is corrected in the record itself, so it stays corrected
  // even when the menu is left without a choice.
  if (gSetup.sortOrder > SORT_UNSORTED) gSetup.sortOrder = SORT_UNSORTED;
  sortPopup.current = itemOfValue(sortItems, gSetup.sortOrder);
  runMenu(sortPopup);
}

// Unlike sortMenu and layoutMenu, this does not look up the stored value first; the menu opens at
// the item the popup currently holds.
void userLevelMenu() {
  runMenu(levelPopup);
}

void layoutMenu() {
  // Puts the cursor on the layout in force, or on the first item when the record holds a value
  // that no item has.
  layoutPopup.current = itemOfValue(layoutItems, gSetup.panelLayout);
  runMenu(layoutPopup);
}

void fileDisplayMenu() {
  runMenu(displayPopup);
}

void commandWindowMenu() {
  runMenu(commandPopup);
}

void videoModeMenu() {
  runMenu(videoPopup);
}

void emulationMenu() {
  runMenu(emulationPopup);
}

void colourMenu() {
  runMenu(colourPopup);
}

// The popups are static and hold their position between calls. A new popup has to be added to this
// list, or a reset will leave its position as it was.
void resetMenus() {
  for (PopupMenu* menu : {&sortPopup, &levelPopup, &layoutPopup, &displayPopup, &commandPopup, &videoPopup,
                          &emulationPopup, &colourPopup})
    menu->current = 0;
}

}  // namespace kx::setup_dialogs
