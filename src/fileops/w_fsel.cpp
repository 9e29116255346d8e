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
  // Reads the directory when constructed, so it has to be created before anything in the dialog
  // changes it.
  KeepCurrentDirectory() : saved_(currentDirectory()) {}
  // An empty saved_ means there is no directory to go back to, so the change is skipped; the
  // result of the change is dropped because a destructor has no way to report it.
  ~KeepCurrentDirectory() {
    if (!saved_.empty()) (void)changeDirectory(saved_);
  }
  // Not copyable, since a second object would restore the directory again at the end of its own
  // life.
  KeepCurrentDirectory(const KeepCurrentDirectory&) = delete;
  KeepCurrentDirectory& operator=(const KeepCurrentDirectory&) = delete;

 private:
  std::string saved_;
};

// A handler's verdict: Continue makes the loop draw again and read another key, the other two end
// the dialog.
enum class Step { Continue, Chosen, Cancelled };

struct Run {
  FileSelection& sel;
  FileSelectScreen& screen;
  // Set by the handlers that return Step::Chosen, and read by the loop only then.
  std::string result;
};

// For ".." the last component is cut off: "/a/b/c" has its last slash at 4 and gives "/a/b", while
// "/a" has it at 0 and gives "/". name may refer into sel.entries, which read() clears, so the
// target is built first.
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
  // The cursor is 0 in an empty list too, so indexing without this test would read past the end.
  if (sel.entries.empty()) return Step::Continue;
  const SelectEntry& e = sel.entries[sel.cursor];
  if (e.directory && !sel.fromSource) {
    enterDirectory(sel, e.name);
    return Step::Continue;
  }
  // Names from a list source are returned unchanged; a directory's entries hold bare names and
  // need the path in front.
  run.result = sel.fromSource ? e.name : joinPath(sel.directory, e.name);
  return Step::Chosen;
}

// At least 1, so that paging moves the cursor even if the screen reports no rows.
size_t pageOf(const Run& run) {
  return static_cast<size_t>(std::max(1, run.screen.pageRows()));
}

Step cancel(Run&, KeyCode) {
  return Step::Cancelled;
}

Step enter(Run& run, KeyCode) {
  return onEnter(run);
}

Step down(Run& run, KeyCode) {
  // Adding to the cursor instead of subtracting from size() keeps an empty list from wrapping the
  // unsigned count.
  if (run.sel.cursor + 1 < run.sel.entries.size()) ++run.sel.cursor;
  return Step::Continue;
}

Step up(Run& run, KeyCode) {
  if (run.sel.cursor > 0) --run.sel.cursor;
  return Step::Continue;
}

Step first(Run& run, KeyCode) {
  run.sel.cursor = 0;
  return Step::Continue;
}

Step last(Run& run, KeyCode) {
  size_t count = run.sel.entries.size();
  run.sel.cursor = count ? count - 1 : 0;
  return Step::Continue;
}

Step pageDown(Run& run, KeyCode) {
  size_t count = run.sel.entries.size();
  // With 40 entries, a page of 15 and the cursor at 30, the smaller of 39 and 45 is taken, the
  // last entry.
  run.sel.cursor = count ? std::min(count - 1, run.sel.cursor + pageOf(run)) : 0;
  return Step::Continue;
}

Step pageUp(Run& run, KeyCode) {
  size_t page = pageOf(run);
  // Compared before subtracting because size_t cannot go below zero: with a page of 15, cursor 20
  // goes to 5 and cursor 15 to 0.
  run.sel.cursor = run.sel.cursor > page ? run.sel.cursor - page : 0;
  return Step::Continue;
}

Step parent(Run& run, KeyCode) {
  if (!run.sel.fromSource) enterDirectory(run.sel, "..");
  return Step::Continue;
}

// The text becomes the result as typed, without the listed directory in front. Leaving the editor
// other than by Enter, or with nothing typed, keeps the dialog open.
Step typedName(Run& run, KeyCode) {
  std::string text;
  if (!run.screen.editName(text) || text.empty()) return Step::Continue;
  run.result = text;
  return Step::Chosen;
}

