/*
 * Reads the keyword section for a file's type from a keyword file and colours text lines with it.
 * loadKeywords and parseKeywords fill a KeywordTable, which the colouring functions then only
 * read. Block comments that span lines are tracked by two flags on each line: updateCommentFlags
 * sets them from the text and must run again whenever the text changes. startsInComment and
 * continuesInComment derive from these flags whether a line begins inside a comment, and
 * colourLine takes that state and returns one colour byte for each byte of text.
 */
#include "list/e_allg.h"

#include <cerrno>

#include "list/e_kett.h"
#include "platform/fs.h"
#include "platform/unicode.h"
#include "tui/dialogs.h"

namespace kx {

namespace {

bool isKeywordDelimiter(char c) {
  return c == ' ' || c == '\t' || c == ',';
}

std::string_view trimLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

// Only blanks count; a line of tabs gets past this test and is then turned down by
// parseKeywordLine for having no keyword.
bool onlyBlanks(std::string_view line) {
  return line.find_first_not_of(' ') == std::string_view::npos;
}

// A keyword line: the keyword, a comma, the class. False when it has no
// class (such a line is left out).
bool parseKeywordLine(std::string_view line, std::string& keyword, int& keywordClass) {
  // "while,2" gives the keyword "while" with class 2. Blanks and tabs around the keyword are
  // skipped, and anything after the digits is ignored.
  size_t at = 0;
  std::string text;
  // A leading comma is itself the keyword, since it could not be told from the delimiter
  // otherwise: ",,5" gives "," with class 5.
  if (!line.empty() && line[0] == ',') {
    text = ",";
    at = 1;
  } else {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  }
  while (at < line.size() && !isKeywordDelimiter(line[at])) text += line[at++];
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  if (text.empty() || at >= line.size() || line[at] != ',') return false;
  ++at;
  while (at < line.size() && line[at] == ' ') ++at;
  if (at >= line.size() || line[at] < '0' || line[at] > '9') return false;
  int value = 0;
  // The bound stops the loop once the value reaches 1000, so it cannot exceed 9999 and a long row
  // of digits cannot overflow: "12345" gives 1234.
  while (at < line.size() && line[at] >= '0' && line[at] <= '9' && value < 1000)
    value = value * 10 + (line[at++] - '0');
  keyword = std::move(text);
  keywordClass = value;
  return true;
}

bool matchesAt(std::string_view text, size_t at, std::string_view word, bool ignoreCase) {
  // An empty word never matches. colourLine depends on this, because an empty search text would
  // move it on by nothing and loop forever.
  if (word.empty() || at + word.size() > text.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char a = text[at + i];
    char b = word[i];
    if (ignoreCase ? asciiLower(a) != asciiLower(b) : a != b) return false;
  }
  return true;
}

bool isCommentClass(int keywordClass) {
  return keywordClass == KEYWORD_COMMENT_START || keywordClass == KEYWORD_COMMENT_LINE ||
         keywordClass == KEYWORD_COMMENT_END;
}

}  // namespace

bool KeywordTable::add(std::string text, int keywordClass) {
  if (text.empty() || static_cast<int>(keywords_.size()) >= KEYWORDS_MAX) return false;
  // A one-character keyword also parts words from now on: once "(" is in the table, "if(" ends the
  // word "if".
  if (text.size() == 1 && separators_.size() < SEPARATORS_MAX) separators_ += text;
  // A later keyword of the same comment class replaces the earlier one as the comment text.
  if (keywordClass == KEYWORD_COMMENT_START) commentStart_ = text;
  if (keywordClass == KEYWORD_COMMENT_LINE) commentLine_ = text;
  if (keywordClass == KEYWORD_COMMENT_END) commentEnd_ = text;
  // The number is the keyword's place in keywords_, so it must be taken before the entry is
  // appended.
  auto number = static_cast<uint16_t>(keywords_.size());
  auto first = static_cast<unsigned char>(text[0]);
  index_[first].push_back(number);
  // Both cases are listed; whether a match may ignore case is decided when
  // matching, so the index holds for either rule.
  auto lower = static_cast<unsigned char>(asciiLower(text[0]));
  auto upper = static_cast<unsigned char>(asciiUpper(text[0]));
  // The comparison with first prevents double listing: "if" is listed under "i" and "I", while "("
  // has no other case and is listed once.
  if (lower != first) index_[lower].push_back(number);
  if (upper != first) index_[upper].push_back(number);
  keywords_.push_back({std::move(text), keywordClass});
  return true;
}

void KeywordTable::clear() {
  keywords_.clear();
  // A blank parts words even in an empty table. ignoreCase and spanComments are not reset here;
  // parseKeywords sets them after the call.
  separators_ = " ";
  commentStart_.clear();
  commentLine_.clear();
  commentEnd_.clear();
  for (auto& list : index_) list.clear();
}

std::string fileExtension(const std::string& name) {
  size_t slash = name.rfind('/');
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = name.rfind('.');
  // The dot must lie behind the first character of the last path component, so "dir.x/name" and
  // ".profile" have no extension, while "a.tar.gz" has "gz".
  if (dot == std::string::npos || dot <= start) return {};
  return name.substr(dot + 1);
}

bool typeSpansComments(const std::string& name) {
  std::string ext = asciiUpper(fileExtension(name));
  for (const char* type : {"C", "H", "HPP", "HXX", "CPP", "CXX"})
    if (ext == type) return true;
  return false;
}

bool typeIgnoresCase(const std::string& name) {
  std::string ext = asciiUpper(fileExtension(name));
  return ext == "BAT" || ext == "CMD" || ext == "SYS";
}

// Looks for the first "F>" line that names the file's extension, then takes keyword lines until
// the next line containing "F>". Later sections for the same extension are not read.
void parseKeywords(std::string_view text, const std::string& fileName, KeywordTable& table,
                   Dialogs& dialogs) {
  table.clear();
  table.ignoreCase = typeIgnoresCase(fileName);
  table.spanComments = typeSpansComments(fileName);
  const std::string ext = asciiUpper(fileExtension(fileName));
  bool inSection = false;
  int lineNumber = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t feed = text.find('\n', at);
    std::string_view line =
        text.substr(at, feed == std::string_view::npos ? std::string_view::npos : feed - at);
    at = feed == std::string_view::npos ? text.size() : feed + 1;
    ++lineNumber;
    // The line is cut to its greatest length after the line end is removed, so a CR or LF never
    // ends up in a keyword.
    line = trimLineEnd(line).substr(0, KEYWORD_LINE_MAX);
    if (onlyBlanks(line)) continue;
    if (inSection) {
      if (line.find("F>") != std::string_view::npos) break;
      std::string keyword;
      int keywordClass = 0;
      // Lines without a valid class are passed over silently.
      if (!parseKeywordLine(line, keyword, keywordClass)) continue;
      // The keyword is never empty here, so a refusal means that the table is full. Reading goes
      // on, and each further keyword brings the message again.
      if (!table.add(std::move(keyword), keywordClass))
        dialogs.message("Maximum " + std::to_string(KEYWORDS_MAX) + " Keywords");
      continue;
    }
    // Outside the wanted section only lines with ">" as second character matter; this passes over
    // the keywords of other types.
    if (line.size() < 2 || line[1] != '>') continue;
    if (line[0] != 'F') {
      dialogs.message("Fehler in Zeile " + std::to_string(lineNumber) + ", '" + std::string(line) + "'");
      continue;
    }
    // A file without an extension has no section.
    if (ext.empty()) break;
    std::string types = asciiUpper(std::string(line.substr(2)));
    inSection = types.find(ext) != std::string::npos;
  }
}

