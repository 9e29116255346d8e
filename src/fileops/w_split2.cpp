// Splitting a file into parts.
#include "fileops/w_split2.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/drives.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/unicode.h"
#include "tui/string.h"
#include "tui/w_edit.h"

namespace kx {

namespace {

constexpr const char* kIdentification = "KAVOREX split file";

std::string cannotOpen(const std::string& name) {
  return "Datei " + name + " kann nicht geöffnet werden\n";
}

// The path is made absolute first, so a relative one such as "./" is judged by the current drive.
bool onDiskette(const std::string& path) {
  char drive = driveOfPath(fullPath(path));
  return drive == 'A' || drive == 'B';
}

// A prefix that names an existing directory means the files inside it.
std::string prefixOf(const std::string& typed) {
  // Part names are glued directly to the prefix: "out/x" gives "out/xBIG.000" unless "out/x" is a
  // directory, in which case it gives "out/x/BIG.000".
  if (typed.empty()) return "./";
  if (typed.back() == '/') return typed;
  FileStat st;
  if (fileSystem().statAt(AT_CWD, typed, st, true) == 0 && st.isDirectory()) return typed + "/";
  return typed;
}

// The free bytes of the drive that will hold path.
uint64_t freeSpaceFor(const std::string& path) {
  // The part need not exist yet, so its directory is asked instead. For a file in the root,
  // cutting at the slash would leave an empty name, hence the special case.
  std::string dir = fullPath(path);
  size_t slash = dir.find_last_of('/');
  dir = slash == 0 ? "/" : dir.substr(0, slash);
  VfsInfo info;
  // A failed query counts as no space, which makes splitWith refuse the diskette.
  if (fileSystem().statVfs(dir, info) != 0) return 0;
  return info.freeBlocks * info.blockSize;
}

// The state carried from part to part. source is borrowed from splitWith, which closes it;
// remaining counts the file's bytes not yet written; partSize includes the header and can change
// with each diskette.
struct SplitRun {
  const SplitSettings& settings;
  Dialogs& dialogs;
  int source = -1;
  uint64_t remaining = 0;
  uint64_t partSize = 0;
  FileStat sourceStat;
  std::vector<uint8_t> buffer = std::vector<uint8_t>(SPLIT_BLOCK);
};

// Asks for the diskette of a part and fits the part size to it. False
// when cancelled.
bool prepareDiskette(SplitRun& run, const std::string& partName) {
  char drive = driveOfPath(fullPath(partName));
  std::string prompt = std::string("Disk in LW ") + drive + " einlegen ! ";
  // The space is measured after the answer, when the new disk is in. Only Esc cancels; No goes on
  // like Yes.
  if (run.dialogs.ask(prompt, true) == Answer::Cancel) return false;
  uint64_t space = freeSpaceFor(partName);
  // With a part size of 360000 and 1000000 bytes free, fitToDisk raises it to 1000000, and without
  // it 360000 stays. With 300000 free it drops to 300000 in both cases.
  if ((run.settings.fitToDisk && space > run.partSize) || space < run.partSize) run.partSize = space;
  return true;
}

// Writes one part; 0 done, 1 failed or cancelled.
int writePart(SplitRun& run, const std::string& partName, const std::vector<uint8_t>* header) {
  FileStat existing;
  // Device and inode identify the file whatever its name or links look like. The test has to come
  // before the open, since truncating would already destroy the source.
  if (fileSystem().statAt(AT_CWD, partName, existing, true) == 0 &&
      existing.device == run.sourceStat.device && existing.inode == run.sourceStat.inode) {
    run.dialogs.message(cannotOpen(partName));  // the part would overwrite the file itself
    return 1;
  }
  UniqueFd out(fileSystem().openAt(AT_CWD, partName, OPEN_WRITE | OPEN_CREATE | OPEN_TRUNCATE, 0666));
  if (!out.valid()) {
    run.dialogs.message(cannotOpen(partName));
    return 1;
  }
  uint64_t written = 0;
  if (header) {
    if (!writeAll(out.get(), header->data(), header->size())) {
      run.dialogs.message("Write Error");
      return 1;
    }
    // The header counts towards the part size: a part 0 of 360000 bytes with a header of 291 holds
    // 359709 bytes of the file.
    written = header->size();
  }
  while (written < run.partSize && run.remaining > 0) {
    // The smallest of buffer, room in the part and rest of the file: a part of 20000 bytes without
    // a header is read as 16384 and then 3616.
    uint64_t want = std::min<uint64_t>({SPLIT_BLOCK, run.partSize - written, run.remaining});
    int64_t got = fileSystem().read(run.source, run.buffer.data(), want);
    // Since remaining is above zero, an end of file here means that the file has become shorter
    // since its size was taken, so it is treated as a failure.
    if (got <= 0) {
      run.dialogs.message(cannotOpen(partName));
      return 1;
    }
    if (!writeAll(out.get(), run.buffer.data(), static_cast<size_t>(got))) {
      run.dialogs.message("Write Error");
      return 1;
    }
    // Counting what was really read lets a short read simply lead to another round.
    written += static_cast<uint64_t>(got);
    run.remaining -= static_cast<uint64_t>(got);
    // Esc is looked at only after a full block, so small parts and the tail of a part are written
    // without the question.
    if (static_cast<uint64_t>(got) == SPLIT_BLOCK && run.dialogs.escapePending() &&
        run.dialogs.ask(" Wollen Sie abbrechen ? ", false) == Answer::Yes) {
      return 1;
    }
  }
  // Some write errors show up only on closing, so the result is checked here. release gives up
  // ownership first, which prevents a second close by the destructor.
  if (fileSystem().close(out.release()) != 0) {
    run.dialogs.message("Write Error");
    return 1;
  }
  return 0;
}

}  // namespace

std::vector<uint8_t> encodeSplitHeader(const std::string& name, uint64_t size) {
  // 0xFFFFFFFF is the largest size that still fits the small format; one byte more needs the large
  // one.
  bool large = size > 0xFFFFFFFFull;
  // The zero fill supplies the high byte of the format number and the padding behind both texts.
  std::vector<uint8_t> h(large ? SPLIT_HEADER_LARGE : SPLIT_HEADER_SMALL, 0);
  h[0] = large ? SPLIT_FORMAT_LARGE : SPLIT_FORMAT_SMALL;
  std::memcpy(&h[2], kIdentification, std::strlen(kIdentification));
  // At most 254 bytes are copied, so the field always keeps a closing zero; a longer name is cut.
  std::memcpy(&h[SPLIT_NAME_OFFSET], name.data(), std::min(name.size(), SPLIT_NAME_LENGTH - 1));
  // Lowest byte first: 360000 is 0x57E40 and is stored as 40 7E 05 00.
  for (size_t i = 0; i < (large ? 8u : 4u); ++i)
    h[SPLIT_SIZE_OFFSET + i] = static_cast<uint8_t>(size >> (8 * i));
  return h;
}

size_t splitHeaderSize(const uint8_t* formatBytes) {
  // Any number other than the large format is taken as the small one.
  int format = formatBytes[0] | (formatBytes[1] << 8);
  return format == SPLIT_FORMAT_LARGE ? SPLIT_HEADER_LARGE : SPLIT_HEADER_SMALL;
}

SplitHeader decodeSplitHeader(const uint8_t* bytes, size_t length) {
  SplitHeader h;
  // Too few bytes give the default header, with an empty name and size 0, instead of reading past
  // the end.
  if (length < SPLIT_HEADER_SMALL) return h;
  h.format = bytes[0] | (bytes[1] << 8);
  const char* name = reinterpret_cast<const char*>(bytes + SPLIT_NAME_OFFSET);
  // The length is bounded by the field, so a name without a closing zero does not run into the
  // size.
  h.name.assign(name, strnlen(name, SPLIT_NAME_LENGTH));
  // Eight bytes are read only when the input really holds the longer header.
  size_t sizeBytes = (h.format == SPLIT_FORMAT_LARGE && length >= SPLIT_HEADER_LARGE) ? 8 : 4;
  for (size_t i = 0; i < sizeBytes; ++i)
    h.size |= static_cast<uint64_t>(bytes[SPLIT_SIZE_OFFSET + i]) << (8 * i);
  return h;
}

std::string splitPartName(const std::string& prefix, const std::string& fileName, unsigned number,
                          bool upperCase) {
  // Only the last extension is replaced: part 10 of "BIG.ZIP" is "BIG.00a", or "BIG.00A" in upper
  // case, and "a.tar.gz" starts with "a.tar.000".
  size_t dot = fileName.find_last_of('.');
  std::string base = dot == std::string::npos ? fileName : fileName.substr(0, dot);
  char ext[16];
  std::snprintf(ext, sizeof ext, ".%03x", number);
  std::string name = base + ext;
  return prefix + (upperCase ? asciiUpper(name) : name);
}

int splitWith(const std::string& source, const SplitSettings& settings, Dialogs& dialogs) {
  SplitRun run{settings, dialogs};
  FileStat st;
  if (fileSystem().statAt(AT_CWD, source, st, true) != 0 || !st.isRegular()) {
    dialogs.message(cannotOpen(source));
    return 1;
  }
  std::vector<uint8_t> header = encodeSplitHeader(lastComponent(source), st.size);
  // Part 0 must hold the header and at least one byte of the file, so the smallest part size is
  // 292 with the small header and 296 with the large one.
  if (settings.partSize < header.size() + 1) {
    dialogs.message(" Teilgröße mindestens " + std::to_string(header.size() + 1) + " Bytes ! ");
    return 1;
  }
  UniqueFd in(fileSystem().openAt(AT_CWD, source, OPEN_READ));
  if (!in.valid() || fileSystem().fstat(in.get(), run.sourceStat) != 0) {
    dialogs.message(cannotOpen(source));
    return 1;
  }
  run.source = in.get();
  // The size comes from the opened descriptor, so it belongs to the very file that is read.
  run.remaining = run.sourceStat.size;
  run.partSize = settings.partSize;
  std::string prefix = prefixOf(settings.targetPrefix);
  std::unique_ptr<ProgressWindow> window = dialogs.openProgress("", 30, 1);
  for (unsigned number = 0;; ++number) {
    std::string partName = splitPartName(prefix, lastComponent(source), number, settings.upperCase);
    if (onDiskette(partName) && !prepareDiskette(run, partName)) return 1;
    // A diskette may have lowered the part size below the earlier check. With 0 bytes for a later
    // part, nothing would be written and the loop would never end.
    if (run.partSize < (number == 0 ? header.size() + 1 : 1)) {
      dialogs.message(cannotOpen(partName));  // no room on this diskette
      return 1;
    }
    char line[300];
    std::snprintf(line, sizeof line, ">> %-13s", lastComponent(partName).c_str());
    window->setLine(1, line);
    if (writePart(run, partName, number == 0 ? &header : nullptr) != 0) return 1;
    // Tested after writing, so an empty file still yields a part 0 that consists of the header
    // alone.
    if (run.remaining == 0) return 0;
  }
}

int splitFile(const std::string& name, Dialogs& dialogs, DialogPolicy policy) {
  std::string caption = "Datei    : " + name;
  std::string size = "360000";
  std::string target = "./";
  int fit = 0;
  FormField nameField{caption.c_str(), nullptr, nullptr, nullptr, 0, FIELD_CAPTION, 0};
  FormField sizeField{"Größe    : ", &size, nullptr, nullptr, 21, FIELD_DIGITS, 0};
  FormField targetField{"Zielpfad : ", &target, nullptr, nullptr, 256, FIELD_TEXT, 0};
  FormField fitField{"Optimale Größe anpassen ? : ", nullptr, &fit, nullptr, 0, FIELD_YES_NO, 0};
  FormField* fields[] = {&nameField, &sizeField, &targetField, &fitField, nullptr};
  Form form{10, 6, 50, 0, " Datei teilen parametrieren ", fields};
  if (runForm(&form) != KEY_ENTER) return 1;
  SplitSettings settings;
  // An empty field gives 0, which splitWith turns down with its message about the smallest part
  // size.
  settings.partSize = std::strtoull(size.c_str(), nullptr, 10);
  settings.targetPrefix = target;
  settings.fitToDisk = fit != 0;
  settings.upperCase = policy.lowerCaseNames;
  DriveRecord drive;
  if (driveInfoForPath(fullPath(prefixOf(target)), drive) == 0) settings.upperCase = drive.fsClass == FS_FAT;
  return splitWith(name, settings, dialogs);
}

}  // namespace kx
