// Loading a library on first use: the first name that loads wins, a
// library that is not there gives no symbols, and a symbol the library
// lacks is null rather than a crash later.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/shared_library.h"

namespace kx {
namespace {

TEST(SharedLibraryTest, NamesAreTriedInTurn) {
  struct Case {
    const char* what;
    const char* names[3];
    bool loaded;
  } cases[] = {
      {"present", {"libc.so.6", nullptr, nullptr}, true},
      {"missing, then present", {"libkx-not-there.so.9", "libc.so.6", nullptr}, true},
      {"none present", {"libkx-not-there.so.9", "libkx-nor-this.so", nullptr}, false},
      {"empty list", {nullptr, nullptr, nullptr}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SharedLibrary library(c.names);
    EXPECT_EQ(library.loaded(), c.loaded);
    void* found = library.symbol("strlen");
    EXPECT_EQ(found != nullptr, c.loaded);
    if (found) {
      auto length = reinterpret_cast<size_t (*)(const char*)>(found);
      EXPECT_EQ(length("kavorex"), 7u);
    }
    EXPECT_EQ(library.symbol("kx_no_such_symbol_anywhere"), nullptr);
  }
}

}  // namespace
}  // namespace kx
