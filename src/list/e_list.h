// The text editor's command loop: the menu row, the text window and the
// status row, the cursor line edited by the shared line editor, and every
// key that it hands back (moving across lines, blocks, search, bracket
// match, the open files, the command field).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "list/e_kett.h"
#include "platform/keycodes.h"

namespace kx {

class Dialogs;

// Help topics of the editor window and its menus.
inline constexpr int EDIT_HELP_TOPIC = 200;
inline constexpr int EDIT_COMMAND_HELP_TOPIC = 206;

// Codes of the editor's menu items that no key gives.
inline constexpr KeyCode EDIT_CMD_COMMAND_PROCESSOR = 4097;
inline constexpr KeyCode EDIT_CMD_INSERT_SCREEN = 4098;
inline constexpr KeyCode EDIT_CMD_PRINT_FILE = 4117;
inline constexpr KeyCode EDIT_CMD_KEYWORD_FILE = 4119;
inline constexpr KeyCode EDIT_CMD_PRINT_BLOCK = 4132;

// What the loop needs from the editor's files and from the rest of the
// program; the editor entry hands it the real ones, tests their own.
class EditorFiles {
 public:
  virtual ~EditorFiles() = default;
  // Opens name as a further open file (empty: chosen in the file
  // selection, the choice written back into name). Null when cancelled or
  // failed (the message has been shown).
  virtual EditFile* open(EditFileList& files, std::string& name) = 0;
  // The same with a file chosen from the recently edited ones.
  virtual EditFile* openRecent(EditFileList& files) = 0;
  // Saves file under the name in nameBuffer (asked for, may change): 0 on
  // success, else 1 (the message has been shown).
  virtual int save(EditFile& file, std::string& nameBuffer) = 0;
  // Asks for a name and writes the marked lines of block.
  virtual int writeBlock(const EditBlock& block) = 0;
  virtual void printFile(EditFile& file) = 0;
  virtual void printBlock(EditFile& file) = 0;
  // true when the position history knows file; its cursor fields are set.
  virtual bool lookupPosition(EditFile& file) = 0;
  virtual void recordPosition(const EditFile& file) = 0;
  // The keyword colouring for file's type.
  virtual void loadKeywords(const EditFile& file) = 0;
  // A screen of rows is drawn next, top to bottom: colourLine may hand a
  // row's comment state on to the row below.
  virtual void startRows() {}
  // Attributes for every byte of text (the text of line, or its edited
  // form), plain ones being base; search is the search text and its case
  // rule, for the hits.
  virtual void colourLine(const EditLine* line, std::string_view text, uint8_t base,
                          const EditSearchState& search, std::vector<uint8_t>& attrs) = 0;
  // The full path of the keyword file.
  virtual std::string keywordFile() = 0;
  // A typed command: on the console, or captured in the window (the
  // second form).
  virtual void runCommand(const std::string& command, bool captured) = 0;
  virtual void commandProcessor() = 0;
  // The screen rows the blanker saved when it last blanked, empty when none.
  virtual std::vector<std::string> blankedScreen() = 0;
  // "String '%s' nicht gefunden ! " and the other messages go here.
  virtual Dialogs& dialogs() = 0;
};

// What the command field asks for.
struct CommandFieldAction {
  enum Kind { None, Search, SearchIgnoreCase, GoToLine, Run, RunCaptured } kind = None;
  std::string text;  // search text or command
  int64_t line = 0;  // GoToLine: the line (negative: the start line)
};
// Reads a command typed into the command field: "/text", "\text", a line
// number, or a command ("~NSWP" in it: the part before "~", captured).
CommandFieldAction parseCommandField(std::string_view typed);

// Where a search for text (upper-cased when ignoreCase) finds it from
// byte from of line on: the line and byte, or line null.
struct TextHit {
  EditLine* line = nullptr;
  size_t byte = 0;
};
TextHit findForward(EditLine* line, size_t from, std::string_view text, bool ignoreCase);

// The partner of the bracket at byte at of line, or line null.
TextHit matchBracket(EditLine* line, size_t at);

// Runs the editor on file, which must be in files, until the last open
// file is closed. initialKey is handled first (0: none); restore takes the
// cursor from the position history.
void runEditLoop(EditFileList& files, EditFile* file, KeyCode initialKey, bool restore, EditorFiles& io,
                 EditSearchState& search);

}  // namespace kx
