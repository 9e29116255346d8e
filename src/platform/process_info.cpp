// The portable part of the process facts: reading the texts the system gives.
#include "platform/process_info.h"

#include <sstream>

namespace kx {

uint64_t parseSwapsUsedBytes(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);  // the heading
  uint64_t usedKiB = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name, type;
    uint64_t size = 0, used = 0;
    if (fields >> name >> type >> size >> used) usedKiB += used;
  }
  return usedKiB * 1024;
}

}  // namespace kx
