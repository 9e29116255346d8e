// The file selection dialog's list and keys.
#include "fileops/w_fsel.h"

#include <algorithm>

#include "config/w_setup.h"
#include "panels/w_sellst.h"
#include "platform/drives.h"
#include "platform/paths.h"
#include "platform/unicode.h"
#include "tui/w_inter.h"

namespace kx {

namespace {

// Keeps the current directory of the process and gives it back at the end.
class KeepCurrentDirectory {
 public:
  KeepCurrentDirectory() : saved_(currentDirectory()) {}
  ~KeepCurrentDirectory() {
    if (!saved_.empty()) (void)changeDirectory(saved_);
  }
  KeepCurrentDirectory(const KeepCurrentDirectory&) = delete;
  KeepCurrentDirectory& operator=(const KeepCurrentDirectory&) = delete;

 private:
  std::string saved_;
};

enum class Step { Continue, Chosen, Cancelled };

struct Run {
  FileSelection& sel;
  FileSelectScreen& screen;
  std::string result;
};

void enterDirectory(FileSelection& sel, const std::string& name) {
  std::string target = name == ".."
                           ? sel.directory.substr(0, std::max<size_t>(1, sel.directory.find_last_of('/')))
                           : joinPath(sel.directory, name);
  if (name == ".." && sel.directory.find_last_of('/') == 0) target = "/";
  sel.directory = target;
  sel.cursor = 0;
  sel.read();
}

Step onEnter(Run& run) {
  FileSelection& sel = run.sel;
  if (sel.entries.empty()) return Step::Continue;
  const SelectEntry& e = sel.entries[sel.cursor];
  if (e.directory && !sel.fromSource) {
    enterDirectory(sel, e.name);
    return Step::Continue;
  }
  run.result = sel.fromSource ? e.name : joinPath(sel.directory, e.name);
  return Step::Chosen;
}

Step onKey(Run& run, KeyCode key) {
  FileSelection& sel = run.sel;
  size_t count = sel.entries.size();
  size_t page = static_cast<size_t>(std::max(1, run.screen.pageRows()));
  switch (key) {
    case KEY_ESC:
      return Step::Cancelled;
    case KEY_ENTER:
      return onEnter(run);
    case DOWN:
      if (sel.cursor + 1 < count) ++sel.cursor;
      return Step::Continue;
    case UP:
      if (sel.cursor > 0) --sel.cursor;
      return Step::Continue;
    case HOME:
      sel.cursor = 0;
      return Step::Continue;
    case END:
      sel.cursor = count ? count - 1 : 0;
      return Step::Continue;
    case PGDN:
    case RIGHT:
      sel.cursor = count ? std::min(count - 1, sel.cursor + page) : 0;
      return Step::Continue;
    case PGUP:
    case LEFT:
      sel.cursor = sel.cursor > page ? sel.cursor - page : 0;
      return Step::Continue;
    case KEY_BACKSPACE:
      if (!sel.fromSource) enterDirectory(sel, "..");
      return Step::Continue;
    case KEY_TAB: {
      std::string text;
      if (!run.screen.editName(text) || text.empty()) return Step::Continue;
      run.result = text;
      return Step::Chosen;
    }
    case ' ':
      sel.format = (sel.format + 1) % 3;
      return Step::Continue;
    case '#':
      sel.read();
      return Step::Continue;
    default:
      break;
  }
  if ((key == 'k' || key == 'K') && !sel.fromSource) {
    std::string mask = sel.mask;
    if (run.screen.askMask(mask)) {
      mask = asciiLower(mask);
      sel.mask = mask.empty() ? "*.*" : mask;
      sel.cursor = 0;
      sel.read();
    }
    return Step::Continue;
  }
  char drive = 0;
  if (key == 'l' || key == 'L') drive = run.screen.chooseDrive();
  if (key >= CTRL_A && key <= CTRL_A + 25) drive = static_cast<char>('A' + (key - CTRL_A));
  if (drive && !sel.fromSource) {
    if (findDrive(drive)) {
      sel.directory = driveCurrentDirectory(drive);
      sel.cursor = 0;
      sel.read();
    } else {
      run.screen.beep();
    }
    return Step::Continue;
  }
  run.screen.beep();
  return Step::Continue;
}

}  // namespace

void FileSelection::read() {
  entries.clear();
  if (fromSource) {
    if (source)
      for (std::string& name : source()) entries.push_back({std::move(name)});
  } else {
    Panel panel;
    panel.mask = mask;
    if (changeDirectory(directory) == 0) {
      readDirectory(panel.list, mask, panel, listSettingsOf(gSetup, keyEmulation));
      for (FileNode* n = panel.list.first; n; n = n->next) {
        if (isPlaceholder(n) || !n->entry || !n->entry->name) continue;
        entries.push_back(
            {n->entry->name, isDirectory(n->entry), n->entry->size, n->entry->date, n->entry->time});
      }
    }
    clearList(panel.list, panel);
  }
  if (cursor >= entries.size()) cursor = entries.empty() ? 0 : entries.size() - 1;
}

std::optional<std::string> runFileSelection(const std::string& start, int listMode, FileListSource source,
                                            FileSelectScreen& screen) {
  KeepCurrentDirectory keep;
  FileSelection sel;
  size_t slash = start.find_last_of('/');
  sel.mask = slash == std::string::npos ? start : start.substr(slash + 1);
  if (sel.mask.empty()) sel.mask = "*.*";
  sel.directory =
      slash == std::string::npos ? currentDirectory() : fullPath(slash == 0 ? "/" : start.substr(0, slash));
  sel.fromSource = listMode != 0 && listMode != 2;
  sel.source = std::move(source);
  sel.read();
  Run run{sel, screen, {}};
  for (;;) {
    screen.draw(sel);
    Step step = onKey(run, screen.readKey());
    if (step == Step::Cancelled) return std::nullopt;
    if (step == Step::Chosen) return run.result;
  }
}

}  // namespace kx
