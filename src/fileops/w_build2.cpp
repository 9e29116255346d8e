// Joining the parts of a split file.
#include "fileops/w_build2.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "fileops/w_split2.h"
#include "platform/drives.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "tui/w_edit.h"

namespace kx {

namespace {

// Rebuilds a file from its numbered parts. joinParts asks for the target directory and calls
// joinWith, which reads the name and size from the header of part 0, lets copyParts append the
// data to a temporary file, and renames that only when the byte count matches the header. JoinRun
// carries the base name, the last part opened and the count between the two. Failures after the
// temporary file is made remove it again and leave the parts alone.
std::string cannotOpen(const std::string& name) {
  return "Datei " + name + " kann nicht geöffnet werden\n";
}

std::string badHeader(const std::string& name) {
  return " Quellfile " + name + " inkonsistent, falscher Kopf\nAbbruch ! ";
}

bool exists(const std::string& path) {
  FileStat st;
  // Links are not followed, so a dangling link also counts as existing and joinWith will not
  // replace it.
  return fileSystem().statAt(AT_CWD, path, st, false) == 0;
}

// Opens a part for reading; special files are never opened.
int openPart(const std::string& path) {
  FileStat st;
  if (fileSystem().statAt(AT_CWD, path, st, true) != 0) return -ENOENT;
  // Opening a FIFO could block until a writer comes, so the type is checked before the open.
  if (!st.isRegular()) return -EINVAL;
  return fileSystem().openAt(AT_CWD, path, OPEN_READ);
}

// The name of part number: a set split on a FAT drive has upper-case
// extensions, one split elsewhere lower-case ones.
std::string partPath(const std::string& base, unsigned number) {
  char ext[16];
  // The number is hexadecimal: part 10 is ".00a" or ".00A". When neither exists the lower-case
  // name is returned, so callers still have a name to show or ask for.
  std::snprintf(ext, sizeof ext, ".%03x", number);
  std::string lower = base + ext;
  if (exists(lower)) return lower;
  std::snprintf(ext, sizeof ext, ".%03X", number);
  std::string upper = base + ext;
  return exists(upper) ? upper : lower;
}

// A new file beside target that nobody else uses; -errno when none.
int createTemporary(const std::string& target, std::string& tempPath) {
  // Without a slash, npos + 1 wraps to 0, which leaves dir empty and name whole.
  size_t slash = target.find_last_of('/');
  std::string dir = target.substr(0, slash + 1);
  std::string name = target.substr(slash + 1);
  for (int n = 0; n < 100; ++n) {
    tempPath = dir + "." + name + ".kxjoin" + std::to_string(n);
    int fd = fileSystem().openAt(AT_CWD, tempPath, OPEN_WRITE | OPEN_CREATE | OPEN_EXCLUSIVE, 0666);
    // Only a name already taken leads to the next number; success or any other error goes straight
    // back. The file lies in the target's directory, so the later rename stays within it.
    if (fd != -EEXIST) return fd;
  }
  return -EEXIST;
}

// State of one join. lastPart starts at 0 because part 0 is already open when copying begins, and
// written counts data without the header.
struct JoinRun {
  Dialogs& dialogs;
  std::string base;
  bool diskettes = false;
  unsigned lastPart = 0;
  uint64_t written = 0;
  std::vector<uint8_t> buffer = std::vector<uint8_t>(SPLIT_BLOCK);
};

// Copies the parts from the open part 0 on into out; false on a write
// error. Missing parts end the copy (the size check tells).
bool copyParts(JoinRun& run, UniqueFd part, int out, uint64_t expected) {
  for (;;) {
    int64_t got;
    do {
      got = fileSystem().read(part.get(), run.buffer.data(), SPLIT_BLOCK);
      if (got <= 0) break;
      if (!writeAll(out, run.buffer.data(), static_cast<size_t>(got))) return false;
      // A block shorter than SPLIT_BLOCK ends the part; a part that is an exact multiple ends with
      // a read of 0.
      run.written += static_cast<uint64_t>(got);
    } while (got == static_cast<int64_t>(SPLIT_BLOCK));
    part.reset();
    // A read error also returns true, since false means only a write error; the short count then
    // makes joinWith refuse the result. Once the expected size is reached no further part is
    // looked for or asked for.
    if (got < 0 || run.written >= expected) return true;
    std::string next = partPath(run.base, run.lastPart + 1);
    while (run.diskettes && !exists(next)) {
      char drive = driveOfPath(next);
      std::string prompt = "Disk mit '" + next + "' in LW '" + drive + "' einlegen";
      if (run.dialogs.ask(prompt, true) == Answer::Cancel) return true;
      // The name is worked out again after each prompt, because the case of the extension can be
      // seen only once the right disk is in.
      next = partPath(run.base, run.lastPart + 1);
    }
    part = UniqueFd(openPart(next));
    if (!part.valid()) return true;
    // Counted only after the part has opened, so the deletion in joinWith covers just the parts
    // that were read.
    ++run.lastPart;
  }
}

}  // namespace

std::string safeRecordedName(const std::string& recorded) {
  size_t slash = recorded.find_last_of('/');
  std::string name = slash == std::string::npos ? recorded : recorded.substr(slash + 1);
  if (name == "." || name == "..") return "";
  return name;
}

int joinWith(const std::string& partName, const std::string& targetPath, Dialogs& dialogs) {
  JoinRun run{dialogs};
  std::string full = fullPath(partName);
  size_t slash = full.find_last_of('/');
  size_t dot = full.find_last_of('.');
  // Any part may be named: "/tmp/x.003" gives the base "/tmp/x". A dot before the last slash
  // belongs to a directory and is not an extension.
  run.base = (dot == std::string::npos || dot < slash) ? full : full.substr(0, dot);
  run.diskettes = driveOfPath(full) == 'A' || driveOfPath(full) == 'B';
  std::string part0 = partPath(run.base, 0);
  UniqueFd first(openPart(part0));
  if (!first.valid()) {
    dialogs.message(cannotOpen(part0));
    return 1;
  }
  uint8_t raw[SPLIT_HEADER_LARGE] = {};
  size_t got = readFully(first.get(), raw, SPLIT_HEADER_SMALL);
  // The header size is taken from the first two bytes, so the small header is read first and the
  // rest only if a larger one is announced. With fewer than two bytes the small size is assumed,
  // and the length test below refuses the part. Afterwards the descriptor stands at the first data
  // byte, where copyParts goes on.
  size_t headerSize = got >= 2 ? splitHeaderSize(raw) : SPLIT_HEADER_SMALL;
  if (got == SPLIT_HEADER_SMALL && headerSize > got)
    got += readFully(first.get(), raw + got, headerSize - got);
  SplitHeader header = decodeSplitHeader(raw, got);
  std::string name = safeRecordedName(header.name);
  if (got < headerSize || name.empty()) {
    dialogs.message(badHeader(part0));
    return 1;
  }
  std::string dir = targetPath.empty() ? currentDirectory() : fullPath(targetPath);
  std::string target = withTrailingSlash(dir) + name;
  // An existing target (which includes every one of the parts) is never
  // touched.
  if (exists(target)) {
    dialogs.message(cannotOpen(target));
    return 1;
  }
  std::string temp;
  UniqueFd out(createTemporary(target, temp));
  if (!out.valid()) {
    dialogs.message(cannotOpen(target));
    return 1;
  }
  std::unique_ptr<ProgressWindow> window = dialogs.openProgress("", 40, 2);
  window->setLine(1, "Restauriere " + target);
  window->setLine(2, "Endgröße " + std::to_string(header.size) + " Bytes");
  FileStat firstStat;
  // Taken now because first is moved into copyParts, which closes it.
  int64_t partTime = fileSystem().fstat(first.get(), firstStat) == 0 ? firstStat.mtimeSec : 0;
  bool writeOk = copyParts(run, std::move(first), out.get(), header.size);
  // Some write errors are reported only at close, so its result counts too. release hands over the
  // descriptor so that it is not closed twice.
  bool closed = fileSystem().close(out.release()) == 0;
  if (!writeOk || !closed) {
    window.reset();
    dialogs.message("Write Error");
    (void)fileSystem().unlinkAt(AT_CWD, temp, false);  // the write error is what the user is told
    return 1;
  }
  // This catches a missing part, a read error and a cancelled disk prompt alike: with 3000 bytes
  // in the header and 2000 copied, the join is refused.
  if (run.written != header.size) {
    window.reset();
    dialogs.message("Achtung Fehler !,\n" + std::to_string(run.written) + " Bytes statt " +
                    std::to_string(header.size) + " Bytes nach " + target + " geschrieben !");
    (void)fileSystem().unlinkAt(AT_CWD, temp, false);  // the short write is what the user is told
    return 1;
  }
  (void)fileSystem().setTimesAt(AT_CWD, temp, partTime, partTime);
  if (fileSystem().renameAt(AT_CWD, temp, AT_CWD, target) != 0) {
    window.reset();
    dialogs.message(cannotOpen(target));
    (void)fileSystem().unlinkAt(AT_CWD, temp, false);  // the failed rename is what the user is told
    return 1;
  }
  if (run.diskettes) return 0;
  // Counts down without the unsigned index passing below zero: lastPart 2 deletes parts 2, 1 and
  // 0. Part 0, which holds the header, goes last.
  for (unsigned n = run.lastPart + 1; n-- > 0;)
    (void)fileSystem().unlinkAt(AT_CWD, partPath(run.base, n), false);
  return 0;
}

int joinParts(const std::string& partName, Dialogs& dialogs, DialogPolicy) {
  std::string caption = "Datei    : " + partName;
  std::string target;
  // The form keeps pointers to caption and target, so both must live until runForm returns.
  FormField nameField{caption.c_str(), nullptr, nullptr, nullptr, 0, FIELD_CAPTION, 0};
  FormField targetField{"Zielpfad : ", &target, nullptr, nullptr, 256, FIELD_TEXT, 0};
  FormField* fields[] = {&nameField, &targetField, nullptr};
  Form form{10, 6, 50, 0, "BUILD", fields};
  // Leaving the form by a key other than Enter returns 1 before any file is touched.
  if (runForm(&form) != KEY_ENTER) return 1;
  return joinWith(partName, target, dialogs);
}

}  // namespace kx
