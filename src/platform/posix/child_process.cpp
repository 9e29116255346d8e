/*
 * Decodes how a child ended, hands over the terminal and clears signal state that a program would
 * inherit.
 */
#include "platform/posix/child_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>

namespace kx {

int exitStatusOf(int waitStatus) {
  // A child ended by SIGKILL (9) gives 137.
  return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

void giveTerminal(int tty, pid_t group) {
  if (tty < 0) return;
  sigset_t block, previous;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  // Unblocked, SIGTTOU would by default stop a background caller inside tcsetpgrp.
  sigprocmask(SIG_BLOCK, &block, &previous);
  tcsetpgrp(tty, group);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void resetSignalsInChild() {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  // Ignored signals and the blocked mask survive exec, so both are reset.
  for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD, SIGPIPE, SIGTERM, SIGHUP, SIGWINCH})
    sigaction(sig, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace kx
