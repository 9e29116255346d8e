// Feeds arbitrary bytes to the ARJ header reader as an archive. Checks that
// it never crashes, never reads outside the bytes, and ends on every input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "arj/arj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kx::MemoryArchiveInput input(std::string_view(reinterpret_cast<const char*>(data), size));
  int handed = 0;
  int count = kx::listArjMembers(input, [&](const kx::ArchiveMember& m) {
    ++handed;
    if (m.name.empty() || m.name.find('\0') != std::string::npos) {
      std::fprintf(stderr, "arj reader: bad name handed on\n");
      std::abort();
    }
  });
  if (count != handed) std::abort();
  return 0;
}
