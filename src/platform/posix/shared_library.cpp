// Shared libraries through dlopen: the symbols stay local to the library,
// all of them bound at loading, so a missing one shows at once.
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace kx {

SharedLibrary::SharedLibrary(const char* const* names) {
  for (; *names && !handle_; ++names) handle_ = ::dlopen(*names, RTLD_NOW | RTLD_LOCAL);
}

SharedLibrary::~SharedLibrary() {
  if (handle_) ::dlclose(handle_);
}

void* SharedLibrary::symbol(const char* name) const {
  return handle_ ? ::dlsym(handle_, name) : nullptr;
}

}  // namespace kx
