// Worker threads made once for the whole run and lent to the work that
// splits well: statting the entries of a large directory, sorting a large
// list. One job runs at a time; the calling thread takes part in it.
#pragma once

#include <functional>

namespace kx {

// How many parts a job may usefully be split into (workers + the caller).
unsigned poolWidth();

// Runs task(0) … task(parts − 1), task(0) on the calling thread, the others
// on the workers, and returns when all have returned. Called from inside a
// task, the tasks run one after another on the calling thread.
void runInPool(unsigned parts, const std::function<void(unsigned)>& task);

}  // namespace kx
