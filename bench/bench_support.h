// What several benchmarks share: an in-memory console that counts the
// bytes a terminal would receive, and a text file of numbered lines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/posix/renderer.h"
#include "platform/testing/memory_console.h"

namespace kx::bench {

// Every show also goes through the terminal renderer; bytes counts what it
// would send.
class RenderingConsole : public MemoryConsole {
 public:
  RenderingConsole(int cols = 80, int rows = 25) : MemoryConsole(cols, rows), renderer_(cols, rows) {}
  void show(int offset, int count) override {
    MemoryConsole::show(offset, count);
    bytes += renderer_.render(buffer(), offset, count).size();
  }
  uint64_t bytes = 0;

 private:
  Renderer renderer_;
};

// A file of about `bytes` bytes in the temporary directory, lines
// "Zeile N" + separator + N % 61 times "x", made once and kept between
// runs under a name of prefix and size.
inline std::string numberedTextFile(const std::string& prefix, uint64_t bytes, const std::string& separator) {
  std::string path = (std::filesystem::temp_directory_path() / (prefix + std::to_string(bytes))).string();
  std::error_code ec;
  if (std::filesystem::exists(path, ec) && std::filesystem::file_size(path, ec) >= bytes) return path;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string block;
  uint64_t written = 0;
  for (uint64_t line = 0; written < bytes; ++line) {
    block +=
        "Zeile " + std::to_string(line) + separator + std::string(static_cast<size_t>(line % 61), 'x') + "\n";
    if (block.size() >= (1 << 20) || written + block.size() >= bytes) {
      out << block;
      written += block.size();
      block.clear();
    }
  }
  return path;
}

}  // namespace kx::bench
