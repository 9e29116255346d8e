#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kx
