// The attribute dialog and the EA view on the screen.
#include <cstdio>
#include <string>

#include "fileops/w_attr.h"
#include "tui/w_allg.h"
#include "tui/w_edit.h"
#include "tui/w_inter.h"
#include "tui/w_screen.h"

namespace kx {

namespace {

// Shows a file's attributes in a window and gives the key loops in runAttributeDialog and
// runEaView a screen to work on. attributeDialog and eaView each open a window, wrap it in a
// ScreenAttr and hand that to the loop, which draws and reads through the EaScreen overrides. The
// row numbers tie the window text, the drawing methods and the mouse areas together, so they must
// change together.
constexpr const char* kChangeLine = " Ändere: ^Time ^Archive ^Read only ^Hidden ^System";
// One code for each caret in kChangeLine, in the same order; markChangeLine pairs them by index.
constexpr KeyCode kChangeCodes[] = {'T', 'A', 'R', 'H', 'S'};

std::string shortName(const std::string& path) {
  // "/tmp/a.txt" gives "a.txt"; a path ending in a slash gives an empty string.
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The rows 2 to 4 of both windows.
void writeRows(const AttrInfo& info) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " Time : %-8s", timeText(info.time).c_str());
  putText(buf, 1, 2, 20, PUT_PAD);
  std::snprintf(buf, sizeof buf, " Date : %-9s", dateText(info.date).c_str());
  putText(buf, 1, 3, 20, PUT_PAD);
  std::snprintf(buf, sizeof buf, " Attr : %s", attributeLetters(info.attributes).c_str());
  putText(buf, 1, 4, 20, PUT_PAD);
}

class ScreenAttr : public EaScreen {
 public:
  // The caller's mouse regions are kept here and put back by the destructor, so the object must
  // end before control returns to the caller. Copying is deleted because a second object would
  // restore them again.
  explicit ScreenAttr(Window* w) : window_(w), callerRegions_(activeMouseRegions()) {}
  ~ScreenAttr() override { setMouseRegions(callerRegions_); }
  ScreenAttr(const ScreenAttr&) = delete;
  ScreenAttr& operator=(const ScreenAttr&) = delete;

  // Mouse areas for the marked letters of the change line in row 6.
  void markChangeLine() {
    int n = 0;
    int cell = 0;
    for (const char* p = kChangeLine; *p; ++p) {
      if (*p == '^' && p[1]) {
        int col = window_->col + 1 + cell;
        regions_[n] = screenRegion(col, window_->row + 6, col, window_->row + 6, kChangeCodes[n]);
        ++n;
        continue;
      }
      // UTF-8 continuation bytes take no cell, so the two-byte Ä counts once. The text before
      // ^Time is 9 cells, which puts T at window column + 10; the carets are skipped and count
      // nothing.
      if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++cell;
    }
    regions_[n] = REGION_TERMINATOR;
    setMouseRegions(regions_);
  }

  void show(const AttrInfo& info) override {
    // putText takes no window, so each drawing method selects this one first.
    selectWindow(window_);
    writeRows(info);
    if (eaView_) {
      char buf[64];
      std::snprintf(buf, sizeof buf, " EA-Size : %llu", static_cast<unsigned long long>(info.eaSize));
      putText(buf, 1, 5, window_->width - 3, PUT_PAD);
    }
  }
  KeyCode readKey() override { return kx::readKey(); }
  KeyCode editField(int row, std::string& text) override {
    selectWindow(window_);
    return editLine(9, row, text, 12, 13, 0, nullptr);
  }
  void beep() override { kx::beep(3000, 1); }
  void message(const std::string& text) override {
    showMessage("%s", text.c_str());
    // The message box may have become the selected window, so this one is selected again for what
    // follows.
    selectWindow(window_);
  }
  void showLongName(const std::string& name) override {
    selectWindow(window_);
    putText("Name :" + name, 1, 6, window_->width - 3, PUT_PAD);
  }
  bool inputLongName(std::string& name) override {
    selectWindow(window_);
    putText("Name :", 5, 5, 6, 0);
    return editLine(11, 5, name, 35, 81, 0, nullptr) == KEY_ENTER;
  }
  bool eaView_ = false;

 private:
  Window* window_;
  MouseRegion* callerRegions_;
  // Five letters and the terminator; another marked letter needs a larger array.
  MouseRegion regions_[6];
};

}  // namespace

int attributeDialog(const std::string& path, uint32_t) {
  Window* w = nullptr;
  // The five line breaks put kChangeLine on row 6, where markChangeLine sets its areas, and Time,
  // Date and Attr on the rows 2 to 4 that writeRows fills.
  if (openStatus(&w, " Datei: %-12s\n Time : %-8s\n Date : %-9s\n Attr :      \n \n%s",
                 shortName(path).c_str(), "", "", kChangeLine) != 0)
    return 0;
  {
    // The block ends the screen object, and so restores the mouse regions, before the window is
    // closed.
    ScreenAttr screen(w);
    screen.markChangeLine();
    runAttributeDialog(path, screen);
  }
  closeStatus(w);
  return 0;
}

int eaView(const std::string& path) {
  Window* w = nullptr;
  uint8_t attr = colorSlots[COLOR_MESSAGE];
  if (openWindow(&w, 2, 3, screenCols - 2, screenRows - 3, attr, attr, WIN_SINGLE | WIN_CLEAR,
                 " Attributes ") != 0)
    return 0;
  {
    ScreenAttr screen(w);
    // Set before the loop starts, so that the first show already writes the EA size in row 5.
    screen.eaView_ = true;
    runEaView(path, screen);
  }
  closeWindow(w);
  return 0;
}

}  // namespace kx
