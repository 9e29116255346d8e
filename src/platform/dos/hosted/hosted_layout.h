// Where the hosted PC keeps things in its megabyte: the BIOS's routines,
// the program's routines, the drivers, DOS's list of lists and chain.
#pragma once

#include <cstdint>

namespace kx::dos {

inline constexpr uint32_t MEMORY_BYTES = 0x100000;
inline constexpr uint16_t CONVENTIONAL_END = 0xA000;
inline constexpr int VIDEO_BYTES = 0x8000;
inline constexpr uint16_t BIOS_SEGMENT = 0xF000;     // vector n: F000:n*16
inline constexpr uint16_t ROUTINE_SEGMENT = 0xF100;  // program routine i: F100:i*16
inline constexpr uint16_t EMS_SEGMENT = 0xE000;      // device header, name at offset 10
inline constexpr uint16_t EMS_HANDLER_OFFSET = 0x20;
inline constexpr uint16_t XMS_SEGMENT = 0xE010;  // the driver's entry point
inline constexpr uint16_t FRAME_SEGMENT = 0xD000;
inline constexpr uint32_t FRAME_LINEAR = uint32_t(FRAME_SEGMENT) << 4;
inline constexpr uint16_t LIST_OF_LISTS_SEGMENT = 0x0060;
inline constexpr uint16_t LIST_OF_LISTS_OFFSET = 0x0010;
inline constexpr uint16_t FIRST_BLOCK = 0x0700;
inline constexpr uint32_t BIOS_KEY_HEAD = 0x41A;
inline constexpr uint32_t BIOS_KEY_TAIL = 0x41C;

}  // namespace kx::dos
