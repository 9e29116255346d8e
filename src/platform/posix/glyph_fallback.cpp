/*
 * Maps one code point to exactly one ASCII character, so a replaced glyph never changes the number
 * of characters. Printable ASCII passes through, the box drawing and block ranges are settled by
 * rule, and everything else is looked up by binary search in a sorted constant table. No state is
 * kept, and a code point found nowhere gives '?'.
 */
#include "platform/posix/glyph_fallback.h"

#include <algorithm>
#include <iterator>

namespace kx {

namespace {

// One table entry: the code point searched for and its replacement.
struct Substitute {
  char32_t ch;
  char ascii;
};

// Sorted by code point.
constexpr Substitute kSubstitutes[] = {
    {U'\u00A0', ' '}, {U'¡', '!'}, {U'¢', 'c'}, {U'£', 'L'},  {U'¤', '*'},  {U'¥', 'Y'}, {U'¦', '|'},
    {U'§', 'S'},      {U'¨', '"'}, {U'©', 'c'}, {U'ª', 'a'},  {U'«', '<'},  {U'¬', '-'}, {U'\u00AD', '-'},
    {U'®', 'r'},      {U'¯', '-'}, {U'°', 'o'}, {U'±', '+'},  {U'²', '2'},  {U'³', '3'}, {U'´', '\''},
    {U'µ', 'u'},      {U'¶', 'P'}, {U'·', '.'}, {U'¸', ','},  {U'¹', '1'},  {U'º', 'o'}, {U'»', '>'},
    {U'¼', '?'},      {U'½', '?'}, {U'¾', '?'}, {U'¿', '?'},  {U'À', 'A'},  {U'Á', 'A'}, {U'Â', 'A'},
    {U'Ã', 'A'},      {U'Ä', 'A'}, {U'Å', 'A'}, {U'Æ', 'A'},  {U'Ç', 'C'},  {U'È', 'E'}, {U'É', 'E'},
    {U'Ê', 'E'},      {U'Ë', 'E'}, {U'Ì', 'I'}, {U'Í', 'I'},  {U'Î', 'I'},  {U'Ï', 'I'}, {U'Ð', 'D'},
    {U'Ñ', 'N'},      {U'Ò', 'O'}, {U'Ó', 'O'}, {U'Ô', 'O'},  {U'Õ', 'O'},  {U'Ö', 'O'}, {U'×', 'x'},
    {U'Ø', 'O'},      {U'Ù', 'U'}, {U'Ú', 'U'}, {U'Û', 'U'},  {U'Ü', 'U'},  {U'Ý', 'Y'}, {U'Þ', 'P'},
    {U'ß', 's'},      {U'à', 'a'}, {U'á', 'a'}, {U'â', 'a'},  {U'ã', 'a'},  {U'ä', 'a'}, {U'å', 'a'},
    {U'æ', 'a'},      {U'ç', 'c'}, {U'è', 'e'}, {U'é', 'e'},  {U'ê', 'e'},  {U'ë', 'e'}, {U'ì', 'i'},
    {U'í', 'i'},      {U'î', 'i'}, {U'ï', 'i'}, {U'ð', 'd'},  {U'ñ', 'n'},  {U'ò', 'o'}, {U'ó', 'o'},
    {U'ô', 'o'},      {U'õ', 'o'}, {U'ö', 'o'}, {U'÷', '/'},  {U'ø', 'o'},  {U'ù', 'u'}, {U'ú', 'u'},
    {U'û', 'u'},      {U'ü', 'u'}, {U'ý', 'y'}, {U'þ', 'p'},  {U'ÿ', 'y'},  {U'ı', 'i'}, {U'ƒ', 'f'},
    {U'–', '-'},      {U'—', '-'}, {U'‗', '_'}, {U'‘', '\''}, {U'’', '\''}, {U'“', '"'}, {U'”', '"'},
    {U'•', 'o'},      {U'…', '.'}, {U'‼', '!'}, {U'€', 'E'},  {U'←', '<'},  {U'↑', '^'}, {U'→', '>'},
    {U'↓', 'v'},      {U'↔', '-'}, {U'↕', '|'}, {U'↨', '|'},  {U'∟', '+'},  {U'⌂', '^'}, {U'■', '#'},
    {U'▬', '-'},      {U'▲', '^'}, {U'▶', '>'}, {U'►', '>'},  {U'▼', 'v'},  {U'◀', '<'}, {U'◄', '<'},
    {U'○', 'o'},      {U'●', 'o'}, {U'◘', '#'}, {U'◙', 'o'},  {U'☺', 'o'},  {U'☻', 'o'}, {U'☼', '*'},
    {U'♀', '*'},      {U'♂', '*'}, {U'♠', '*'}, {U'♣', '*'},  {U'♥', '*'},  {U'♦', '*'}, {U'♪', '*'},
    {U'♫', '*'},
};

// The binary search in asciiSubstitute needs this order, so an entry put in the wrong place stops
// the build. Equal neighbours would pass the check, and the search would then find the first of
// them.
static_assert(std::is_sorted(std::begin(kSubstitutes), std::end(kSubstitutes),
                             [](const Substitute& a, const Substitute& b) { return a.ch < b.ch; }));

// Box drawing (U+2500-U+257F): straight lines keep their direction, every
// corner, junction and cross becomes "+".
char boxDrawingSubstitute(char32_t ch) {
  // Light, heavy, dashed and double lines, and the half lines that reach only one side of the
  // cell, such as 0x2574.
  static constexpr char32_t kHorizontal[] = {0x2500, 0x2501, 0x2504, 0x2505, 0x2508, 0x2509, 0x254C, 0x254D,
                                             0x2550, 0x2574, 0x2576, 0x2578, 0x257A, 0x257C, 0x257E};
  static constexpr char32_t kVertical[] = {0x2502, 0x2503, 0x2506, 0x2507, 0x250A, 0x250B, 0x254E, 0x254F,
                                           0x2551, 0x2575, 0x2577, 0x2579, 0x257B, 0x257D, 0x257F};
  if (std::find(std::begin(kHorizontal), std::end(kHorizontal), ch) != std::end(kHorizontal)) return '-';
  if (std::find(std::begin(kVertical), std::end(kVertical), ch) != std::end(kVertical)) return '|';
  // Diagonals and rounded corners end here as well: 0x2571 is in neither list and gives '+'. The
  // caller has already limited ch to the box drawing range.
  return '+';
}

}  // namespace

char asciiSubstitute(char32_t ch) {
  // Control characters and 0x7F fail this test, match nothing below and come out as '?'.
  if (ch >= 0x20 && ch < 0x7F) return static_cast<char>(ch);
  if (ch >= 0x2500 && ch <= 0x257F) return boxDrawingSubstitute(ch);
  // Block elements: shades, full and half blocks.
  if (ch >= 0x2580 && ch <= 0x259F) return '#';
  const Substitute* end = std::end(kSubstitutes);
  // Finds the first entry not below ch, which need not be ch itself: 0x0100 is missing from the
  // table and lands on the entry for 0x0131.
  const Substitute* it = std::lower_bound(std::begin(kSubstitutes), end, ch,
                                          [](const Substitute& s, char32_t c) { return s.ch < c; });
  // The end check must come first, since a ch above the last entry leaves nothing to read. For
  // 0x00E9 both tests hold and the result is 'e'; for 0x0100 the second fails and '?' follows.
  if (it != end && it->ch == ch) return it->ascii;
  return '?';
}

}  // namespace kx
