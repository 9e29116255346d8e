// Stand-ins for glyphs a terminal cannot show: frames, shades, arrows and
// accented letters become plain ASCII so the picture stays readable on
// ASCII-only terminals.
#pragma once

namespace kx {

// A printable ASCII character for ch ('?' when nothing fits better).
// Printable ASCII itself is returned unchanged.
char asciiSubstitute(char32_t ch);

}  // namespace kx
