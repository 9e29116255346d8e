// Running the real kx2 on temporary directories: the terminal options (its
// program directory and HOME in one, drive D mapped to another that is also
// the start directory), ending it through its question, and moving its
// cursor to a file.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "harness/terminal.h"
#include "test_support/temp_dir.h"

namespace kx::test {

inline TerminalOptions kx2Options(const TempDir& home, const TempDir& work) {
  TerminalOptions o;
  o.env = {{"KAVOREX", home.root()},
           {"KAVOREX_SHARE", KX_SOURCE_DIR "/share"},
           {"HOME", home.root()},
           {"KAVOREX_DRIVES", "D=" + work.root()}};
  o.workingDir = work.root();
  return o;
}

// Ends the program through its question (Esc, "J"); status, when given,
// receives how it ended.
inline void quitThroughTheQuestion(Terminal& term, ExitStatus* status = nullptr) {
  term.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.waitForText("Wollen Sie das Programm beenden ?")) << term.dump();
  term.send("J");
  ExitStatus ended;
  ASSERT_TRUE(term.waitExit(ended));
  if (status) *status = ended;
}

// Moves the cursor down, ten entries at most, until the status line names
// the full path shown.
inline void moveCursorTo(Terminal& term, const std::string& shown) {
  for (int i = 0; i < 10 && !term.contains(shown); ++i) {
    term.sendKey(VTERM_KEY_DOWN);
    term.waitSettled(80);
  }
  ASSERT_TRUE(term.waitForText(shown)) << term.dump();
}

}  // namespace kx::test
