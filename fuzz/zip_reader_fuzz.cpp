// Feeds arbitrary bytes to the ZIP directory reader as an archive. Checks
// that it never crashes, never reads outside the bytes, and hands on only
// names that fit the panel's rules.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tui/dialogs.h"
#include "zipinfo/zipinfo.h"

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "zip reader: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kx::MemoryArchiveInput input(std::string_view(reinterpret_cast<const char*>(data), size));
  kx::Dialogs& dialogs = kx::activeDialogs();  // none in use: the silent set
  int result = kx::listZipMembers(input, dialogs, [](const kx::ArchiveMember& m) {
    check(!m.name.empty(), "empty name handed on");
    check(m.name.size() <= kx::ZIP_MAX_NAME, "name longer than the limit");
    check(m.name.find('\0') == std::string::npos, "NUL inside a name");
  });
  check(result >= 0 && result <= kx::ZIP_CUT_OFF, "result out of range");
  return 0;
}
