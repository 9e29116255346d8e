// The byte strings and termios settings that take the terminal over and
// give it back. Pure functions: the console and the signal handlers write
// what they return.
#pragma once

#include <termios.h>

#include <string>
#include <string_view>

#include "platform/posix/terminal_profile.h"

namespace kx {

// The start-up questions: the keyboard queries (which end with the DA1
// fence) where the terminal can take them.
std::string terminalStartupQuery(const TerminalProfile& profile, std::string_view keyboardQuery);

// Switches the program's modes on: the screen part, then the modes part.
std::string terminalEnterSequence(const TerminalProfile& profile, std::string_view keyboardEnable);
// The window title as OSC 2, or "" where the terminal has none (the Linux
// console). Control characters become "?", so a name cannot end the
// sequence early; beyond UTF-8 only ASCII is sent.
std::string terminalTitleSequence(const TerminalProfile& profile, std::string_view title);

// The alternate screen (on the Linux console a cleared screen instead),
// and the window title saved on the terminal's title stack.
std::string terminalScreenSequence(const TerminalProfile& profile);
// Application keypad (grey + - * apart from the main keys), mouse
// reporting with button motion in SGR form, and the keyboard reporting
// modes passed in.
std::string terminalModesSequence(std::string_view keyboardEnable);

// Frame glyphs are of "ambiguous" width: a terminal set to draw them wide
// breaks every frame. The probe writes one on the second row and asks
// where the cursor went; the answer (row 2, so it is never taken for a
// key) tells.
std::string glyphWidthProbe();
bool glyphProbeShowsWideFrames(int row, int col);

// Everything back as a shell expects it: the pen reset, the keyboard modes
// passed in off, mouse and keypad modes off, autowrap on, the cursor shape
// default and the cursor visible, the normal screen (on the Linux console a
// cleared one) and the window title taken back from the title stack.
std::string terminalRestoreSequence(const TerminalProfile& profile, std::string_view keyboardDisable);

// Raw mode from the saved settings: bytes one by one, no echo, no signals
// from Ctrl+C/Ctrl+Z/Ctrl+\ (they are keys), no flow control (Ctrl+S and
// Ctrl+Q are keys), no output processing.
termios rawTermios(const termios& saved);

}  // namespace kx