int loadKeywords(const std::string& path, const std::string& fileName, KeywordTable& table,
                 Dialogs& dialogs) {
  // Cleared before reading, so that a missing file leaves an empty table and not the keywords of
  // the previous file.
  table.clear();
  std::string contents;
  int e = readWholeFile(path, contents);
  if (e != 0) {
    dialogs.message("File " + nameInDialog(path) + " fehlt");
    return e;
  }
  parseKeywords(contents, fileName, table, dialogs);
  return 0;
}

uint8_t keywordColour(int keywordClass, const LineColours& colours) {
  uint8_t foreground = 14;
  switch (keywordClass) {
    case 0:
      foreground = 5;
      break;
    case 1:
      foreground = 3;
      break;
    case 2:
      foreground = 10;
      break;
    case 3:
      foreground = 14;
      break;
    case 4:
      foreground = 15;
      break;
    case 5:
      foreground = 4;
      break;
    case KEYWORD_LIKE_HITS:
      return colours.hit;
    default:
      break;
  }
  // The background is kept from the plain colour and the foreground gets its bright bit: a plain
  // colour of 0x17 and class 0 give 0x10, 5 and 8 combined, which is 0x1D.
  return static_cast<uint8_t>((colours.plain & 0xF0) | foreground | 0x08);
}

namespace {

// What a line tells of the comment state after it: 1 inside, 0 outside, -1
// nothing (it holds neither text, or is empty).
int commentVerdict(const KeywordTable& table, const EditLine& line) {
  // The flags spare the text search for lines without comment texts, so stale flags would give a
  // wrong verdict.
  if ((line.flags & (LINE_COMMENT_START | LINE_COMMENT_END)) == 0 || line.length() == 0) return -1;
  const std::string start = table.commentStart().empty() ? "/*" : table.commentStart();
  const std::string end = table.commentEnd().empty() ? "*/" : table.commentEnd();
  std::string_view text = line.text();
  size_t lastEnd = text.rfind(end);
  size_t lastStart = text.rfind(start);
  if (lastStart == std::string_view::npos && lastEnd == std::string_view::npos) return -1;
  return lastStart != std::string_view::npos && (lastEnd == std::string_view::npos || lastStart > lastEnd);
}

}  // namespace

