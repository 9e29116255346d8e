// The text search: one search text in a file, read in blocks of about 60 KB
// with bounded memory whatever the file; a file with a zero byte in its
// first block is searched as binary data. Every hit can be shown in a hit
// window, from which the user steers the search with single keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/fs.h"
#include "platform/keycodes.h"
#include "tui/dialogs.h"

namespace kx {

// Results of searchTextInFile.
inline constexpr int GREP_NOT_FOUND = 0;  // also: not openable, every hit declared invalid
inline constexpr int GREP_FOUND = 1;
inline constexpr int GREP_ABORTED = 2;      // Esc in the hit window
inline constexpr int GREP_FOUND_QUIET = 3;  // found; show no hits for the following files
inline constexpr int GREP_FOUND_EDIT = 4;   // found; the file goes to the editor

inline constexpr size_t GREP_TEXT_MAX = 160;
inline constexpr size_t GREP_BUFFER = 61440;
inline constexpr size_t GREP_SHOWN_MAX = 9999;

// The program-wide search settings.
struct TextSearchSettings {
  std::string text;
  bool ignoreCase = false;  // "G/K ignorieren"
  bool showHits = true;     // "Fundstelle zeigen"
};

// Upper case for the search without regard to case: ASCII letters and the
// Latin-1 letters of UTF-8 (ä → Ä); the length never changes, so positions
// in the copy are positions in the original.
void upperCaseForSearch(const char* in, char* out, size_t length);
std::string upperCaseForSearch(std::string_view text);

inline constexpr size_t TEXT_NOT_FOUND = static_cast<size_t>(-1);
// The position of the first occurrence of text in buffer[0, length), or
// TEXT_NOT_FOUND. With ignoreCase, text must already be upper case.
// Binary data is searched candidate by candidate from the text's first
// character; a candidate whose text would run past length is no hit.
size_t findText(const char* buffer, size_t length, std::string_view text, bool binary, bool ignoreCase);

// What the hit window shows and how the user answers.
class HitDisplay {
 public:
  virtual ~HitDisplay() = default;
  // Shows the text around a hit (from the start of its line) and returns
  // the key pressed.
  virtual KeyCode showHit(const std::string& path, std::string_view shown, bool binary) = 0;
  // The hexadecimal dump of the shown text (the H key).
  virtual void showHex(std::string_view shown) = 0;
};
// The window at column 2, row 3 over the rest of the screen.
HitDisplay& screenHitDisplay();

// Where E in the hit window leads: the editor, positioned for the search.
// Until one is registered, E ends the search with result 4 and nothing opens.
using HitEditor = std::function<void(const std::string& path, const std::string& text, bool ignoreCase)>;
void setHitEditor(HitEditor editor);

// Searches one file (see the results above). Special files and
// directories are never opened.
int searchTextInFile(const std::string& path, const std::string& text, bool showHits, bool ignoreCase,
                     Dialogs& dialogs, HitDisplay& display);

// The same for the file name in the directory dirFd; path is what the
// hit window and the messages show.
int searchTextInFileAt(int dirFd, const std::string& name, const std::string& path, const std::string& text,
                       bool showHits, bool ignoreCase, Dialogs& dialogs, HitDisplay& display);

// The search dialog " Datei/Textsuche parametrieren" with "Suche :" and
// "G/K ignorieren ? "; true on Enter.
bool textSearchDialog(TextSearchSettings& settings);
// The recursive search form with "Suchtext   : ", "Dateien    : ",
// "G/K ignorieren ? " and "Fundstelle zeigen ?"; true on Enter.
bool recursiveSearchForm(TextSearchSettings& settings, std::string& filePattern);

// The `i` command on one file: searchTextInFile with hits shown and, when
// it finds nothing, "String '%s' nicht gefunden ! ". The result.
int searchCursorFile(const std::string& path, const TextSearchSettings& settings, Dialogs& dialogs,
                     HitDisplay& display);

// The test of the recursive text search for every found file: 1 keeps it,
// 27 keeps it and stops, 0 drops it. An empty text keeps every file; 3
// from searchTextInFile turns showing hits off for the rest of the run.
struct TreeSearch {
  TextSearchSettings settings;
  Dialogs* dialogs = nullptr;
  HitDisplay* display = nullptr;
  bool stopped = false;
  UniqueFd directory;  // the directory of the last file searched
  std::string directoryPath;
};
int treeSearchFilter(const std::string& fullPath, void* context);

}  // namespace kx
