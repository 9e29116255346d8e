// The worker threads: started on the first job, stopped at the end of the
// program.
#include "platform/dir_scan_pool.h"

#include "platform/build_flavour.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace kx {

namespace {

constexpr unsigned MAX_WIDTH = 8;

// True in workers for good and in the caller during its job. It makes nested jobs run in place;
// otherwise a caller would wait for jobMutex_, which it already holds.
thread_local bool tInsideTask = false;

// jobMutex_ admits one job at a time; mutex_ guards the job's fields, from which caller and
// workers draw part numbers until next_ reaches parts_.
class WorkPool {
 public:
  explicit WorkPool(unsigned workers) {
    for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { serve(); });
  }
  ~WorkPool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Set under the mutex, so no worker can miss it between testing its condition and falling
      // asleep.
      quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  unsigned workers() const { return static_cast<unsigned>(threads_.size()); }

  void run(unsigned parts, const std::function<void(unsigned)>& task) {
    std::lock_guard<std::mutex> one(jobMutex_);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      task_ = &task;
      parts_ = parts;
      // Part 0 is reserved for the caller, so handing out starts at 1.
      next_ = 1;
      running_ = 0;
      ++generation_;
    }
    wake_.notify_all();
    tInsideTask = true;
    task(0);
    // The caller takes parts no worker has started yet.
    for (;;) {
      unsigned part;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (next_ >= parts_) break;
        part = next_++;
      }
      task(part);
    }
    tInsideTask = false;
    std::unique_lock<std::mutex> lock(mutex_);
    // All parts are handed out by now, but some may still run. The wait also keeps task alive,
    // since workers hold only a pointer to it.
    done_.wait(lock, [this] { return running_ == 0; });
    task_ = nullptr;
  }

 private:
  void serve() {
    tInsideTask = true;
    unsigned seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return quit_ || (generation_ != seen && task_ && next_ < parts_); });
      if (quit_) return;
      unsigned part = next_++;
      if (next_ >= parts_) seen = generation_;
      // Counted under the same lock that took the part, so run() cannot see 0 while a part is
      // taken but unfinished.
      ++running_;
      const std::function<void(unsigned)>* task = task_;
      lock.unlock();
      (*task)(part);
      lock.lock();
      if (--running_ == 0) done_.notify_all();
    }
  }

  std::vector<std::thread> threads_;
  std::mutex jobMutex_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void(unsigned)>* task_ = nullptr;
  unsigned parts_ = 0;
  unsigned next_ = 0;
  unsigned running_ = 0;
  unsigned generation_ = 0;
  bool quit_ = false;
};

// A build without threads does every job on the calling thread.
unsigned hardwareWidth() {
  if (buildFlavour().singleThreaded) return 1;
  return std::clamp(std::thread::hardware_concurrency(), 1u, MAX_WIDTH);
}

WorkPool& pool() {
  // The caller is one of the width: 4 hardware threads give 3 workers, and 8 or more give 7.
  static WorkPool instance(hardwareWidth() - 1);
  return instance;
}

}  // namespace

unsigned poolWidth() {
  return hardwareWidth();
}

void runInPool(unsigned parts, const std::function<void(unsigned)>& task) {
  // With a width of 1 the pool is not even created.
  if (parts <= 1 || tInsideTask || hardwareWidth() == 1) {
    for (unsigned i = 0; i < parts; ++i) task(i);
    return;
  }
  pool().run(parts, task);
}

}  // namespace kx
