// The file selection dialog on the screen: a frame, the list window, a
// path line and the key window.
#include <cstdio>

#include "fileops/w_fsel.h"
#include "panels/w_sellst.h"
#include "panels/w_sellst_display.h"
#include "tui/w_edit.h"
#include "tui/w_inter.h"
#include "tui/w_screen.h"

namespace kx {

namespace {

// Builds one list row. Size and "<DIR>" are both padded to 12 columns, so the fields after them
// line up.
std::string entryText(const SelectEntry& e, int format, bool fromSource) {
  // A caller's list holds full names and nothing of their sizes or dates:
  // the names are shown as they are.
  if (fromSource) return e.name;
  std::string name = alignEntryName(e.name);
  if (format == 1) return name;
  char size[32];
  if (e.directory)
    std::snprintf(size, sizeof size, "%12s", "<DIR>");
  else
    std::snprintf(size, sizeof size, "%12lld", static_cast<long long>(e.size));
  std::string line = name + " " + size;
  if (format == 0) {
    // dateTimeField takes a FileEntry, so a temporary one carries just the date and time.
    FileEntry entry{};
    entry.date = e.date;
    entry.time = e.time;
    line += " " + dateTimeField(&entry, true);
  }
  return line;
}

class ScreenFileSelect final : public FileSelectScreen {
 public:
  ScreenFileSelect() {
    uint8_t attr = colorSlots[COLOR_MAIN];
    uint8_t frame = colorSlots[COLOR_MAIN_FRAME];
    openWindow(&frame_, 2, 2, 71, 23, attr, frame, WIN_DOUBLE | WIN_CLEAR | WIN_SHADOW, nullptr);
    openWindow(&keys_, 5, 22, 65, 2, attr, attr, WIN_CLEAR, nullptr);
    printText(0, 0, " <TAB für Dateiname> <LEER> <Mas^k> <CTR^L-Taste> <ESC>", 64, 0);
  }
  ~ScreenFileSelect() override {
    // Closed in the reverse order of opening, the frame last. list_ is null until the first draw.
    if (list_) closeWindow(list_);
    if (keys_) closeWindow(keys_);
    if (frame_) closeWindow(frame_);
  }
  ScreenFileSelect(const ScreenFileSelect&) = delete;
  ScreenFileSelect& operator=(const ScreenFileSelect&) = delete;

  // The list window is closed and opened anew on each call, which lets its title follow the
  // directory.
  void draw(const FileSelection& sel) override {
    title_ = sel.fromSource ? std::string() : sel.directory;
    if (list_) closeWindow(list_);
    // Cleared right after closing, so that a failed opening does not leave a closed window to be
    // closed again.
    list_ = nullptr;
    uint8_t attr = colorSlots[COLOR_MAIN];
    if (openWindow(&list_, 5, 3, 65, 17, attr, colorSlots[COLOR_MAIN_FRAME], WIN_SINGLE | WIN_CLEAR,
                   title_.c_str()) != 0)
      return;
    size_t rows = 15;
    // Scrolls only as far as needed to keep the cursor visible: with 15 rows, cursor 14 starts at
    // entry 0 and cursor 20 at entry 6, which puts it on the bottom row.
    size_t first = sel.cursor >= rows ? sel.cursor - rows + 1 : 0;
    for (size_t i = 0; i < rows && first + i < sel.entries.size(); ++i) {
      size_t index = first + i;
      std::string text = entryText(sel.entries[index], sel.format, sel.fromSource);
      putText(text, 1, static_cast<int>(i) + 1, 62, PUT_PAD);
      if (index == sel.cursor)
        for (int c = 0; c < 63; ++c) {
          // Recolours the cells of the row after its text was written; the + 1 steps over the
          // border of the window.
          Cell& cell = screenCell(list_->col + 1 + c, list_->row + 1 + static_cast<int>(i));
          cell.attr = colorSlots[COLOR_CURRENT];
        }
    }
    refreshWindow(list_);
    selectWindow(frame_);
    std::string path =
        sel.entries.empty() ? sel.directory : sel.directory + "/" + sel.entries[sel.cursor].name;
    putText(path, 3, 19, 64, PUT_PAD);
  }
  // The qualified name reaches the keyboard function; a plain readKey() would call this method
  // again without end.
  KeyCode readKey() override { return kx::readKey(); }
  bool editName(std::string& text) override {
    selectWindow(keys_);
    // Padding an empty text over 63 columns wipes the prompt that an earlier question left in the
    // key window.
    putText("", 0, 1, 63, PUT_PAD);
    return editLine(1, 1, text, 50, 51, 0, nullptr) == KEY_ENTER;
  }
  bool askMask(std::string& mask) override {
    selectWindow(keys_);
    putText("Maske :", 0, 1, 63, PUT_PAD);
    // The input starts at column 8, one blank behind the seven characters of the prompt.
    return editLine(8, 1, mask, 15, 15, 0, nullptr) == KEY_ENTER;
  }
  char chooseDrive() override {
    std::string letter;
    selectWindow(keys_);
    putText("Laufwerk :", 0, 1, 63, PUT_PAD);
    if (editLine(11, 1, letter, 2, 2, 0, nullptr) != KEY_ENTER || letter.empty()) return 0;
    char c = letter[0];
    // Lower case letters become capitals by subtracting 32, 'c' (99) to 'C' (67). Other characters
    // pass unchanged and are left to the caller's drive lookup.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  }
  void beep() override { kx::beep(3000, 1); }
  // Equals the rows that draw fills, so PgUp and PgDn move by one visible page; change both
  // together.
  int pageRows() const override { return 15; }

 private:
  Window* frame_ = nullptr;
  Window* list_ = nullptr;
  Window* keys_ = nullptr;
  // A member, so the characters handed to openWindow outlive the call to draw.
  std::string title_;
};

}  // namespace

// The first parameter is ignored. The screen is a local object, so its windows close on return,
// after the dialog's loop has already restored the current directory.
std::optional<std::string> selectFile(int, const std::string& start, int listMode, FileListSource source) {
  ScreenFileSelect screen;
  return runFileSelection(start, listMode, std::move(source), screen);
}

}  // namespace kx
