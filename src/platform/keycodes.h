// The integer key codes every input routine delivers. Characters 1-255 are
// the character itself (Latin-1 / Unicode scalar); characters above U+00FF
// arrive as KEY_UNICODE_BASE + scalar.
#pragma once

#include <cstdint>

namespace kx {

using KeyCode = int32_t;

inline constexpr KeyCode KEY_NONE = 0;
inline constexpr KeyCode KEY_BACKSPACE = 8;
inline constexpr KeyCode KEY_TAB = 9;
inline constexpr KeyCode KEY_ENTER = 13;
inline constexpr KeyCode KEY_ESC = 27;
inline constexpr KeyCode KEY_SPACE = 32;

// Ctrl or Alt pressed or released alone.
inline constexpr KeyCode KEY_SHIFT_CHANGE = 256;
// Extended keys: 256 + scan code.
inline constexpr KeyCode KEY_EXTENDED = 256;

inline constexpr KeyCode F1 = 315;
inline constexpr KeyCode F2 = 316;
inline constexpr KeyCode F3 = 317;
inline constexpr KeyCode F4 = 318;
inline constexpr KeyCode F5 = 319;
inline constexpr KeyCode F6 = 320;
inline constexpr KeyCode F7 = 321;
inline constexpr KeyCode F8 = 322;
inline constexpr KeyCode F9 = 323;
inline constexpr KeyCode F10 = 324;
inline constexpr KeyCode SHIFT_F1 = 340;  // ... SHIFT_F10 = 349
inline constexpr KeyCode CTRL_F1 = 350;   // ... CTRL_F10 = 359
inline constexpr KeyCode CTRL_F2 = CTRL_F1 + 1;
inline constexpr KeyCode ALT_F1 = 360;  // ... ALT_F10 = 369
inline constexpr KeyCode SHIFT_F3 = SHIFT_F1 + 2;
inline constexpr KeyCode SHIFT_F5 = SHIFT_F1 + 4;
inline constexpr KeyCode SHIFT_F9 = SHIFT_F1 + 8;
inline constexpr KeyCode ALT_F7 = ALT_F1 + 6;
inline constexpr KeyCode ALT_F9 = ALT_F1 + 8;
inline constexpr KeyCode ALT_F10 = ALT_F1 + 9;

inline constexpr KeyCode HOME = 327;
inline constexpr KeyCode UP = 328;
inline constexpr KeyCode PGUP = 329;
inline constexpr KeyCode LEFT = 331;
inline constexpr KeyCode RIGHT = 333;
inline constexpr KeyCode END = 335;
inline constexpr KeyCode DOWN = 336;
inline constexpr KeyCode PGDN = 337;
inline constexpr KeyCode INS = 338;
inline constexpr KeyCode DEL = 339;

inline constexpr KeyCode SHIFT_TAB = 271;
inline constexpr KeyCode CTRL_LEFT = 371;
inline constexpr KeyCode CTRL_RIGHT = 372;
inline constexpr KeyCode CTRL_END = 373;
inline constexpr KeyCode CTRL_PGDN = 374;
inline constexpr KeyCode CTRL_HOME = 375;
inline constexpr KeyCode CTRL_PGUP = 388;

inline constexpr KeyCode ALT_1 = 376;
inline constexpr KeyCode ALT_2 = 377;
inline constexpr KeyCode ALT_3 = 378;

// ALT_ letters: 256 + the key's scan code, by keyboard row.
inline constexpr KeyCode ALT_Q = 272, ALT_W = 273, ALT_E = 274, ALT_R = 275, ALT_T = 276, ALT_Y = 277,
                         ALT_U = 278, ALT_I = 279, ALT_O = 280, ALT_P = 281;
inline constexpr KeyCode ALT_A = 286, ALT_S = 287, ALT_D = 288, ALT_F = 289, ALT_G = 290, ALT_H = 291,
                         ALT_J = 292, ALT_K = 293, ALT_L = 294;
inline constexpr KeyCode ALT_Z = 300, ALT_X = 301, ALT_C = 302, ALT_V = 303, ALT_B = 304, ALT_N = 305,
                         ALT_M = 306;

// Ctrl + character: 1024 + the character (Ctrl+A is character 1).
inline constexpr KeyCode KEY_CTRL_BASE = 1024;
inline constexpr KeyCode CTRL_A = 1025;
inline constexpr KeyCode CTRL_D = 1028;
inline constexpr KeyCode CTRL_E = 1029;
inline constexpr KeyCode CTRL_F = 1030;
inline constexpr KeyCode CTRL_I = 1033;
inline constexpr KeyCode CTRL_J = 1034;
inline constexpr KeyCode CTRL_ENTER = 1034;
inline constexpr KeyCode CTRL_O = 1039;
inline constexpr KeyCode CTRL_Q = 1041;
inline constexpr KeyCode CTRL_R = 1042;
inline constexpr KeyCode CTRL_S = 1043;
inline constexpr KeyCode CTRL_X = 1048;
inline constexpr KeyCode CTRL_BACKSPACE = 1151;

// Menu and button rows: a click on entry n gives 1280 + n (n = 0..30).
inline constexpr KeyCode KEY_MENU_CLICK = 1280;

// Grey keypad keys: scan code * 256 + character.
inline constexpr KeyCode GREY_STAR = 14122;   // 0x372A
inline constexpr KeyCode GREY_MINUS = 18989;  // 0x4A2D
inline constexpr KeyCode GREY_PLUS = 20011;   // 0x4E2B

// Clicks on list areas; the position is in mouseRow/mouseCol.
inline constexpr KeyCode MOUSE_DOUBLE_LEFT = 32269;   // 0x7E0D
inline constexpr KeyCode MOUSE_DOUBLE_RIGHT = 32013;  // 0x7D0D
inline constexpr KeyCode MOUSE_RIGHT = 64781;         // 0xFD0D
inline constexpr KeyCode MOUSE_LEFT = 65037;          // 0xFE0D

// A step of the mouse wheel over a list area (the position is in
// mouseRow/mouseCol). Chosen in the free space between the menu clicks
// (1280-1310) and the internal codes (4096 on): no keyboard or click code
// of the program lies there.
inline constexpr KeyCode KEY_WHEEL_UP = 3840;    // 0x0F00
inline constexpr KeyCode KEY_WHEEL_DOWN = 3841;  // 0x0F01

// Characters above U+00FF.
inline constexpr KeyCode KEY_UNICODE_BASE = 65536;

// Internal command codes of the panels start here.
inline constexpr KeyCode KEY_COMMAND_BASE = 4096;

}  // namespace kx
