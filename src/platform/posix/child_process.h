// What every start of a child program shares: its exit status as a
// number, the terminal handed to a process group, and the signals a
// child gets back before it runs the program.
#pragma once

#include <sys/types.h>

namespace kx {

// The status a child ended with (waitpid's word): its exit code, or 128
// plus the signal that ended it.
int exitStatusOf(int waitStatus);

// Makes group the terminal's foreground process group, with SIGTTOU held
// off (a background group may not otherwise change it). tty < 0: nothing.
void giveTerminal(int tty, pid_t group);

// In the child after fork: the default action for the signals the program
// handles, and no signal blocked.
void resetSignalsInChild();

}  // namespace kx
