// The editor's entry: opens a file (or lets the user choose one) and runs
// the editor's command loop on it with the program's files, prompts and
// programs.
#pragma once

#include <string>

#include "list/e_kett.h"
#include "platform/keycodes.h"

namespace kx {

// Edits name (empty: chosen in the file selection). initialKey is handled
// first (0: none; CTRL_F searches for the search text at once); restore
// puts the cursor where the position history left it. The result of
// opening: EDIT_OPEN_READ (13), EDIT_OPEN_NEW (1) or EDIT_OPEN_FAILED (27).
int editFile(const std::string& name, KeyCode initialKey, bool restore);

// The search text and its case rule, kept from one call of the editor to
// the next.
EditSearchState& editSearchState();

}  // namespace kx
