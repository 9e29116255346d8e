// The dialog services the loop hands to the file operations: messages,
// yes/no questions, the one-line input on the bottom row, the counters
// window of long deletions and the Esc check.
#pragma once

#include <string>

namespace kx {

void loopMessage(const std::string& text);
// 'J' for yes, 'N' for no, 0 for Esc.
int loopAsk(const std::string& question, bool defaultYes);
// The one-line input at the bottom of the screen; false on Esc.
bool loopEditBottomLine(const std::string& prompt, std::string& text, int maxChars);
// True when Esc is waiting (it is taken out).
bool loopEscPending();
void loopOpenCounters();
void loopShowCounter(int row, const std::string& text);
void loopCloseCounters();

}  // namespace kx
