// The loop's commands that run programs: the external editor, viewer and
// word processor of the setup, opening a file by its extension, a command
// with the file, running the file, the command processor, the command
// history, the user function keys and emulation 1's command line.
#include <cstdlib>
#include <functional>
#include <memory>

#include "archive/w_sonder.h"
#include "commands/w_cmd.h"
#include "commands/w_system.h"
#include "config/w_pref.h"
#include "config/w_setup.h"
#include "list/w_efile.h"
#include "shell/w_select_codes.h"
#include "shell/w_select_loop.h"
#include "tui/dialogs.h"
#include "tui/string.h"
#include "tui/string_params.h"
#include "tui/w_edit.h"
#include "tui/w_screen.h"
#include "zipinfo/zipinfo_panel.h"

namespace kx {

namespace {

// Turns keys into program runs, mostly on the cursor's file. A command takes its line from the
// setup, the preferences, the history or typed text, and calls showDeferred before the program
// gets the screen. withCursorFile supplies a path that also works for archive members, and
// afterProgram then sets how much of the panels is read again. The chosen key set and the history
// position are kept at file level, so they outlive a single CommandLoop.
int g_keySet = 0;  // the active user function-key set, 0 for none
Window* g_keySetWindow = nullptr;
int g_historyAt = -1;  // the history entry emulation 1's command line shows

const FunctionKeyDef* keySetDefs(int set) {
  switch (set) {
    case 1:
      return gSetup.keyBar1;
    case 2:
      return gSetup.keyBar2;
    case 3:
      return gSetup.keyBar3;
    default:
      return nullptr;
  }
}

// A field filled to its last byte has no closing null, so the size ends the search too: "vi" in a
// field of 8 gives 2 characters, a full field gives 8.
std::string fixedText(const char* text, size_t size) {
  size_t n = 0;
  while (n < size && text[n]) ++n;
  return std::string(text, n);
}

// The interactive command processor: COMSPEC, else SHELL, else /bin/sh.
std::string interactiveShell() {
  for (const char* name : {"COMSPEC", "SHELL"}) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as missing.
    if (value && *value) return value;
  }
  return "/bin/sh";
}

}  // namespace

// Emulation 1: Ctrl+E and Ctrl+X bring older and newer commands into the
// command line.
void CommanderHostImpl::historyPrevious() {
  const auto& entries = commandHistory().entries();
  if (entries.empty()) return;
  // Before the first use the position is -1, which leads to the last entry just as 0 does. With
  // five entries the steps go 4, 3, 2, 1, 0 and then 4 again.
  g_historyAt = g_historyAt <= 0 ? static_cast<int>(entries.size()) - 1 : g_historyAt - 1;
  loop_.commandLine_ = entries[static_cast<size_t>(g_historyAt)];
}

void CommanderHostImpl::historyNext() {
  const auto& entries = commandHistory().entries();
  if (entries.empty()) return;
  g_historyAt = g_historyAt + 1 >= static_cast<int>(entries.size()) ? 0 : g_historyAt + 1;
  loop_.commandLine_ = entries[static_cast<size_t>(g_historyAt)];
}

int activeFunctionKeySet() {
  return g_keySet;
}

// Runs work on the cursor file; in an archive panel on a copy extracted
// into a private directory that goes again afterwards.
void CommandLoop::withCursorFile(const std::function<void(const std::string& path)>& work) {
  if (!cursor_ || isPlaceholder(cursor_)) return;
  const std::string name = cursorName();
  // The bare name is enough only while the process stands in the panel's directory.
  if (!inArchive()) return work(name);
  ArchiverDef def;
  const std::string archive = archiveFileOf(*panel_);
  // If the definition, the directory or the member fails, work does not run, yet the callers still
  // go on to afterProgram.
  if (loadArchiverDef(archiverDefinitionFile(gSetupPath), archive, def, activeDialogs()) != 0) return;
  std::unique_ptr<ExtractionDirectory> dir = ExtractionDirectory::create(activeDialogs());
  if (!dir) return;
  std::string extracted;
  showDeferred();
  if (extractMember(def, archive, memberPathOf(*panel_, name), *dir, extracted, activeDialogs()) != 0) return;
  work(extracted);
}

