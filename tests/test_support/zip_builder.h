// Builds small ZIP archives in memory for reader tests: stored members
// with chosen names, times and sizes, Zip64 records on demand, and knobs
// that damage the result in the ways real archives get damaged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kx {

struct ZipBuilderMember {
  std::string name;
  std::string data;
  uint16_t time = 0x6000;    // 12:00:00
  uint16_t date = 0x5821;    // 01.01.2024
  uint64_t claimedSize = 0;  // > 0: the size written into the headers instead of data.size()
};

struct ZipBuilder {
  std::vector<ZipBuilderMember> members;
  std::string prefix;                // bytes in front of the archive
  std::string comment;               // the end record's comment
  bool zip64 = false;                // write the Zip64 end record and locator
  long long countDelta = 0;          // added to the entry counts of the end record
  long long offsetDelta = 0;         // added to the stored directory offset
  uint16_t thisDisk = 0;             // number of this disk in the end record
  uint16_t extraLengthOverride = 0;  // > 0: the first member's extra length field

  static void put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
  }
  static void put32(std::string& s, uint32_t v) {
    put16(s, static_cast<uint16_t>(v & 0xFFFF));
    put16(s, static_cast<uint16_t>(v >> 16));
  }
  static void put64(std::string& s, uint64_t v) {
    put32(s, static_cast<uint32_t>(v));
    put32(s, static_cast<uint32_t>(v >> 32));
  }

  std::string build() const {
    std::string out = prefix;
    const size_t base = prefix.size();
    std::vector<uint64_t> localOffsets;
    for (const ZipBuilderMember& m : members) {
      localOffsets.push_back(out.size() - base);
      put32(out, 0x04034b50);
      put16(out, 20);
      put16(out, 0);
      put16(out, 0);
      put16(out, m.time);
      put16(out, m.date);
      put32(out, 0);
      put32(out, static_cast<uint32_t>(m.data.size()));
      put32(out, static_cast<uint32_t>(m.data.size()));
      put16(out, static_cast<uint16_t>(m.name.size()));
      put16(out, 0);
      out += m.name;
      out += m.data;
    }
    const uint64_t cdOffset = out.size() - base;
    for (size_t i = 0; i < members.size(); ++i) {
      const ZipBuilderMember& m = members[i];
      uint64_t size = m.claimedSize ? m.claimedSize : m.data.size();
      bool wide = size >= 0xFFFFFFFFull;
      std::string extra;
      if (wide) {
        put16(extra, 0x0001);
        put16(extra, 16);
        put64(extra, size);
        put64(extra, size);
      }
      put32(out, 0x02014b50);
      put16(out, 45);
      put16(out, 45);
      put16(out, 0);
      put16(out, 0);
      put16(out, m.time);
      put16(out, m.date);
      put32(out, 0);
      put32(out, wide ? 0xFFFFFFFFu : static_cast<uint32_t>(size));
      put32(out, wide ? 0xFFFFFFFFu : static_cast<uint32_t>(size));
      put16(out, static_cast<uint16_t>(m.name.size()));
      put16(out, i == 0 && extraLengthOverride ? extraLengthOverride : static_cast<uint16_t>(extra.size()));
      put16(out, 0);
      put16(out, 0);
      put16(out, 0);
      put32(out, 0);
      put32(out, static_cast<uint32_t>(localOffsets[i]));
      out += m.name;
      out += extra;
    }
    const uint64_t cdSize = out.size() - base - cdOffset;
    const uint64_t count = static_cast<uint64_t>(static_cast<long long>(members.size()) + countDelta);
    const uint64_t storedOffset = static_cast<uint64_t>(static_cast<long long>(cdOffset) + offsetDelta);
    if (zip64) {
      const uint64_t end64 = out.size() - base;
      put32(out, 0x06064b50);
      put64(out, 44);
      put16(out, 45);
      put16(out, 45);
      put32(out, 0);
      put32(out, 0);
      put64(out, count);
      put64(out, count);
      put64(out, cdSize);
      put64(out, storedOffset);
      put32(out, 0x07064b50);
      put32(out, 0);
      put64(out, end64);
      put32(out, 1);
    }
    put32(out, 0x06054b50);
    put16(out, thisDisk);
    put16(out, 0);
    put16(out, zip64 ? 0xFFFF : static_cast<uint16_t>(count));
    put16(out, zip64 ? 0xFFFF : static_cast<uint16_t>(count));
    put32(out, zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(cdSize));
    put32(out, zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(storedOffset));
    put16(out, static_cast<uint16_t>(comment.size()));
    out += comment;
    return out;
  }
};

}  // namespace kx
