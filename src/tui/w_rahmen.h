// Frames, titles, shadows, separators and scroll bars. The character sets
// are code page 850 bytes; they become Unicode glyphs when a cell is written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kx {

struct Window;

// 0 top-left, 1 top-right, 2 top line, 3 bottom-left, 4 bottom-right,
// 5 bottom line, 6 vertical side, 7 left T, 8 right T, 9 block separator.
struct FrameSet {
  uint8_t ch[10];
};

enum FrameSetIndex : int {
  FRAME_SET_DOUBLE = 0,
  FRAME_SET_ASCII = 1,
  FRAME_SET_SINGLE = 2,
  FRAME_SET_BLOCK = 3
};
extern FrameSet frameSets[4];

// Scroll bar glyphs.
inline constexpr uint8_t SCROLL_TRACK = 0xB0;
inline constexpr uint8_t SCROLL_UP = 0x1E;
inline constexpr uint8_t SCROLL_DOWN = 0x1F;
inline constexpr uint8_t SCROLL_LEFT = 0x11;
inline constexpr uint8_t SCROLL_RIGHT = 0x10;
inline constexpr uint8_t SCROLL_THUMB = 0xDB;
inline constexpr uint8_t SHADOW_ATTR = 0x08;

// The fill character of flag 0x20 and of the background (CP850).
extern uint8_t fillChar;
// Set by /ASC before the screen starts.
extern bool asciiMode;

// Sets the frame sets up once: with ascii the ASCII set replaces the other
// three and the fill character becomes a blank. Later calls change nothing.
void setupFrameSets(bool ascii);
void resetFrameSetsForTesting();

// The set the window's style bits choose.
const FrameSet& frameSetFor(const Window* w);

// Draws the frame (and scroll bars, title) into the buffer and shows it.
void drawFrame(Window* w);
// Without showing; for the window routines that show their area once.
void drawFrameCells(Window* w);
void drawShadowCells(const Window* w);
void setFrameStyle(Window* w, int style);
void drawSeparator(Window* w, int col, int row);
void drawScrollBars(Window* w, int percent);
// Thumb position in a bar of the given length.
inline int scrollThumbPos(int length, int percent) {
  return (length - 5) * percent / 100 + 2;
}

// text if it has at most len characters, else "~" and its last len-1.
std::string shortenLeft(std::string_view text, int len);

}  // namespace kx
