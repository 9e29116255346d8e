// Running a command with a pipe into its standard input (the printer
// ports). Nothing above the platform starts processes itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kx {

class CommandPipe {
 public:
  virtual ~CommandPipe() = default;
  // Bytes written (possibly fewer than len), or -errno.
  [[nodiscard]] virtual int64_t write(const void* data, size_t len) = 0;
  // Closes the pipe and waits for the command: its exit status, or -errno.
  [[nodiscard]] virtual int close() = 0;
};

// The command processor: $COMSPEC when set, else /bin/sh.
std::string commandProcessor();

// Starts "<processor> -c <command>" with its standard input reading from
// the returned pipe; null and err = -errno when it cannot be started.
std::unique_ptr<CommandPipe> openCommandPipe(const std::string& command, int& err);

// Tests may replace how pipes are opened (null restores the real one).
using CommandPipeOpener = std::function<std::unique_ptr<CommandPipe>(const std::string& command, int& err)>;
void setCommandPipeOpener(CommandPipeOpener opener);

// Stops the program the way Ctrl+Z stops a cooked-mode program: the
// terminal is given back, the shell takes over, and after "fg" the
// terminal is taken again and the screen drawn anew.
void suspendToShell();

}  // namespace kx
