// Facts about the running process and system: where the program file is,
// the kernel version, the environment, the swap in use. The back-end reads
// them from the system; parsing its texts is portable.
#pragma once

#include <cstdint>
#include <string>

namespace kx {

// The absolute path of the running program file ("" when unknown).
std::string executablePath();
// The kernel's major and minor version; false when unknown.
bool kernelVersion(int& major, int& minor);
// The value of an environment variable, or null when it is not set.
const char* environmentValue(const char* name);
// True when the directory exists and this user may create files in it.
bool directoryWritable(const std::string& path);
// The id of this process (for names of temporary files).
int processId();
// The user's home directory ("" when unknown).
std::string homeDirectory();
// Lowers the calling thread's priority by delta (nice steps).
void lowerThreadPriority(int delta);
// Bytes of swap in use (from /proc/swaps), 0 when there is none.
uint64_t swapUsedBytes();
// Parses the text of /proc/swaps.
uint64_t parseSwapsUsedBytes(const std::string& text);

}  // namespace kx
