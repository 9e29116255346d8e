// Key reports in CSI and SS3 form: xterm and VT220 (CSI 1;5D, CSI 15;2~),
// rxvt (CSI 11^, CSI 2$, ESC O d), the Linux console keypad, xterm's
// modifyOtherKeys (CSI 27;5;13~) and the kitty keyboard protocol
// (CSI codepoint:shifted ; modifiers:event ; text u).
#pragma once

#include "platform/posix/escape_tokenizer.h"
#include "platform/posix/key_event.h"

namespace kx {

// Where terminals disagree about the same bytes: CSI 23~ is F11 on xterm
// but Shift+F1 on rxvt; CSI 25~ is Shift+F3 on rxvt but Shift+F1 on the
// Linux console, whose SS3 Q/R/S are the keypad / * -, not F2-F4.
enum class KeyProfile : uint8_t { Xterm, Rxvt, LinuxConsole };

// A CSI sequence without private marker, as a key report.
KeyReport csiKeyReport(const EscapeSequence& seq, KeyProfile profile);
// An SS3 sequence (ESC O ...), as a key report.
KeyReport ss3KeyReport(const EscapeSequence& seq, KeyProfile profile);

}  // namespace kx
