#include "zipinfo/zipinfo.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/fs.h"
#include "tui/dialogs.h"

namespace kx {

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;      // "PK" 5 6
constexpr uint32_t kEnd64Signature = 0x06064b50;    // "PK" 6 6
constexpr uint32_t kLocatorSignature = 0x07064b50;  // "PK" 6 7
constexpr uint32_t kCentralSignature = 0x02014b50;  // "PK" 1 2
constexpr size_t kEndSize = 22;
constexpr size_t kLocatorSize = 20;
constexpr size_t kEnd64Size = 56;
constexpr size_t kCentralSize = 46;  // with its signature
constexpr uint16_t kZip64ExtraId = 0x0001;

std::string format(const char* fmt, long long value) {
  char text[256];
  std::snprintf(text, sizeof text, fmt, value);
  return text;
}

bool readExact(ArchiveInput& input, uint64_t offset, void* buf, size_t len) {
  return input.readAt(offset, buf, len) == static_cast<int64_t>(len);
}

// The position of the last end record that fits in the file, searched
// backwards block by block; three bytes of each later block are kept
// behind the earlier one so that a signature across two blocks is found.
bool findEndRecord(ArchiveInput& input, uint64_t& position) {
  const uint64_t length = input.size();
  if (length < kEndSize) return false;
  const uint64_t lastStart = length - kEndSize;  // a record must fit whole
  constexpr size_t kBlock = 64 * 1024;
  std::vector<uint8_t> buf(kBlock + 3);
  uint64_t blockEnd = lastStart + 4;  // bytes [start, blockEnd) are searched
  while (blockEnd >= 4) {
    uint64_t start = blockEnd > kBlock + 3 ? blockEnd - kBlock - 3 : 0;
    size_t n = static_cast<size_t>(blockEnd - start);
    if (!readExact(input, start, buf.data(), n)) return false;
    for (size_t i = n - 4 + 1; i-- > 0;) {
      if (le32(&buf[i]) == kEndSignature) {
        position = start + i;
        return true;
      }
    }
    if (start == 0) break;
    blockEnd = start + 3;
  }
  return false;
}

struct Directory {
  uint64_t entries = 0;
  uint64_t size = 0;
  uint64_t offset = 0;
  uint64_t recordPosition = 0;  // where the record behind the directory starts
  bool multiDisk = false;
};

// Fills dir from the Zip64 record when the end record is preceded by its
// locator; false when there is none or it does not hold together.
bool readZip64Directory(ArchiveInput& input, uint64_t endPosition, Directory& dir) {
  if (endPosition < kLocatorSize + kEnd64Size) return false;
  uint8_t locator[kLocatorSize];
  if (!readExact(input, endPosition - kLocatorSize, locator, sizeof locator)) return false;
  if (le32(locator) != kLocatorSignature) return false;
  // The stored offset counts from the archive's start; with bytes in front
  // of the archive the record lies right before the locator instead.
  const uint64_t candidates[] = {le64(locator + 8), endPosition - kLocatorSize - kEnd64Size};
  for (uint64_t at : candidates) {
    uint8_t rec[kEnd64Size];
    if (at > endPosition - kLocatorSize - kEnd64Size) continue;
    if (!readExact(input, at, rec, sizeof rec) || le32(rec) != kEnd64Signature) continue;
    dir.multiDisk = le32(rec + 16) != le32(rec + 20);
    dir.entries = le64(rec + 32);
    dir.size = le64(rec + 40);
    dir.offset = le64(rec + 48);
    dir.recordPosition = at;
    return true;
  }
  return false;
}

// Reads the end record (and its Zip64 form) and places the directory:
// its result code and, in dir.offset, the directory's real position.
int readEndRecord(ArchiveInput& input, Dialogs& dialogs, Directory& dir) {
  uint64_t position = 0;
  if (!findEndRecord(input, position)) {
    dialogs.message("End-of-central-directory nicht gefunden. Kein gültiges Zipfile.");
    return ZIP_END_RECORD_BAD;
  }
  uint8_t rec[kEndSize];
  if (!readExact(input, position, rec, sizeof rec)) return ZIP_CUT_OFF;
  dir.multiDisk = le16(rec + 4) != le16(rec + 6);
  dir.entries = le16(rec + 10);
  dir.size = le32(rec + 12);
  dir.offset = le32(rec + 16);
  dir.recordPosition = position;
  bool wide = dir.entries == 0xFFFF || dir.size == 0xFFFFFFFF || dir.offset == 0xFFFFFFFF;
  if (wide || le16(rec + 4) == 0xFFFF) readZip64Directory(input, position, dir);
  if (dir.multiDisk) {
    dialogs.message(
        "Zipfile ist Teil eines multi-disk archives und dies ist nicht dieDiskette mit dem directory.");
    return ZIP_MULTI_DISK;
  }
  // Bytes in front of the archive proper: a self-extractor stub, or junk.
  if (dir.offset > dir.recordPosition || dir.size > dir.recordPosition - dir.offset) {
    uint64_t missing = dir.offset + dir.size - dir.recordPosition;
    if (dir.offset + dir.size < dir.offset) missing = dir.recordPosition;  // wrapped
    dialogs.message(format("Fehler: es fehlen %lld bytes im zipfile (versuche es weiter...)",
                           static_cast<long long>(missing)));
    return ZIP_END_RECORD_BAD;
  }
  uint64_t extra = dir.recordPosition - (dir.offset + dir.size);
  if (extra == 0) return ZIP_LISTED;
  if (dir.offset == 0 && dir.size > 0) {
    dialogs.message("Fehler: Kein directory offset (versuche es weiter...)");
    return ZIP_END_RECORD_BAD;
  }
  dialogs.message(format("Warnung:  extra %lld bytes am anfang oderim zipfile\n  (versuche es weiter...)",
                         static_cast<long long>(extra)));
  dir.offset += extra;
  return ZIP_WARNING;
}

// The uncompressed size from the Zip64 extra field, read only inside the
// extra field and inside each of its records.
uint64_t zip64Size(const std::vector<uint8_t>& extra, uint64_t size32) {
  size_t at = 0;
  while (at + 4 <= extra.size()) {
    uint16_t id = le16(&extra[at]);
    size_t length = le16(&extra[at + 2]);
    if (length > extra.size() - at - 4) break;
    if (id == kZip64ExtraId && length >= 8) return le64(&extra[at + 4]);
    at += 4 + length;
  }
  return size32;
}

// Cuts a name to the longest length that leaves no UTF-8 sequence broken.
size_t cutLength(const std::string& name, size_t limit) {
  if (name.size() <= limit) return name.size();
  size_t cut = limit;
  size_t back = 0;
  while (cut > 0 && back < 3 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
    --cut;
    ++back;
  }
  return (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80 ? limit : cut;
}

class CentralWalk {
 public:
  CentralWalk(ArchiveInput& input, Dialogs& dialogs, const ArchiveMemberSink& sink, const Directory& dir)
      : input_(input), dialogs_(dialogs), sink_(sink), dir_(dir), position_(dir.offset) {}

  int run() {
    int result = ZIP_LISTED;
    for (uint64_t n = 0; n < dir_.entries; ++n) {
      int rc = member(n);
      result = std::max(result, rc);
      if (rc > ZIP_WARNING) return result;
    }
    uint8_t sig[4];
    if (!readExact(input_, position_, sig, sizeof sig) ||
        (le32(sig) != kEndSignature && le32(sig) != kEnd64Signature)) {
      dialogs_.message("\nwarning:  didn't find end-of-central-dir signature at end of central dir.\n");
      result = std::max(result, ZIP_WARNING);
    }
    return result;
  }

 private:
  int member(uint64_t number) {
    uint8_t h[kCentralSize];
    if (!readExact(input_, position_, h, 4)) return ZIP_CUT_OFF;
    if (le32(h) != kCentralSignature) {
      dialogs_.message(format("error:  expected central file header signature not found (file #%llu).\n",
                              static_cast<long long>(number)));
      return ZIP_HEADER_BAD;
    }
    if (!readExact(input_, position_ + 4, h + 4, sizeof h - 4)) return ZIP_CUT_OFF;
    const size_t nameLength = le16(h + 28);
    const size_t extraLength = le16(h + 30);
    const size_t commentLength = le16(h + 32);
    const uint64_t end = position_ + kCentralSize + nameLength + extraLength + commentLength;
    if (end > dir_.recordPosition) return ZIP_CUT_OFF;  // runs out of the directory
    std::string name(nameLength, '\0');
    if (nameLength && !readExact(input_, position_ + kCentralSize, name.data(), nameLength))
      return ZIP_CUT_OFF;
    std::vector<uint8_t> extra(extraLength);
    if (extraLength && !readExact(input_, position_ + kCentralSize + nameLength, extra.data(), extraLength))
      return ZIP_CUT_OFF;
    position_ = end;
    return hand(h, std::move(name), extra);
  }

  int hand(const uint8_t* h, std::string name, const std::vector<uint8_t>& extra) {
    int result = ZIP_LISTED;
    size_t nul = name.find('\0');
    if (nul != std::string::npos) name.resize(nul);  // a name ends at NUL
    if (name.size() > ZIP_MAX_NAME) {
      size_t keep = cutLength(name, ZIP_MAX_NAME);
      dialogs_.message("warning:  filename too long--truncating.\n[ " + name.substr(keep) + " ]\n");
      name.resize(keep);
      result = ZIP_WARNING;
    }
    if (name.empty()) return result;
    ArchiveMember m;
    if (name.back() == '/' || name.back() == '\\') {
      m.attributes = 0x10;
      name.pop_back();
      if (name.empty()) return result;
    }
    m.time = le16(h + 12);
    m.date = le16(h + 14);
    uint32_t size32 = le32(h + 24);
    m.size = size32 == 0xFFFFFFFF ? zip64Size(extra, size32) : size32;
    m.name = std::move(name);
    sink_(m);
    return result;
  }

  ArchiveInput& input_;
  Dialogs& dialogs_;
  const ArchiveMemberSink& sink_;
  const Directory& dir_;
  uint64_t position_;
};

}  // namespace

int listZipMembers(ArchiveInput& input, Dialogs& dialogs, const ArchiveMemberSink& sink) {
  Directory dir;
  int endResult = readEndRecord(input, dialogs, dir);
  if (endResult > ZIP_WARNING) return endResult;
  int walkResult = CentralWalk(input, dialogs, sink, dir).run();
  return std::max(endResult, walkResult);
}

int listZipFile(const std::string& name, Dialogs& dialogs, const ArchiveMemberSink& sink) {
  std::string path = name;
  FileStat st;
  if (fileSystem().statAt(AT_CWD, path, st, true) != 0 || st.isDirectory()) {
    path += ".zip";
    if (fileSystem().statAt(AT_CWD, path, st, true) != 0 || st.isDirectory()) return ZIP_NOT_FOUND;
  }
  int error = 0;
  std::unique_ptr<FileArchiveInput> input = FileArchiveInput::open(path, &error);
  if (!input) {
    dialogs.message("error:  can't open zipfile [ " + path + " ]\n");
    return ZIP_NOT_FOUND;
  }
  return listZipMembers(*input, dialogs, sink);
}

}  // namespace kx
