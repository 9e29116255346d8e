// Search in the editor: the search prompts, searching on from the cursor,
// the matching bracket, and the commands of the command field.
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "list/e_list_internal.h"
#include "platform/unicode.h"
#include "tui/dialogs.h"
#include "tui/w_edit_text.h"

namespace kx {

namespace {

// Takes any char, also the negative values that bytes of non-ASCII characters can have, which
// std::isdigit does not allow.
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The letters a-z as A-Z, every other byte as it is.
std::string upperAscii(std::string_view text) {
  return asciiUpper(std::string(text));
}

char partnerOf(char c) {
  switch (c) {
    case '(':
      return ')';
    case ')':
      return '(';
    case '[':
      return ']';
    case ']':
      return '[';
    case '{':
      return '}';
    case '}':
      return '{';
    default:
      return 0;
  }
}

void notFound(Dialogs& dialogs, std::string_view text) {
  std::string message = "String '";
  message += text;
  message += "' nicht gefunden ! ";
  dialogs.message(message);
}

}  // namespace

// The tests go from special to general: a search, then a line number, and whatever remains is a
// command to run. Blank input gives the default action.
CommandFieldAction parseCommandField(std::string_view typed) {
  CommandFieldAction action;
  size_t start = typed.find_first_not_of(" \t");
  if (start == std::string_view::npos) return action;
  std::string_view text = typed.substr(start);
  // "/abc" searches for abc and "\abc" does so ignoring case. A lone slash has no text to search
  // for and is run as a command.
  if (text.size() > 1 && (text[0] == '/' || text[0] == '\\')) {
    action.kind = text[0] == '/' ? CommandFieldAction::Search : CommandFieldAction::SearchIgnoreCase;
    action.text = std::string(text.substr(1));
    return action;
  }
  size_t digits = text[0] == '+' || text[0] == '-' ? 1 : 0;
  if (digits < text.size() && isDigit(text[digits])) {
    long long n = std::strtoll(std::string(text).c_str(), nullptr, 10);
    if (n != 0) {
      action.kind = CommandFieldAction::GoToLine;
      action.line = n;
      return action;
    }
  }
  action.kind = CommandFieldAction::Run;
  action.text = std::string(text);
  const std::string upper = upperAscii(text);
  // Looked for in the upper-case copy, so its case does not matter; the offset also fits the
  // original, as the copy has the same length. "dir ~nswp" runs "dir " with its output captured,
  // and what follows the marker is dropped.
  size_t marker = upper.find("~NSWP");
  if (marker != std::string::npos) {
    action.kind = CommandFieldAction::RunCaptured;
    action.text = std::string(text.substr(0, marker));
  }
  return action;
}

TextHit findForward(EditLine* line, size_t from, std::string_view text, bool ignoreCase) {
  if (text.empty()) return {};
  const std::string wanted = ignoreCase ? upperAscii(text) : std::string(text);
  // Declared outside the loop because hay points into it while a line is searched.
  std::string upper;
  for (; line; line = line->next(), from = 0) {
    std::string_view hay = line->text();
    if (ignoreCase) {
      upper = upperAscii(hay);
      hay = upper;
    }
    // The continue still takes the loop's step, so the next line is searched from byte 0. The
    // start offset counts for the first line alone.
    if (from > hay.size()) continue;
    size_t at = hay.find(wanted, from);
    if (at != std::string_view::npos) return {line, at};
  }
  return {};
}

TextHit matchBracket(EditLine* line, size_t at) {
  if (!line || at >= line->text().size()) return {};
  const char own = line->text()[at];
  const char partner = partnerOf(own);
  if (!partner) return {};
  const bool forwards = own == '(' || own == '[' || own == '{';
  // Counts the open brackets of this one kind, the starting one included. In "(a(b)c)" from byte 0
  // the depth goes 1, 2, 1, 0 and the hit is byte 6. Other kinds of bracket are passed over.
  int depth = 0;
  if (forwards) {
    for (size_t from = at; line; line = line->next(), from = 0) {
      std::string_view t = line->text();
      for (size_t i = from; i < t.size(); ++i) {
        if (t[i] == own) ++depth;
        if (t[i] == partner && --depth == 0) return {line, i};
      }
    }
    return {};
  }
  // One past the bracket, because the inner loop lowers i before using it and so begins with the
  // bracket itself.
  for (size_t from = at + 1; line; line = line->prev()) {
    std::string_view t = line->text();
    for (size_t i = std::min(from, t.size()); i-- > 0;) {
      if (t[i] == own) ++depth;
      if (t[i] == partner && --depth == 0) return {line, i};
    }
    // The lines above are read from their end: the minimum with the text size turns this into the
    // full length.
    from = SIZE_MAX;
  }
  return {};
}

void EditLoop::searchCaseSensitive() {
  search_.ignoreCase = false;
  searchPrompt();
}

void EditLoop::searchIgnoringCase() {
  search_.ignoreCase = true;
  searchPrompt();
}

void EditLoop::searchPrompt() {
  (void)inputBox(search_.text, "Suche :", 20, 15, 45, 256);
  // A search without a hit shows a message and draws nothing, so the window is drawn before it
  // starts.
  drawWindow();
  if (!search_.text.empty()) search();
}

void EditLoop::searchAgain() {
  // Opened on a file that the text search found: a hit right at the start
  // of the first line is the one it found, so it counts too.
  if (!search_.text.empty()) search(!firstSearch_);
}

void EditLoop::search(bool fromCursorColumn) {
  EditLine* line = file_->currentLine;
  const std::string_view text = line->text();
  size_t from = 0;
  if (fromCursorColumn) {
    // From the character after the cursor; beyond the end, on the next line.
    size_t at = byteAtColumn(text, column_);
    // With the cursor behind the last line's text, line becomes null here; findForward then
    // returns no hit.
    if (at >= text.size()) {
      line = line->next();
    } else {
      // Steps over the whole character at the cursor, so the hit found last is not found again. An
      // overlapping one still is: for "aa" in "aaa" with the cursor on byte 0, the next hit is
      // byte 1.
      decodeUtf8(text, at);
      from = at;
    }
  }
  TextHit hit = findForward(line, from, search_.text, search_.ignoreCase);
  if (!hit.line) {
    notFound(io_.dialogs(), search_.text);
    return;
  }
  // The hit is never above the cursor, so walking down reaches it and counts the lines on the way.
  while (file_->currentLine != hit.line) {
    file_->currentLine = file_->currentLine->next();
    ++lineNumber_;
  }
  column_ = columnOfByte(hit.line->text(), hit.byte);
  bringColumnIntoView();
  reposition();
  textMode_ = true;
}

void EditLoop::bracket() {
  EditLine* line = file_->currentLine;
  const std::string_view text = line->text();
  size_t at = byteAtColumn(text, column_);
  if (at >= text.size() || !partnerOf(text[at])) return;
  TextHit hit = matchBracket(line, at);
  if (!hit.line) {
    notFound(io_.dialogs(), std::string(1, partnerOf(text[at])));
    return;
  }
  // The partner can lie above or below, so the number is looked up from the line instead of
  // counted along.
  lineNumber_ = file_->indexOf(hit.line);
  file_->currentLine = hit.line;
  column_ = columnOfByte(hit.line->text(), hit.byte);
  bringColumnIntoView();
  reposition();
}

void EditLoop::runFieldCommand() {
  CommandFieldAction action = parseCommandField(command_);
  switch (action.kind) {
    case CommandFieldAction::None:
      return;
    case CommandFieldAction::Search:
    case CommandFieldAction::SearchIgnoreCase:
      // Stored where the prompts keep theirs, so CTRL_F goes on with a search typed in the command
      // field.
      search_.text = action.text;
      search_.ignoreCase = action.kind == CommandFieldAction::SearchIgnoreCase;
      search();
      return;
    case CommandFieldAction::GoToLine:
      goToLine(action.line);
      return;
    case CommandFieldAction::Run:
    case CommandFieldAction::RunCaptured:
      // Captured output goes into the text window.
      selectWindow(textWindow_.get());
      io_.runCommand(action.text, action.kind == CommandFieldAction::RunCaptured);
      reposition();
      return;
  }
}

}  // namespace kx
