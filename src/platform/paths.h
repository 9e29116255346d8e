// Small helpers on the text of a path with "/" separators: joining a
// directory and a name, the parent directory, the last component and the
// closing separator. They look only at the text and never at the file
// system.
#pragma once

#include <string>

namespace kx {

// name below dir with one separator between them; name alone when dir is
// empty.
std::string joinPath(const std::string& dir, const std::string& name);

// The directory part of a path: "." for a name without a directory, "/"
// for a name in the root.
std::string parentPath(const std::string& path);

// The part after the last separator (the whole path when it has none).
std::string lastComponent(const std::string& path);

// The path with one closing separator ("/" for an empty path).
std::string withTrailingSlash(const std::string& path);

// The path without its closing separators; the root stays "/".
std::string withoutTrailingSlash(std::string path);

}  // namespace kx
