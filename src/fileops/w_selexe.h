// Operations on the selection: one engine that asks an operation's
// questions once and then applies it to every selected entry of a panel in
// list order, with a progress line, an optional question before each
// entry, the abort question on Esc, and the list and its counters kept in
// step when entries go.
#pragma once

#include <functional>
#include <string>

#include "fileops/w_copy.h"
#include "panels/w_sellst.h"
#include "tui/dialogs.h"

namespace kx {

// Operation codes of applyToSelection.
inline constexpr int SEL_COPY = 1;
inline constexpr int SEL_DELETE = 3;
inline constexpr int SEL_MOVE = 4;
inline constexpr int SEL_VIEW_PROGRAM = 5;
inline constexpr int SEL_EDIT_PROGRAM = 6;
inline constexpr int SEL_COMMAND = 7;
inline constexpr int SEL_TEXT_SEARCH = 8;
inline constexpr int SEL_COMPARE = 10;
inline constexpr int SEL_DIFFERENCES = 11;
inline constexpr int SEL_ATTRIBUTES = 12;
inline constexpr int SEL_EDIT = 13;
inline constexpr int SEL_PRINT = 14;
inline constexpr int SEL_PACK = 15;
inline constexpr int SEL_WORD_PROCESSOR = 16;

// The primitives of the operations that live elsewhere (programs, viewer,
// editor, archives, attributes, text search). An empty one makes its
// operation do nothing for the entry.
struct SelectionServices {
  // The target path dialog ("Zielpfad :"): true with a usable directory in
  // target (preset with the current target).
  std::function<bool(std::string& target)> askTarget;
  // "Befehl :" with the command history; true on Enter.
  std::function<bool(std::string& command)> askCommand;
  // Expands the placeholders of command for the entry at path; false when
  // that fails (the entry is passed over).
  std::function<bool(const std::string& command, const std::string& path, std::string& expanded)> substitute;
  std::function<void(const std::string& commandLine)> runCaptured;
  std::function<void(const std::string& commandLine, bool keepScreen)> runOnConsole;
  // Runs the typed command for the entry at path (its placeholders filled
  // in by the runner).
  std::function<void(const std::string& command, const std::string& path)> runCommandLine;
  // Opens (true) and closes (false) the window that captured output goes
  // into during a run of the command (7) or of file differences to "CON".
  std::function<void(bool open)> outputWindow;
  // Text search in one file: 0 not found, 1 found, 2 found and stop, 3
  // found and no more hit dialogs, 4 found (kept), above 4 not found.
  std::function<int(const std::string& path, bool showHits)> searchText;
  std::function<void(const std::string& path, uint32_t attributes)> attributeDialog;
  std::function<void(const std::string& path)> edit;
  std::function<void(const std::string& path)> print;
  std::function<void(const std::string& path, const std::string& archive)> pack;
  // Archive panels: extracts a member to a file (its path into extracted);
  // deletes the member of an entry's name (true when it is gone).
  std::function<bool(const std::string& member, std::string& extracted)> extract;
  std::function<bool(const std::string& name)> deleteMember;
  // Reads an entry's size, date, time and attributes again.
  std::function<void(FileNode* node)> refreshEntry;
  // The programs of the setup (viewer, editor, word processor, file
  // differences) and the test that a program exists.
  std::string viewerProgram, editorProgram, wordProcessorProgram, differencesProgram;
  std::function<bool(const std::string& program)> programExists;
};

// One run of the engine.
struct SelectionRun {
  SelectionRun(CopyRun& c, Panel& p, std::string& target) : copyRun(c), panel(p), targetPath(target) {}
  CopyRun& copyRun;             // the user's face and settings, the copy window
  Panel& panel;                 // the panel whose selection is walked; its directory is current
  std::string& targetPath;      // the last target, shared with the command loop
  Panel* otherPanel = nullptr;  // the two-list layout: its directory presets the target
  SelectionServices services;
  int progressWidth = 78;
  // After the run: entries went off the list (delete, move), or selection
  // marks changed (text search, compare; the counters are recomputed).
  bool entriesRemoved = false;
  bool marksChanged = false;
};

// Applies operation to every selected entry. 1 when nothing was done (no
// selection, a question cancelled); else 0, or for copy and move the
// result of the last copy or move.
int applyToSelection(SelectionRun& run, int operation);

// The compare marks of an entry against the file of the same name in
// targetDir (operation 10): 0 when size, date and time are equal, else the
// one mark (MARK_OLDER, MARK_NEWER, MARK_NO_COUNTERPART, MARK_SMALLER,
// MARK_LARGER).
uint32_t compareMark(const FileEntry& entry, const std::string& targetDir, int userLevel);

}  // namespace kx
