/*
 * Maps a command code that can mean the cursor file or the selection to its two concrete commands,
 * for resolveCommandPair to choose between.
 */
#include "shell/w_select_codes.h"

namespace kx {

const CommandPair* findCommandPair(KeyCode code) {
  // Some codes are their own result, such as PACK_SELECTION in its selection form, so resolving a
  // result again could ask the user twice.
  static const CommandPair pairs[] = {
      {cmd::PAIR_ATTRIBUTES, 'a', ALT_A},
      {cmd::PAIR_EDIT, 'e', ALT_E},
      {cmd::PAIR_COPY, 'c', ALT_C},
      {cmd::PAIR_DELETE, 'd', ALT_D},
      {cmd::PAIR_MOVE, 'm', ALT_M},
      {cmd::PAIR_TEXT_SEARCH, 'i', ALT_I},
      {cmd::PRINT_CURRENT, cmd::PRINT_CURRENT, cmd::PRINT_SELECTION},
      {ALT_F1 + 4, cmd::PACK_CURRENT, cmd::PACK_SELECTION},
      {cmd::PACK_SELECTION, cmd::PACK_CURRENT, cmd::PACK_SELECTION},
      {cmd::PAIR_WORD_PROCESSOR, 'w', ALT_W},
      {cmd::PAIR_RUN, 'x', ALT_X},
  };
  for (const CommandPair& pair : pairs)
    if (pair.code == code) return &pair;
  return nullptr;
}

}  // namespace kx
