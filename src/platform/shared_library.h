// Libraries loaded on first use instead of at start: a library with many
// dependencies of its own (the archive reader) costs its loading only in
// the runs that need it.
#pragma once

namespace kx {

// A loaded shared library; unloaded when the object goes.
class SharedLibrary {
 public:
  // Tries the names in turn (a null pointer ends the list); loaded() says
  // whether one of them could be loaded.
  explicit SharedLibrary(const char* const* names);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  // The address of a symbol, null when the library lacks it (or is not
  // loaded).
  void* symbol(const char* name) const;

 private:
  void* handle_ = nullptr;
};

}  // namespace kx
