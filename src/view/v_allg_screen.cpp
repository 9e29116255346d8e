// viewFile on the screen: the full-screen view with its menu bar, status
// line and mouse zones, the quick view and the panel view into a window.
#include <cerrno>

#include <cinttypes>
#include <cstdio>
#include <vector>

#include "platform/system.h"
#include "platform/unicode.h"
#include "tui/dialogs.h"
#include "tui/w_inter.h"
#include "tui/w_menu.h"
#include "tui/w_screen.h"
#include "view/v_allg.h"

namespace kx {

namespace {

MenuItem filterHex = {"^Hexadezimal    h", nullptr, 0, nullptr, VIEW_HELP_TOPIC, 'h'};
MenuItem filterAscii = {"^Asciifilter    a", nullptr, 0, nullptr, VIEW_HELP_TOPIC, 'a'};
MenuItem filterPrint = {"^Druckfilter    *", nullptr, 0, nullptr, VIEW_HELP_TOPIC, '*'};
MenuItem filterWrap = {"^Wordwrap       w", nullptr, 0, nullptr, VIEW_HELP_TOPIC, 'w'};
MenuItem filterQuit = {"^Beenden      ESC", nullptr, 0, nullptr, VIEW_HELP_TOPIC, KEY_ESC};
MenuItem* filterItems[] = {&filterHex, &filterAscii, &filterPrint, &filterWrap, &filterQuit, nullptr};

MenuItem positionHome = {"^Anfang      HOME ", nullptr, 0, nullptr, VIEW_HELP_TOPIC, HOME};
MenuItem positionEnd = {"^Ende         END ", nullptr, 0, nullptr, VIEW_HELP_TOPIC, END};
MenuItem* positionItems[] = {&positionHome, &positionEnd, nullptr};

PopupMenu filterMenu = {1, 2, 0, 0, 0, " ^Filter ", 0, nullptr, nullptr, filterItems};
PopupMenu positionMenu = {1, 2, 0, 0, 0, " ^Position ", 0, nullptr, nullptr, positionItems};
PopupMenu* viewerMenus[] = {&filterMenu, &positionMenu, nullptr};
MenuBar viewerMenuBar = {1, 1, 80, 0, 0, viewerMenus};

// A window of the view, closed (and the screen below restored) at scope
// end.
class ViewWindow {
 public:
  ViewWindow() = default;
  ~ViewWindow() { closeWindowSlot(&window_); }
  ViewWindow(const ViewWindow&) = delete;
  ViewWindow& operator=(const ViewWindow&) = delete;
  bool open(int col, int row, int width, int height, uint8_t attr) {
    return openWindow(&window_, col, row, width, height, attr, attr, WIN_CLEAR, nullptr) == 0;
  }
  Window* get() const { return window_; }

 private:
  Window* window_ = nullptr;
};

// The caller's current window and mouse zones come back at scope end.
class CallerScreenState {
 public:
  CallerScreenState() : window_(currentWindow), zones_(activeMouseRegions()) {}
  ~CallerScreenState() {
    setMouseRegions(zones_);
    if (window_) selectWindow(window_);
  }
  CallerScreenState(const CallerScreenState&) = delete;
  CallerScreenState& operator=(const CallerScreenState&) = delete;

