// A temporary directory removed with everything in it at scope end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kx {

// The whole contents of a file ("" when it cannot be read).
inline std::string fileContents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  // An unopened or empty file inserts nothing here, so the result is "" in both cases and a caller
  // cannot tell them apart.
  ss << in.rdbuf();
  return ss.str();
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kxtest.XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so it needs the string's own writable
    // buffer.
    char* made = ::mkdtemp(pattern.data());
    root_ = made ? made : "";
  }
  ~TempDir() {
    std::error_code ec;
    // Make everything writable again so that read-only test files go too.
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      // Changing permissions follows links, so a link is skipped to keep its target, perhaps
      // outside the tree, unchanged. A directory gets its owner bits before the increment opens
      // it, which lets the walk enter one that was unreadable.
      if (!it->is_symlink())
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(root_, ec);
  }
  // A copy would remove the same directory a second time, while the other object still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& root() const { return root_; }
  std::string path(const std::string& relative) const { return root_ + "/" + relative; }

  void writeFile(const std::string& relative, const std::string& contents) const {
    // Missing parents are made first: "a/b/c.txt" creates a/b below the root. An existing file is
    // overwritten.
    std::filesystem::create_directories(std::filesystem::path(path(relative)).parent_path());
    std::ofstream out(path(relative), std::ios::binary);
    out << contents;
  }
  std::string readFile(const std::string& relative) const { return fileContents(path(relative)); }
  void makeDir(const std::string& relative) const { std::filesystem::create_directories(path(relative)); }
  bool exists(const std::string& relative) const {
    std::error_code ec;
    // symlink_status looks at the link itself, so a dangling link counts as existing.
    return std::filesystem::symlink_status(path(relative), ec).type() !=
           std::filesystem::file_type::not_found;
  }

 private:
  std::string root_;
};

}  // namespace kx
