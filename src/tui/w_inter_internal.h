// What the parts of the input stream share: the mouse translation and the
// blanker are separate files, the read loop in w_inter.cpp uses them.
#pragma once

#include <cstdint>

#include "platform/console.h"
#include "platform/keycodes.h"

namespace kx::inter {

// The click a mouse event produces (0 for none).
KeyCode translateMouseEvent(const MouseEvent& event, uint64_t nowMs);
bool mouseEnabled();
// A held button on a repeating region: true (and the code) when the next
// repeat is due.
bool mouseRepeatDue(uint64_t nowMs, KeyCode& code);
// Milliseconds until the next repeat, or -1 when nothing repeats.
int mouseRepeatWaitMs(uint64_t nowMs);
// The next click is never taken as the second half of a double click.
void forgetMouseHistory();
void resetMouse();

void resetBlanker();

}  // namespace kx::inter