 private:
  Window* window_;
  MouseRegion* zones_;
};

struct TextArea {
  int col;  // 0-based screen cell of the first text cell
  int row;
  int width;
  int height;
};

TextArea textAreaOf(const Window* w) {
  int inset = hasFrame(w) ? 1 : 0;
  TextArea a{w->col + inset, w->row + inset, w->width - 2 * inset, w->height - 2 * inset};
  a.width = std::max(0, std::min(a.width, screenCols - a.col));
  a.height = std::max(0, std::min(a.height, screenRows - a.row));
  return a;
}

// Writes the rows into the window's text area and shows them in one go.
// The area is taken under the screen lock, clipped to the screen as it is
// now: a terminal made smaller while the view runs must not be written
// past its end.
void drawRows(const Window* w, const std::vector<ViewRow>& rows, int columnOffset) {
  TextArea area;
  {
    MutexGuard lock(MUTEX_SCREEN);
    Cell* screen = screenBuffer();
    area = textAreaOf(w);
    if (area.width <= 0 || area.height <= 0) return;
    paintRows(screen + area.row * screenCols + area.col, screenCols, area.width, area.height, w->textAttr,
              rows, columnOffset);
  }
  // Full-width rows go out in one show, so that a text moved by a line
  // reaches the terminal as a scroll.
  if (area.col == 0 && area.width == screenCols) {
    refreshRows(area.row, area.height);
    return;
  }
  for (int r = 0; r < area.height; ++r) refreshCells(area.col, area.row + r, area.width);
}

std::string padToCells(const std::string& text, int cells) {
  std::string out = text;
  for (int w = textWidth(text); w < cells; ++w) out += ' ';
  return out;
}

void drawStatus(Window* status, const std::string& path, const ViewState& view, uint8_t attr) {
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, " Delta %6" PRIu64 " Size %6" PRIu64, view.topOffset(),
                view.buffer().fileSize());
  std::string line = padToCells(path, 30) + numbers;
  selectWindow(status);
  status->textAttr = attr;
  putText(line, 1, 1, screenCols - 5, PUT_PAD);
  // The scroll symbols: up, down, and the two halves of the thumb.
  static const char kSymbols[] = {'\x1e', '\x1f', '\xdf', '\xdc'};
  std::string symbols;
  for (char b : kSymbols) appendUtf8(symbols, cp850ToUnicode(static_cast<uint8_t>(b)));
  putText(symbols, screenCols - 3, 1, 3, 0);
}

// The full-screen view's zones: the two menu titles and the scroll symbols
// at the end of the status line.
std::vector<MouseRegion> fullScreenZones() {
  int last = screenRows - 1;
  int right = screenCols - 4;
  return {screenRegion(2, 0, 8, 0, ALT_F),
          screenRegion(11, 0, 18, 0, ALT_P),
          screenRegion(right, last, right, last, PGUP, UP, REGION_REPEAT),
          screenRegion(right + 1, last, right + 1, last, PGDN, DOWN, REGION_REPEAT),
          screenRegion(right + 2, last, right + 2, last, CTRL_HOME),
          screenRegion(right + 3, last, right + 3, last, CTRL_END, CTRL_F),
          REGION_TERMINATOR};
}

int reportOpenFailure(Dialogs& dialogs, const std::string& path) {
  char text[64 + 4096];
  std::snprintf(text, sizeof text, "Datei %s kann nicht geöffnet werden\n", path.c_str());
  dialogs.message(text);
  return VIEW_OPEN_FAILED;
}

// The interactive part shared by the full-screen and the panel view: draw,
// read a key, act, until a closing key.
struct ViewScreen {
  const std::string& path;
  ViewState& view;
  Window* text;
  Window* status = nullptr;  // full screen only
  ViewMode mode;
};

int runView(ViewScreen& s) {
  std::vector<ViewRow> rows;
  std::vector<MouseRegion> zones;
  bool moved = true;
  for (;;) {
    s.text->helpTopic = VIEW_HELP_TOPIC;
    if (moved) s.view.format(rows);
    if (s.status) {
      zones = fullScreenZones();
      setMouseRegions(zones.data());
    }
    drawRows(s.text, rows, s.view.columnOffset());
    if (s.status)
      drawStatus(s.status, s.path, s.view, (s.text->textAttr & 0xF0) | (slotAttr(COLOR_MENU) & 0x0F));
    if (s.mode == ViewMode::Quick) return VIEW_DRAWN;
    selectWindow(s.text);
    KeyCode key = readKey();
    if (s.status) key = static_cast<KeyCode>(menuBar(&viewerMenuBar, 0, key));
    if (key == KEY_NONE) {
      moved = false;
      continue;
    }
    ViewKeyOutcome outcome = s.view.handleKey(key, s.mode);
    moved = outcome.kind == ViewKeyOutcome::Redraw;
    if (outcome.kind == ViewKeyOutcome::Close) return outcome.result;
    if (outcome.kind == ViewKeyOutcome::Beep) beep(3000, 1);
  }
}

int viewFullScreen(ViewBuffer& buffer, const std::string& path, bool hexMode) {
  ViewWindow menuRow, statusRow, textWindow;
  uint8_t barAttr = slotAttr(COLOR_BACKGROUND);
  if (!menuRow.open(1, 1, screenCols, 1, barAttr)) return VIEW_NO_MEMORY;
  menuBar(&viewerMenuBar, 1, 0);
  if (!statusRow.open(1, screenRows, screenCols, 1, barAttr)) return VIEW_NO_MEMORY;
  if (!textWindow.open(1, 2, screenCols, screenRows - 2, slotAttr(COLOR_INFO))) return VIEW_NO_MEMORY;
  TextArea area = textAreaOf(textWindow.get());
  ViewState view(buffer, viewSettings(), area.height, area.width, hexMode);
  view.home();
  ViewScreen s{path, view, textWindow.get(), statusRow.get(), ViewMode::FullScreen};
  // The windows close in the reverse order of opening, each restoring what
  // lay below it.
  return runView(s);
}

}  // namespace

ViewSettings& viewSettings() {
  static ViewSettings settings;
  return settings;
}

int viewFile(Dialogs& dialogs, const std::string& path, Window* window, ViewMode mode, bool hexMode) {
  ViewBuffer buffer;
  int rc = buffer.open(path);
  if (rc == -ENOMEM) return VIEW_NO_MEMORY;
  if (rc < 0) return reportOpenFailure(dialogs, path);
  CallerScreenState caller;
  if (!window) return viewFullScreen(buffer, path, hexMode);

  selectWindow(window);
  TextArea area = textAreaOf(window);
  ViewState view(buffer, viewSettings(), area.height, area.width, hexMode);
  view.home();
  ViewScreen s{path, view, window, nullptr, mode == ViewMode::Panel ? ViewMode::Panel : ViewMode::Quick};
  return runView(s);
}

int viewFileByName(Dialogs& dialogs, const std::string& name) {
  return viewFile(dialogs, name, nullptr, ViewMode::FullScreen, false);
}

}  // namespace kx
