#include <gtest/gtest.h>
#include <utf8proc.h>

#include "platform/unicode.h"

namespace kx {
namespace {

TEST(UnicodeTest, Cp850FrameAndShadeBytesMapToBoxDrawing) {
  struct Case {
    uint8_t byte;
    char32_t glyph;
  } cases[] = {{0xC9, U'╔'}, {0xBB, U'╗'}, {0xCD, U'═'}, {0xBA, U'║'}, {0xDA, U'┌'}, {0xC4, U'─'},
               {0xB3, U'│'}, {0xB0, U'░'}, {0xB1, U'▒'}, {0xB2, U'▓'}, {0xDB, U'█'}, {0xDF, U'▀'},
               {0xDC, U'▄'}, {0x10, U'►'}, {0x11, U'◄'}, {0x1E, U'▲'}, {0x1F, U'▼'}, {0xFA, U'·'},
               {0x84, U'ä'}, {0xE1, U'ß'}, {0x41, U'A'}};
  for (const Case& c : cases) {
    EXPECT_EQ(cp850ToUnicode(c.byte), c.glyph) << std::hex << int(c.byte);
    EXPECT_EQ(unicodeToCp850(c.glyph), c.byte) << std::hex << int(c.byte);
  }
}

TEST(UnicodeTest, InvalidUtf8BytesDecodeAsCp850) {
  // "Gr\x81n" is CP850 for "Grün"; a lone continuation byte, a cut-off
  // sequence and an overlong form also fall back byte by byte.
  std::string text = "Gr\x81n \xC3 \xC0\xAF";
  std::u32string decoded;
  for (size_t pos = 0; pos < text.size();) decoded += decodeUtf8(text, pos);
  EXPECT_EQ(decoded, std::u32string(U"Grün ├ └»"));
}

TEST(UnicodeTest, WidthsCountCellsAndCountsCountCharacters) {
  EXPECT_EQ(textWidth("Größe"), 5);
  EXPECT_EQ(charCount("Größe"), 5u);
  EXPECT_EQ(textWidth("日本"), 4);
  EXPECT_EQ(charWidth(U'\u0301'), 0);
  EXPECT_EQ(byteOffsetOfChar("aäb", 2), 3u);
  EXPECT_EQ(byteOffsetOfChar("aäb", 9), 4u);
}

// Every printable code point takes the cells the Unicode tables give it;
// glibc's wcwidth counts thousands of them wrongly (combining marks as one
// cell, newer wide characters as one).
TEST(UnicodeTest, WidthOfEveryPrintableCodePointFollowsTheUnicodeTables) {
  int compared = 0;
  for (char32_t ch = 0; ch <= 0x10FFFF; ++ch) {
    auto cp = static_cast<utf8proc_int32_t>(ch);
    utf8proc_category_t category = utf8proc_category(cp);
    if (category == UTF8PROC_CATEGORY_CC || category == UTF8PROC_CATEGORY_CS ||
        category == UTF8PROC_CATEGORY_CN)
      continue;
    ++compared;
    ASSERT_EQ(charWidth(ch), utf8proc_charwidth(cp)) << std::hex << uint32_t(ch);
  }
  EXPECT_GT(compared, 140000);
}

TEST(UnicodeTest, WidthsOfMarksWideCharactersAndControls) {
  struct Case {
    char32_t ch;
    int width;
  } cases[] = {{U'a', 1},      {U'ß', 1},      {U'\u0301', 0}, {U'\u0E31', 0},     {U'\u1AB0', 0},
               {U'\u200B', 0}, {U'\u4E00', 2}, {U'\uFF21', 2}, {U'\U0001F600', 2}, {U'\U0001FA70', 2},
               {U'\u2550', 1}, {U'\u2591', 1}, {U'\x01', 1},   {U'\x7F', 1}};
  for (const Case& c : cases) EXPECT_EQ(charWidth(c.ch), c.width) << std::hex << uint32_t(c.ch);
  EXPECT_EQ(textWidth("a\u0301b"), 2);  // a combining accent takes no cell of its own
}

}  // namespace
}  // namespace kx
