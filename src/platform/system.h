// Time, sleeping and the table of twenty mutexes shared by the threads.
#pragma once

#include <cstdint>

namespace kx {

// A clock that tests can replace: with a fake clock, sleeping advances the
// time instead of waiting.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint64_t nowMs() = 0;  // milliseconds since an arbitrary start
  virtual void sleepMs(int ms) = 0;
};

Clock& systemClock();
void setClock(Clock* clock);  // null restores the real clock

inline uint64_t nowMs() {
  return systemClock().nowMs();
}
inline void sleepMs(int ms) {
  systemClock().sleepMs(ms);
}

// A clock for tests: time moves only by sleeping or by advance().
class FakeClock : public Clock {
 public:
  uint64_t nowMs() override { return now_; }
  void sleepMs(int ms) override { now_ += ms > 0 ? static_cast<uint64_t>(ms) : 0; }
  void advance(uint64_t ms) { now_ += ms; }

 private:
  uint64_t now_ = 1000;
};

// Mutex table: indexes 0-19; 0 guards writes into the screen buffer, 1 is
// the output lock shared with the pipe-output thread. The mutexes are
// recursive for their owner, like the system semaphores they stand for.
inline constexpr int MUTEX_COUNT = 20;
inline constexpr int MUTEX_SCREEN = 0;
inline constexpr int MUTEX_OUTPUT = 1;
inline constexpr int MUTEX_ERROR_INVALID_INDEX = 5000;
inline constexpr int MUTEX_ERROR_TIMEOUT = 640;
inline constexpr int MUTEX_WAIT_FOREVER = -1;

// 0 on success, MUTEX_ERROR_TIMEOUT when the timeout ran out,
// MUTEX_ERROR_INVALID_INDEX for an index above 19.
[[nodiscard]] int requestMutex(int index, int timeoutMs);
[[nodiscard]] int releaseMutex(int index);
// request, then release at once.
[[nodiscard]] int waitForMutex(int index, int timeoutMs);

// Holds a table mutex for a scope.
class MutexGuard {
 public:
  explicit MutexGuard(int index) : index_(index), held_(requestMutex(index, MUTEX_WAIT_FOREVER) == 0) {}
  ~MutexGuard() {
    if (held_) (void)releaseMutex(index_);  // a held mutex is always released
  }
  MutexGuard(const MutexGuard&) = delete;
  MutexGuard& operator=(const MutexGuard&) = delete;

 private:
  int index_;
  bool held_;
};

// Raises the soft limit of open descriptors to the hard limit. The tree
// walkers keep one descriptor per directory level, so the usual soft
// limit of 1024 would stop them in deep trees long before the hard limit
// does. Returns the soft limit now in force, or -errno.
long raiseDescriptorLimit();

}  // namespace kx
