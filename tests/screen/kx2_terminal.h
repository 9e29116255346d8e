// Terminal options for running the real kx2 on temporary directories: its
// program directory (and HOME) in one, drive D mapped to another that is
// also the start directory.
#pragma once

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

}  // namespace kx::test
