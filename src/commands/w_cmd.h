// The history of typed commands: the last twenty, oldest first, shared by
// every command prompt, and the window " Kommando selektieren " that
// browses it.
#pragma once

#include <deque>
#include <optional>
#include <string>

namespace kx {

inline constexpr size_t HISTORY_ENTRIES = 20;
inline constexpr int COMMAND_TYPED_LIMIT = 75;

class CommandHistory {
 public:
  // Appends command (an empty entry without one); the oldest entry goes
  // when twenty are held. The first use fills the one empty entry the
  // history starts with.
  void add(const std::string& command = std::string());
  // Empties the history (Del in the selection window).
  void clear();
  const std::deque<std::string>& entries() const { return entries_; }
  std::deque<std::string>& entries() { return entries_; }
  int count() const { return count_; }
  bool created() const { return created_; }
  // Makes the history with its one empty entry, as on first use.
  void create();

 private:
  std::deque<std::string> entries_;
  int count_ = 0;
  bool created_ = false;
};

// The program's one history.
CommandHistory& commandHistory();

// The selection window: Up and Down move, Down on the newest entry adds an
// empty one and takes it, Enter takes, Del empties, Esc leaves. The taken
// entry is then edited at "Befehl :" on the bottom row; Enter gives its
// text (the edit stays in the history), anything else nothing.
std::optional<std::string> selectFromHistory(CommandHistory& history);

}  // namespace kx
