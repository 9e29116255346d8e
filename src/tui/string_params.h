// The placeholders of command lines: "%" is the file, "%%" the file
// without its extension, "[ ]" a parameter typed when the command runs.
// Every file name put into a command line is quoted for the shell, so that
// no name can run anything or become an option of the command.
#pragma once

#include <string>

namespace kx {

class Dialogs;

// The capacity of one command line (a part of a command list has its own).
inline constexpr size_t COMMAND_CAPACITY = 4096;
inline constexpr size_t COMMAND_PART_CAPACITY = 4096;

// Substitution modes: without any "%", mode 1 appends a blank and the file.
inline constexpr int SUBSTITUTE_KEEP = 0;
inline constexpr int SUBSTITUTE_APPEND = 1;

// The text for the shell that stands for exactly name: single quotes, a
// quote inside written as '\'', and "./" in front of a relative name that
// begins with "-".
std::string quoteForShell(const std::string& name);

// Rewrites command for file. 0 when it is ready to run; non-zero when it
// must not run: 1 after an error message, or the key that left the
// parameter question (the command then stays as it was). The result stays
// below capacity characters (bytes).
int substituteParameters(const std::string& file, std::string& command, size_t capacity, int mode,
                         Dialogs& dialogs);

}  // namespace kx
