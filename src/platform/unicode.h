// Text helpers shared by every layer: UTF-8 decoding that never fails
// (bytes that are not valid UTF-8 decode as their CP850 glyph, so old DOS
// and OS/2 names read right), the CP850 table, display widths in cells and
// the case of ASCII letters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kx {

// The Unicode glyph of a CP850 byte (0x00-0x1F give the IBM PC glyphs:
// 0x10 ►, 0x11 ◄, 0x18 ↑, 0x19 ↓, 0x1E ▲, 0x1F ▼, ...).
char32_t cp850ToUnicode(uint8_t byte);
// The CP850 byte of a scalar, or 0 when CP850 has none.
uint8_t unicodeToCp850(char32_t ch);

// Decodes one character at text[pos]; advances pos by its length (at least
// one byte). A byte that does not start a valid sequence gives its CP850
// glyph.
char32_t decodeUtf8(std::string_view text, size_t& pos);
void appendUtf8(std::string& out, char32_t ch);

// Cells a character takes, by the Unicode tables of utf8proc: 0 for
// combining marks and other zero-width characters, 2 for East Asian wide
// and fullwidth characters and wide emoji, else 1 (control characters and
// ambiguous ones such as frames included).
int charWidth(char32_t ch);
// Cells of a whole UTF-8 text.
int textWidth(std::string_view text);
// Number of characters (not bytes) of a UTF-8 text.
size_t charCount(std::string_view text);
// Byte offset of the character with index n (the length when n is past
// the end).
size_t byteOffsetOfChar(std::string_view text, size_t n);

// The case of the ASCII letters A-Z only: every other byte, and so every
// byte of a UTF-8 sequence, stays as it is (names are kept byte for byte).
inline char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
inline char asciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
inline void asciiLowerInPlace(char* s, size_t n) {
  for (size_t i = 0; i < n; ++i) s[i] = asciiLower(s[i]);
}
inline std::string asciiLower(std::string s) {
  asciiLowerInPlace(s.data(), s.size());
  return s;
}
inline std::string asciiUpper(std::string s) {
  for (char& c : s) c = asciiUpper(c);
  return s;
}

}  // namespace kx