bool startsInComment(const KeywordTable& table, const EditLine* line) {
  if (!table.spanComments || !line) return false;
  // Goes back to the nearest line that settles the question; lines without a verdict are passed
  // over. If the start line is reached first, no comment is open.
  for (const EditLine* l = line->prev(); l && !l->isStartLine(); l = l->prev()) {
    int verdict = commentVerdict(table, *l);
    if (verdict >= 0) return verdict == 1;
  }
  return false;
}

// The forward counterpart of startsInComment: when lines are handled in order, the state passes
// from one to the next without walking back each time.
bool continuesInComment(const KeywordTable& table, const EditLine& line, bool inComment) {
  if (!table.spanComments || line.isStartLine()) return false;
  int verdict = commentVerdict(table, line);
  return verdict < 0 ? inComment : verdict == 1;
}

void updateCommentFlags(const KeywordTable& table, EditLine& line) {
  // The fallback texts must be the same as in commentVerdict, which searches for them in the lines
  // flagged here.
  const std::string& start = table.commentStart().empty() ? std::string("/*") : table.commentStart();
  const std::string& end = table.commentEnd().empty() ? std::string("*/") : table.commentEnd();
  std::string_view text = line.text();
  line.flags &= static_cast<uint8_t>(~(LINE_COMMENT_START | LINE_COMMENT_END));
  if (text.find(start) != std::string_view::npos) line.flags |= LINE_COMMENT_START;
  if (text.find(end) != std::string_view::npos) line.flags |= LINE_COMMENT_END;
}

std::vector<uint8_t> colourLine(std::string_view text, bool inComment, bool marked, const KeywordTable& table,
                                const SearchHighlight& search, const LineColours& colours) {
  const uint8_t base = marked ? colours.marked : colours.plain;
  std::vector<uint8_t> out(text.size(), base);
  const std::string& separators = table.separators();
  // A TAB parts words as the blank it stands for does.
  auto isSeparator = [&](char c) { return c == '\t' || separators.find(c) != std::string::npos; };
  // A marked line keeps its one colour, and only search hits stand out in it.
  const bool keywordsOn = !marked && !table.empty();
  bool lineComment = false;
  bool wordStart = true;
  size_t i = 0;
  while (i < text.size()) {
    // Tested before all else, so hits are coloured inside comments and marked lines too.
    if (matchesAt(text, i, search.text, search.ignoreCase)) {
      for (size_t k = 0; k < search.text.size(); ++k) out[i + k] = colours.hit;
      i += search.text.size();
      wordStart = isSeparator(text[i - 1]);
      continue;
    }
    // Comment text keeps the base colour. A line comment lasts to the end of the line, while a
    // block comment ends at its end text, and keywords are recognised again behind it.
    if (lineComment || (inComment && keywordsOn)) {
      const std::string& end = table.commentEnd();
      if (!lineComment && matchesAt(text, i, end, table.ignoreCase)) {
        i += end.size();
        inComment = false;
        wordStart = true;
        continue;
      }
      ++i;
      continue;
    }
    if (keywordsOn && wordStart) {
      const Keyword* best = nullptr;
      for (uint16_t number : table.startingWith(static_cast<unsigned char>(text[i]))) {
        const Keyword& k = table.keywords()[number];
        // The longest match wins whatever the order in the table: with "=" and "==" listed, the
        // text "==" is coloured as one keyword, provided a separator or the end follows.
        if (best && k.text.size() <= best->text.size()) continue;
        if (!matchesAt(text, i, k.text, table.ignoreCase)) continue;
        size_t after = i + k.text.size();
        // A longer keyword must end at a separator or at the end of the text, so "if" is not found
        // in "iffy". Single characters and comment texts count even when a word follows directly,
        // as in "//note".
        bool ends = k.text.size() == 1 || isCommentClass(k.keywordClass) || after == text.size() ||
                    isSeparator(text[after]);
        if (ends) best = &k;
      }
      if (best) {
        size_t length = best->text.size();
        // Comment texts only switch the state and keep the base colour themselves.
        if (best->keywordClass == KEYWORD_COMMENT_START) {
          inComment = true;
        } else if (best->keywordClass == KEYWORD_COMMENT_LINE) {
          lineComment = true;
        } else if (best->keywordClass != KEYWORD_COMMENT_END) {
          uint8_t colour = keywordColour(best->keywordClass, colours);
          for (size_t k = 0; k < length; ++k) out[i + k] = colour;
        }
        i += length;
        // Another keyword may follow directly, as "(" does in "if(".
        wordStart = true;
        continue;
      }
    }
    // Inside a word this stays false until a separator has passed, so "if" is not found in "elif".
    wordStart = isSeparator(text[i]);
    ++i;
  }
  return out;
}

}  // namespace kx