void CommandLoop::afterProgram(bool readAgain) {
  if (cursor_ && !isPlaceholder(cursor_) && !inArchive())
    (void)refreshEntry(cursor_, *panel_, listSettings());
  refresh_ = readAgain ? Refresh::Read : Refresh::DirectoryMayChange;
  otherState_ = OtherPanel::ReadIfSame;
  lastScrollPercent_ = -1;
}

void CommandLoop::externalProgram(KeyCode key) {
  if (cursorIsDirectory()) return;
  // Setting bit 0x20 makes an ASCII capital small: 'E' 0x45 becomes 'e' 0x65, so both cases choose
  // the same program.
  const char lower = static_cast<char>(key | 0x20);
  const std::string program = lower == 'e'   ? fixedText(gSetup.editor, sizeof gSetup.editor)
                              : lower == 'v' ? fixedText(gSetup.viewer, sizeof gSetup.viewer)
                                             : fixedText(gSetup.wordProcessor, sizeof gSetup.wordProcessor);
  if (program.empty()) {
    // Without a program of their own: the built-in editor and viewer.
    const auto& open = lower == 'e' ? internalPrograms().edit : internalPrograms().view;
    // The word processor has no built-in counterpart, so its key ends here.
    if (lower == 'w' || !open) return;
    withCursorFile([&](const std::string& path) { open(path); });
    afterProgram(false);
    return;
  }
  if (checkCommand(program) != 0) return;
  withCursorFile([&](const std::string& path) {
    showDeferred();
    // Only the path is quoted: quoting program as well would turn a setup text with options into a
    // single word.
    runOnConsole(program + " " + quoteForShell(path), true, false, false);
  });
  afterProgram(false);
}

void CommandLoop::editCursorFile(KeyCode) {
  showDeferred();
  if (!cursor_ || isPlaceholder(cursor_) || cursorIsDirectory()) {
    (void)editFile("", KEY_NONE, true);
  } else if (inArchive()) {
    withCursorFile([](const std::string& path) { (void)editFile(path, KEY_NONE, true); });
  } else {
    (void)editFile(cursorFilePath(), KEY_NONE, true);
  }
  afterProgram(false);
}

void CommandLoop::openByExtension(KeyCode) {
  if (inArchive() || cursorIsDirectory() || !cursor_ || isPlaceholder(cursor_)) return;
  const std::string name = cursorName();
  std::string command;
  if (lookupPreference(name, command) != 1) {
    activeDialogs().message("Extension nicht definiert");
    return;
  }
  showDeferred();
  // The internal commands are tried first, with the name already appended; otherwise the bare
  // command goes on and the name is passed separately.
  if (!runInternalCommand(command + " " + name))
    runCommandLine(command, name, true, false, SUBSTITUTE_APPEND, activeDialogs());
  afterProgram(true);
}

void CommandLoop::runTypedCommand(const std::string& command, const std::string& file) {
  showDeferred();
  runCommandLine(command, file, true, true, SUBSTITUTE_KEEP, activeDialogs());
  afterProgram(true);
}

void CommandLoop::commandWithFile(KeyCode) {
  if (!cursor_ || isPlaceholder(cursor_)) return;
  const std::string name = cursorName();
  std::string text = name;
  std::string preference;
  // A preference that opens with '[' is not offered for editing; the prompt then starts with the
  // file name alone.
  if (lookupPreference(name, preference) == 1 && preference.find('[') != 0) {
    text = preference;
    if (substituteParameters(name, text, COMMAND_CAPACITY, SUBSTITUTE_APPEND, activeDialogs()) != 0) return;
  }
  KeyCode key = promptLine(text, "Befehl :", 1, screenRows, screenCols, COMMAND_TYPED_LIMIT + 1, 0);
  if (key == UP) {
    // A command picked here runs at once and is not added again; only a line confirmed with Enter
    // enters the history.
    std::optional<std::string> taken = selectFromHistory(commandHistory());
    if (!taken) return;
    text = *taken;
  } else if (key != KEY_ENTER) {
    return;
  } else {
    commandHistory().add(text);
  }
  runTypedCommand(text, name);
}

