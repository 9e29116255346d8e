// The checks around a copy: the overwrite question, the free space and
// whether a target lies inside the tree being copied.
#include <ctime>

#include "fileops/w_copy.h"
#include "fileops/w_copy_internal.h"
#include "fileops/w_mdsub.h"
#include "platform/fs.h"

namespace kx {

namespace {

// A file as the question shows it: a file found by the search (no
// directory), its size and local modification time.
struct Shown {
  bool found = false;
  uint64_t size = 0;
  struct tm time = {};
};

// An empty path, a failed look-up and a directory all leave found false, so confirmOverwrite
// treats a directory at the target as no file being there. Links are followed.
Shown lookUp(const std::string& path) {
  Shown s;
  FileStat st;
  if (path.empty() || fileSystem().statAt(AT_CWD, path, st, true) != 0 || st.isDirectory()) return s;
  s.found = true;
  s.size = st.size;
  time_t t = static_cast<time_t>(st.mtimeSec);
  // A time that cannot be converted is zeroed, and describe then prints it as 00.01.00 00:00.
  if (!localtime_r(&t, &s.time)) s.time = {};
  return s;
}

// width only pads the name and does not cut it; the buffer limits the whole text to 599 bytes.
// tm_year counts from 1900, so 2024 is held as 124 and shown as 24.
std::string describe(const std::string& name, int width, const Shown& s) {
  char text[600];
  std::snprintf(text, sizeof text, "%-*s %llu %02d.%02d.%02d %02d:%02d", width, name.c_str(),
                static_cast<unsigned long long>(s.size), s.time.tm_mday, s.time.tm_mon + 1,
                s.time.tm_year % 100, s.time.tm_hour, s.time.tm_min);
  return text;
}

std::string moveQuestion(const std::string& source, const Shown& s) {
  return " DATEI EXISTIERT SCHON : " + describe(lastComponent(source), 30, s) +
         "\n\n Soll Funktion ausgeführt werden ?";
}

std::string copyQuestion(const std::string& name, const Shown& s) {
  return " Soll Datei : " + describe(name, 30, s) + "\n kopiert werden ?";
}

}  // namespace

uint64_t freeBytesFor(const std::string& path, bool* found) {
  std::string probe = path;
  for (int level = 0; level < 4096; ++level) {
    VfsInfo info;
    if (fileSystem().statVfs(probe, info) == 0) {
      if (found) *found = level == 0;
      return info.freeBlocks * info.blockSize;
    }
    // Both ends of the climb have been asked themselves before the loop stops here.
    if (probe == "/" || probe == ".") break;
    probe = parentPath(probe);
  }
  // With no answer at any level the room is 0, so freeSpaceBelow refuses even an empty file unless
  // an old target adds its size.
  if (found) *found = false;
  return 0;
}

bool freeSpaceBelow(const std::string& path, uint64_t size, bool countOld) {
  uint64_t room = freeBytesFor(path);
  FileStat st;
  // Only a regular file gives its bytes back when it is replaced; the size of a directory or
  // device is not room.
  if (countOld && fileSystem().statAt(AT_CWD, path, st, true) == 0 && st.isRegular()) room += st.size;
  // An exact fit is refused: with 1000 bytes free and an old target of 500, a size of 1499 passes
  // and 1500 does not.
  return size >= room;
}

int checkFreeSpace(const std::string& targetPath, uint64_t size) {
  return freeSpaceBelow(targetPath, size, true) ? 1 : 0;
}

// What exists selects the wording and the preset answer. Ja is preset only for a copy where source
// and target were not both found; a move presets Nein. mode matters only when the target is
// missing: CONFIRM_IF_EXISTS then returns 1 without asking.
int confirmOverwrite(Dialogs& dialogs, const std::string& source, const std::string& target, int mode,
                     bool moveWording) {
  Shown src = lookUp(source);
  Shown dst = target.empty() ? src : lookUp(target);
  std::string question;
  bool defaultYes = false;
  if (dst.found && src.found) {
    dialogs.beep();
    if (moveWording) {
      question = moveQuestion(source, src);
    } else {
      question = " DATEI EXISTIERT SCHON !, Soll trotzdem kopiert werden ? \n\n Quelle : " +
                 describe(lastComponent(source), 35, src) + "\n Ziel   : " +
                 describe(shortenWithTilde(target.empty() ? source : target, 35, 34), 35, dst);
    }
  } else if (dst.found && !target.empty()) {
    dialogs.beep();
    question = moveWording ? moveQuestion(source, dst) : copyQuestion(lastComponent(target), dst);
    defaultYes = !moveWording;
  } else if (!dst.found && mode == CONFIRM_ALWAYS) {
    question = moveWording ? moveQuestion(source, src) : copyQuestion(lastComponent(source), src);
    defaultYes = !moveWording;
  } else {
    return 1;
  }
  return dialogs.ask(question, defaultYes) == Answer::Yes ? 1 : 0;
}

namespace {

// Both sides get a closing slash, so /a/bc does not count as inside /a/b while /a/b itself does.
// Neither string may be empty, because back() is called on both; targetInsideSource checks that
// first.
bool startsWithDirectory(const std::string& path, const std::string& dir, bool caseBlind) {
  std::string d = dir.back() == '/' ? dir : dir + "/";
  std::string p = path.back() == '/' ? path : path + "/";
  if (caseBlind) {
    d = asciiLower(d);
    p = asciiLower(p);
  }
  return p.compare(0, d.size(), d) == 0;
}

}  // namespace

bool targetInsideSource(const std::string& sourceDir, const std::string& target, bool caseBlind) {
  if (sourceDir.empty() || target.empty()) return false;
  if (startsWithDirectory(target, sourceDir, caseBlind)) return true;
  FileStat source;
  // Without the source's device and inode only the comparison by name above can find a match.
  if (fileSystem().statAt(AT_CWD, sourceDir, source, true) != 0) return false;
  // The target or any of its existing ancestors may be the source reached
  // another way: a link or a bind mount.
  std::string probe = target;
  while (probe.size() > 1 && probe.back() == '/') probe.pop_back();
  for (int level = 0; level < 4096; ++level) {
    FileStat st;
    // Levels that do not exist yet fail the look-up and are climbed past. Inode numbers are unique
    // only within one file system, so the device must match too.
    if (fileSystem().statAt(AT_CWD, probe, st, true) == 0 && st.device == source.device &&
        st.inode == source.inode)
      return true;
    if (probe == "/" || probe == "." || probe.empty()) break;
    probe = parentPath(probe);
  }
  return false;
}

}  // namespace kx
