/*
 * Builds the command line for a file in two steps: first the file name is put in for the percent
 * signs or appended, then a typed parameter replaces the first "[ ]" of the command. The work is
 * done on a copy, and the caller's command is overwritten only when both steps succeed. Each step
 * checks the capacity and reports an overflow through the dialogs.
 */
#include "tui/string_params.h"

#include "platform/keycodes.h"
#include "tui/dialogs.h"

namespace kx {

namespace {

constexpr const char* kParameter = "[ ]";
// The limit for the typed text, not the length of the placeholder, which the code below writes as
// 3.
constexpr int kParameterLength = 80;

// The file without its extension: the text before the last "." (searched
// in the whole text, so a dot of a directory counts), or all of it.
std::string withoutExtension(const std::string& file, bool& hadDot) {
  size_t dot = file.rfind('.');
  hadDot = dot != std::string::npos;
  // For ".profile" the stem is empty, and quoteForShell turns it into ''.
  return hadDot ? file.substr(0, dot) : file;
}

struct Expansion {
  std::string text;
  int error = 0;  // 1 after a message
  // Where the command's own "[ ]" stands in text (npos: none); a "[ ]"
  // that came in with a file name is no placeholder.
  size_t parameterAt = std::string::npos;
};

// Goes through the command once and does not scan inserted names again, so a "%" in a file name
// stays as it is. With "a.c", "cp %% %" becomes "cp 'a' 'a.c'".
Expansion expand(const std::string& file, const std::string& command, size_t capacity, Dialogs& dialogs) {
  Expansion out;
  const std::string whole = quoteForShell(file);
  bool hadDot = false;
  const std::string stem = quoteForShell(withoutExtension(file, hadDot));
  for (size_t i = 0; i < command.size(); ++i) {
    // The position is counted in the output, because inserted names shift it: in "ls % [ ]" with
    // "a.txt" it moves from 5 to 11.
    if (command.compare(i, 3, kParameter) == 0 && out.parameterAt == std::string::npos)
      out.parameterAt = out.text.size();
    // Once the text is full, a "%" is merely copied; the check after the loop then reports the
    // overflow.
    if (command[i] != '%' || out.text.size() >= capacity) {
      out.text += command[i];
      continue;
    }
    // Pairs are taken from the left: "%%%" is the stem followed by the whole name.
    const bool doubled = i + 1 < command.size() && command[i + 1] == '%';
    const std::string& insert = doubled ? stem : whole;
    if (out.text.size() + insert.size() >= capacity) {
      dialogs.message(!doubled ? "% ERROR 3" : hadDot ? "% ERROR 1" : " % ERROR 2");
      out.error = 1;
      return out;
    }
    out.text += insert;
    if (doubled) ++i;
  }
  if (out.text.size() >= capacity) {
    dialogs.message("LNG ERROR 1");
    out.error = 1;
  }
  return out;
}

}  // namespace

std::string quoteForShell(const std::string& name) {
  std::string out = "'";
  if (!name.empty() && name[0] == '-') out += "./";
  for (char c : name) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += '\'';
  return out;
}

int substituteParameters(const std::string& file, std::string& command, size_t capacity, int mode,
                         Dialogs& dialogs) {
  int result = 0;
  size_t parameterAt = std::string::npos;
  std::string line = command;
  if (command.find('%') != std::string::npos) {
    Expansion e = expand(file, command, capacity, dialogs);
    result = e.error;
    if (!e.error) {
      line = e.text;
      parameterAt = e.parameterAt;
    } else {
      parameterAt = command.find(kParameter);
    }
  } else {
    // Searched before the file is appended, so a "[ ]" in its name is not found. Appending at the
    // end leaves the position valid.
    parameterAt = command.find(kParameter);
    if (mode == SUBSTITUTE_APPEND) line += " " + quoteForShell(file);
    if (line.size() >= capacity) {
      dialogs.message("LNG ERROR 1");
      result = 1;
      line = command;
    }
  }
  if (parameterAt != std::string::npos) {
    std::string typed;
    if (!dialogs.inputLine("Parameter eingeben :", typed, kParameterLength)) return KEY_ESC;
    // The typed text goes in unquoted, so blanks in it can separate several arguments.
    std::string with = line.substr(0, parameterAt) + typed + line.substr(parameterAt + 3);
    if (with.size() >= capacity) {
      dialogs.message("LNG ERROR 2 ");
      return 1;
    }
    line = with;
  }
  if (result == 0) command = line;
  return result;
}

}  // namespace kx