void CommandLoop::historyCommand(KeyCode) {
  std::optional<std::string> taken = selectFromHistory(commandHistory());
  if (!taken) return;
  runTypedCommand(*taken, cursorName());
}

void CommandLoop::runCursorFile(KeyCode) {
  if (cursorIsDirectory() || !cursor_ || isPlaceholder(cursor_)) return;
  withCursorFile([&](const std::string& path) {
    showDeferred();
    // A shell looks up a name without a slash in PATH, so run.sh becomes ./run.sh; a path that has
    // a slash stays as it is.
    runOnConsole(quoteForShell(path.find('/') == std::string::npos ? "./" + path : path), true, true, false);
  });
  afterProgram(true);
}

void CommandLoop::commandProcessor(KeyCode) {
  showDeferred();
  runOnConsole(quoteForShell(interactiveShell()), true, false, true);
  afterProgram(true);
}

// Emulation 1: the command typed into the command line runs on Enter.
void CommandLoop::runCommanderLine(KeyCode) {
  std::string command = commandLine_;
  // Cleared before the test, so a line of blanks goes too.
  commandLine_.clear();
  if (command.find_first_not_of(' ') == std::string::npos) return;
  commandHistory().add(command);
  showDeferred();
  runCommandLine(command, cursorName(), true, false, SUBSTITUTE_KEEP, activeDialogs());
  afterProgram(true);
}

void CommandLoop::nextFunctionKeySet(KeyCode) {
  // The sets go 1, 2, 3 and back to 0, where the old bar is closed and no new one opened.
  g_keySet = (g_keySet + 1) % 4;
  closeWindowSlot(&g_keySetWindow);
  const FunctionKeyDef* defs = keySetDefs(g_keySet);
  if (!defs) return;
  const bool own = currentEmulation() == EMULATION_OWN;
  const int rows = own ? 2 : 1;
  Window* previous = currentWindow;
  openWindow(&g_keySetWindow, 2, own ? screenRows - 1 : screenRows, screenCols - 2, rows,
             slotAttr(COLOR_MENU_BAR), slotAttr(COLOR_MENU_BAR), WIN_CLEAR, nullptr);
  if (own) {
    char head[96];
    std::snprintf(head, sizeof head,
                  "Funktionstaste %d: F5       F6       F7       F8       F9       F10    Insert", g_keySet);
    putText(head, 1, 1, screenCols - 3, PUT_PAD);
  }
  // The starts lie 9 apart and each text is limited to 7 past its start, so the one from 18 ends
  // by 25 and cannot reach the next at 27.
  static const int columns[] = {18, 27, 36, 45, 54, 63};
  for (int k = 0; k < FUNCTION_KEYS_PER_BAR; ++k)
    putText(fixedText(defs[k].comment, sizeof defs[k].comment), columns[k], rows, columns[k] + 7, 0);
  if (previous) selectWindow(previous);
}

void CommandLoop::userFunctionKey(KeyCode key) {
  const FunctionKeyDef* defs = keySetDefs(g_keySet);
  if (!defs) return;
  // F5 takes entry 0 and F6 entry 1: the key becomes the index, so only the keys of the bar may be
  // passed.
  const std::string command = fixedText(defs[key - F5].command, sizeof defs[key - F5].command);
  if (command.empty() || !cursor_) return;
  showDeferred();
  runCommandLine(command, cursorName(), true, false, SUBSTITUTE_APPEND, activeDialogs());
  afterProgram(true);
}

}  // namespace kx
