/*
 * Walks the headers of an ARJ file and reports its named members to a sink. listArjFile settles
 * the file name and opens it, findMainHeader locates the start, and listArjMembers steps from
 * header to header by way of the compressed sizes. readHeader checks the raw bytes; memberOf
 * relies on those checks and must only get a header that passed them.
 */
#include "arj/arj.h"

#include <algorithm>
#include <array>
#include <vector>

namespace kx {

namespace {

constexpr uint8_t kId0 = 0x60;
constexpr uint8_t kId1 = 0xEA;
constexpr int kHostUnix = 2;
constexpr size_t kMaxName = 511;

constexpr std::array<uint32_t, 256> makeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    // Example: for n = 0x80 seven steps only shift, leaving 1, and the eighth gives 0xEDB88320.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = makeCrcTable();

struct Header {
  std::vector<uint8_t> bytes;  // the basic header without id, size and CRC
  uint64_t next = 0;           // where the data (or the next header) starts
};

// Reads the basic header at offset: id, size, bytes and CRC. Size 0 (the
// end of the archive) gives true with no bytes.
bool readHeader(ArchiveInput& input, uint64_t offset, Header& out) {
  uint8_t head[4];
  if (input.readAt(offset, head, 4) != 4 || head[0] != kId0 || head[1] != kId1) return false;
  size_t size = le16(head + 2);
  out.bytes.clear();
  if (size == 0) {
    out.next = offset + 4;
    return true;
  }
  if (size < ARJ_MIN_HEADER || size > ARJ_MAX_HEADER) return false;
  out.bytes.resize(size);
  uint8_t crc[4];
  if (input.readAt(offset + 4, out.bytes.data(), size) != static_cast<int64_t>(size)) return false;
  if (input.readAt(offset + 4 + size, crc, 4) != 4) return false;
  if (crc32Of(out.bytes.data(), size) != le32(crc)) return false;
  size_t fixed = out.bytes[0];
  // The first byte is the length of the fixed part and so the offset of the name. The minimum of
  // 30 keeps memberOf's reads, up to byte 25, inside that part.
  if (fixed < ARJ_MIN_HEADER || fixed >= size) return false;
  // The name and the comment must each end inside the header.
  auto nameEnd = std::find(out.bytes.begin() + fixed, out.bytes.end(), 0);
  if (nameEnd == out.bytes.end()) return false;
  if (std::find(nameEnd + 1, out.bytes.end(), 0) == out.bytes.end()) return false;
  // Extended headers: a size each, skipped with their CRC; 0 ends them.
  uint64_t at = offset + 4 + size + 4;
  for (;;) {
    uint8_t ext[2];
    if (input.readAt(at, ext, 2) != 2) return false;
    at += 2;
    size_t extSize = le16(ext);
    if (extSize == 0) break;
    at += extSize + 4;
    if (at > input.size()) return false;
  }
  // With offset 0, a 46-byte header and no extended headers this is 4 + 46 + 4 + 2 = 56.
  out.next = at;
  return true;
}

// The first header whose CRC holds, searched from the start of the file.
bool findMainHeader(ArchiveInput& input, Header& main) {
  const uint64_t length = input.size();
  if (length < 2) return false;
  const uint64_t limit = std::min(length - 2, ARJ_SEARCH_LIMIT);
  std::vector<uint8_t> buf(static_cast<size_t>(limit + 1));
  int64_t got = input.readAt(0, buf.data(), buf.size());
  if (got < 0) return false;
  for (uint64_t at = 0; at + 1 < static_cast<uint64_t>(got) && at <= limit; ++at) {
    if (buf[at] != kId0 || buf[at + 1] != kId1) continue;
    // The id bytes can turn up by chance in a stub, so a failed check only moves the search on. A
    // header of size 0 passes readHeader but marks an end, hence the second test.
    if (readHeader(input, at, main) && !main.bytes.empty()) return true;
  }
  return false;
}

ArchiveMember memberOf(const Header& h) {
  const uint8_t* b = h.bytes.data();
  const size_t fixed = b[0];
  const char* path = reinterpret_cast<const char*>(b + fixed);
  std::string stored(path);  // ends at the NUL checked by readHeader
  if (stored.size() > kMaxName) stored.resize(kMaxName);
  size_t namePos = le16(b + 24);
  // Tested after the cut to kMaxName so that substr cannot throw. "docs/a.txt" with 5 gives
  // "a.txt"; an offset beyond the end gives the whole path.
  if (namePos > stored.size()) namePos = 0;
  ArchiveMember m;
  m.name = stored.substr(namePos);
  if (b[3] != kHostUnix)
    for (char& c : m.name) c = static_cast<char>(c & 0x7F);
  uint32_t stamp = le32(b + 8);
  m.time = stamp & 0xFFFF;
  m.date = stamp >> 16;
  m.size = le32(b + 16);
  return m;
}

}  // namespace

// The inversion on entry undoes the one on exit, so a result can be passed back as crc to go on
// with the next block.
uint32_t crc32Of(const void* data, size_t length, uint32_t crc) {
  const auto* p = static_cast<const uint8_t*>(data);
  crc = ~crc;
  for (size_t i = 0; i < length; ++i) crc = kCrcTable[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

int listArjMembers(ArchiveInput& input, const ArchiveMemberSink& sink) {
  Header header;
  if (!findMainHeader(input, header)) return 0;
  int count = 0;
  uint64_t at = header.next;
  while (readHeader(input, at, header) && !header.bytes.empty()) {
    ArchiveMember m = memberOf(header);
    uint64_t compressed = le32(header.bytes.data() + 12);
    // The sum has 64 bits and does not wrap. If it lies past the end of the file, the next
    // readHeader fails and the count so far is returned.
    at = header.next + compressed;
    if (!m.name.empty()) {
      sink(m);
      ++count;
    }
  }
  return count;
}

// Examples: "disk." gives "disk", "a.d/disk" gives "a.d/disk.arj", and "x.zip" stays as it is.
std::string arjFileName(const std::string& name) {
  std::string file = name.substr(0, kMaxName);
  if (!file.empty() && file.back() == '.') {
    file.pop_back();
    return file;
  }
  size_t slash = file.find_last_of("/\\");
  size_t dot = file.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) file += ".arj";
  return file;
}

int listArjFile(const std::string& name, const ArchiveMemberSink& sink) {
  int error = 0;
  std::unique_ptr<FileArchiveInput> input = FileArchiveInput::open(arjFileName(name), &error);
  if (!input) return error;
  return listArjMembers(*input, sink);
}

}  // namespace kx
