// Windows Terminal's win32-input-mode: every key going down or up arrives
// as CSI Vk ; Sc ; Uc ; Kd ; Cs ; Rc _ (virtual key, scan code, UTF-16
// unit of the character, key down, control-key state, repeat count).
#pragma once

#include "platform/posix/escape_tokenizer.h"
#include "platform/posix/key_event.h"

namespace kx {

// A win32 key record as a key report. A character beyond the BMP arrives
// as two records (high, then low surrogate); highSurrogate carries the
// first to the second.
KeyReport win32KeyReport(const EscapeSequence& seq, char16_t& highSurrogate);

}  // namespace kx
