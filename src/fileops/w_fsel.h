// The file selection dialog: a small file panel in a window from which the
// user picks a file (the editor's files, the user menu files). It lists a
// directory with a mask, or the names a caller's list source delivers.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/keycodes.h"

namespace kx {

// The names of list source mode (list modes other than 0 and 2).
using FileListSource = std::function<std::vector<std::string>()>;

struct SelectEntry {
  std::string name;
  bool directory = false;
  int64_t size = 0;
  uint32_t date = 0;
  uint32_t time = 0;
};

// The dialog's state: its directory, mask, list, cursor and format.
struct FileSelection {
  std::string directory;
  std::string mask = "*.*";
  bool fromSource = false;
  FileListSource source;
  std::vector<SelectEntry> entries;
  size_t cursor = 0;
  int format = 0;  // 0 long, 1 short, 2 long without date
  // Reads the list again (the directory with the mask, or the source).
  void read();
};

// What the dialog needs from the screen; tests script it.
class FileSelectScreen {
 public:
  virtual ~FileSelectScreen() = default;
  virtual void draw(const FileSelection& selection) = 0;
  virtual KeyCode readKey() = 0;
  // The line editor in the key window (at most 50 characters); true on Enter.
  virtual bool editName(std::string& text) = 0;
  // "Maske :" (at most 14 characters); true on Enter.
  virtual bool askMask(std::string& mask) = 0;
  // The drive selection; the chosen letter, 0 for none.
  virtual char chooseDrive() = 0;
  virtual void beep() = 0;
  // Rows of the list (for PgUp and PgDn).
  virtual int pageRows() const { return 17; }
};

// The dialog's loop. start is "directory/mask" (a start without "/" is a
// mask in the current directory); the current directory is what it was
// before when the dialog ends. The chosen path, or none for Esc.
std::optional<std::string> runFileSelection(const std::string& start, int listMode, FileListSource source,
                                            FileSelectScreen& screen);
// The dialog on the screen.
std::optional<std::string> selectFile(int mode, const std::string& start, int listMode,
                                      FileListSource source = nullptr);

}  // namespace kx
