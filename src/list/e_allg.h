// Keyword colouring of the editor: the keyword file's section for a file's
// extension (keywords with their classes, separators, comment texts) and
// the colour of every byte of a line, with comments that may span lines and
// the hits of the search text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

class Dialogs;
class EditLine;

inline constexpr int KEYWORDS_MAX = 300;
inline constexpr size_t KEYWORD_LINE_MAX = 199;
inline constexpr size_t SEPARATORS_MAX = 99;

// Classes with a meaning of their own.
inline constexpr int KEYWORD_LIKE_HITS = 10;
inline constexpr int KEYWORD_COMMENT_START = 20;
inline constexpr int KEYWORD_COMMENT_LINE = 21;
inline constexpr int KEYWORD_COMMENT_END = 22;

struct Keyword {
  std::string text;
  int keywordClass = 0;
};

// The keywords in force for the file shown.
class KeywordTable {
 public:
  // Adds a keyword (false when the table is full): a keyword of one
  // character also becomes a separator, the comment classes give the
  // comment texts.
  bool add(std::string text, int keywordClass);
  void clear();

  const std::vector<Keyword>& keywords() const { return keywords_; }
  // Characters that end a word: a blank, then the one-character keywords.
  const std::string& separators() const { return separators_; }
  const std::string& commentStart() const { return commentStart_; }
  const std::string& commentLine() const { return commentLine_; }
  const std::string& commentEnd() const { return commentEnd_; }
  bool empty() const { return keywords_.empty(); }

  // Set by the file's type.
  bool ignoreCase = false;    // keywords match without regard to case
  bool spanComments = false;  // comments run over line ends

  // The keywords that may start with byte c (both cases when ignoring case).
  const std::vector<uint16_t>& startingWith(unsigned char c) const { return index_[c]; }

 private:
  std::vector<Keyword> keywords_;
  std::string separators_ = " ";
  std::string commentStart_;
  std::string commentLine_;
  std::string commentEnd_;
  std::array<std::vector<uint16_t>, 256> index_;
};

// The extension of a file name without its dot ("" for none; a name's
// leading dot starts none).
std::string fileExtension(const std::string& name);
// The file types whose comments span lines (C and C++ sources and headers)
// and whose keywords ignore case (batch files, CONFIG.SYS).
bool typeSpansComments(const std::string& name);
bool typeIgnoresCase(const std::string& name);

// Builds table from the text of a keyword file for fileName: its type's
// rules and the keywords of the first section whose "F>" header names the
// extension. Faults of the file are shown ("Fehler in Zeile %d, '%s'",
// "Maximum %d Keywords") and reading goes on.
void parseKeywords(std::string_view text, const std::string& fileName, KeywordTable& table, Dialogs& dialogs);
// The same from the keyword file at path; "File %s fehlt" without it (the
// table is then empty). 0, or -errno when it could not be read.
int loadKeywords(const std::string& path, const std::string& fileName, KeywordTable& table, Dialogs& dialogs);

// The colours a line is drawn in.
struct LineColours {
  uint8_t plain = 0x1E;   // the text window's colour
  uint8_t hit = 0x4F;     // search hits and class 10
  uint8_t marked = 0x70;  // lines of the block
};
// The colour of a keyword class on the text window's colour.
uint8_t keywordColour(int keywordClass, const LineColours& colours);

struct SearchHighlight {
  std::string text;  // nothing is highlighted when empty
  bool ignoreCase = true;
};

// Whether line starts inside a comment: the first line above it that holds
// a comment start or end decides (only for types with spanning comments).
bool startsInComment(const KeywordTable& table, const EditLine* line);
// The same for the line after line, from whether line starts inside a
// comment: a screen of rows needs the walk upwards only for its first row.
bool continuesInComment(const KeywordTable& table, const EditLine& line, bool inComment);
// Sets line's comment flags from the table's comment texts.
void updateCommentFlags(const KeywordTable& table, EditLine& line);

// The colour of each byte of text (one entry per byte; a character of
// several bytes or a TAB takes its first byte's). Search hits first, then
// comments in the plain colour, then keywords that start a word and end
// before a separator (one-character and comment keywords need none). A
// marked line has no keyword colours.
std::vector<uint8_t> colourLine(std::string_view text, bool inComment, bool marked, const KeywordTable& table,
                                const SearchHighlight& search, const LineColours& colours);

}  // namespace kx
