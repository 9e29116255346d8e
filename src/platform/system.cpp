/*
 * Holds the process-wide clock, which can be swapped, and a table of recursive mutexes reached by
 * index. Each mutex call checks the index before touching the table.
 */
#include "platform/system.h"

#include <array>
#include <chrono>
#include <mutex>
#include <thread>

namespace kx {

namespace {

class RealClock : public Clock {
 public:
  uint64_t nowMs() override {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  void sleepMs(int ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

RealClock g_realClock;
Clock* g_clock = &g_realClock;

std::array<std::recursive_timed_mutex, MUTEX_COUNT>& mutexTable() {
  static std::array<std::recursive_timed_mutex, MUTEX_COUNT> table;
  return table;
}

}  // namespace

Clock& systemClock() { return *g_clock; }
// The pointer is only borrowed: a replacement clock must live until another is set.
void setClock(Clock* clock) { g_clock = clock ? clock : &g_realClock; }

int requestMutex(int index, int timeoutMs) {
  if (index < 0 || index >= MUTEX_COUNT) return MUTEX_ERROR_INVALID_INDEX;
  auto& m = mutexTable()[static_cast<size_t>(index)];
  if (timeoutMs < 0) {
    m.lock();
    return 0;
  }
  return m.try_lock_for(std::chrono::milliseconds(timeoutMs)) ? 0 : MUTEX_ERROR_TIMEOUT;
}

int releaseMutex(int index) {
  if (index < 0 || index >= MUTEX_COUNT) return MUTEX_ERROR_INVALID_INDEX;
  // The calling thread must hold this mutex. As it is recursive, each successful request needs its
  // own release.
  mutexTable()[static_cast<size_t>(index)].unlock();
  return 0;
}

int waitForMutex(int index, int timeoutMs) {
  int rc = requestMutex(index, timeoutMs);
  if (rc != 0) return rc;
  // On success the caller does not keep the lock.
  return releaseMutex(index);
}

}  // namespace kx
