// Writing the editor's lines into an open file and making a file anew
// beside another: the pieces that saving, writing a block and keeping a
// backup share.
#pragma once

#include <cstdint>
#include <string>

namespace kx {

class EditLine;

// Writes the lines from first on, each with its own line end, to fd: to the
// last line, or with markedOnly while they are marked. Runs of lines that
// still lie unchanged one after another in the file's image go out in one
// write. The bytes written through total. 0 or -errno.
int writeLines(int fd, const EditLine* first, bool markedOnly, uint64_t& total);

// A file made anew beside path ("<dir>/.<name>.kx2~<n>", created
// exclusively): its descriptor, or -errno. tempPath gets its name.
int createBeside(const std::string& path, uint32_t mode, std::string& tempPath);

// Copies the bytes of the file at from into the open file to. 0 or -errno.
int copyContents(const std::string& from, int to);

// The directory part of a full path ("/" for a file in the root).
std::string directoryOf(const std::string& path);

}  // namespace kx