Step nextFormat(Run& run, KeyCode) {
  // Cycles 0, 1, 2 and back to 0; the list itself is not read again.
  run.sel.format = (run.sel.format + 1) % 3;
  return Step::Continue;
}

Step readAgain(Run& run, KeyCode) {
  run.sel.read();
  return Step::Continue;
}

Step refuse(Run& run, KeyCode) {
  run.screen.beep();
  return Step::Continue;
}

Step mask(Run& run, KeyCode key) {
  FileSelection& sel = run.sel;
  if (sel.fromSource) return refuse(run, key);
  // Edited as a copy, so an abandoned input leaves the mask in use untouched.
  std::string mask = sel.mask;
  if (run.screen.askMask(mask)) {
    mask = asciiLower(mask);
    sel.mask = mask.empty() ? "*.*" : mask;
    sel.cursor = 0;
    sel.read();
  }
  return Step::Continue;
}

// A list of files named by the caller has no drives to change to.
Step toDrive(Run& run, KeyCode key, char drive) {
  FileSelection& sel = run.sel;
  // A drive of 0 comes from a drive box left without a choice, so that ends in a beep as well.
  if (!drive || sel.fromSource || !findDrive(drive)) return refuse(run, key);
  sel.directory = driveCurrentDirectory(drive);
  sel.cursor = 0;
  sel.read();
  return Step::Continue;
}

Step driveBox(Run& run, KeyCode key) {
  return toDrive(run, key, run.screen.chooseDrive());
}

Step driveKey(Run& run, KeyCode key) {
  // The distance from CTRL_A selects the letter: CTRL_A + 2 gives 'C'.
  return toDrive(run, key, static_cast<char>('A' + (key - CTRL_A)));
}

// The keys of the dialog: first … last run the handler; any other key
// beeps.
struct KeyRow {
  KeyCode first;
  KeyCode last;
  // One signature for all handlers, which is why many take a key they ignore.
  Step (*run)(Run& run, KeyCode key);
};
// Searched from the top and the first matching row wins, so a key with a row of its own never
// reaches the CTRL_A range at the end.
constexpr KeyRow KEYS[] = {
    {KEY_ESC, KEY_ESC, cancel},
    {KEY_ENTER, KEY_ENTER, enter},
    {DOWN, DOWN, down},
    {UP, UP, up},
    {HOME, HOME, first},
    {END, END, last},
    {PGDN, PGDN, pageDown},
    {RIGHT, RIGHT, pageDown},
    {PGUP, PGUP, pageUp},
    {LEFT, LEFT, pageUp},
    {KEY_BACKSPACE, KEY_BACKSPACE, parent},
    {KEY_TAB, KEY_TAB, typedName},
    {' ', ' ', nextFormat},
    {'#', '#', readAgain},
    {'k', 'k', mask},
    {'K', 'K', mask},
    {'l', 'l', driveBox},
    {'L', 'L', driveBox},
    {CTRL_A, CTRL_A + 25, driveKey},
};

Step onKey(Run& run, KeyCode key) {
  for (const KeyRow& row : KEYS)
    if (key >= row.first && key <= row.last) return row.run(run, key);
  return refuse(run, key);
}

}  // namespace

// Rebuilds entries from scratch. In directory mode it also changes the current directory of the
// process, which runFileSelection restores at the end; if that change fails, the list stays empty.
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
        // Nodes without a real, named entry are left out, so every index in entries can be chosen.
        if (isPlaceholder(n) || !n->entry || !n->entry->name) continue;
        entries.push_back(
            {n->entry->name, isDirectory(n->entry), n->entry->size, n->entry->date, n->entry->time});
      }
    }
    clearList(panel.list, panel);
  }
  // A new list may be shorter than the old one: cursor 9 with 4 entries left moves to 3.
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
