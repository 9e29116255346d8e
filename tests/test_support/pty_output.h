// Collects what a program writes to a pseudo-terminal until a text appears.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace kx {

// Reads from fd into output until it contains `wanted` or the timeout runs
// out; true when the text arrived.
inline bool readUntil(int fd, std::string& output, const std::string& wanted,
                      std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (output.find(wanted) == std::string::npos) {
    if (std::chrono::steady_clock::now() > end) return false;
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    char bytes[4096];
    ssize_t n = read(fd, bytes, sizeof bytes);
    if (n > 0) output.append(bytes, static_cast<size_t>(n));
  }
  return true;
}

}  // namespace kx
